// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

struct CharLengthCase {
  const char* name;
  CodePage (*make)();
  std::string text;
  std::size_t pos;
  std::size_t expected;
};

void PrintTo(const CharLengthCase& c, std::ostream* os) {
  *os << c.name;
}

class CharLengthTest : public testing::TestWithParam<CharLengthCase> {};

TEST_P(CharLengthTest, StepsOverWholeCharacters) {
  const CharLengthCase& c = GetParam();
  EXPECT_EQ(c.make().CharLength(c.text, c.pos), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, CharLengthTest,
    testing::Values(CharLengthCase{"Utf8Ascii", CodePage::Utf8, "a", 0, 1},
                    CharLengthCase{"Utf8Chinese", CodePage::Utf8, "\xE4\xB8\xAD", 0, 3},
                    CharLengthCase{"Utf8FourByte", CodePage::Utf8, "\xF0\x9F\x98\x80", 0, 4},
                    CharLengthCase{"Utf8Truncated", CodePage::Utf8, "\xE4\xB8", 0, 1},
                    CharLengthCase{"Utf8StrayContinuation", CodePage::Utf8, "\x80", 0, 1},
                    // The second byte of this GBK character is "\" (0x5C).
                    CharLengthCase{"GbkTrailIsBackslash", CodePage::Gbk, "\xD5\x5C", 0, 2},
                    CharLengthCase{"GbkChinese", CodePage::Gbk, "\xD6\xD0", 0, 2},
                    CharLengthCase{"GbkLeadAtEnd", CodePage::Gbk, "\xD6", 0, 1},
                    CharLengthCase{"GbkLeadBeforeControl", CodePage::Gbk, "\xD6\x0A", 0, 1},
                    CharLengthCase{"GbkAscii", CodePage::Gbk, "a\xD6\xD0", 0, 1},
                    CharLengthCase{"Gb18030FourByte", CodePage::Gb18030, "\x81\x30\x81\x30", 0, 4},
                    CharLengthCase{"GbkHasNoFourByte", CodePage::Gbk, "\x81\x30\x81\x30", 0, 1}),
    [](const auto& info) { return info.param.name; });

TEST(CodePageTest, LastCharStartFindsTheLeadByteOfADoubleByteCharacter) {
  // "中\" in GBK ends with a lone backslash after a character whose trail byte is 0x5C too.
  const CodePage gbk = CodePage::Gbk();
  EXPECT_EQ(gbk.LastCharStart("\xD5\x5C"), 0u);
  EXPECT_EQ(gbk.LastCharStart("\xD5\x5C\x5C"), 2u);
  EXPECT_EQ(CodePage::Utf8().LastCharStart("a\xE4\xB8\xAD"), 1u);
  EXPECT_EQ(CodePage::Utf8().LastCharStart("a\xB8"), 1u);
}

TEST(CodePageTest, UnrepresentableCharactersBecomeTheDefaultCharacter) {
  const CodePage gbk = CodePage::Gbk();
  // 中 is in GBK; the emoji and the Thai letter are not.
  EXPECT_EQ(gbk.FromUtf8("\xE4\xB8\xAD"
                         "a\xF0\x9F\x98\x80"
                         "b\xE0\xB8\x81"),
            "\xD6\xD0"
            "a?b?");
  // A no-break space falls back to a plain space, as the system's best-fit mapping does.
  EXPECT_EQ(gbk.FromUtf8("a\xC2\xA0"
                         "b"),
            "a b");
  // GB18030 represents everything.
  EXPECT_EQ(CodePage::Gb18030().ToUtf8(CodePage::Gb18030().FromUtf8("\xF0\x9F\x98\x80")),
            "\xF0\x9F\x98\x80");
}

TEST(CodePageTest, ConversionsRoundTripEvenBytesThatAreNoCharacter) {
  struct Case {
    CodePage cp;
    std::string narrow;
  };
  const Case cases[] = {
      {CodePage::Utf8(), "plain"},
      {CodePage::Utf8(), "\xE4\xB8\xAD\xE6\x96\x87"},
      {CodePage::Utf8(),
       "bad\xFF\xFE"
       "bytes\xC3"},
      {CodePage::Utf8(), "\xE4\xB8\xAD\xFF\xE6\x96\x87\xED\xA0\x80x\xE4\xB8"},
      {CodePage::Gbk(), "\xD6\xD0\xCE\xC4"},
      {CodePage::Gbk(),
       "bad\xFF"
       "x\x81"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cp.name() + ": " + c.narrow);
    EXPECT_EQ(c.cp.FromUtf8(c.cp.ToUtf8(c.narrow)), c.narrow);
  }
  EXPECT_EQ(CodePage::Gbk().ToUtf8("\xD6\xD0\xCE\xC4"), "\xE4\xB8\xAD\xE6\x96\x87");
}

TEST(CodePageTest, CodesetNamesOfLocales) {
  EXPECT_EQ(CodePage::ForCodeset("UTF-8").kind(), CodePage::Kind::Utf8);
  // The C locale's ASCII would turn every Chinese character into "?": UTF-8 loses nothing.
  EXPECT_EQ(CodePage::ForCodeset("ANSI_X3.4-1968").kind(), CodePage::Kind::Utf8);
  EXPECT_EQ(CodePage::ForCodeset("GBK").name(), "GBK");
  EXPECT_EQ(CodePage::ForCodeset("gb18030").name(), "GB18030");
  EXPECT_EQ(CodePage::ForCodeset("GB2312").kind(), CodePage::Kind::DoubleByte);
  EXPECT_EQ(CodePage::ForCodeset("ISO-8859-1").kind(), CodePage::Kind::SingleByte);
  EXPECT_EQ(CodePage::ForCodeset("no-such-codeset").kind(), CodePage::Kind::Utf8);
}

TEST(CodePageTest, IdeographicSpace) {
  EXPECT_EQ(CodePage::Utf8().IdeographicSpace(), "\xE3\x80\x80");
  EXPECT_EQ(CodePage::Gbk().IdeographicSpace(), "\xA1\xA1");
  EXPECT_EQ(CodePage::ForCodeset("ISO-8859-1").IdeographicSpace(), "");
}

// A text given up is converted as one lent: well-formed UTF-8 into UTF-8 is kept, the rest as
// FromUtf8 makes it.
TEST(CodePageTest, ATextGivenUpConvertsAsOneLent) {
  const std::string texts[] = {
      "",
      "plain",
      "\xE4\xB8\xAD\xE6\x96\x87\xC2\xA0\xF0\x9F\x98\x80",
      "bad\xFF\xFEx\xC3",
      "\xE4\xB8\xAD\xED\xB3\xBF",  // an escaped byte, which FromUtf8 gives back as itself
      "\xE4\xB8",                  // a sequence cut at the end
  };
  for (const CodePage& cp : {CodePage::Utf8(), CodePage::Gbk(), CodePage::Gb18030()}) {
    for (const std::string& text : texts) {
      EXPECT_EQ(cp.TakeFromUtf8(std::string(text)), cp.FromUtf8(text)) << cp.name() << ": " << text;
    }
  }
}

// Page text, as the gb18030 decoder gives it, written back in a Chinese code page: the bytes the
// page had, never the A3A0 that also decodes to U+3000.
TEST(CodePageTest, DecodedPageTextEncodesToItsBytes) {
  struct Case {
    const char* utf8;
    const char* narrow;
  };
  const Case cases[] = {
      {"\xE3\x80\x80", "\xA1\xA1"},  // U+3000
      {"\xE4\xB8\xAD", "\xD6\xD0"},
      // The private-use code points the decoder keeps for six ideographs beyond the BMP.
      {"\xEE\xA0\x96", "\xFE\x51"},  // U+E816
      {"\xEE\xA0\x97", "\xFE\x52"},
      {"\xEE\xA0\x98", "\xFE\x53"},
      {"\xEE\xA0\xB1", "\xFE\x6C"},
      {"\xEE\xA0\xBB", "\xFE\x76"},
      {"\xEE\xA1\x95", "\xFE\x91"},  // U+E855
  };
  for (const CodePage& cp : {CodePage::Gbk(), CodePage::Gb18030()}) {
    for (const Case& c : cases) EXPECT_EQ(cp.FromUtf8(c.utf8), c.narrow) << cp.name();
  }
}

}  // namespace
}  // namespace quorvel
