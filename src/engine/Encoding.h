// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// An encoding of the WHATWG Encoding Standard, by its canonical name ("UTF-8", "GBK",
// "windows-1252", ...).
using EncodingName = std::string_view;

// The Encoding Standard's "get an encoding": the encoding for a label, after trimming ASCII
// white space and ignoring ASCII case; nothing for an unknown label.
std::optional<EncodingName> GetEncoding(std::string_view label);

// Decodes bytes (without their byte-order mark) into UTF-8. Malformed input becomes U+FFFD and
// never stops the decode.
std::string DecodeToUtf8(std::string_view bytes, EncodingName encoding);

}  // namespace quorvel
