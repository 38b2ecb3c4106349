// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string_view>

// Short blocks inside an article's container that are no part of the article, told by their
// words: a picture's credit, an author's bio, a call to subscribe, share or comment, a rating
// widget, a teaser of another page, a forum software's footer.
namespace quorvel::content {

// The longest text, in bytes, of a block that may be such boilerplate; longer ones are prose.
inline constexpr std::size_t kLongestBoilerplateBlock = 400;

// What a block's words make it. Many of these words are said in prose too ("Also on Tuesday,
// the mayor said"): they make boilerplate only at the container's edge, above or below the
// article's paragraphs, unless a link or a social handle says they point elsewhere.
enum class BlockWords {
  Article,
  Boilerplate,        // wherever it stands
  BoilerplateAtEdge,  // only at its container's edge
};

// What the whole text of a block (at most kLongestBoilerplateBlock bytes) is. hasLink: the
// block holds a link.
BlockWords BoilerplateBlockWords(std::string_view text, bool hasLink);

// Whether a block without a link that stands between paragraphs of prose is boilerplate, where
// only what is boilerplate anywhere counts: BoilerplateBlockWords(text, false) is Boilerplate.
// Most such blocks are the article's own paragraphs, told at a glance.
bool BoilerplateWithinProse(std::string_view text);

}  // namespace quorvel::content
