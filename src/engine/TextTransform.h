// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/Style.h"

namespace quorvel {

// The end of a line's text so far, for finding where the words of the next piece begin: empty
// at the start of a line. Cheap to keep: only its bytes are copied.
struct WordContext {
  static constexpr std::size_t kBytes = 16;  // four characters of UTF-8 at least
  std::array<char, kBytes> bytes{};
  std::size_t size = 0;

  // Takes in text (UTF-8) that went into the line.
  void Add(std::string_view text);
  // Takes in an object of the line (an image) that parts the words on each side of it.
  void AddObject() { Add("\xEF\xBF\xBC"); }  // U+FFFC OBJECT REPLACEMENT CHARACTER
  // The context's characters: its bytes from the first whole UTF-8 sequence.
  std::string_view Text() const;
};

// CSS Text 3, "text-transform", on UTF-8 text: Unicode's full case mappings (ß becomes SS), the
// Turkic ones for the dotted and dotless i where turkic is set. capitalize titlecases a letter
// that begins a word, words as Unicode's word boundaries (UAX #29) part them, as browsers do:
// "op-ed" and "a/b" are two words each, "don't" and "x.y" one, "_x" one that begins with no
// letter; its mapping is the simple one, as Chromium's. before is the line's text so far, and
// takes in this text.
std::string ApplyTextTransform(std::string_view text, TextTransform transform, bool turkic,
                               WordContext& before);

}  // namespace quorvel
