// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/BuiltinEngine.h"
#include "engine/Encoding.h"

namespace quorvel {

class StyleResolver;

// The rendered text of the page's main content: the article's container, found by the text,
// punctuation and link density of its rendered blocks and its markup, without the navigation,
// lists of links and other boilerplate inside it. The whole body's rendered text when no
// container stands out.
std::string MainContentText(const GumboNode* body, const StyleResolver& styles);

// The main content of the pages a page shows (ShownPages): of the only one, or of the frame with
// the most text; nothing when there are none.
std::optional<std::string> ShownMainText(const std::vector<LoadedPage>& shown);

// The main content of a page file's bytes, read as PageBodyText reads them; nothing when the page
// shows no body. A frameset's is that of its frame with the most text.
std::optional<std::string> PageMainText(std::string_view bytes, const SheetFiles* files = nullptr,
                                        bool scripting = true, EncodingName encoding = {});

}  // namespace quorvel
