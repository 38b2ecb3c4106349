// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>

// What novel sites write into and around a chapter apart from the story: their address, where
// to read on, keyboard hints, their disclaimer, bars of links to other chapters. Told apart by
// what a line is (a web address, the site naming itself, a direction to go elsewhere), never by
// one site's wording; a line with dialogue in it is always the story's.
namespace quorvel::content {

// Whether a whole line (or a short block's whole text) is such a notice.
bool IsSiteNotice(std::string_view line);

// The text without its lines that are notices; the blank lines around one that goes are those
// of the paragraphs beside it, so that the text keeps its own spacing.
std::string WithoutSiteNotices(std::string_view text);

// Whether the element is a label that the site's style sheet hides from sight and leaves to
// screen readers ("Chapter Text", "Work Text:" in a class "landmark"): no line of the text,
// even on a page saved without its sheet.
bool IsHiddenLabel(const GumboNode* element);

}  // namespace quorvel::content
