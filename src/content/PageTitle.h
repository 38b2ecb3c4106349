// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The page's own names for its title, white space collapsed.
struct PageTitles {
  std::string og;     // <meta property=og:title content=...>
  std::string title;  // <title>
};

// The titles in the head of the html element.
PageTitles FindPageTitles(const GumboNode* html);

// The parts a title's separators divide it into, in order, empty ones left out.
std::vector<std::string_view> TitleParts(std::string_view title);

// The longest of the parts a title's separators divide it into: the story's, beside the
// site's name and section ("第一章 雨后_书名_网站", "Site - Story").
std::string StorySegment(std::string_view title);

// Whether text (white space collapsed) is the page's title: its og:title, its <title>, or
// the story's part of its <title>.
bool MatchesTitle(std::string_view text, const PageTitles& titles);

// The element's text with runs of white space made one space, trimmed.
std::string CollapsedText(const GumboNode* element);

}  // namespace quorvel
