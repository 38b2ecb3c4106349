// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <string>

namespace quorvel {

class StyleResolver;

// The rendered text of the page's main content: the article's container, found by the text,
// punctuation and link density of its rendered blocks and its markup, without the navigation,
// lists of links and other boilerplate inside it. The whole body's rendered text when no
// container stands out.
std::string MainContentText(const GumboNode* body, const StyleResolver& styles);

}  // namespace quorvel
