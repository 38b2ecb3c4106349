// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <functional>
#include <string>

namespace quorvel {

class StyleCache;
class StyleResolver;

// The element's rendered text as the HTML standard's innerText getter gives it, in UTF-8,
// with the document's styles (without author style sheets when none are given).
std::string RenderedText(const GumboNode* element);
std::string RenderedText(const GumboNode* element, const StyleResolver& styles);
// The same, with the child nodes (elements and text) that skip says yes to left out as if they
// were not rendered.
std::string RenderedText(const GumboNode* element, const StyleResolver& styles,
                         const std::function<bool(const GumboNode*)>& skip);
// The same, with styles kept from an earlier walk of the page.
std::string RenderedText(const GumboNode* element, StyleCache& styles,
                         const std::function<bool(const GumboNode*)>& skip = {});

}  // namespace quorvel
