// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvel {

// Appends a code point in UTF-8, in one append: a decoder's hot path.
inline void AppendUtf8(std::string& out, char32_t cp) {
  char bytes[4];
  std::size_t n;
  if (cp < 0x80) {
    bytes[0] = static_cast<char>(cp);
    n = 1;
  } else if (cp < 0x800) {
    bytes[0] = static_cast<char>(0xC0 | (cp >> 6));
    bytes[1] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 2;
  } else if (cp < 0x10000) {
    bytes[0] = static_cast<char>(0xE0 | (cp >> 12));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<char>(0xF0 | (cp >> 18));
    bytes[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    bytes[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    bytes[3] = static_cast<char>(0x80 | (cp & 0x3F));
    n = 4;
  }
  out.append(bytes, n);
}

// The end of the run of ASCII bytes that starts at pos, found eight bytes at a time.
inline std::size_t AsciiRunEnd(std::string_view s, std::size_t pos = 0) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  while (pos + 8 <= n) {
    std::uint64_t word;
    std::memcpy(&word, p + pos, 8);
    if ((word & 0x8080808080808080u) != 0) break;
    pos += 8;
  }
  while (pos < n && p[pos] < 0x80) ++pos;
  return pos;
}

// Length of the well-formed UTF-8 sequence at pos (Unicode 15, table 3-7), or 0 when the
// bytes there are no well-formed sequence.
inline std::size_t Utf8SequenceLength(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const std::size_t left = s.size() - pos;
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return 1;
  const auto cont = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < left && byte(i) >= lo && byte(i) <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(1) ? 2 : 0;
  if (b0 == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
  if ((b0 >= 0xE1 && b0 <= 0xEC) || b0 == 0xEE || b0 == 0xEF) return cont(1) && cont(2) ? 3 : 0;
  if (b0 == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
  if (b0 == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
  if (b0 >= 0xF1 && b0 <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
  if (b0 == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
  return 0;
}

// The end of the run of well-formed UTF-8 sequences that starts at pos: s.size() when all of
// the rest is well formed, else where the first byte that starts no well-formed sequence is.
// The same as stepping with Utf8SequenceLength, at a few instructions a byte: ASCII goes eight
// bytes at a time and the three-byte sequences of CJK text on a path of their own.
inline std::size_t WellFormedUtf8End(std::string_view s, std::size_t pos = 0) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  const auto cont = [&](std::size_t i) { return (p[i] & 0xC0) == 0x80; };
  while (pos < n) {
    if (p[pos] < 0x80) {
      pos = AsciiRunEnd(s, pos + 1);
      continue;
    }
    // Two three-byte sequences at once, from one eight-byte load: leads E0-EF, their
    // continuation bytes 80-BF. E0 and ED take a narrower second byte (Unicode table 3-7) and
    // go the long way.
    while (pos + 8 <= n) {
      std::uint64_t word;
      std::memcpy(&word, p + pos, 8);
      if ((word & 0x0000C0C0F0C0C0F0u) != 0x00008080E08080E0u) break;
      const auto lead1 = static_cast<unsigned char>(word);
      const auto lead2 = static_cast<unsigned char>(word >> 24);
      if (lead1 == 0xE0 || lead1 == 0xED || lead2 == 0xE0 || lead2 == 0xED) break;
      pos += 6;
    }
    if (pos >= n) break;
    const unsigned char b0 = p[pos];
    if (b0 < 0x80) continue;
    // E1-EC and EE-EF take any continuation bytes.
    if (b0 >= 0xE1 && b0 <= 0xEF && b0 != 0xED && pos + 2 < n && cont(pos + 1) && cont(pos + 2)) {
      pos += 3;
      continue;
    }
    const std::size_t length = Utf8SequenceLength(s, pos);
    if (length == 0) break;
    pos += length;
  }
  return pos;
}

// The code point at pos, moving pos past it; a byte that starts no well-formed sequence gives
// U+FFFD and moves pos by one.
inline char32_t NextCodePoint(std::string_view s, std::size_t& pos) {
  const std::size_t n = Utf8SequenceLength(s, pos);
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]) & 0x3Fu; };
  char32_t cp;
  switch (n) {
    case 1:
      cp = static_cast<unsigned char>(s[pos]);
      break;
    case 2:
      cp = ((static_cast<unsigned char>(s[pos]) & 0x1Fu) << 6) | b(1);
      break;
    case 3:
      cp = ((static_cast<unsigned char>(s[pos]) & 0x0Fu) << 12) | (b(1) << 6) | b(2);
      break;
    case 4:
      cp = ((static_cast<unsigned char>(s[pos]) & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
      break;
    default:
      cp = 0xFFFD;
      break;
  }
  pos += n == 0 ? 1 : n;
  return cp;
}

}  // namespace quorvel
