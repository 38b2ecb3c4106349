// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ChapterTitle.h"

#include <algorithm>
#include <optional>

#include "content/PageTitle.h"
#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace quorvel::content {
namespace {

// A title line is short and ends no sentence; a text that starts with a chapter's number and
// does is prose.
constexpr std::size_t kHeadingLimit = 40;  // code points
constexpr char32_t kFullStop = U'。';

constexpr std::u32string_view kNumerals =
    U"0123456789〇零一二三四五六七八九十百千万两壹贰叁肆伍陆柒捌玖拾佰仟";
// The units of a chapter's number, and of a volume's, which comes before it in a title.
constexpr std::u32string_view kChapterUnits = U"章回节话";
constexpr std::u32string_view kVolumeUnits = U"卷部集篇";
// Chapters that have a name instead of a number.
constexpr std::u32string_view kNamedChapters[] = {U"楔子", U"序章", U"序言", U"引子",
                                                  U"尾声", U"后记", U"番外", U"终章"};
// What sites put before the chapter's number: "正文 第3章".
constexpr std::u32string_view kTextLabel = U"正文";
// What divides a breadcrumb trail's steps.
constexpr std::u32string_view kTrailSeparators = U">»›＞/";

// The characters a chapter's title line starts with: its number's, a named chapter's, "正文"'s.
constexpr std::u32string_view kFirstCharacters = U"第Cc楔序引尾后番终正";

// The text with every run of spaces one space.
std::u32string Collapsed(std::u32string_view text) {
  std::u32string out;
  for (const char32_t c : text) {
    const bool space = IsAsciiWhitespace(c) || c == 0x3000 || c == 0xA0;
    if (space && (out.empty() || out.back() == U' ')) continue;
    out += space ? U' ' : c;
  }
  return out;
}

std::u32string Decoded(std::string_view text) {
  std::u32string out;
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = NextCodePoint(text, at);
    if (cp >= 0xFF10 && cp <= 0xFF19) cp -= 0xFEE0;  // full-width digits
    out += cp;
  }
  return out;
}

bool IsSpace(char32_t c) {
  return IsAsciiWhitespace(c) || c == 0x3000 || c == 0xA0;
}

bool IsIdeograph(char32_t c) {
  return c >= 0x4E00 && c <= 0x9FFF;
}

// A chapter's number found in a title: where it starts and ends, and whether it is a volume's.
struct Number {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool volume = false;
};

// The number at at: "第3章", "第 十二 回", "第一卷", "Chapter 3", or a named chapter.
std::optional<Number> NumberAt(std::u32string_view text, std::size_t at) {
  const std::u32string_view rest = text.substr(at);
  // A named chapter starts the title, or a word of it: not "后记" in "我的后记忆时代".
  const bool wordStart = at == 0 || IsSpace(text[at - 1]) || text[at - 1] == U'》';
  for (const std::u32string_view name : kNamedChapters) {
    if (wordStart && rest.starts_with(name)) return Number{at, at + name.size(), false};
  }
  std::size_t i = at;
  const auto skipSpace = [&] {
    while (i < text.size() && IsSpace(text[i])) ++i;
  };
  if (text[i] == U'第') {
    ++i;
    skipSpace();
    const std::size_t digits = i;
    while (i < text.size() && kNumerals.find(text[i]) != std::u32string_view::npos) ++i;
    if (i == digits || i - digits > 8) return std::nullopt;
    skipSpace();
    if (i >= text.size()) return std::nullopt;
    // "第3章石拱桥" runs on into the chapter's name; other units do so in words of prose
    // ("第二节课", "第一回合", "第一部分", "第三部电视剧"), and a title sets its name apart.
    const bool chapter = text[i] == U'章';
    if (!chapter && i + 1 < text.size() && IsIdeograph(text[i + 1])) return std::nullopt;
    if (kChapterUnits.find(text[i]) != std::u32string_view::npos) return Number{at, i + 1, false};
    if (kVolumeUnits.find(text[i]) != std::u32string_view::npos) return Number{at, i + 1, true};
    return std::nullopt;
  }
  // "Chapter 3", at the start of a word.
  constexpr std::u32string_view kChapter = U"chapter";
  if (rest.size() <= kChapter.size() || (at > 0 && IsAsciiAlpha(text[at - 1]))) return std::nullopt;
  for (std::size_t k = 0; k < kChapter.size(); ++k) {
    if (text[at + k] >= 0x80 ||
        static_cast<char32_t>(AsciiLower(static_cast<char>(text[at + k]))) != kChapter[k]) {
      return std::nullopt;
    }
  }
  i = at + kChapter.size();
  skipSpace();
  const std::size_t digits = i;
  while (i < text.size() && IsAsciiDigit(text[i])) ++i;
  if (i == digits) return std::nullopt;
  return Number{at, i, false};
}

// The first chapter's number in the text, else the first volume's.
std::optional<Number> FindNumber(std::u32string_view text) {
  std::optional<Number> volume;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::optional<Number> n = NumberAt(text, at);
    if (!n) continue;
    if (!n->volume) return n;
    if (!volume) volume = n;
    at = n->end - 1;
  }
  return volume;
}

// Whether an English chapter's number begins a part of a title as a chapter's title does: first,
// and followed by nothing, a mark ("Chapter 3: The Bridge") or a capital ("Chapter 3 The
// Bridge"), not by a word of a sentence.
bool BeginsEnglishTitle(std::u32string_view text, const Number& n) {
  if (n.begin != 0) return false;
  std::size_t i = n.end;
  while (i < text.size() && IsSpace(text[i])) ++i;
  return i == text.size() || !IsAsciiAlpha(text[i]) || IsAsciiUpper(text[i]);
}

std::string Encoded(std::u32string_view text) {
  std::string out;
  for (const char32_t c : text) AppendUtf8(out, c);
  return out;
}

}  // namespace

bool MayStartChapterHeading(std::string_view text) {
  text = TrimAsciiWhitespace(text);
  std::size_t first = 0;
  return !text.empty() &&
         kFirstCharacters.find(NextCodePoint(text, first)) != std::u32string_view::npos;
}

bool IsChapterHeading(std::string_view text) {
  // Most blocks are no chapter's title: their first character tells, before more is read.
  if (!MayStartChapterHeading(text)) return false;
  text = TrimAsciiWhitespace(text);
  std::u32string line = Collapsed(Decoded(text));
  if (line.empty() || line.size() > kHeadingLimit) return false;
  if (line.find_first_of(kTrailSeparators) != std::u32string::npos ||
      line.find(kFullStop) != std::u32string::npos) {
    return false;
  }
  std::u32string_view view = line;
  if (view.starts_with(kTextLabel)) {
    view.remove_prefix(kTextLabel.size());
    while (!view.empty() && IsSpace(view.front())) view.remove_prefix(1);
  }
  if (view.empty()) return false;
  const std::optional<Number> first = NumberAt(view, 0);
  // A volume's line ("第一卷 风起") heads the chapters that follow, not the chapter: it is one
  // only with the chapter's number after it.
  if (!first || !first->volume) return first.has_value();
  const std::optional<Number> chapter = FindNumber(view.substr(first->end));
  return chapter && !chapter->volume;
}

std::string ChapterTitleIn(std::string_view pageTitle) {
  std::optional<std::u32string> best;
  bool bestIsVolume = true;
  for (const std::string_view part : TitleParts(pageTitle)) {
    const std::u32string text = Decoded(part);
    const std::optional<Number> n = FindNumber(text);
    if (!n || (best && (n->volume || !bestIsVolume))) continue;
    // "Chapter 11" inside a headline's words is no chapter's title: "Acme files for Chapter 11
    // bankruptcy protection".
    if (IsAsciiAlpha(text[n->begin]) && !BeginsEnglishTitle(text, *n)) continue;
    // An English chapter's name is words: the rest of the part. A Chinese one is one word after
    // the number; what follows a space there is the book's or the site's name.
    std::size_t end = text.size();
    if (text[n->begin] != U'第' || n->volume) {
      best = text.substr(n->begin, end - n->begin);
      bestIsVolume = n->volume;
      continue;
    }
    std::size_t i = n->end;
    while (i < text.size() && IsSpace(text[i])) ++i;
    end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(i), text.end(), IsSpace) -
          text.begin();
    best = text.substr(n->begin, end - n->begin);
    bestIsVolume = false;
  }
  return best ? Encoded(*best) : std::string();
}

}  // namespace quorvel::content
