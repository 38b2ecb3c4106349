// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ChapterNotices.h"

#include <algorithm>
#include <bitset>
#include <optional>
#include <vector>

#include "content/ContentHints.h"
#include "engine/Document.h"
#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace quorvel::content {
namespace {

// A notice is a line or two; a longer text is a paragraph, whatever it names.
constexpr std::size_t kNoticeLimit = 160;  // code points

// What the words of a notice say; a word may say several things.
enum Kind : unsigned {
  kSiteItself = 1u << 0,   // the site naming itself: "本站", "手机版"
  kDirection = 1u << 1,    // what the site asks the reader to do: "收藏", "访问"
  kClaim = 1u << 2,        // a disclaimer's: "版权", "来自网络"
  kRequest = 1u << 3,      // a request to go elsewhere: "请点击", "欢迎访问"
  kElsewhere = 1u << 4,    // where it sends the reader: "下一页", "书签"
  kReadingSite = 1u << 5,  // what a reading site's address comes with: "小说", "一秒记住"
  kNewest = 1u << 6,       // "最新章节"
  kNewestWith = 1u << 7,   // how the newest chapters are had: "更新", "免费"
  kKey = 1u << 8,          // a key of a keyboard hint
  kKeyPlace = 1u << 9,     // where a key takes the reader: "书目", "上一页"
  kTipHeading = 1u << 10,  // "温馨提示"
  kQuote = 1u << 11,       // a quotation mark: dialogue, or a name set in marks
  kBar = 1u << 12,         // a link of a bar between chapters
  kReadOn = 1u << 13,      // where the chapter goes on: "下一页", "本章未完"
};

struct Word {
  std::string_view text;
  unsigned kinds;
};

// Every word the rules read, with what it says. A manual's line that names an address to read
// more at has none of kReadingSite's words, and is the manual's.
constexpr Word kWords[] = {
    {"本站", kSiteItself | kElsewhere | kReadingSite},
    {"本网站", kSiteItself},
    {"本书首发", kSiteItself},
    {"首发网站", kSiteItself},
    {"首发地址", kSiteItself},
    {"首发", kReadingSite | kNewestWith},
    {"手机用户", kSiteItself},
    {"手机版", kSiteItself},
    {"手机阅读", kSiteItself},
    {"手机", kReadingSite},
    {"无弹窗", kSiteItself | kReadingSite},
    {"电脑版", kSiteItself},
    {"移动版", kSiteItself},
    {"访问", kDirection | kNewestWith},
    {"浏览", kDirection},
    {"点击", kDirection},
    {"一秒记住", kReadingSite},
    {"收藏", kDirection | kElsewhere | kReadingSite},
    {"书签", kDirection | kElsewhere | kReadingSite | kKeyPlace | kBar},
    {"书架", kDirection | kElsewhere | kBar},
    {"搜索", kDirection},
    {"下载", kDirection},
    {"阅读", kDirection | kNewestWith | kKeyPlace},
    {"继续阅读", kElsewhere | kReadOn},
    {"本章未完", kRequest | kReadOn},
    {"最新章节", kDirection | kElsewhere | kNewest},
    {"章节", kElsewhere | kReadingSite},
    {"小说", kReadingSite},
    {"书友", kReadingSite},
    {"公众号", kElsewhere},
    {"更新", kDirection | kNewestWith},
    {"免费", kNewestWith},
    {"全文", kNewestWith},
    {"地址", kDirection},
    {"网址", kDirection},
    {"域名", kDirection},
    {"登录", kDirection},
    {"注册", kDirection},
    {"版权", kClaim},
    {"侵权", kClaim},
    {"侵犯", kClaim},
    {"来自网络", kClaim},
    {"来源于网络", kClaim},
    {"转载", kClaim},
    {"网友上传", kClaim},
    {"网友发布", kClaim},
    {"删除", kClaim},
    {"立场", kClaim},
    {"免责", kClaim},
    {"请点击", kRequest},
    {"请访问", kRequest},
    {"请浏览", kRequest},
    {"请记住", kRequest | kReadingSite},
    {"请收藏", kRequest},
    {"请搜索", kRequest},
    {"请登录", kRequest},
    {"请关注", kRequest},
    {"请到", kRequest},
    {"欢迎访问", kRequest},
    {"欢迎光临", kRequest},
    {"敬请", kRequest},
    {"下一页", kElsewhere | kKeyPlace | kBar | kReadOn},
    {"上一页", kKeyPlace | kBar},
    {"上一章", kKeyPlace | kBar},
    {"下一章", kKeyPlace | kBar},
    {"书目", kKeyPlace},
    {"目录", kKeyPlace | kBar},
    {"投推荐票", kBar},
    {"推荐本书", kBar},
    {"返回书页", kBar},
    {"返回列表", kBar},
    {"温馨提示", kTipHeading},
    {"友情提示", kTipHeading},
    {"阅读提示", kTipHeading},
    {"小提示", kTipHeading},
    {"←", kKey},
    {"→", kKey},
    {"enter", kKey},
    {"回车", kKey},
    {"方向键", kKey},
    {"快捷键", kKey},
    {"键盘", kKey},
    {"“", kQuote},
    {"”", kQuote},
    {"「", kQuote},
    {"」", kQuote},
    {"『", kQuote},
    {"』", kQuote},
    {"\"", kQuote},
};

// What the words of a text say, and how many keys it names.
struct Said {
  unsigned kinds = 0;
  int keys = 0;
  bool ideographs = false;
  bool narrated = false;  // a person is its subject: "他", "她", "我"; a site says "您" and "我们"
};

// Whether the pronoun c, between the characters before and after it, is a person the story
// tells of: not "其他", "他人" or "其它" of a disclaimer, nor the "我们" a site calls itself.
bool NarratorAt(char32_t before, char32_t c, char32_t after) {
  switch (c) {
    case U'她':
      return true;
    case U'他':
      return before != U'其' && after != U'人';
    case U'它':
      return before != U'其';
    case U'我':
      return after != U'们';
    default:
      return false;
  }
}

// The words by their first character, so that one pass over a text finds them all: most
// characters start none, which one bit tells.
struct WordIndex {
  std::bitset<0x10000> starts;
  std::vector<std::vector<const Word*>> words = std::vector<std::vector<const Word*>>(0x10000);
};

const WordIndex& Index() {
  static const WordIndex index = [] {
    WordIndex built;
    for (const Word& w : kWords) {
      std::size_t at = 0;
      const char32_t first = NextCodePoint(w.text, at);
      built.starts.set(first);
      built.words[first].push_back(&w);
    }
    return built;
  }();
  return index;
}

// A character as the rules read it: full-width forms as ASCII ("ｗｗｗ．"), letters in lower
// case, spaces of every kind one space.
inline char32_t Fold(char32_t c) {
  if (c > 0x3000 && c < 0xFF01) return c;  // Chinese, as it is
  if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
  if (c == 0x3000 || c == 0xA0 || IsAsciiWhitespace(c)) return ' ';
  return c < 0x80 ? static_cast<char32_t>(AsciiLower(static_cast<char>(c))) : c;
}

// The code point at at, moving at past it, as NextCodePoint reads it; the three bytes of a
// Chinese character read without more checks, as the text is read once for every line.
char32_t FastCodePoint(std::string_view text, std::size_t& at) {
  const auto b0 = static_cast<unsigned char>(text[at]);
  if (b0 >= 0xE1 && b0 <= 0xEC && at + 2 < text.size()) {
    const auto b1 = static_cast<unsigned char>(text[at + 1]);
    const auto b2 = static_cast<unsigned char>(text[at + 2]);
    if ((b1 & 0xC0) == 0x80 && (b2 & 0xC0) == 0x80) {
      at += 3;
      return (static_cast<char32_t>(b0 & 0x0F) << 12) | (static_cast<char32_t>(b1 & 0x3F) << 6) |
             (b2 & 0x3F);
    }
  }
  return NextCodePoint(text, at);
}

// Whether the word (folded) is at the text's position, read folded.
bool WordAt(std::string_view text, std::size_t at, std::string_view word) {
  for (std::size_t w = 0; w < word.size();) {
    if (at >= text.size() || Fold(NextCodePoint(text, at)) != NextCodePoint(word, w)) {
      return false;
    }
  }
  return true;
}

// Reads the text once: at each character, the words that start there. Nothing when the text
// is too long for a notice.
std::optional<Said> Read(std::string_view text) {
  const WordIndex& index = Index();
  Said said;
  std::bitset<std::size(kWords)> keys;  // the distinct keys
  std::size_t count = 0;
  char32_t before = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t start = at;
    const char32_t c = Fold(FastCodePoint(text, at));
    if (++count > kNoticeLimit) return std::nullopt;
    said.ideographs = said.ideographs || (c >= 0x4E00 && c <= 0x9FFF);
    if (!said.narrated && (c == U'他' || c == U'她' || c == U'它' || c == U'我')) {
      std::size_t next = at;
      said.narrated = NarratorAt(before, c, next < text.size() ? FastCodePoint(text, next) : 0);
    }
    before = c;
    if (c >= 0x10000 || !index.starts.test(c)) continue;
    for (const Word* w : index.words[c]) {
      if (!WordAt(text, start, w->text)) continue;
      said.kinds |= w->kinds;
      if (w->kinds & kKey) keys.set(static_cast<std::size_t>(w - kWords));
    }
  }
  said.keys = static_cast<int>(keys.count());
  return said;
}

// The links of a bar between chapters, when they stand as words of their own; one alone is a
// bar when it moves the reader on ("下一章"), not when it may be a heading ("目录").
constexpr std::string_view kMoves[] = {"上一章", "下一章", "上一页", "下一页"};
constexpr std::string_view kBarLinks[] = {
    "上一章",   "下一章",   "上一页",   "下一页",   "章节目录", "返回目录",
    "回目录",   "目录",     "返回书页", "加入书签", "加入书架", "投推荐票",
    "推荐本书", "返回列表", "书架",     "书签",     "推荐"};
// What stands between a bar's links.
constexpr std::string_view kBarSeparators[] = {" ", "←", "→", "|", "｜", "、", "·", "-", "/",
                                               ">", "<", "[", "]", "【", "】", "(", ")"};
constexpr std::string_view kTopLevelDomains[] = {
    "com", "net", "org", "cc", "la", "cn", "info", "co", "me",   "tw",   "hk",   "io",    "xyz",
    "top", "vip", "biz", "tv", "so", "us", "in",   "ws", "wang", "club", "site", "online"};

// Class names of what is hidden from sight but read to screen readers.
constexpr std::string_view kHiddenLabelNames[] = {"sr-only",           "screen-reader",
                                                  "visually-hidden",   "visuallyhidden",
                                                  "element-invisible", "assistive-text"};
// A class that fan-fiction archives hide their labels by ("Chapter Text" over the chapter), but
// that other sites name what they show by ("the <span class=landmark>Golden Gate Bridge</span>"):
// a hidden label only as the heading that opens the block it names.
constexpr std::string_view kLandmark = "landmark";
// A label is a few words; a longer text under such a name is shown by some sites.
constexpr std::size_t kLabelLimit = 64;  // bytes

template <std::size_t N>
bool HasAny(std::string_view text, const std::string_view (&words)[N]) {
  return std::any_of(std::begin(words), std::end(words),
                     [&](std::string_view w) { return text.find(w) != std::string_view::npos; });
}

bool IsAsciiAlnum(char c) {
  return IsAsciiAlpha(static_cast<unsigned char>(c)) || IsAsciiDigit(static_cast<unsigned char>(c));
}

// The line as sites disguise their addresses undone: full-width letters and dots made ASCII
// ("ｗｗｗ．ｘｘ．ｃｏｍ"), an ideographic full stop between letters a dot, letters in lower
// case, and spaces of any kind one ASCII space.
std::string Folded(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  for (std::size_t at = 0; at < line.size();) {
    char32_t cp = Fold(NextCodePoint(line, at));
    if (cp == 0x3002 && !out.empty() && IsAsciiAlnum(out.back()) && at < line.size() &&
        IsAsciiAlpha(static_cast<unsigned char>(line[at]) | 0x20)) {
      cp = '.';
    }
    if (cp < 0x80) {
      if (cp == ' ' && (out.empty() || out.back() == ' ')) continue;
      out += static_cast<char>(cp);
    } else {
      AppendUtf8(out, cp);
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A web address: a scheme, "www.", or a name and a dot before a top-level domain.
bool HasWebAddress(std::string_view text) {
  if (text.find("http://") != std::string_view::npos ||
      text.find("https://") != std::string_view::npos ||
      text.find("www.") != std::string_view::npos) {
    return true;
  }
  for (std::size_t dot = text.find('.'); dot != std::string_view::npos;
       dot = text.find('.', dot + 1)) {
    if (dot == 0 || !IsAsciiAlnum(text[dot - 1])) continue;
    // Not a mail address's host.
    std::size_t start = dot;
    while (start > 0 &&
           (IsAsciiAlnum(text[start - 1]) || text[start - 1] == '-' || text[start - 1] == '.')) {
      --start;
    }
    if (start > 0 && text[start - 1] == '@') continue;
    std::size_t end = dot + 1;
    while (end < text.size() && IsAsciiAlpha(static_cast<unsigned char>(text[end]))) ++end;
    const std::string_view tld = text.substr(dot + 1, end - dot - 1);
    if (std::find(std::begin(kTopLevelDomains), std::end(kTopLevelDomains), tld) !=
        std::end(kTopLevelDomains)) {
      return true;
    }
  }
  return false;
}

// Whether the line is only links of a bar between chapters and what stands between them.
bool IsChapterBar(std::string_view text) {
  int links = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::string_view rest = text.substr(at);
    const auto starts = [&](std::string_view w) { return rest.starts_with(w); };
    const auto* bar = std::find_if(std::begin(kBarLinks), std::end(kBarLinks), starts);
    if (bar != std::end(kBarLinks)) {
      ++links;
      at += bar->size();
      continue;
    }
    const auto* sep = std::find_if(std::begin(kBarSeparators), std::end(kBarSeparators), starts);
    if (sep == std::end(kBarSeparators)) return false;
    at += sep->size();
  }
  return links >= 2 || (links == 1 && HasAny(text, kMoves));
}

// Whether the line quotes someone: a quotation that holds a sentence's mark or more than a
// name's few characters, or one that opens or closes on another line. Sites set their names in
// marks ("天才一秒记住「笔趣阁」地址").
bool QuotesSomeone(std::string_view line) {
  constexpr std::size_t kNameLimit = 8;  // code points
  bool open = false;
  std::size_t length = 0;
  bool marks = false;
  for (std::size_t at = 0; at < line.size();) {
    const char32_t c = NextCodePoint(line, at);
    const bool opens = c == U'“' || c == U'「' || c == U'『' || (c == U'"' && !open);
    const bool closes = c == U'”' || c == U'」' || c == U'』' || (c == U'"' && open);
    if (opens) {
      if (open) return true;
      open = true;
      length = 0;
      marks = false;
    } else if (closes) {
      if (!open || marks || length > kNameLimit) return true;
      open = false;
    } else if (open) {
      ++length;
      marks = marks || c == U'，' || c == U'。' || c == U'！' || c == U'？' || c == U'…' ||
              c == U',' || c == U'.' || c == U'!' || c == U'?';
    }
  }
  return open;
}

// Where a line whose words say this is a notice, by the kinds of notices; folded is the line
// folded, made when a rule needs it.
template <typename FoldedLine>
SiteNotice NoticeOf(const Said& said, FoldedLine folded) {
  const auto has = [&](unsigned kinds) { return (said.kinds & kinds) != 0; };
  if (has(kBar) && IsChapterBar(folded())) return SiteNotice::Anywhere;
  // A line that quotes someone or tells of a person is the story's, whatever it names.
  if ((has(kQuote) && QuotesSomeone(folded())) || said.narrated) return SiteNotice::None;
  // The site's address, or another's to read the book at.
  if (has(kReadingSite) && HasWebAddress(folded())) return SiteNotice::Anywhere;
  // "本站所有小说均来自网络"
  if (has(kSiteItself) && has(kClaim)) return SiteNotice::Anywhere;
  // "本章未完，请点击下一页继续阅读"
  if (has(kReadOn) && has(kRequest | kDirection)) return SiteNotice::Anywhere;
  // "温馨提示：按 回车[Enter]键 返回书目，按 ←键 返回上一页"
  if (has(kKey) && (said.keys >= 2 || has(kTipHeading)) && has(kKeyPlace)) {
    return SiteNotice::Anywhere;
  }
  // Words a story may say too, without a person ("本站停车三分钟"): the site's only around the
  // chapter's text. "请记住本站域名", "请收藏本站", "最快更新剑来长歌最新章节"
  if ((has(kSiteItself) && has(kDirection)) || (has(kRequest) && has(kElsewhere)) ||
      (has(kNewest) && has(kNewestWith))) {
    return SiteNotice::AtTextEdge;
  }
  return SiteNotice::None;
}

}  // namespace

SiteNotice SiteNoticeOf(std::string_view line) {
  // More bytes than a notice's characters take, in Chinese or in letters.
  if (line.size() > 3 * kNoticeLimit) return SiteNotice::None;
  const std::optional<Said> said = Read(line);
  // Every kind of notice has Chinese words.
  if (!said || !said->ideographs) return SiteNotice::None;
  std::optional<std::string> folded;
  return NoticeOf(*said, [&]() -> const std::string& {
    if (!folded) folded = Folded(line);
    return *folded;
  });
}

bool MovesToAnotherChapter(std::string_view linkText) {
  linkText = TrimAsciiWhitespace(linkText);
  return linkText.size() <= 32 && HasAny(linkText, kMoves) && IsChapterBar(linkText);
}

namespace {

// Whether nothing with text comes before the element in its parent.
bool OpensItsParent(const GumboNode* element) {
  const GumboNode* parent = element->parent;
  if (parent == nullptr || !IsElement(parent)) return false;
  const GumboVector& siblings = parent->v.element.children;
  for (unsigned i = 0; i < element->index_within_parent && i < siblings.length; ++i) {
    const auto* s = static_cast<const GumboNode*>(siblings.data[i]);
    if (s->type == GUMBO_NODE_TEXT) return false;
    if (IsElement(s) && !TrimAsciiWhitespace(ShortText(s, kLabelLimit)).empty()) return false;
  }
  return true;
}

}  // namespace

bool IsHiddenLabel(const GumboNode* element) {
  const std::optional<std::string_view> names = AttributeValue(element, "class");
  if (!names) return false;
  const bool hidden =
      std::any_of(std::begin(kHiddenLabelNames), std::end(kHiddenLabelNames),
                  [&](std::string_view n) { return HasNameWord(*names, n); }) ||
      (HasNameWord(*names, kLandmark) && IsHeading(element) && OpensItsParent(element));
  return hidden && ShortText(element, kLabelLimit + 1).size() <= kLabelLimit;
}

std::string WithoutSiteNotices(std::string_view text) {
  const bool endsLine = text.ends_with('\n');
  if (endsLine) text.remove_suffix(1);
  struct Line {
    std::string_view text;
    SiteNotice notice;
  };
  std::vector<Line> lines;
  // The first and the last line that is the chapter's: notices of the edge go outside them.
  std::size_t first = std::string_view::npos;
  std::size_t last = 0;
  bool any = false;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line = text.substr(at, end - at);
    at = end + 1;
    const bool blank = TrimAsciiWhitespace(line).empty();
    const SiteNotice notice = blank ? SiteNotice::None : SiteNoticeOf(line);
    any = any || notice != SiteNotice::None;
    if (!blank && notice == SiteNotice::None) {
      first = std::min(first, lines.size());
      last = lines.size();
    }
    lines.push_back({line, notice});
  }
  // Most texts have none: they are returned as they are.
  if (!any) return std::string(text) + (endsLine ? "\n" : "");
  const auto goes = [&](std::size_t i) {
    return lines[i].notice == SiteNotice::Anywhere ||
           (lines[i].notice == SiteNotice::AtTextEdge &&
            (first == std::string_view::npos || i < first || i > last));
  };
  std::vector<std::string_view> kept;
  std::vector<std::string_view> run;  // blank lines since the last line that was not blank
  std::vector<std::string_view> gap;  // blank lines before the next line kept
  bool dropped = false;               // a notice went since the last line kept
  const auto blanks = [&](const std::vector<std::string_view>& b) {
    kept.insert(kept.end(), b.begin(), b.end());
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = lines[i].text;
    if (TrimAsciiWhitespace(line).empty()) {
      run.push_back(line);
      continue;
    }
    // Of the runs of blank lines that a notice stood between, the longest stays: the
    // paragraphs' own spacing.
    if (!dropped || run.size() > gap.size()) gap = run;
    run.clear();
    if (goes(i)) {
      dropped = true;
      continue;
    }
    // None at the start, where a notice was the first line.
    if (!kept.empty() || !dropped) blanks(gap);
    kept.push_back(line);
    gap.clear();
    dropped = false;
  }
  // Nor after the last line kept, where a notice ended the text.
  if (!dropped) blanks(run);
  std::string out;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) out += '\n';
    out += kept[i];
  }
  if (endsLine && !out.empty()) out += '\n';
  return out;
}

}  // namespace quorvel::content
