#include "engine/Encoding.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quorvel
