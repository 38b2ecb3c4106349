#include "platform/ProfileFile.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(ProfileFileTest, NamesMatchWithoutRegardToCase) {
  const ProfileFile file("[other]\r\nHtmlDir=no\r\n[main]\r\nhtmldir = /site \r\n");
  EXPECT_EQ(file.Get("Main", "HtmlDir"), "/site");
  EXPECT_EQ(file.Get("MAIN", "HTMLDIR"), "/site");
  EXPECT_EQ(file.Get("Other", "htmldir"), "no");
  EXPECT_EQ(file.Get("Main", "Missing"), std::nullopt);
  EXPECT_EQ(file.Get("Missing", "HtmlDir"), std::nullopt);
}

TEST(ProfileFileTest, ValuesLoseBlanksAndOnePairOfQuotes) {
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

struct SetCase {
  std::string name;
  std::string before;
  std::string section, key, value;
  std::string after;
};

class ProfileFileSetTest : public testing::TestWithParam<SetCase> {};

TEST_P(ProfileFileSetTest, ChangesOnlyWhatItMust) {
  ProfileFile file(GetParam().before);
  file.Set(GetParam().section, GetParam().key, GetParam().value);
  EXPECT_EQ(file.Text(), GetParam().after);
}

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
                    SetCase{"EmptyValue", "[Main]\nA=1\n", "Main", "A", "", "[Main]\nA=\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quorvel
