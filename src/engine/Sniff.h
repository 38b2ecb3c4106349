// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Encoding.h"

namespace quorvel {

struct SniffResult {
  EncodingName encoding;
  std::size_t bomLength = 0;  // bytes of byte-order mark to skip before decoding
};

// MIME Sniffing Standard: the bytes of a resource read to sniff it, its resource header.
constexpr std::size_t kResourceHeaderSize = 1445;

// Whether a page file is binary data (an image, an archive, a program saved under a page's
// name), after the MIME Sniffing Standard's "rules for distinguishing if a resource is text or
// binary", made stricter: a byte-order mark makes text (UTF-16 holds NUL bytes); otherwise a
// NUL byte in the resource header makes binary data, and the other binary data bytes (0x01-0x08,
// 0x0B, 0x0E-0x1A, 0x1C-0x1F) only where they are at least 8 and one in 16 of its bytes. Bytes
// past the header are not looked at.
bool IsBinaryResource(std::string_view bytes);

// The error text of a page file that is binary data, naming the page.
std::string NotAWebPage(std::string_view page);

// HTML standard, "prescan a byte stream to determine its encoding".
std::optional<EncodingName> Prescan(std::string_view bytes);

// What the page itself says: its byte-order mark, else the prescan's finding.
std::optional<SniffResult> DeclaredEncoding(std::string_view bytes);

// Whether the bytes are UTF-8 and not plain ASCII. A last character cut by the end counts, as
// in a page saved short: GBK text is almost never UTF-8 that far.
bool IsNonAsciiUtf8(std::string_view bytes);

// Whether the bytes are UTF-8 text beyond chance: UTF-8 throughout (a last character cut by the
// end counts) with at least kUtf8TextCharacters characters outside ASCII. Legacy text is UTF-8
// by chance in short runs only: of the starts of Chinese manual pages and prose saved in GBK,
// none with more than 4 such characters was; in EUC-KR none with more than 2, and in Big5,
// Shift_JIS, windows-1251 and windows-1252 none at all.
constexpr std::size_t kUtf8TextCharacters = 8;
bool IsUtf8Text(std::string_view bytes);

// HTML standard, "encoding sniffing algorithm" for a file without transport-layer information:
// byte-order mark, prescan, then UTF-8 if the bytes are (as Chromium and Firefox take local
// files), then a frequency detector over the whole file, then fallback.
SniffResult SniffEncoding(std::string_view bytes, EncodingName fallback = "windows-1252");

// Whether the page's decoding takes UTF-8 over what sniffing found for bytes: no byte-order
// mark, another encoding, and bytes of UTF-8 text (IsUtf8Text).
bool Utf8OverridesSniffing(const SniffResult& sniffed, std::string_view bytes);

// The page's decoding when the user names no encoding: what SniffEncoding finds, except that
// UTF-8 text is read as UTF-8 whatever the page declares or the detector guesses. Browsers
// follow the declaration and show such a page as mojibake, but downloaders save chapters in
// UTF-8 under the gb2312 or big5 declaration of the site they came from.
SniffResult PageEncoding(std::string_view bytes, EncodingName fallback = "windows-1252");

// The same when the user has told the user agent to override the document's encoding: the
// byte-order mark still decides, as the algorithm's first step, and the user's encoding takes
// the place of all the rest, the page's own declaration included.
SniffResult OverriddenEncoding(std::string_view bytes, EncodingName encoding);

// The same for a page whose transport layer names its encoding, as a web archive's part does by
// its charset parameter (HTTP's Content-Type in the HTML standard): the byte-order mark still
// decides, then that encoding; a charset that names no encoding, or none, leaves the page's own
// (PageEncoding).
SniffResult TransportedPageEncoding(std::string_view bytes, std::string_view charset,
                                    EncodingName fallback = "windows-1252");

// The HTML standard's default for a page without declaration that the detector cannot place,
// by the user's locale: gb18030 for Simplified Chinese, Big5 for Traditional Chinese, and so
// on; windows-1252 elsewhere.
EncodingName LocaleDefaultEncoding(std::string_view localeName);
EncodingName LocaleDefaultEncoding();

}  // namespace quorvel
