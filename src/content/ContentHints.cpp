// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ContentHints.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel::content {
namespace {

enum class Hint {
  Content,      // the article's container
  Boilerplate,  // navigation, promotion, sharing, site furniture
  Comments,     // a section of comments: boilerplate whose prose is not the article's
};

// Words of class and id names, and what they mark.
struct NameWord {
  std::string_view word;
  Hint hint;
  std::string_view unless = {};  // what must not follow: "footnote", WordPress's "textwidget"
};
constexpr NameWord kNameWords[] = {
    {"article", Hint::Content},
    {"body", Hint::Content},
    {"content", Hint::Content},
    {"entry", Hint::Content},
    {"main", Hint::Content},
    {"page", Hint::Content},
    {"post", Hint::Content},
    {"text", Hint::Content, "widget"},
    {"blog", Hint::Content},
    {"story", Hint::Content},
    {"chapter", Hint::Content},
    {"novel", Hint::Content},
    {"read", Hint::Content},
    {"comment", Hint::Comments, "ary"},
    {"disqus", Hint::Comments},
    {"replies", Hint::Comments},
    {"respond", Hint::Comments},
    {"contact", Hint::Boilerplate},
    {"foot", Hint::Boilerplate, "note"},
    {"masthead", Hint::Boilerplate},
    {"promo", Hint::Boilerplate},
    {"related", Hint::Boilerplate},
    {"sidebar", Hint::Boilerplate},
    {"sponsor", Hint::Boilerplate},
    {"shop", Hint::Boilerplate},
    {"tags", Hint::Boilerplate},
    {"widget", Hint::Boilerplate},
    {"nav", Hint::Boilerplate},
    {"menu", Hint::Boilerplate},
    {"share", Hint::Boilerplate},
    {"social", Hint::Boilerplate},
    {"breadcrumb", Hint::Boilerplate},
    {"banner", Hint::Boilerplate},
    {"ad-", Hint::Boilerplate},
    {"ads", Hint::Boilerplate},
    {"recommend", Hint::Boilerplate},
    {"newsletter", Hint::Boilerplate},
    {"subscribe", Hint::Boilerplate},
    {"cookie", Hint::Boilerplate},
    {"popup", Hint::Boilerplate},
    {"modal", Hint::Boilerplate},
    {"login", Hint::Boilerplate},
    {"signup", Hint::Boilerplate},
    {"pagination", Hint::Boilerplate},
    {"pager", Hint::Boilerplate},
    {"copyright", Hint::Boilerplate},
    {"caption", Hint::Boilerplate},
    {"credit", Hint::Boilerplate},
    {"gallery", Hint::Boilerplate},
    {"slideshow", Hint::Boilerplate},
    {"carousel", Hint::Boilerplate},
};

// How the heading of a block of links to other pages begins, in English and Chinese.
constexpr std::string_view kOtherPagesHeadings[] = {
    "related",  "you may", "you might", "more from", "more stories", "recommended",
    "trending", "popular", "most read", "read more", "read next",    "also read",
    "相关",     "推荐",    "热门",      "猜你喜欢",  "延伸阅读",     "更多精彩"};

// What sites write over an advertisement's place, in the languages of our users and of the
// pages they save.
constexpr std::string_view kAdvertisementLabels[] = {
    "advertisement", "advertisment", "advert",    "ad",    "ads",  "sponsored",
    "anzeige",       "publicidade",  "publicité", "iklan", "广告", "廣告"};

// Whether the names have the word, not followed by its exception; a word of content not in
// its plural, which names a list ("posts", "articles") or a table of contents ("contents").
bool HasWord(std::string_view names, const NameWord& w) {
  for (std::size_t from = 0; from < names.size();) {
    const std::size_t at = FindNameWord(names.substr(from), w.word);
    if (at == std::string_view::npos) return false;
    const std::size_t end = from + at + w.word.size();
    const std::string_view rest = names.substr(end);
    const bool plural = w.hint == Hint::Content && !rest.empty() && AsciiLower(rest[0]) == 's' &&
                        (rest.size() == 1 || !IsAsciiLower(static_cast<unsigned char>(rest[1])));
    const bool excepted = !w.unless.empty() && rest.size() >= w.unless.size() &&
                          SameTextAscii(rest.substr(0, w.unless.size()), w.unless);
    if (!plural && !excepted) return true;
    from = end;
  }
  return false;
}

// The letters of a class or id list, without case, a bit each. A word whose first letter the
// list lacks is not in it: most words are passed over without a search.
class NameLetters {
 public:
  explicit NameLetters(std::string_view names) {
    for (const char c : names) {
      if (IsAsciiAlpha(static_cast<unsigned char>(c))) letters_ |= Bit(c);
    }
  }
  bool MayHold(std::string_view word) const {
    return !IsAsciiAlpha(static_cast<unsigned char>(word[0])) || (letters_ & Bit(word[0])) != 0;
  }

 private:
  static std::uint32_t Bit(char c) { return std::uint32_t{1} << (AsciiLower(c) - 'a'); }
  std::uint32_t letters_ = 0;
};

// Whether a class or id name has a word of the hint.
bool Names(const GumboNode* e, Hint hint) {
  for (const char* attribute : {"class", "id"}) {
    const std::optional<std::string_view> names = AttributeValue(e, attribute);
    if (!names || names->empty()) continue;
    const NameLetters letters(*names);
    for (const NameWord& w : kNameWords) {
      if (w.hint == hint && letters.MayHold(w.word) && HasWord(*names, w)) return true;
    }
  }
  return false;
}

}  // namespace

std::size_t FindNameWord(std::string_view names, std::string_view word) {
  if (word.empty() || word.size() > names.size()) return std::string_view::npos;
  const bool alpha = IsAsciiAlpha(static_cast<unsigned char>(word[0]));
  for (std::size_t i = 0; i + word.size() <= names.size(); ++i) {
    // Most places differ at once: those are passed before the checks around a word.
    if (AsciiLower(names[i]) != AsciiLower(word[0])) continue;
    const auto before = i > 0 ? static_cast<unsigned char>(names[i - 1]) : ' ';
    const auto first = static_cast<unsigned char>(names[i]);
    const bool camelStart = IsAsciiLower(before) && IsAsciiUpper(first);
    if (alpha && IsAsciiAlpha(before) && !camelStart) continue;
    if (SameTextAscii(names.substr(i, word.size()), word)) return i;
  }
  return std::string_view::npos;
}

bool HasNameWord(std::string_view names, std::string_view word) {
  return FindNameWord(names, word) != std::string_view::npos;
}

double NameWeight(const GumboNode* e) {
  double weight = 0;
  for (const char* attribute : {"class", "id"}) {
    const std::optional<std::string_view> names = AttributeValue(e, attribute);
    if (!names || names->empty()) continue;
    bool content = false;
    bool boilerplate = false;
    const NameLetters letters(*names);
    for (const NameWord& w : kNameWords) {
      if (!letters.MayHold(w.word) || !HasWord(*names, w)) continue;
      (w.hint == Hint::Content ? content : boilerplate) = true;
    }
    if (boilerplate) weight -= 25;
    if (content) weight += 25;
  }
  if (const auto prop = AttributeValue(e, "itemprop"); prop && HasNameWord(*prop, "articleBody")) {
    weight += 50;
  }
  return weight;
}

bool NamedCommentSection(const GumboNode* e) {
  switch (Tag(e)) {
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_BODY:
      return false;
    default:
      return Names(e, Hint::Comments);
  }
}

bool NamedTitle(const GumboNode* e) {
  for (const char* attribute : {"class", "id"}) {
    const std::optional<std::string_view> names = AttributeValue(e, attribute);
    if (names && (HasNameWord(*names, "title") || HasNameWord(*names, "headline"))) return true;
  }
  return false;
}

double TagWeight(const GumboNode* e) {
  switch (Tag(e)) {
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_MAIN:
      return 10;
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_SECTION:
      return 5;
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_TD:
    case GUMBO_TAG_BLOCKQUOTE:
      return 3;
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_UL:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_FORM:
      return -3;
    case GUMBO_TAG_TH:
      return -5;
    default:
      return IsHeading(e) ? -5 : 0;
  }
}

bool IsHeading(const GumboNode* e) {
  switch (Tag(e)) {
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
      return true;
    default:
      return IsTitleHeading(e);
  }
}

bool IsTitleHeading(const GumboNode* e) {
  switch (Tag(e)) {
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
      return true;
    default:
      return false;
  }
}

namespace {

// Whether an aside holds the page's footnotes or notes (docutils sets them in asides): the
// article's text, whose markers stand in its prose.
bool NotesAside(const GumboNode* e) {
  if (const auto names = AttributeValue(e, "class"); names && HasNameWord(*names, "footnote")) {
    return true;
  }
  const auto role = AttributeValue(e, "role");
  return role && (SameTextAscii(*role, "note") || SameTextAscii(*role, "doc-footnote") ||
                  SameTextAscii(*role, "doc-endnotes"));
}

// The node after n and its descendants in document order, inside root; none at its end.
const GumboNode* NextOutside(const GumboNode* n, const GumboNode* root) {
  for (; n != root; n = n->parent) {
    const GumboVector& siblings = n->parent->v.element.children;
    if (n->index_within_parent + 1 < siblings.length) {
      return static_cast<const GumboNode*>(siblings.data[n->index_within_parent + 1]);
    }
  }
  return nullptr;
}

}  // namespace

bool AlwaysBoilerplate(const GumboNode* e) {
  switch (Tag(e)) {
    case GUMBO_TAG_ASIDE:
      return !NotesAside(e);
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_BUTTON:
    case GUMBO_TAG_SELECT:
    case GUMBO_TAG_IFRAME:
    case GUMBO_TAG_MENU:
      return true;
    default:
      break;
  }
  if (const auto role = AttributeValue(e, "role")) {
    for (std::string_view r : {"navigation", "complementary", "contentinfo", "banner", "menu"}) {
      if (SameTextAscii(*role, r)) return true;
    }
  }
  return false;
}

bool HeadingNamesOtherPages(const GumboNode* heading) {
  const std::string text = ShortText(heading, 64);
  const std::string_view trimmed = TrimAsciiWhitespace(text);
  if (trimmed.size() > 60) return false;
  for (std::string_view start : kOtherPagesHeadings) {
    if (trimmed.size() >= start.size() && SameTextAscii(trimmed.substr(0, start.size()), start)) {
      return true;
    }
  }
  return false;
}

bool AdvertisementLabel(const GumboNode* element) {
  const std::string text = ShortText(element, 32);
  const std::string_view label = TrimAsciiWhitespace(text);
  for (std::string_view known : kAdvertisementLabels) {
    if (SameTextAscii(label, known)) return true;
  }
  return false;
}

std::string ShortText(const GumboNode* e, std::size_t limit) {
  std::string text;
  // Grown once rather than doubled up from a few bytes.
  text.reserve(limit);
  // Short texts lie in a few nodes: a deep tree of little text is not walked whole. Walked in
  // document order by the nodes' own links, without a stack to allocate: every short block of
  // an article is read here.
  std::size_t nodes = 0;
  for (const GumboNode* n = e; n != nullptr && text.size() < limit && ++nodes <= 4 * limit;) {
    const GumboNode* firstChild = nullptr;
    if (n->type == GUMBO_NODE_TEXT || n->type == GUMBO_NODE_WHITESPACE) {
      text += n->v.text.text;
    } else if (IsElement(n)) {
      // A script's or a style sheet's text is never shown.
      const GumboTag tag = Tag(n);
      const bool hidden = tag == GUMBO_TAG_SCRIPT || tag == GUMBO_TAG_STYLE ||
                          tag == GUMBO_TAG_NOSCRIPT || tag == GUMBO_TAG_TEMPLATE;
      if (!hidden && n->v.element.children.length > 0) {
        firstChild = static_cast<const GumboNode*>(n->v.element.children.data[0]);
      }
    }
    n = firstChild != nullptr ? firstChild : NextOutside(n, e);
  }
  return text;
}

}  // namespace quorvel::content
