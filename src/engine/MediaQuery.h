// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string_view>
#include <vector>

#include "engine/css/Parser.h"

namespace quorvel {

// CSS Media Queries 4 for the screen this engine lays pages out for: 1280 by 720 CSS pixels,
// in colour, light, with a fine pointer that hovers. Unknown features match nothing.

// Whether a media query list matches, as @media and @import give it. An empty list matches.
bool MediaMatches(const std::vector<css::ComponentValue>& queries);

// The same for the text of a media attribute (style and link elements).
bool MediaMatches(std::string_view queries);

}  // namespace quorvel
