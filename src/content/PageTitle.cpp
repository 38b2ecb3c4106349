// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/PageTitle.h"

#include <optional>

#include "content/ContentHints.h"
#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel {
namespace {

// A title longer than this is no heading's.
constexpr std::size_t kTitleLimit = 1024;

// Leading white space is dropped because space is only set once out has text, and trailing white
// space never shows because a space is written only before a following character: "  a \n b  "
// gives "a b".
std::string Collapse(std::string_view text) {
  std::string out;
  bool space = false;
  for (const char c : text) {
    if (IsAsciiWhitespace(static_cast<unsigned char>(c))) {
      space = !out.empty();
      continue;
    }
    if (space) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

// Where a separator of the title's parts starts at, and its length; none: 0. A hyphen
// without spaces separates only after a CJK character ("标题-新闻中心", not "Covid-19").
std::size_t SeparatorAt(std::string_view title, std::size_t at) {
  for (std::string_view separator :
       {" | ", " - ", " \xE2\x80\x93 " /* – */, " \xE2\x80\x94 " /* — */,
        " :: ", " \xC2\xBB " /* » */, "_", "|", "\xEF\xBC\x8D" /* － */}) {
    if (title.substr(at).starts_with(separator)) return separator.size();
  }
  // The byte three before the hyphen is read as the lead byte of a three-byte UTF-8 character
  // ending just before it, as CJK characters are; ASCII letters such as those of "Covid" never
  // reach that value.
  if (title[at] == '-' && at >= 3 && static_cast<unsigned char>(title[at - 3]) >= 0xE2) return 1;
  return 0;
}

}  // namespace

std::vector<std::string_view> TitleParts(std::string_view title) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= title.size(); ++at) {
    // Past the last byte a separator of length 1 is assumed so the final part is flushed: in "Site
    // - Story" the part "Site" ends at 4, where " - " is found, and "Story" ends at the title's
    // end.
    const std::size_t separator = at < title.size() ? SeparatorAt(title, at) : 1;
    if (separator == 0) continue;
    const std::string_view part = TrimAsciiWhitespace(title.substr(start, at - start));
    if (!part.empty()) parts.push_back(part);
    start = at + separator;
    // Once the loop increments, scanning resumes right after the separator, so none of its bytes
    // is looked at again: the "|" inside " | " is not taken as a second separator.
    at = start - 1;
  }
  return parts;
}

std::string StorySegment(std::string_view title) {
  std::string_view longest;
  for (const std::string_view part : TitleParts(title)) {
    // Only a strictly longer part replaces the kept one, so of equal parts the first stays; an
    // empty title, or one of separators only, gives an empty string.
    if (part.size() > longest.size()) longest = part;
  }
  return std::string(longest);
}

std::string CollapsedText(const GumboNode* e) {
  return Collapse(content::ShortText(e, kTitleLimit));
}

PageTitles FindPageTitles(const GumboNode* html) {
  using content::IsElement;
  using content::Tag;
  PageTitles titles;
  if (html == nullptr || !IsElement(html)) return titles;
  const GumboVector& children = html->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* head = static_cast<const GumboNode*>(children.data[i]);
    if (!IsElement(head) || Tag(head) != GUMBO_TAG_HEAD) continue;
    const GumboVector& items = head->v.element.children;
    for (unsigned j = 0; j < items.length; ++j) {
      const auto* item = static_cast<const GumboNode*>(items.data[j]);
      if (!IsElement(item)) continue;
      // A later <title> or og:title meta is taken only while the value found so far is still
      // empty.
      if (Tag(item) == GUMBO_TAG_TITLE && titles.title.empty()) {
        titles.title = CollapsedText(item);
      } else if (Tag(item) == GUMBO_TAG_META && titles.og.empty()) {
        const std::optional<std::string_view> property = AttributeValue(item, "property");
        const std::optional<std::string_view> content = AttributeValue(item, "content");
        if (property && content && SameTextAscii(*property, "og:title")) {
          titles.og = Collapse(content->substr(0, kTitleLimit));
        }
      }
    }
  }
  return titles;
}

bool MatchesTitle(std::string_view text, const PageTitles& titles) {
  // Too short to tell a title from a word that begins one.
  if (text.size() < 4) return false;
  if (text == titles.og || text == titles.title) return true;
  // Only the longest part is compared: with a <title> of "Site - Story", the text "Story" matches.
  return text == StorySegment(titles.title);
}

}  // namespace quorvel
