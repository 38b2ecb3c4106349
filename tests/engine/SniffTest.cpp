// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Sniff.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/BuiltinEngine.h"
#include "platform/CodePage.h"
#include "support/CaseName.h"

namespace quorvel {
namespace {

struct PrescanCase {
  std::string html;
  std::optional<std::string> encoding;
};

void PrintTo(const PrescanCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.html.substr(0, 60));
}

class PrescanTest : public testing::TestWithParam<PrescanCase> {};

TEST_P(PrescanTest, FindsTheDeclaredEncoding) {
  const std::optional<EncodingName> found = Prescan(GetParam().html);
  EXPECT_EQ(found ? std::optional<std::string>(*found) : std::nullopt, GetParam().encoding)
      << GetParam().html;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PrescanTest,
    testing::Values(
        PrescanCase{"<meta charset=gb2312>", "GBK"}, PrescanCase{"<META CHARSET='GBK'>", "GBK"},
        PrescanCase{R"(<meta http-equiv="Content-Type" content="text/html; charset=gb2312">)",
                    "GBK"},
        PrescanCase{R"(<meta content="text/html; charset=utf-8" http-equiv=content-type>)",
                    "UTF-8"},
        // A content charset needs the http-equiv pragma.
        PrescanCase{R"(<meta content="text/html; charset=gb2312">)", std::nullopt},
        PrescanCase{"<meta charset=utf-16le>", "UTF-8"},
        PrescanCase{"<meta charset=x-user-defined>", "windows-1252"},
        PrescanCase{"<!-- <meta charset=gbk> --><meta charset=big5>", "Big5"},
        PrescanCase{"<title><meta charset=gbk></title>", "GBK"},
        PrescanCase{"<meta charset=nonsense><meta charset=gbk>", "GBK"},
        PrescanCase{"<div title='<meta charset=gbk>'><meta charset=big5>", "Big5"},
        PrescanCase{"<metacharset=gbk>", std::nullopt},
        PrescanCase{"<meta charset=\"gbk", std::nullopt},
        // Past the first 1024 bytes only head elements may come before the declaration.
        PrescanCase{"<!--" + std::string(2000, 'x') + "--><meta charset=gbk>", "GBK"},
        PrescanCase{"<title>" + std::string(2000, 'x') + "</title><meta charset=gbk>", "GBK"},
        PrescanCase{std::string(2000, ' ') + "<div><meta charset=gbk>", std::nullopt},
        PrescanCase{"<body>" + std::string(2000, ' ') + "<meta charset=gbk>", std::nullopt}),
    test::CaseName());

struct BinaryCase {
  std::string name;
  std::string bytes;
  bool binary;
};

void PrintTo(const BinaryCase& c, std::ostream* os) {
  *os << c.name;
}

class BinaryResourceTest : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryResourceTest, TellsBinaryDataFromText) {
  EXPECT_EQ(IsBinaryResource(GetParam().bytes), GetParam().binary);
}

std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (const int b : bytes) s += static_cast<char>(b);
  return s;
}

// Files saved under a page's name: the first bytes of images, archives and programs, and pages
// whose bytes look odd but are text.
INSTANTIATE_TEST_SUITE_P(
    Table, BinaryResourceTest,
    testing::Values(
        BinaryCase{
            "Png",
            Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D}) + "IHDR",
            true},
        BinaryCase{"Jpeg", Bytes({0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}), true},
        BinaryCase{"Gif", "GIF89a" + Bytes({0x10, 0x00, 0x10, 0x00}), true},
        BinaryCase{"Zip", "PK" + Bytes({0x03, 0x04, 0x14, 0x00}), true},
        BinaryCase{"Gzip", Bytes({0x1F, 0x8B, 0x08, 0x00}), true},
        BinaryCase{"Elf", Bytes({0x7F, 'E', 'L', 'F', 0x02, 0x01, 0x01, 0x00}), true},
        BinaryCase{"OneNulInAPage", "<p>text" + Bytes({0x00}) + "</p>", true},
        BinaryCase{
            "EachOtherBinaryDataByte",
            Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x0B, 0x0E, 0x0F, 0x10, 0x11,
                   0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1C, 0x1D, 0x1E, 0x1F}),
            true},
        // UTF-16 pages hold NUL bytes: their byte-order mark says they are text.
        // Control characters other than NUL: a stray one is a page's, many are binary data.
        BinaryCase{"StrayControlCharactersInAPage",
                   "<p>text" + Bytes({0x1A}) + "</p><p>" + Bytes({0x0B, 0x01}) + "</p>", false},
        BinaryCase{"ControlCharactersOneInSixteen",
                   std::string(120, 'x') + Bytes({1, 2, 3, 4, 5, 6, 7, 8}), true},
        BinaryCase{"ControlCharactersFewerThanOneInSixteen",
                   std::string(129, 'x') + Bytes({1, 2, 3, 4, 5, 6, 7, 8}), false},
        BinaryCase{"Utf16LeWithItsMark", Bytes({0xFF, 0xFE, '<', 0, 'p', 0, '>', 0}), false},
        BinaryCase{"Utf16BeWithItsMark", Bytes({0xFE, 0xFF, 0, '<', 0, 'p', 0, '>'}), false},
        BinaryCase{"Utf8WithItsMark", Bytes({0xEF, 0xBB, 0xBF}) + "<p>" + Bytes({0x01}), false},
        // Tab, line feed, form feed, carriage return and ESC (ISO-2022-JP's) are text.
        BinaryCase{"WhiteSpaceAndEscape", "<p>\t\n\f\r\x1B$B", false},
        BinaryCase{"Gbk", "<meta charset=gbk><p>\xD6\xD0\xCE\xC4", false},
        BinaryCase{"Empty", "", false},
        // Only the resource header is looked at, as a browser sniffs it.
        BinaryCase{"NulPastTheHeader", std::string(1445, 'x') + Bytes({0x00}), false},
        BinaryCase{"NulAtTheHeadersEnd", std::string(1444, 'x') + Bytes({0x00}), true}),
    test::CaseName());

TEST(SniffEncodingTest, ByteOrderMarksComeFirst) {
  EXPECT_EQ(SniffEncoding("\xEF\xBB\xBF<meta charset=gbk>").encoding, "UTF-8");
  EXPECT_EQ(SniffEncoding("\xEF\xBB\xBFx").bomLength, 3u);
  EXPECT_EQ(SniffEncoding("\xFF\xFEx").encoding, "UTF-16LE");
  EXPECT_EQ(SniffEncoding("\xFE\xFFx").encoding, "UTF-16BE");
}

// The user's encoding takes the place of the declaration and of every guess; a byte-order mark
// still decides, as the first step of the HTML standard's sniffing.
TEST(SniffEncodingTest, TheUsersEncodingOverridesAllButAByteOrderMark) {
  const struct {
    std::string bytes;
    EncodingName encoding;
    std::size_t bomLength;
  } cases[] = {
      {"<meta charset=utf-8><p>\xD6\xD0", "GBK", 0},
      {"<p>\xE4\xB8\xAD", "GBK", 0},  // UTF-8 bytes, which a guess would take for UTF-8
      {"<p>plain", "GBK", 0},
      {"\xEF\xBB\xBF<meta charset=gbk>", "UTF-8", 3},
      {"\xFF\xFE<\0p\0>\0", "UTF-16LE", 2},
      {"\xFE\xFF\0<\0p\0>", "UTF-16BE", 2},
  };
  for (const auto& c : cases) {
    const SniffResult r = OverriddenEncoding(c.bytes, "GBK");
    EXPECT_EQ(r.encoding, c.encoding) << c.bytes;
    EXPECT_EQ(r.bomLength, c.bomLength) << c.bytes;
  }
}

TEST(SniffEncodingTest, UndeclaredPagesAreDetected) {
  // Enough undeclared GBK text for the detector to be sure.
  std::string gbk = "<html><body><p>";
  for (int i = 0; i < 40; ++i) gbk += "\xD6\xD0\xB9\xFA\xC8\xCB\xC3\xF1\xB9\xB2\xBA\xCD\xB9\xFA";
  gbk += "</p></body></html>";
  const EncodingName found = SniffEncoding(gbk).encoding;
  EXPECT_TRUE(found == "GBK" || found == "gb18030") << found;
  EXPECT_EQ(SniffEncoding("<p>plain ascii</p>").encoding, "windows-1252");
  std::string utf8 = "<p>";
  for (int i = 0; i < 40; ++i) utf8 += "\xE4\xB8\xAD\xE5\x9B\xBD\xE4\xBA\xBA\xE6\xB0\x91";
  EXPECT_EQ(SniffEncoding(utf8).encoding, "UTF-8");
}

struct Utf8Case {
  std::string name;
  std::string bytes;
  bool utf8;
};

void PrintTo(const Utf8Case& c, std::ostream* os) {
  *os << c.name;
}

class IsNonAsciiUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(IsNonAsciiUtf8Test, TellsUtf8Text) {
  EXPECT_EQ(IsNonAsciiUtf8(GetParam().bytes), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, IsNonAsciiUtf8Test,
    testing::Values(Utf8Case{"English", "AI hasn\xE2\x80\x99t meaningfully changed anything.",
                             true},
                    Utf8Case{"Chinese", "<p>\xE4\xB8\xAD\xE6\x96\x87</p>", true},
                    Utf8Case{"FourByte", "\xF0\x9F\x98\x80", true},
                    // A file cut short in the middle of its last character.
                    Utf8Case{"CutInACharacter", "<p>caf\xC3\xA9 \xE4\xB8", true},
                    Utf8Case{"CutAfterALeadByte", "<p>\xE4\xB8\xAD \xF0", true},
                    Utf8Case{"CutFourByte", "<p>\xE4\xB8\xAD \xF0\x9F\x98", true},
                    Utf8Case{"CutNeedingA0", "<p>\xE4\xB8\xAD \xE0\xA0", true},
                    // Endings that no more bytes would make whole.
                    Utf8Case{"BadCutAtTheEnd", "<p>\xE4\xB8\xAD \xE0\x80", false},
                    Utf8Case{"SurrogateCut", "<p>\xE4\xB8\xAD \xED\xA0", false},
                    Utf8Case{"LoneContinuationAtTheEnd", "<p>\xE4\xB8\xAD\x80", false},
                    Utf8Case{"InvalidLeadAtTheEnd", "<p>\xE4\xB8\xAD\xF5", false},
                    // Bad bytes before the end.
                    Utf8Case{"BadByteInside", "<p>\xE4\xB8\xAD\xFF\xE4\xB8\xAD</p>", false},
                    Utf8Case{"CutCharacterInside", "<p>\xE4\xB8 \xE4\xB8\xAD</p>", false},
                    // Plain ASCII proves nothing.
                    Utf8Case{"Ascii", "<p>plain ascii</p>", false}, Utf8Case{"Empty", "", false},
                    Utf8Case{"AsciiThenALeadByte", "<p>plain ascii\xD6", false},
                    // Ordinary GBK text is almost never UTF-8 ("你好，世界").
                    Utf8Case{"Gbk", "<p>\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7</p>", false},
                    // GBK whose bytes happen to be UTF-8 ("小说" is "С˵").
                    Utf8Case{"GbkThatIsUtf8", "<p>\xD0\xA1\xCB\xB5</p>", true}),
    [](const auto& info) { return info.param.name; });

// Pages without declaration whose bytes are UTF-8 are UTF-8 before any guessing, as Chromium
// and Firefox read local files; the detector would take a short page for windows-1252.
class UndeclaredUtf8Test : public testing::TestWithParam<Utf8Case> {};

TEST_P(UndeclaredUtf8Test, ValidUtf8IsUtf8) {
  const EncodingName found = SniffEncoding(GetParam().bytes).encoding;
  EXPECT_EQ(found == "UTF-8", GetParam().utf8) << found;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UndeclaredUtf8Test,
    testing::Values(Utf8Case{"English", "AI hasn\xE2\x80\x99t meaningfully changed anything.",
                             true},
                    Utf8Case{"CutInACharacter", "<p>caf\xC3\xA9 \xE4\xB8", true},
                    // As in the browsers.
                    Utf8Case{"GbkThatIsUtf8", "<p>\xD0\xA1\xCB\xB5</p>", true},
                    // A declaration still comes first.
                    Utf8Case{"Declared", "<meta charset=gbk><p>\xE4\xB8\xAD</p>", false}),
    [](const auto& info) { return info.param.name; });

// Chapter prose of the kind saved pages hold, in UTF-8.
const std::string kSimplified =
    "那天晚上雨下得很大，街上几乎没有行人。林远撑着一把旧伞，沿着河边的小路慢慢往家走。";
const std::string kTraditional =
    "那天晚上雨下得很大，街上幾乎沒有行人。林遠撐著一把舊傘，沿著河邊的小路慢慢往家走。";
const std::string kJapanese = "その夜は雨がひどく降っていて、通りにはほとんど人がいなかった。";
const std::string kFrench =
    "Le café était près de l'église où nous avons déjeuné à midi, après la très longue "
    "promenade de Noël.";
// A run of GBK that is UTF-8 by chance: "某些系统" is "ĳЩϵͳ".
const std::string kGbkThatIsUtf8 = "某些系统";

std::string InCodeset(std::string_view utf8, std::string_view codeset) {
  return CodePage::ForCodeset(codeset).FromUtf8(utf8);
}

std::string Page(std::string_view head, std::string_view body) {
  return "<html><head>" + std::string(head) + "</head><body><p>" + std::string(body) +
         "</p></body></html>";
}

// UTF-8 bytes as GBK shows them: mojibake.
std::string AsGbk(std::string_view bytes) {
  return DecodeToUtf8(bytes, "GBK");
}

// ASCII in UTF-16LE.
std::string AsciiInUtf16Le(std::string_view ascii) {
  std::string out;
  for (const char c : ascii) out += {c, '\0'};
  return out;
}

struct PageEncodingCase {
  std::string name;
  std::string bytes;
  std::string encoding;
  std::string text;  // the body's text read in it
};

void PrintTo(const PageEncodingCase& c, std::ostream* os) {
  *os << c.name;
}

class PageEncodingTest : public testing::TestWithParam<PageEncodingCase> {};

TEST_P(PageEncodingTest, ReadsUtf8TextAsUtf8WhateverThePageDeclares) {
  EXPECT_EQ(PageEncoding(GetParam().bytes).encoding, GetParam().encoding);
  EXPECT_EQ(PageBodyText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PageEncodingTest,
    testing::Values(
        // Pages saved in UTF-8 under the declaration of the site they came from.
        PageEncodingCase{"Gb2312DeclaredUtf8", Page("<meta charset=gb2312>", kSimplified), "UTF-8",
                         kSimplified},
        PageEncodingCase{
            "GbkHttpEquivUtf8",
            Page("<meta http-equiv=Content-Type content='text/html; charset=gbk'>", kSimplified),
            "UTF-8", kSimplified},
        PageEncodingCase{"Big5DeclaredUtf8", Page("<meta charset=big5>", kTraditional), "UTF-8",
                         kTraditional},
        PageEncodingCase{"ShiftJisDeclaredUtf8", Page("<meta charset=shift_jis>", kJapanese),
                         "UTF-8", kJapanese},
        PageEncodingCase{"Windows1252DeclaredUtf8", Page("<meta charset=windows-1252>", kFrench),
                         "UTF-8", kFrench},
        // A page saved short, its last character cut.
        PageEncodingCase{"Utf8CutInItsLastCharacter",
                         "<meta charset=gbk><p>" + std::string(kSimplified) + "\xE4\xB8", "UTF-8",
                         std::string(kSimplified) + "\uFFFD"},
        // Text in the encoding declared stays in it.
        PageEncodingCase{"RealGbk", Page("<meta charset=gb2312>", InCodeset(kSimplified, "GBK")),
                         "GBK", kSimplified},
        PageEncodingCase{"RealBig5", Page("<meta charset=big5>", InCodeset(kTraditional, "BIG5")),
                         "Big5", kTraditional},
        PageEncodingCase{"RealShiftJis",
                         Page("<meta charset=shift_jis>", InCodeset(kJapanese, "SHIFT_JIS")),
                         "Shift_JIS", kJapanese},
        PageEncodingCase{"RealWindows1252",
                         Page("<meta charset=windows-1252>", InCodeset(kFrench, "CP1252")),
                         "windows-1252", kFrench},
        PageEncodingCase{"ShortGbkRunThatIsUtf8ByChance",
                         Page("<meta charset=gbk>", InCodeset(kGbkThatIsUtf8, "GBK")), "GBK",
                         kGbkThatIsUtf8},
        // Seven characters are too few to tell UTF-8 from a chance, eight are enough.
        PageEncodingCase{"SevenCharactersOfUtf8", Page("<meta charset=gbk>", "雨下得很大的夜"),
                         "GBK", AsGbk("雨下得很大的夜")},
        PageEncodingCase{"EightCharactersOfUtf8", Page("<meta charset=gbk>", "雨下得很大的夜晚"),
                         "UTF-8", "雨下得很大的夜晚"},
        // A single byte that is no UTF-8, past all the rest, keeps the declaration.
        PageEncodingCase{
            "Utf8WithOneGbkCharacter",
            Page("<meta charset=gbk>", std::string(kSimplified) + InCodeset("。", "GBK")), "GBK",
            AsGbk(std::string(kSimplified) + InCodeset("。", "GBK"))},
        PageEncodingCase{"PlainAscii", Page("<meta charset=gbk>", "plain text"), "GBK",
                         "plain text"},
        PageEncodingCase{"DeclaredUtf8", Page("<meta charset=utf-8>", kSimplified), "UTF-8",
                         kSimplified},
        PageEncodingCase{"Undeclared", Page("", kSimplified), "UTF-8", kSimplified},
        // A byte-order mark still decides.
        PageEncodingCase{"ByteOrderMark", "\xEF\xBB\xBF" + Page("<meta charset=gbk>", kSimplified),
                         "UTF-8", kSimplified},
        PageEncodingCase{"Utf16ByteOrderMark",
                         "\xFF\xFE" + AsciiInUtf16Le(Page("<meta charset=gbk>", "plain text")),
                         "UTF-16LE", "plain text"}),
    test::CaseName());

// The user's encoding wins over UTF-8 text too: the user said so.
TEST(SniffEncodingTest, TheUsersEncodingWinsOverUtf8Text) {
  const std::string page = Page("<meta charset=big5>", kSimplified);
  EXPECT_EQ(OverriddenEncoding(page, "GBK").encoding, "GBK");
  EXPECT_EQ(PageBodyText(page, nullptr, true, "GBK"), AsGbk(kSimplified));
}

TEST(SniffEncodingTest, TheDefaultFollowsTheLocale) {
  const std::pair<std::string, std::string> cases[] = {
      {"zh_CN.UTF-8", "gb18030"},      {"zh_CN.GBK", "gb18030"},     {"zh_SG", "gb18030"},
      {"zh_TW.UTF-8", "Big5"},         {"ja_JP.UTF-8", "Shift_JIS"}, {"C.UTF-8", "windows-1252"},
      {"en_US.UTF-8", "windows-1252"}, {"C", "windows-1252"},        {"xx_XX.GB18030", "gb18030"},
  };
  for (const auto& [locale, encoding] : cases) {
    EXPECT_EQ(LocaleDefaultEncoding(locale), encoding) << locale;
  }
}

// The html5lib encoding tests: each #data block declares its #encoding, or none for
// windows-1252, the default these tests assume.
TEST(SniffEncodingTest, Html5libEncodingCases) {
  const std::filesystem::path dir =
      std::filesystem::path(QUORVEL_CONFORMANCE_DIR) / "html5lib-encoding" / "encoding";
  int cases = 0;
  for (const char* name : {"tests1.dat", "tests2.dat", "test-yahoo-jp.dat"}) {
    std::ifstream in(dir / name, std::ios::binary);
    ASSERT_TRUE(in) << (dir / name);
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string all = buffer.str();
    for (std::size_t at = all.find("#data\n"); at != std::string::npos;) {
      const std::size_t dataStart = at + 6;
      const std::size_t encodingMark = all.find("\n#encoding\n", dataStart);
      ASSERT_NE(encodingMark, std::string::npos);
      const std::string data = all.substr(dataStart, encodingMark - dataStart);
      const std::size_t labelStart = encodingMark + 11;
      const std::string label = all.substr(labelStart, all.find('\n', labelStart) - labelStart);
      const std::optional<SniffResult> declared = DeclaredEncoding(data);
      const EncodingName found = declared ? declared->encoding : "windows-1252";
      EXPECT_EQ(std::optional<EncodingName>(found), GetEncoding(label))
          << name << ": expected " << label << " for\n"
          << data;
      ++cases;
      at = all.find("#data\n", labelStart);
    }
  }
  EXPECT_EQ(cases, 82);
}

}  // namespace
}  // namespace quorvel
