// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/TextCleanup.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace quorvel {
namespace {

struct NameCase {
  std::string path;
  std::string base;
};

void PrintTo(const NameCase& c, std::ostream* os) {
  *os << c.path;
}

class ExtractFileNameNoExtTest : public testing::TestWithParam<NameCase> {};

TEST_P(ExtractFileNameNoExtTest, TakesUpToTheLastDot) {
  for (const CodePage& cp : {CodePage::Utf8(), CodePage::Gbk()}) {
    EXPECT_EQ(ExtractFileNameNoExt(cp, GetParam().path), GetParam().base) << cp.name();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ExtractFileNameNoExtTest,
    testing::Values(NameCase{"/pages/news/b.htm", "b"}, NameCase{"/pages/a.b.html", "a.b"},
                    NameCase{"/my.site/index.html", "index"}, NameCase{"/pages/.htm", ""},
                    NameCase{"/pages/noext", "noext"}, NameCase{"plain.htm", "plain"},
                    NameCase{"/p/\xD6\xD0\xCE\xC4.htm", "\xD6\xD0\xCE\xC4"}),
    test::CaseName());

// Lines of the collapse examples: T for text, b for blank lines that differ in their spaces.
const std::map<std::string, std::string> kLines = {
    {"T1", "text one"}, {"T2", " text two "}, {"T3", "\ttext three"}, {"b1", ""},
    {"b2", " "},        {"b3", "\t"},         {"b4", "  "},           {"b5", "\x01"},
    {"b6", " \t "},     {"b7", "   "},        {"b8", "\t\t"}};

StringList Lines(const std::vector<std::string>& names) {
  StringList list;
  for (const std::string& name : names) list.Add(kLines.at(name));
  return list;
}

struct CollapseCase {
  std::vector<std::string> before;
  std::vector<std::string> after;
};

void PrintTo(const CollapseCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.before);
}

class CollapseBlankLinesTest : public testing::TestWithParam<CollapseCase> {};

TEST_P(CollapseBlankLinesTest, ShrinksBlankRuns) {
  for (const CodePage& cp : {CodePage::Utf8(), CodePage::Gbk()}) {
    StringList lines = Lines(GetParam().before);
    CollapseBlankLines(cp, lines);
    EXPECT_EQ(lines.Items(), Lines(GetParam().after).Items()) << cp.name();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CollapseBlankLinesTest,
    testing::Values(
        CollapseCase{{"T1", "b1", "b2", "b3", "T2"}, {"T1", "b1", "b2", "b3", "T2"}},
        CollapseCase{{"T1", "b1", "b2", "b3", "b4", "T2"}, {"T1", "b2", "T2"}},
        CollapseCase{{"T1", "b1", "b2", "b3", "b4", "b5", "b6", "T2"}, {"T1", "b4", "T2"}},
        CollapseCase{{"b1", "b2", "b3", "b4", "T1"}, {"b2", "T1"}},
        CollapseCase{{"T1", "b1", "b2", "b3", "b4"}, {"T1", "b2", "b3", "b4"}},
        CollapseCase{{"T1", "b1", "b2", "b3", "b4", "b5", "b6"}, {"T1", "b4", "b5", "b6"}},
        CollapseCase{{"b1", "b2", "b3", "b4"}, {"b2", "b3", "b4"}},
        CollapseCase{{"T1", "b1", "b2", "b3", "b4", "T2", "b5", "b6", "b7", "b8", "T3"},
                     {"T1", "b2", "T2", "b6", "T3"}},
        CollapseCase{{}, {}}, CollapseCase{{"b1", "b2", "b3", "b4", "b5", "T1"}, {"b3", "T1"}},
        CollapseCase{{"b1", "b2", "b3"}, {"b1", "b2", "b3"}}),
    test::CaseName());

struct IdeographicCase {
  CodePage cp;
  std::string space;
  std::string chinese;  // 中文
};

TEST(CollapseBlankLinesTest, IdeographicSpacesAreDeletedAndCountAsBlank) {
  const IdeographicCase cases[] = {
      {CodePage::Utf8(), "\xE3\x80\x80", "\xE4\xB8\xAD\xE6\x96\x87"},
      {CodePage::Gbk(), "\xA1\xA1", "\xD6\xD0\xCE\xC4"},
  };
  for (const IdeographicCase& c : cases) {
    SCOPED_TRACE(c.cp.name());
    const std::string& s = c.space;
    StringList lines;
    for (const std::string& line :
         std::vector<std::string>{"x", s + s + c.chinese, s + "\t" + s, " ", "", s, "y"}) {
      lines.Add(line);
    }
    CollapseBlankLines(c.cp, lines);
    // The four blank lines (one of ideographic spaces and a tab) shrink to their third-to-last.
    EXPECT_EQ(lines.Items(), (std::vector<std::string>{"x", c.chinese, " ", "y"}));
  }
}

TEST(CollapseBlankLinesTest, IdeographicSpacesMatchOnlyAtCharacterBoundaries) {
  // In GBK, "\xB0\xA1\xA1\xB0" is 啊 followed by 「: the A1 A1 in the middle straddles two
  // characters and is no ideographic space.
  StringList lines;
  lines.Add("\xB0\xA1\xA1\xB0");
  CollapseBlankLines(CodePage::Gbk(), lines);
  EXPECT_EQ(lines[0], "\xB0\xA1\xA1\xB0");
}

TEST(CollapseBlankLinesTest, NoIdeographicSpaceStaysWhereADeletionJoinsBytes) {
  // Ill-formed UTF-8 around ideographic spaces: deleting the inner ones joins E3 80 ... 80 into
  // new ones, which go too; a GBK trail byte before a lone lead byte is no space.
  const struct {
    CodePage cp;
    std::string line, cleaned;
  } cases[] = {
      {CodePage::Utf8(),
       "a\xE3\x80\xE3\x80\x80\x80"
       "b",
       "ab"},
      {CodePage::Utf8(), "\xE3\x80\xE3\x80\xE3\x80\x80\x80\x80", ""},
      {CodePage::Utf8(), "\xE3\x80\xE3\x80\x80", "\xE3\x80"},
      {CodePage::Gbk(), "\xB0\xA1\xA1\xA1\xA1", "\xB0\xA1\xA1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    StringList lines;
    lines.Add(c.line);
    lines.Add("end");
    CollapseBlankLines(c.cp, lines);
    EXPECT_EQ(lines[0], c.cleaned);
  }
}

TEST(IsBlankTest, OnlyBytesUpTo32AreBlank) {
  EXPECT_TRUE(IsBlank(""));
  EXPECT_TRUE(IsBlank(" \t\r\n\x01\x1F"));
  EXPECT_FALSE(IsBlank(" a "));
  EXPECT_FALSE(IsBlank("\xE3\x80\x80"));  // an ideographic space is not blank
  EXPECT_FALSE(IsBlank("\xA1\xA1"));
}

// Header and footer reach the files alike from the window's memo and from the command line.
TEST(WithCrLfTest, EveryLineBreakBecomesCrLfOnce) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"a", "a"},
      {"a\nb", "a\r\nb"},
      {"a\r\nb", "a\r\nb"},
      {"\n\n", "\r\n\r\n"},
      {"\r\n\n", "\r\n\r\n"},
      {"\r\r\n", "\r\r\n"},
      {"a\rb", "a\rb"},  // a lone CR stays
      {"\xD6\xD0\n\xCE\xC4\n", "\xD6\xD0\r\n\xCE\xC4\r\n"},
  };
  for (const auto& [typed, written] : cases) EXPECT_EQ(WithCrLf(typed), written) << typed;
}

}  // namespace
}  // namespace quorvel
