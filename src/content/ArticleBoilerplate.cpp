// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ArticleBoilerplate.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "platform/Ascii.h"

namespace quorvel::content {
namespace {

// Labels that open a picture's credit or source ("Foto: dpa", "图片来源：网络"): followed by a
// colon and a few words of names, never a sentence.
constexpr std::string_view kCreditLabels[] = {
    "photo",        "photos",   "photograph", "foto",    "fotos",  "bild",   "bilder", "image",
    "images",       "picture",  "credit",     "credits", "quelle", "source", "grafik", "video",
    "illustration", "图片来源", "图片",       "图源",    "来源",   "摄影",   "图"};

// A credit at the end of a caption: "The square at noon (Image: AGENCY)".
constexpr std::string_view kCaptionCredits[] = {
    "(image:", "(photo:", "(foto:", "(bild:", "(picture:", "(credit:", "(source:", "（图片来源"};

// What a block says when it is not the article's. Unless it holds a link or a social handle,
// it is boilerplate only at its container's edge, where those words are the site's.
enum class Where {
  Anywhere,
  First,         // only as the block's first words: within prose they are the writer's own call
  WithLink,      // only in a block with a link, wherever it stands
  EdgeWithLink,  // only at the edge with a link: a software's credit, not a car's engine
};
struct Phrase {
  std::string_view words;
  Where where;
};
constexpr Phrase kPhrases[] = {
    // An author's bio and byline.
    {"keep up with me on", Where::Anywhere},
    {"follow me on", Where::Anywhere},
    {"follow him on", Where::Anywhere},
    {"follow her on", Where::Anywhere},
    {"follow them on", Where::Anywhere},
    {"follow us on", Where::Anywhere},
    {"find me on", Where::Anywhere},
    // Calls to subscribe, share and comment; paywalls.
    {"subscribe now", Where::First},
    {"subscribe to", Where::WithLink},
    {"subscribe for", Where::WithLink},
    {"sign up for", Where::WithLink},
    {"sign up to", Where::WithLink},
    {"sign up now", Where::First},
    {"already a subscriber", Where::Anywhere},
    {"delivered through your letterbox", Where::Anywhere},
    {"delivered to your inbox", Where::Anywhere},
    {"click here for more", Where::Anywhere},
    {"like this story?", Where::First},
    {"share this article", Where::First},
    {"share this story", Where::First},
    {"tell us what you think", Where::First},
    {"leave a comment", Where::First},
    {"join the discussion", Where::First},
    {"jetzt abonnieren", Where::Anywhere},
    {"abonnieren sie", Where::WithLink},
    {"artikel teilen", Where::First},
    {"点击订阅", Where::Anywhere},
    {"扫码关注", Where::Anywhere},
    {"关注我们", Where::WithLink},
    // Rating widgets.
    {"rate this", Where::First},
    // Teasers of other pages.
    {"more tips", Where::WithLink},
    {"also on ", Where::First},
    {"read more:", Where::First},
    {"see also:", Where::First},
    {"lesen sie auch", Where::First},
    {"mehr zum thema", Where::First},
    // A forum's or a site's software and terms.
    {"forum software by", Where::Anywhere},
    {"powered by", Where::EdgeWithLink},
    {"terms and rules", Where::Anywhere},
    {"privacy policy", Where::WithLink},
};

// Words of a job that a bio gives its author: "X is a writer for Y", "X is Y's deal curator".
constexpr std::string_view kBioJobs[] = {"writer",    "reporter",     "editor",        "journalist",
                                         "columnist", "contributor",  "correspondent", "curator",
                                         "author",    "photographer", "freelance"};

// A set of byte values. A phrase with a byte the text lacks is not in it: most phrases are
// passed over without a search (all the Latin ones in a Chinese block).
struct ByteSet {
  std::uint64_t words[4] = {};
  constexpr void Add(char c) {
    const auto b = static_cast<unsigned char>(c);
    words[b >> 6] |= std::uint64_t{1} << (b & 63);
  }
  constexpr bool Within(const ByteSet& other) const {
    return (words[0] & ~other.words[0]) == 0 && (words[1] & ~other.words[1]) == 0 &&
           (words[2] & ~other.words[2]) == 0 && (words[3] & ~other.words[3]) == 0;
  }
};

// Each phrase's bytes, found once for the program.
constexpr auto kPhraseBytes = [] {
  std::array<ByteSet, std::size(kPhrases)> sets{};
  for (std::size_t i = 0; i < std::size(kPhrases); ++i) {
    for (const char c : kPhrases[i].words) sets[i].Add(c);
  }
  return sets;
}();

// The text with each run of white space one space, trimmed, as written and in lower case, and
// the bytes it holds: one pass, since every short block of an article passes here.
struct Collapsed {
  explicit Collapsed(std::string_view text) {
    text = TrimAsciiWhitespace(text);
    written.assign(text.size(), ' ');
    lower.assign(text.size(), ' ');
    std::size_t length = 0;
    for (const char c : text) {
      if (!IsAsciiWhitespace(static_cast<unsigned char>(c))) {
        written[length] = c;
        lower[length++] = AsciiLower(c);
        bytes.Add(AsciiLower(c));
      } else if (written[length - 1] != ' ') {
        length++;
        bytes.Add(' ');
      }
    }
    written.resize(length);
    lower.resize(length);
  }
  std::string written;
  std::string lower;
  ByteSet bytes;
};

// Whether text starts with start, its first byte compared first: most labels and phrases differ
// there, without a call to compare the rest.
bool StartsWith(std::string_view text, std::string_view start) {
  return start.empty() || (!text.empty() && text[0] == start[0] && text.starts_with(start));
}

std::size_t Words(std::string_view text) {
  std::size_t words = 0;
  bool in = false;
  for (const char c : text) {
    const bool space = IsAsciiWhitespace(static_cast<unsigned char>(c));
    words += !space && !in ? 1 : 0;
    in = !space;
  }
  return words;
}

// "Photo: Name, AGENCY", "图片来源：网络": a label, a colon, then a few words without a full stop.
bool CreditLine(std::string_view lower) {
  for (std::string_view label : kCreditLabels) {
    if (!StartsWith(lower, label)) continue;
    std::string_view rest = TrimAsciiWhitespace(lower.substr(label.size()));
    if (rest.starts_with(":")) {
      rest.remove_prefix(1);
    } else if (rest.starts_with("\xEF\xBC\x9A")) {  // ：
      rest.remove_prefix(3);
    } else {
      continue;
    }
    const bool sentence = rest.find(". ") != std::string_view::npos ||
                          rest.find("\xE3\x80\x82") != std::string_view::npos;  // 。
    return !sentence && Words(rest) <= 8 && rest.size() <= 80;
  }
  return false;
}

bool CaptionWithCredit(std::string_view lower) {
  if (lower.size() > 250 || !lower.ends_with(")")) return false;
  const std::size_t open = lower.rfind('(');
  if (open == std::string_view::npos) return false;
  const std::string_view credit = lower.substr(open);
  return std::any_of(std::begin(kCaptionCredits), std::end(kCaptionCredits),
                     [&](std::string_view c) { return credit.starts_with(c); });
}

// Whether the word starts at `at` and ends at `at + size` in the text: "author", not the start
// of "authorization".
bool WholeWordAt(std::string_view text, std::size_t at, std::size_t size) {
  const auto letter = [&](std::size_t i) {
    return IsAsciiAlpha(static_cast<unsigned char>(text[i]));
  };
  return (at == 0 || !letter(at - 1)) && (at + size >= text.size() || !letter(at + size));
}

// "Eric Roe is the site's deal curator and …": a name (no word of it in lower case), "is", a
// few words and a job, first thing. text: as written; lower: the same in lower case.
bool Bio(std::string_view text, std::string_view lower) {
  if (lower.size() > 300) return false;
  const std::size_t is = lower.find(" is ");
  if (is == std::string_view::npos || is == 0 || Words(lower.substr(0, is)) > 3) return false;
  for (std::size_t i = 0; i < is; ++i) {
    if ((i == 0 || text[i - 1] == ' ') && IsAsciiLower(static_cast<unsigned char>(text[i]))) {
      return false;
    }
  }
  const std::string_view after = lower.substr(is + 4, 60);
  return std::any_of(std::begin(kBioJobs), std::end(kBioJobs), [&](std::string_view job) {
    for (std::size_t at = after.find(job); at != std::string_view::npos;
         at = after.find(job, at + 1)) {
      if (WholeWordAt(after, at, job.size())) return Words(after.substr(0, at)) <= 4;
    }
    return false;
  });
}

// A rating widget's count ending the block: "(12 votes)", "(3 Stimmen)".
bool RatingCount(std::string_view lower) {
  for (std::string_view unit : {" votes)", " vote)", " stimmen)"}) {
    if (!lower.ends_with(unit)) continue;
    const std::string_view rest = lower.substr(0, lower.size() - unit.size());
    const std::size_t open = rest.rfind('(');
    if (open == std::string_view::npos || open + 1 == rest.size()) return false;
    return std::all_of(
        rest.begin() + static_cast<std::ptrdiff_t>(open) + 1, rest.end(),
        [](char c) { return IsAsciiDigit(static_cast<unsigned char>(c)) || c == ',' || c == '.'; });
  }
  return false;
}

// "@name" as a word of its own, not inside an e-mail address.
bool SocialHandle(std::string_view text) {
  for (std::size_t at = text.find('@'); at != std::string_view::npos; at = text.find('@', at + 1)) {
    const bool alone = at == 0 || text[at - 1] == ' ' || text[at - 1] == '(';
    if (alone && at + 1 < text.size() &&
        (IsAsciiAlpha(static_cast<unsigned char>(text[at + 1])) ||
         IsAsciiDigit(static_cast<unsigned char>(text[at + 1])) || text[at + 1] == '_')) {
      return true;
    }
  }
  return false;
}

}  // namespace

BlockWords BoilerplateBlockWords(std::string_view text, bool hasLink) {
  if (text.empty() || text.size() > kLongestBoilerplateBlock) return BlockWords::Article;
  const Collapsed collapsed(text);
  const std::string_view lower = collapsed.lower;
  if (CreditLine(lower) || CaptionWithCredit(lower) || RatingCount(lower)) {
    return BlockWords::Boilerplate;
  }
  const bool pointsElsewhere = hasLink || SocialHandle(collapsed.written);
  BlockWords words =
      Bio(collapsed.written, lower) ? BlockWords::BoilerplateAtEdge : BlockWords::Article;
  for (std::size_t i = 0; i < std::size(kPhrases); ++i) {
    const Phrase& p = kPhrases[i];
    // Without a link, a phrase that counts only with one cannot change the answer, and once at
    // the edge, nothing but pointing elsewhere can.
    if (!hasLink && (p.where == Where::WithLink || p.where == Where::EdgeWithLink)) continue;
    if (!pointsElsewhere && words == BlockWords::BoilerplateAtEdge) break;
    const bool said = p.where == Where::First ? StartsWith(lower, p.words)
                                              : kPhraseBytes[i].Within(collapsed.bytes) &&
                                                    lower.find(p.words) != std::string_view::npos;
    if (!said) continue;
    switch (p.where) {
      case Where::Anywhere:
      case Where::First:
        if (pointsElsewhere) return BlockWords::Boilerplate;
        words = BlockWords::BoilerplateAtEdge;
        break;
      case Where::WithLink:
        if (hasLink) return BlockWords::Boilerplate;
        break;
      case Where::EdgeWithLink:
        if (hasLink) words = BlockWords::BoilerplateAtEdge;
        break;
    }
  }
  return words;
}

bool BoilerplateWithinProse(std::string_view text) {
  // There only a credit, a caption's credit, a rating's count, or words beside a social handle
  // are boilerplate: a label first, a bracket last, or an "@". Labels hold no white space, so
  // the text's first bytes in lower case tell.
  const std::string_view trimmed = TrimAsciiWhitespace(text);
  char first[16];
  const std::size_t length = std::min(trimmed.size(), sizeof first);
  std::transform(trimmed.begin(), trimmed.begin() + static_cast<std::ptrdiff_t>(length), first,
                 AsciiLower);
  const std::string_view start(first, length);
  const bool mayBe = trimmed.ends_with(')') || trimmed.find('@') != std::string_view::npos ||
                     std::any_of(std::begin(kCreditLabels), std::end(kCreditLabels),
                                 [&](std::string_view label) { return StartsWith(start, label); });
  return mayBe && BoilerplateBlockWords(text, false) == BlockWords::Boilerplate;
}

}  // namespace quorvel::content
