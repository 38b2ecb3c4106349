// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Encoding.h"

namespace quorvel {

// Qt WebEngine's Chromium (Qt 6.4) reads GBK pages otherwise than the Encoding Standard. Under
// a GBK label (gbk, gb2312, ...) it reads 101 two-byte codes as GB18030-2000's private-use
// characters (A3A0 as U+E5E5, not the ideographic space) and every four-byte sequence as
// errors; under gb18030 (GB18030-2005) it reads 19 of those codes so: A3A0, and those whose
// characters GB18030-2022 moved out of private use.

// The page's bytes, in encoding, as Chromium reads the standard's text from them under the
// label gb18030: each code it would read otherwise holds the other sequence of the standard's
// character. Nothing when Chromium reads them as they stand under their own label already, or
// the encoding is none of GBK's.
std::optional<std::string> GbkBytesForChromium(std::string_view bytes, EncodingName encoding);

// The text (UTF-8) of a document that Chromium decoded as characterSet, with the private-use
// characters it made of codes in the document's bytes put back to the standard's characters.
// The bytes are asked for only when the text holds such a character; a private-use character
// that the bytes hold no code for (a character reference, a script's) stays, as does every one
// when the bytes are not to be had.
std::string RestoreMisreadCharacters(std::string text, std::string_view characterSet,
                                     const std::function<std::optional<std::string>()>& bytes);

}  // namespace quorvel
