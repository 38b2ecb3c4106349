// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "browser/ChromiumGbk.h"

#include <array>
#include <cstdint>
#include <vector>

#include "platform/Utf8.h"

namespace quorvel {
namespace {

constexpr std::size_t kTwoByteCodes = 126 * 190;

// Encoding Standard, "index gb18030": the pointer of a two-byte code.
std::size_t Pointer(unsigned char lead, unsigned char trail) {
  return (lead - 0x81u) * 190 + trail - (trail < 0x7F ? 0x40u : 0x41u);
}

// Runs of two-byte codes that Chromium's GBK decoder reads as consecutive private-use
// characters, from the first one on. Measured by loading a page of every code; where a code's
// character in the standard is that private-use one too (FE51, ...), nothing is misread.
struct PrivateUseRun {
  std::uint16_t first;
  std::uint16_t last;
  char32_t firstCharacter;
};
constexpr PrivateUseRun kGbkPrivateUseRuns[] = {
    {0xA2E3, 0xA2E3, 0xE76C}, {0xA3A0, 0xA3A0, 0xE5E5}, {0xA6D9, 0xA6DF, 0xE78D},
    {0xA6EC, 0xA6ED, 0xE794}, {0xA6F3, 0xA6F3, 0xE796}, {0xA8BC, 0xA8BC, 0xE7C7},
    {0xA8BF, 0xA8BF, 0xE7C8}, {0xA989, 0xA995, 0xE7E7}, {0xFE50, 0xFEA0, 0xE815},
};

struct Misread {
  char32_t chromium;
  char32_t standard;
  bool underGb18030;  // Chromium's gb18030 decoder misreads it too
};

// GB18030-2005, which Chromium's gb18030 decoder follows, kept A3A0 in private use, and the
// codes of the vertical forms and ideographs that GB18030-2022 gave them.
bool MisreadUnderGb18030(char32_t standard) {
  return standard == 0x3000 || (standard >= 0xFE10 && standard <= 0xFE19) ||
         (standard >= 0x9FB4 && standard <= 0x9FBB);
}

struct MisreadTable {
  std::vector<Misread> misreads;
  // By pointer: 1 + the misread's place in misreads, 0 for a code read as the standard reads it.
  std::array<std::uint8_t, kTwoByteCodes> byPointer{};
};

const MisreadTable& Misreads() {
  static const MisreadTable table = [] {
    MisreadTable t;
    for (const PrivateUseRun& run : kGbkPrivateUseRuns) {
      const std::size_t first = Pointer(run.first >> 8, run.first & 0xFF);
      const std::size_t last = Pointer(run.last >> 8, run.last & 0xFF);
      for (std::size_t pointer = first; pointer <= last; ++pointer) {
        const std::size_t trail = pointer % 190;
        const char code[2] = {static_cast<char>(0x81 + pointer / 190),
                              static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41))};
        // The standard's character is our decoder's.
        const std::string utf8 = DecodeToUtf8(std::string_view(code, 2), "gb18030");
        std::size_t pos = 0;
        const char32_t standard = NextCodePoint(utf8, pos);
        const char32_t chromium = run.firstCharacter + static_cast<char32_t>(pointer - first);
        if (standard == chromium) continue;
        t.misreads.push_back({chromium, standard, MisreadUnderGb18030(standard)});
        t.byPointer[pointer] = static_cast<std::uint8_t>(t.misreads.size());
      }
    }
    return t;
  }();
  return table;
}

// Calls visit(at, length) for each two- and four-byte sequence, stepping through the bytes as
// the Encoding Standard's gb18030 decoder does.
template <typename Visit>
void ForEachSequence(std::string_view bytes, Visit&& visit) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const auto isLead = [](unsigned char b) { return b >= 0x81 && b <= 0xFE; };
  const auto isDigit = [](unsigned char b) { return b >= 0x30 && b <= 0x39; };
  std::size_t i = 0;
  while (i + 1 < bytes.size()) {
    if (!isLead(byte(i))) {
      ++i;
      continue;
    }
    const unsigned char second = byte(i + 1);
    if (isDigit(second)) {
      if (i + 3 < bytes.size() && isLead(byte(i + 2)) && isDigit(byte(i + 3))) {
        visit(i, 4);
        i += 4;
      } else {
        ++i;
      }
    } else if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) {
      visit(i, 2);
      i += 2;
    } else {
      i += second < 0x80 ? 1 : 2;  // an ASCII byte is itself again
    }
  }
}

// The misread of the two-byte code at, if any.
const Misread* MisreadAt(std::string_view bytes, std::size_t at) {
  const MisreadTable& table = Misreads();
  const std::uint8_t entry = table.byPointer[Pointer(static_cast<unsigned char>(bytes[at]),
                                                     static_cast<unsigned char>(bytes[at + 1]))];
  return entry == 0 ? nullptr : &table.misreads[entry - 1];
}

// What Chromium's gb18030 decoder reads as the standard's character of a code it misreads: the
// other code of the ideographic space, or the character's four-byte code, in the runs of the
// standard's "index gb18030 ranges" that start at pointer 38078 (U+FA2A) and 19043 (U+9FA6).
std::string Gb18030Sequence(char32_t standard) {
  if (standard == 0x3000) return "\xA1\xA1";
  const std::uint32_t pointer =
      standard >= 0xFE10 ? 38078 + (standard - 0xFA2A) : 19043 + (standard - 0x9FA6);
  return {static_cast<char>(0x81 + pointer / 12600), static_cast<char>(0x30 + pointer / 1260 % 10),
          static_cast<char>(0x81 + pointer / 10 % 126), static_cast<char>(0x30 + pointer % 10)};
}

}  // namespace

std::optional<std::string> GbkBytesForChromium(std::string_view bytes, EncodingName encoding) {
  if (encoding != "GBK" && encoding != "gb18030") return std::nullopt;
  const bool gbkLabel = encoding == "GBK";
  bool misread = false;
  std::string out;
  std::size_t copied = 0;
  ForEachSequence(bytes, [&](std::size_t at, std::size_t length) {
    if (length == 4) {
      misread = misread || gbkLabel;
      return;
    }
    const Misread* m = MisreadAt(bytes, at);
    if (m == nullptr) return;
    misread = misread || gbkLabel || m->underGb18030;
    if (!m->underGb18030) return;
    out.append(bytes.substr(copied, at - copied));
    out += Gb18030Sequence(m->standard);
    copied = at + 2;
  });
  if (!misread) return std::nullopt;
  out.append(bytes.substr(copied));
  return out;
}

std::string RestoreMisreadCharacters(std::string text, std::string_view characterSet,
                                     const std::function<std::optional<std::string>()>& bytes) {
  const std::optional<EncodingName> encoding = GetEncoding(characterSet);
  if (!encoding || (*encoding != "GBK" && *encoding != "gb18030")) return text;
  const bool gbkLabel = *encoding == "GBK";
  const std::vector<Misread>& misreads = Misreads().misreads;
  // All of Chromium's characters for them lie in U+E000-U+EFFF, whose UTF-8 starts with EE.
  const auto misreadOf = [&](char32_t c) -> const Misread* {
    for (const Misread& m : misreads) {
      if (m.chromium == c && (gbkLabel || m.underGb18030)) return &m;
    }
    return nullptr;
  };
  const auto eachCandidate = [&](auto&& visit) {
    for (std::size_t at = text.find('\xEE'); at != std::string::npos;
         at = text.find('\xEE', at + 1)) {
      if (Utf8SequenceLength(text, at) != 3) continue;
      std::size_t pos = at;
      if (const Misread* m = misreadOf(NextCodePoint(text, pos))) visit(at, *m);
    }
  };
  bool any = false;
  eachCandidate([&](std::size_t, const Misread&) { any = true; });
  if (!any) return text;
  const std::optional<std::string> source = bytes();
  if (!source) return text;
  std::vector<bool> inSource(misreads.size());
  ForEachSequence(*source, [&](std::size_t at, std::size_t length) {
    if (length != 2) return;
    if (const Misread* m = MisreadAt(*source, at)) inSource[m - misreads.data()] = true;
  });
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  eachCandidate([&](std::size_t at, const Misread& m) {
    if (!inSource[&m - misreads.data()]) return;
    out.append(text, copied, at - copied);
    AppendUtf8(out, m.standard);
    copied = at + 3;
  });
  out.append(text, copied);
  return out;
}

}  // namespace quorvel
