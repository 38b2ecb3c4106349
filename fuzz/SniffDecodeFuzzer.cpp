// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Encoding sniffing and decoding of any bytes: always well-formed UTF-8, never a crash.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/Encoding.h"
#include "engine/Sniff.h"
#include "platform/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const SniffResult sniffed = SniffEncoding(bytes);
  fuzz::Check(sniffed.bomLength <= bytes.size(), "byte-order mark inside the input");
  fuzz::Check(GetEncoding(sniffed.encoding).has_value(), "sniffed encoding has a label");
  fuzz::Check(
      fuzz::IsWellFormedUtf8(DecodeToUtf8(bytes.substr(sniffed.bomLength), sniffed.encoding)),
      "sniffed decode gives UTF-8");

  // The same bytes through the decoders users meet most, the first byte choosing one.
  static constexpr std::array<EncodingName, 12> kEncodings = {
      "UTF-8",    "GBK",      "gb18030",     "Big5",         "Shift_JIS", "EUC-KR",
      "UTF-16LE", "UTF-16BE", "ISO-2022-JP", "windows-1252", "EUC-JP",    "x-user-defined"};
  if (!bytes.empty()) {
    const EncodingName encoding =
        kEncodings[static_cast<unsigned char>(bytes[0]) % kEncodings.size()];
    fuzz::Check(fuzz::IsWellFormedUtf8(DecodeToUtf8(bytes.substr(1), encoding)),
                "decode gives UTF-8");
  }

  // The narrow code pages keep every byte through UTF-8 and back, characters or not, so a file
  // name always finds its file again.
  static const CodePage pages[] = {CodePage::Utf8(), CodePage::Gbk(), CodePage::Gb18030()};
  for (const CodePage& cp : pages) {
    const std::string utf8 = cp.ToUtf8(bytes);
    fuzz::Check(cp.FromUtf8(utf8) == bytes, "narrow text round trip");
  }
  return 0;
}
