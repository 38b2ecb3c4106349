// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Utf8.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

TEST(GetEncodingTest, LabelsFindTheirEncoding) {
  const std::pair<std::string, std::string> cases[] = {
      {"utf-8", "UTF-8"},
      {" UTF8\n", "UTF-8"},
      {"gb2312", "GBK"},
      {"GBK", "GBK"},
      {"x-gbk", "GBK"},
      {"gb18030", "gb18030"},
      {"big5", "Big5"},
      {"iso-8859-1", "windows-1252"},
      {"ascii", "windows-1252"},
      {"utf-16", "UTF-16LE"},
      {"shift_jis", "Shift_JIS"},
      {"euc-jp", "EUC-JP"},
      {"hz-gb-2312", "replacement"},
      {"iso8859-2", "ISO-8859-2"},
  };
  for (const auto& [label, encoding] : cases) {
    EXPECT_EQ(GetEncoding(label), std::optional<EncodingName>(encoding)) << label;
  }
  EXPECT_EQ(GetEncoding("utf-7"), std::nullopt);
  EXPECT_EQ(GetEncoding(""), std::nullopt);
  EXPECT_EQ(GetEncoding("utf 8"), std::nullopt);
}

struct DecodeCase {
  std::string name;
  std::string bytes;
  std::string encoding;
  std::string utf8;
};

void PrintTo(const DecodeCase& c, std::ostream* os) {
  *os << c.name;
}

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, DecodesToUtf8) {
  EXPECT_EQ(DecodeToUtf8(GetParam().bytes, GetParam().encoding), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeTest,
    testing::Values(
        DecodeCase{"Utf8", "a\xE4\xB8\xAD", "UTF-8", "a\xE4\xB8\xAD"},
        // One U+FFFD per maximal ill-formed subpart.
        DecodeCase{"Utf8Invalid",
                   "a\xE4\xB8"
                   "b\xFF\xF0\x9F"
                   "c",
                   "UTF-8",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD\xEF\xBF\xBD"
                   "c"},
        // Runs of ASCII and of well-formed text longer than a word, around the errors.
        DecodeCase{"Utf8LongRuns",
                   "0123456789\xE4\xB8\xAD\xE4\xB8\xAD"
                   "abcdefgh\xE4\xB8"
                   "0123456789\xED\xA0",
                   "UTF-8",
                   "0123456789\xE4\xB8\xAD\xE4\xB8\xAD"
                   "abcdefgh\xEF\xBF\xBD"
                   "0123456789\xEF\xBF\xBD\xEF\xBF\xBD"},
        DecodeCase{"GbkLongRuns",
                   "0123456789\xD6\xD0"
                   "abcdefghijklmnopq\xCE",
                   "GBK",
                   "0123456789\xE4\xB8\xAD"
                   "abcdefghijklmnopq\xEF\xBF\xBD"},
        DecodeCase{"Utf8Surrogate", "\xED\xA0\x80", "UTF-8",
                   "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        DecodeCase{"Gbk", "\xD6\xD0\xCE\xC4", "GBK", "\xE4\xB8\xAD\xE6\x96\x87"},
        // GBK is decoded as GB18030, which also has four-byte sequences.
        DecodeCase{"GbkFourByte", "\x81\x30\x81\x30", "GBK", "\xC2\x80"},
        DecodeCase{"GbkEuro",
                   "\x80"
                   "1",
                   "GBK",
                   "\xE2\x82\xAC"
                   "1"},
        // A bad second byte that is ASCII stays itself.
        DecodeCase{"GbkBadTrailIsKept",
                   "\xD6"
                   " a",
                   "gb18030",
                   "\xEF\xBF\xBD"
                   " a"},
        DecodeCase{"GbkInvalid",
                   "a\xFF"
                   "b\xD6",
                   "GBK",
                   "a\xEF\xBF\xBD"
                   "b\xEF\xBF\xBD"},
        DecodeCase{"Windows1252", "\x80\x81\xE9", "windows-1252", "\xE2\x82\xAC\xC2\x81\xC3\xA9"},
        DecodeCase{"Big5", "\xA4\xA4", "Big5", "\xE4\xB8\xAD"},
        DecodeCase{"Utf16Le", std::string("a\0\x2D\x4E", 4), "UTF-16LE", "a\xE4\xB8\xAD"},
        DecodeCase{"Utf16Be", std::string("\0a\x4E\x2D", 4), "UTF-16BE", "a\xE4\xB8\xAD"},
        DecodeCase{"Replacement", "anything", "replacement", "\xEF\xBF\xBD"}),
    [](const auto& info) { return info.param.name; });

// Bytes written as hex digits, for tables of byte sequences.
std::string Bytes(std::string_view hex) {
  const auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'A' + 10; };
  std::string out;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    out += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
  }
  return out;
}

std::string Utf8(std::initializer_list<char32_t> codePoints) {
  std::string out;
  for (const char32_t cp : codePoints) AppendUtf8(out, cp);
  return out;
}

struct CodeCase {
  std::string hex;
  std::string utf8;
};

void PrintTo(const CodeCase& c, std::ostream* os) {
  *os << c.hex;
}

// What Chromium's gb18030 decoder (the Encoding Standard's, for both labels "gbk" and
// "gb18030") gives for these bytes, through the HTML parser and TextDecoder alike.
class Gb18030Test : public testing::TestWithParam<CodeCase> {};

TEST_P(Gb18030Test, DecodesAsChromiumDoes) {
  for (const EncodingName encoding : {"GBK", "gb18030"}) {
    EXPECT_EQ(DecodeToUtf8(Bytes(GetParam().hex), encoding), GetParam().utf8) << encoding;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Gb18030Test,
    testing::Values(
        // The full-width space editors put before paragraphs; the index maps it to U+3000
        // rather than the private-use U+E5E5 of GB18030 itself.
        CodeCase{"A3A0", Utf8({0x3000})}, CodeCase{"A1A1", Utf8({0x3000})},
        CodeCase{"A3A0A3A0D6D0", Utf8({0x3000, 0x3000, 0x4E2D})},
        // Six codes whose GB18030 characters lie outside the BMP stay private use.
        CodeCase{"FE51", Utf8({0xE816})}, CodeCase{"FE52", Utf8({0xE817})},
        CodeCase{"FE53", Utf8({0xE818})}, CodeCase{"FE6C", Utf8({0xE831})},
        CodeCase{"FE76", Utf8({0xE83B})}, CodeCase{"FE91", Utf8({0xE855})},
        // GB18030-2022 moved these from private use to vertical forms and ideographs.
        CodeCase{"A6D9", Utf8({0xFE10})}, CodeCase{"A6DA", Utf8({0xFE12})},
        CodeCase{"A6DB", Utf8({0xFE11})}, CodeCase{"A6DC", Utf8({0xFE13})},
        CodeCase{"A6DD", Utf8({0xFE14})}, CodeCase{"A6DE", Utf8({0xFE15})},
        CodeCase{"A6DF", Utf8({0xFE16})}, CodeCase{"A6EC", Utf8({0xFE17})},
        CodeCase{"A6ED", Utf8({0xFE18})}, CodeCase{"A6F3", Utf8({0xFE19})},
        CodeCase{"FE59", Utf8({0x9FB4})}, CodeCase{"FE61", Utf8({0x9FB5})},
        CodeCase{"FE66", Utf8({0x9FB6})}, CodeCase{"FE67", Utf8({0x9FB7})},
        CodeCase{"FE6D", Utf8({0x9FB8})}, CodeCase{"FE7E", Utf8({0x9FB9})},
        CodeCase{"FE90", Utf8({0x9FBA})}, CodeCase{"FEA0", Utf8({0x9FBB})},
        // GB18030-2005 characters where code page 936 has private use or nothing.
        CodeCase{"A2E3", Utf8({0x20AC})}, CodeCase{"A8BC", Utf8({0x1E3F})},
        CodeCase{"A8BF", Utf8({0x01F9})}, CodeCase{"A989", Utf8({0x303E})},
        CodeCase{"A995", Utf8({0x2FFB})}, CodeCase{"FE50", Utf8({0x2E81})},
        CodeCase{"FE9F", Utf8({0x4DAE})},
        // User-defined areas.
        CodeCase{"AAA1", Utf8({0xE000})}, CodeCase{"F8A1", Utf8({0xE234})},
        CodeCase{"A140", Utf8({0xE4C6})}, CodeCase{"A7A0", Utf8({0xE765})},
        CodeCase{"D6D0", Utf8({0x4E2D})}, CodeCase{"80", Utf8({0x20AC})},
        CodeCase{"FF", Utf8({0xFFFD})},
        // Four-byte sequences, by the index's ranges.
        CodeCase{"81308130", Utf8({0x0080})}, CodeCase{"8135F436", Utf8({0x1E3E})},
        CodeCase{"8135F437", Utf8({0xE7C7})}, CodeCase{"8135F438", Utf8({0x1E40})},
        CodeCase{"82359037", Utf8({0x9FB4})}, CodeCase{"84318236", Utf8({0xFE10})},
        CodeCase{"84308130", Utf8({0xF8FF})}, CodeCase{"8431A439", Utf8({0xFFFF})},
        CodeCase{"8431A530", Utf8({0xFFFD})}, CodeCase{"90308130", Utf8({0x10000})},
        CodeCase{"E3329A35", Utf8({0x10FFFF})}, CodeCase{"E3329A36", Utf8({0xFFFD})},
        CodeCase{"FE39FE39", Utf8({0xFFFD})},
        // Errors: what is not part of the bad sequence is read again.
        CodeCase{"D6", Utf8({0xFFFD})}, CodeCase{"8130", Utf8({0xFFFD})},
        CodeCase{"813081", Utf8({0xFFFD})}, CodeCase{"81308161", Utf8({0xFFFD, '0', 0x4E64})},
        CodeCase{"813041", Utf8({0xFFFD, '0', 'A'})}, CodeCase{"81FF", Utf8({0xFFFD})},
        CodeCase{"817F", Utf8({0xFFFD, 0x7F})}, CodeCase{"D620", Utf8({0xFFFD, ' '})},
        CodeCase{"8130813041", Utf8({0x0080, 'A'})}),
    [](const auto& info) { return info.param.hex; });

// Every code against Chromium's own decoding: the table scripts/chromium-gb18030 writes now
// with the installed chromium (scripts/setup installs it), or the one QUORVEL_CHROMIUM_GB18030
// names, made earlier or by another Chromium.
TEST(Gb18030AgainstChromiumTest, EveryCodeDecodesAsInChromium) {
  const test::TempDir dir;
  std::string file = dir / "gb18030.txt";
  if (const char* given = std::getenv("QUORVEL_CHROMIUM_GB18030")) {
    file = given;
  } else {
    const std::string command =
        std::string(QUORVEL_SOURCE_DIR) + "/scripts/chromium-gb18030 '" + file + "' >/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  int codes = 0, differences = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string hex, codePoint;
    if (!(fields >> hex)) continue;
    std::string expected;
    while (fields >> codePoint) AppendUtf8(expected, std::stoul(codePoint, nullptr, 16));
    ++codes;
    const std::string decoded = DecodeToUtf8(Bytes(hex), "gb18030");
    if (decoded != expected && ++differences <= 20) ADD_FAILURE() << hex << ": " << line;
  }
  EXPECT_EQ(differences, 0) << "of " << codes << " codes";
  EXPECT_GT(codes, 60000);
}

struct Utf16Case {
  std::vector<char16_t> units;
  bool oddByte;  // one byte more at the end
  std::string utf8;
};

void PrintTo(const Utf16Case& c, std::ostream* os) {
  for (const char16_t u : c.units) *os << std::hex << static_cast<unsigned>(u) << ' ';
  if (c.oddByte) *os << "+byte";
}

std::string Utf16Bytes(const Utf16Case& c, bool bigEndian) {
  std::string out;
  for (const char16_t u : c.units) {
    const char high = static_cast<char>(u >> 8), low = static_cast<char>(u & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
  }
  if (c.oddByte) out += 'A';
  return out;
}

// Encoding Standard, shared UTF-16 decoder: a bad code unit is one U+FFFD, and decoding goes
// on from the next code unit in step.
class Utf16Test : public testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16Test, DecodesByCodeUnits) {
  EXPECT_EQ(DecodeToUtf8(Utf16Bytes(GetParam(), false), "UTF-16LE"), GetParam().utf8);
  EXPECT_EQ(DecodeToUtf8(Utf16Bytes(GetParam(), true), "UTF-16BE"), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16Test,
    testing::Values(Utf16Case{{'a', 0xD83D, 0xDE00, 'b'}, false, Utf8({'a', 0x1F600, 'b'})},
                    Utf16Case{{0x4E2D}, false, Utf8({0x4E2D})},
                    Utf16Case{{0xD800, 'a', 0x4E2D}, false, Utf8({0xFFFD, 'a', 0x4E2D})},
                    Utf16Case{{0xDC00, 'a', 0x4E2D}, false, Utf8({0xFFFD, 'a', 0x4E2D})},
                    Utf16Case{{0xD800, 0xD83D, 0xDE00}, false, Utf8({0xFFFD, 0x1F600})},
                    Utf16Case{{0xDE00, 0xD83D}, false, Utf8({0xFFFD, 0xFFFD})},
                    Utf16Case{{0xD800}, false, Utf8({0xFFFD})},
                    Utf16Case{{'a'}, true, Utf8({'a', 0xFFFD})},
                    Utf16Case{{0xD83D}, true, Utf8({0xFFFD})},
                    Utf16Case{{0xD83D, 0xDE00}, true, Utf8({0x1F600, 0xFFFD})}),
    test::CaseName());

}  // namespace
}  // namespace quorvel
