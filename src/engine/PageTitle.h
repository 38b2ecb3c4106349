#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>

namespace quorvel {

// The page's own names for its title, white space collapsed.
struct PageTitles {
  std::string og;     // <meta property=og:title content=...>
  std::string title;  // <title>
};

// The titles in the head of the html element.
PageTitles FindPageTitles(const GumboNode* html);

// Whether text (white space collapsed) is the page's title: its og:title, or its <title> or
// the start of it up to a separator, as sites follow a story's title with their own name
// ("第一章 雨后_书名_网站", "Story - Site").
bool MatchesTitle(std::string_view text, const PageTitles& titles);

// The element's text with runs of white space made one space, trimmed.
std::string CollapsedText(const GumboNode* element);

}  // namespace quorvel
