// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/ProfileFile.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ProfileFileTest, NamesMatchWithoutRegardToCase) {
  // CRLF line ends, blanks around "=" and a trailing blank all read as "/site" under any case of
  // section or key.
  const ProfileFile file("[other]\r\nHtmlDir=no\r\n[main]\r\nhtmldir = /site \r\n");
  EXPECT_EQ(file.Get("Main", "HtmlDir"), "/site");
  EXPECT_EQ(file.Get("MAIN", "HTMLDIR"), "/site");
  // The same key in another section keeps its own value.
  EXPECT_EQ(file.Get("Other", "htmldir"), "no");
  EXPECT_EQ(file.Get("Main", "Missing"), std::nullopt);
  EXPECT_EQ(file.Get("Missing", "HtmlDir"), std::nullopt);
}

TEST(ProfileFileTest, ValuesLoseBlanksAndOnePairOfQuotes) {
  // A is set but empty, so it reads as "" and not nullopt; D keeps its lone quote; E splits only
  // at the first "="; ";F" is a comment line; G loses the blanks around its name and value.
  const ProfileFile file(
      "[Main]\nA=\nB=\"quoted\"\nC='x'\nD=\"unbalanced\nE=a=b\n;F=comment\n  G  =  g  \n");
  EXPECT_EQ(file.Get("Main", "A"), "");
  EXPECT_EQ(file.Get("Main", "B"), "quoted");
  EXPECT_EQ(file.Get("Main", "C"), "x");
  EXPECT_EQ(file.Get("Main", "D"), "\"unbalanced");
  EXPECT_EQ(file.Get("Main", "E"), "a=b");
  EXPECT_EQ(file.Get("Main", ";F"), std::nullopt);
  EXPECT_EQ(file.Get("Main", "G"), "g");
}

// name becomes the test's name; Set is called with section, key and value on before, and Text must
// then equal after.
struct SetCase {
  std::string name;
  std::string before;
  std::string section, key, value;
  std::string after;
};

class ProfileFileSetTest : public testing::TestWithParam<SetCase> {};

TEST_P(ProfileFileSetTest, Minimally) {
  ProfileFile file(GetParam().before);
  file.Set(GetParam().section, GetParam().key, GetParam().value);
  // Comparing the whole text makes any byte changed outside the edited line a failure.
  EXPECT_EQ(file.Text(), GetParam().after);
}

// The line end of the existing text is kept when a line is replaced, CRLF is used for new lines,
// and an unterminated last line gets CRLF before a new section; a replaced line keeps its text up
// to "=" and loses the old value and its note.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileFileSetTest,
    testing::Values(SetCase{"NewFile", "", "Main", "HtmlDir", "/site",
                            "[Main]\r\nHtmlDir=/site\r\n"},
                    SetCase{"ReplacesInPlace", "; c\n[main]\nhtmldir=old\nX=1\n", "Main", "HtmlDir",
                            "new", "; c\n[main]\nhtmldir=new\nX=1\n"},
                    SetCase{"AddsAtTheEndOfTheSection", "[Main]\r\nA=1\r\n\r\n[Other]\r\nB=2\r\n",
                            "Main", "C", "3", "[Main]\r\nA=1\r\nC=3\r\n\r\n[Other]\r\nB=2\r\n"},
                    SetCase{"AddsASection", "[Other]\nB=2", "Main", "A", "1",
                            "[Other]\nB=2\r\n[Main]\r\nA=1\r\n"},
                    SetCase{"KeepsOtherLinesByteForByte", "[Main]\n  junk line \r\nA = 1 ; note\n",
                            "Main", "A", "2", "[Main]\n  junk line \r\nA =2\n"},
                    SetCase{"EmptyValue", "[Main]\nA=1\n", "Main", "A", "", "[Main]\nA=\n"},
                    SetCase{"QuotesAValueThatWouldLoseItsBlanks", "[Main]\nA=1\n", "Main", "A",
                            " /site ", "[Main]\nA=\" /site \"\n"},
                    SetCase{"QuotesAValueThatWouldLoseItsQuotes", "", "Main", "A", "\"x\"",
                            "[Main]\r\nA=\"\"x\"\"\r\n"}),
    [](const auto& info) { return info.param.name; });

// A value that cannot be kept on one line would end its line and start others, and a name
// that does not read back as itself would start another section or key: the text stays as it
// was, whether the key would be replaced, added to its section or added with a section.
TEST(ProfileFileTest, WhatCannotBeKeptOnItsLineChangesNothing) {
  const std::string before = "[Main]\r\nHtmlDir=/old\r\nNumber=3\r\n";
  const auto expectUnchanged = [&](std::string_view section, std::string_view key,
                                   std::string_view value) {
    // PrintToString escapes control characters and NUL, so the failure message shows them.
    const std::string where = testing::PrintToString(std::string(section)) + "." +
                              testing::PrintToString(std::string(key)) + "=" +
                              testing::PrintToString(std::string(value));
    ProfileFile file(before);
    // Set returns false, and neither Text nor Get shows any change.
    EXPECT_FALSE(file.Set(section, key, value)) << where;
    EXPECT_EQ(file.Text(), before) << where;
    EXPECT_EQ(file.Get("Main", "HtmlDir"), "/old") << where;
    EXPECT_EQ(file.Get("Main", "Number"), "3") << where;
  };
  // Each value carries CR, LF or NUL; the NUL one is built with an explicit length of 4, since a
  // literal would stop at the NUL.
  const std::string values[] = {"/a\nNumber=9", "/a\r\n[Other]", "/a\rb", "/a\n",
                                "/a\r\n",       "/a\r",          "\n",    std::string("/a\0b", 4)};
  for (const std::string& value : values) {
    // Replacing an existing key, adding a key to Main, and adding a new section are each refused.
    for (const auto& [section, key] :
         {std::pair{"Main", "HtmlDir"}, std::pair{"Main", "New"}, std::pair{"New", "HtmlDir"}}) {
      expectUnchanged(section, key, value);
    }
  }
  // Names that are empty, bracketed, padded with blanks, or that hold "=", a leading ";", CR, LF
  // or NUL.
  const std::pair<std::string, std::string> names[] = {
      {"", "A"},       {"Main", ""},    {"Ma]in", "A"},       {"[Main", "A"},
      {" Main", "A"},  {"Main", "A "},  {"Main", "Number=9"}, {"Main", ";A"},
      {"Main", "[A]"}, {"Ma\nin", "A"}, {"Main", "A\r"},      {"Main", std::string("A\0", 2)}};
  for (const auto& [section, key] : names) expectUnchanged(section, key, "1");
}

// Reading drops the blanks around a value and one pair of quotes around all of it; a value
// written still reads back as it was, also from the text read anew.
TEST(ProfileFileTest, AValueWrittenReadsBack) {
  // Blanks at either end or quotes around the whole value would be lost on reading, so Set must
  // quote them; "\"x\"" is written as "\"\"x\"\"" and one pair goes on reading.
  const std::string values[] = {"/site", " /site ", "\t/site", "/site ", "\"x\"",       "'x'",
                                "\"x'",  "\"",      "'",       "\"\"",   "''",          "\"\"\"",
                                " ",     "",        "a=b",     "; c",    "\"a\" \"b\"", "[x]"};
  for (const std::string& value : values) {
    // Each value is written both into empty text and over an existing key.
    for (const std::string& before : {std::string(), std::string("[Main]\nA=1\n")}) {
      ProfileFile file(before);
      EXPECT_TRUE(file.Set("Main", "A", value));
      EXPECT_EQ(file.Get("Main", "A"), value) << testing::PrintToString(value);
      // Parsing the text again checks the written line itself, not only what Set keeps in memory.
      EXPECT_EQ(ProfileFile(file.Text()).Get("Main", "A"), value) << file.Text();
    }
  }
}

}  // namespace
}  // namespace quorvel
