/*
 * Reads the page's title and og:title from the head of the html element and decides whether a line
 * of text is that title. Both pass through Collapse, capped at kTitleLimit bytes, so MatchesTitle
 * can compare collapsed text by plain equality and prefix tests.
 */
#include "engine/PageTitle.h"

#include <optional>

#include "engine/ContentHints.h"
#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel {
namespace {

// A title longer than this is no heading's.
constexpr std::size_t kTitleLimit = 1024;

// Leading white space never sets space because out is still empty, and trailing white space sets
// it with nothing after it, so "  a \n b  " becomes "a b".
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

}  // namespace

std::string CollapsedText(const GumboNode* e) {
  return Collapse(content::ShortText(e, kTitleLimit));
}

PageTitles FindPageTitles(const GumboNode* html) {
  using content::IsElement;
  using content::Tag;
  PageTitles titles;
  // Null or non-element input leaves both titles empty.
  if (html == nullptr || !IsElement(html)) return titles;
  const GumboVector& children = html->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* head = static_cast<const GumboNode*>(children.data[i]);
    // Every head child of html is searched, and the empty checks keep the first title and the
    // first og:title meta found.
    if (!IsElement(head) || Tag(head) != GUMBO_TAG_HEAD) continue;
    const GumboVector& items = head->v.element.children;
    for (unsigned j = 0; j < items.length; ++j) {
      const auto* item = static_cast<const GumboNode*>(items.data[j]);
      if (!IsElement(item)) continue;
      if (Tag(item) == GUMBO_TAG_TITLE && titles.title.empty()) {
        titles.title = CollapsedText(item);
      } else if (Tag(item) == GUMBO_TAG_META && titles.og.empty()) {
        const std::optional<std::string_view> property = AttributeValue(item, "property");
        const std::optional<std::string_view> content = AttributeValue(item, "content");
        // The property is compared ignoring ASCII case, so "OG:Title" also counts.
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
  // An empty title never matches, since text here has at least four bytes.
  if (text == titles.og || text == titles.title) return true;
  // With the title "Story - Site", the text "Story" leaves the rest " - Site", which starts with a
  // separator; "Stor" leaves "y - Site" and fails.
  if (!std::string_view(titles.title).starts_with(text)) return false;
  const std::string_view rest = std::string_view(titles.title).substr(text.size());
  for (std::string_view separator : {" ", "_", "|", "-", "\xE2\x80\x93" /* – */,
                                     "\xE2\x80\x94" /* — */, "\xEF\xBC\x8D" /* － */}) {
    if (rest.starts_with(separator)) return true;
  }
  return false;
}

}  // namespace quorvel
