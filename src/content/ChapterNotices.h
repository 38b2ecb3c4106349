// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <string>
#include <string_view>

// What novel sites write into and around a chapter apart from the story: their address, where
// to read on, keyboard hints, their disclaimer, bars of links to other chapters. Told apart by
// what a line is (a web address, the site naming itself, a direction to go elsewhere), never by
// one site's wording; a line with dialogue in it, or that tells of a person ("他", "她", "我"),
// is always the story's.
namespace quorvel::content {

// Where a line is a site's notice: nowhere; only at the text's edges, above or below the
// chapter's lines, for words a story may say too ("请记住本站域名"); or anywhere in it.
enum class SiteNotice { None, AtTextEdge, Anywhere };

// What a whole line (or a short block's whole text) is.
SiteNotice SiteNoticeOf(std::string_view line);

// A chapter's text without its lines that are notices; the blank lines around one that goes
// are those of the paragraphs beside it, so that the text keeps its own spacing.
std::string WithoutSiteNotices(std::string_view text);

// Whether a link's text takes the reader to the chapter before or after ("下一章", "← 上一页"):
// its page is a chapter's, whether or not it names one.
bool MovesToAnotherChapter(std::string_view linkText);

// Whether the element is a label that the site's style sheet hides from sight and leaves to
// screen readers ("Chapter Text", "Work Text:" in a class "landmark"): no line of the text,
// even on a page saved without its sheet.
bool IsHiddenLabel(const GumboNode* element);

}  // namespace quorvel::content
