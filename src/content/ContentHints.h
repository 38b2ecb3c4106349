// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>

// What a page's markup says about where its article is, apart from its text: the words of
// class and id names, tags and roles, and headings that name a block of links to other pages.
namespace quorvel::content {

// Inline: every walk of main content asks them of every node.
inline bool IsElement(const GumboNode* node) {
  return node->type == GUMBO_NODE_ELEMENT;
}
// The tag of an HTML element; GUMBO_TAG_UNKNOWN for others (SVG, MathML).
inline GumboTag Tag(const GumboNode* e) {
  return e->v.element.tag_namespace == GUMBO_NAMESPACE_HTML ? e->v.element.tag : GUMBO_TAG_UNKNOWN;
}

// Whether a word of a class or id list starts with word: "nav" in "main-nav", "navbar" and
// "mainNav", not in "canvas". Without case.
bool HasNameWord(std::string_view names, std::string_view word);
// Where the word starts in the names, as HasNameWord finds it; npos when it does not.
std::size_t FindNameWord(std::string_view names, std::string_view word);

// The container's weight by its class and id names (+25 for words of content such as
// "article", -25 for words of boilerplate such as "sidebar", each name counted once) and by
// itemprop=articleBody (+50).
double NameWeight(const GumboNode* element);
// Whether the element's class or id names a section of comments: its paragraphs are no
// article's, and it is left out.
bool NamedCommentSection(const GumboNode* element);
// Whether the element's class or id names it a title or headline.
bool NamedTitle(const GumboNode* element);

// The container's weight by its tag: articles and divisions up, lists and headings down.
double TagWeight(const GumboNode* element);
bool IsHeading(const GumboNode* element);       // h1 to h6
bool IsTitleHeading(const GumboNode* element);  // h1 to h3: the title of a story or chapter
// Navigation, asides, footers, forms and their controls, by tag or ARIA role.
bool AlwaysBoilerplate(const GumboNode* element);

// Whether a heading's text names links to other pages: "Related stories", "You may like",
// "相关阅读", "猜你喜欢".
bool HeadingNamesOtherPages(const GumboNode* heading);

// Whether an element's whole text is an advertisement's label ("Advertisement", "广告").
bool AdvertisementLabel(const GumboNode* element);

// The concatenated text of the element's text nodes, stopping once limit bytes are reached
// (or four times as many nodes were seen).
std::string ShortText(const GumboNode* element, std::size_t limit);

}  // namespace quorvel::content
