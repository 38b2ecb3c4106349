// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/css/Parser.h"

namespace quorvel {

// A style sheet's text (UTF-8) and where it lies, so that its own @imports resolve from there.
struct StyleSheetSource {
  std::string text;
  std::string location;
};

// Loads the style sheet that href names, relative to base; nothing when there is none.
using StyleSheetLoader =
    std::function<std::optional<StyleSheetSource>(std::string_view href, std::string_view base)>;

// Takes one style rule of the page's sheets.
using StyleRuleSink = std::function<void(const css::QualifiedRule& rule)>;

// Reads the author style sheets of the document under root and gives their style rules to add
// in cascade order: the style elements and linked sheets in tree order (not inside template or
// noscript), a sheet's @imports where they stand, and the rules inside @media that matches this
// engine's screen, inside @supports and inside @layer blocks. load may be empty: then no sheet
// is linked or imported.
// With scripting off, as in a browser whose scripts are off, sheets inside noscript count too.
void ReadStyleSheets(const GumboNode* root, const StyleSheetLoader& load,
                     std::string_view pageLocation, const StyleRuleSink& add,
                     bool scripting = true);

}  // namespace quorvel
