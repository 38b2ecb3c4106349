#pragma once

#include <string>
#include <string_view>

#include "engine/Style.h"

namespace quorvel {

// CSS Text 3, "text-transform", on UTF-8 text: Unicode's full case mappings (ß becomes SS), the
// Turkic ones for the dotted and dotless i where turkic is set. atWordStart carries, from one
// piece of text to the next, whether the next letter begins a word (for capitalize).
std::string ApplyTextTransform(std::string_view text, TextTransform transform, bool turkic,
                               bool& atWordStart);

}  // namespace quorvel
