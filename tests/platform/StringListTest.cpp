// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/StringList.h"

#include <gtest/gtest.h>

#include <random>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// One row of the split table: the text given to SetText and the items it must yield, in order.
struct SplitCase {
  std::string text;
  std::vector<std::string> lines;
};

// Prints only the text, so test::CaseName builds each case's name from the text alone and a
// failure shows which input broke.
void PrintTo(const SplitCase& c, std::ostream* os) {
  *os << testing::PrintToString(c.text);
}

class StringListSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(StringListSplitTest, SplitsAtEveryLineBreak) {
  StringList list;
  list.SetText(GetParam().text);
  // Items must match in count and order, so an extra empty item at the end fails the case.
  EXPECT_EQ(list.Items(), GetParam().lines);
}

// The text form made straight from a text is that of the list split from it, with any line
// end and start.
TEST_P(StringListSplitTest, TheTextFormWithoutAListIsThatOfTheList) {
  StringList list;
  list.SetText(GetParam().text);
  // The text form made by TextOf without a list must equal the list's own Text, with the same
  // defaults.
  EXPECT_EQ(StringList::TextOf(GetParam().text), list.Text());
  // The second argument sets the line end and the third goes once before everything, so this must
  // equal that prefix followed by the list's text joined with LF.
  EXPECT_EQ(StringList::TextOf(GetParam().text, "\n", "\xEF\xBB\xBF"),
            "\xEF\xBB\xBF" + list.Text("\n"));
}

// CR, LF and CR LF each end a line, while LF then CR counts as two breaks, as "a\n\rb" yields an
// empty middle item. A final break adds no empty item: "a\nb\n" gives two items, and "\r\n" gives
// one empty item.
INSTANTIATE_TEST_SUITE_P(
    Table, StringListSplitTest,
    testing::Values(SplitCase{"", {}}, SplitCase{"a", {"a"}}, SplitCase{"a\r\nb", {"a", "b"}},
                    SplitCase{"a\nb\n", {"a", "b"}}, SplitCase{"a\rb\r", {"a", "b"}},
                    SplitCase{"a\n\rb", {"a", "", "b"}}, SplitCase{"\r\n", {""}},
                    SplitCase{"\n\n", {"", ""}}, SplitCase{"a\r\n\r\n", {"a", ""}},
                    SplitCase{"a\r", {"a"}}, SplitCase{"a\r\rb", {"a", "", "b"}},
                    SplitCase{"\rx\ny\r\nz", {"", "x", "y", "z"}}, SplitCase{"x\n\r\n", {"x", ""}}),
    test::CaseName());

// Texts of every mix of breaks, long lines and CR LF split at any place.
TEST(StringListTest, TheTextFormWithoutAListIsThatOfTheListForRandomTexts) {
  // The fixed seed makes the 2000 texts the same on every run, so a failure repeats.
  std::mt19937 random(7);
  // CR and LF are separate pieces, so CR LF also forms by chance across two pieces, besides the
  // whole "\r\n" piece.
  const std::string_view pieces[] = {"\r", "\n", "\r\n", "a", "line of text", "\xE4\xB8\xAD"};
  for (int round = 0; round < 2000; ++round) {
    std::string text;
    // From 0 to 11 pieces, so the empty text is among the cases.
    const int count = static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
    StringList list;
    list.SetText(text);
    ASSERT_EQ(StringList::TextOf(text), list.Text()) << testing::PrintToString(text);
  }
}

// Text ends every item with CR LF, the last and empty ones included, and an empty list gives an
// empty text.
TEST(StringListTest, TextEndsEveryItemWithCrLf) {
  StringList list;
  EXPECT_EQ(list.Text(), "");
  list.Add("a");
  list.Add("");
  list.Insert(0, "h");
  EXPECT_EQ(list.Text(), "h\r\na\r\n\r\n");
  StringList other;
  // AddStrings appends list's three items, so "z" lands fourth, at index 3.
  other.AddStrings(list);
  other.Add("z");
  EXPECT_EQ(other.Count(), 4u);
  EXPECT_EQ(other[3], "z");
}

TEST(StringListTest, NameLookupIgnoresAsciiCase) {
  StringList list;
  // An item's name is what precedes its first '='. "a=b=c" is named "a", and "noequals" has no
  // name at all.
  list.SetText("noequals\nPath*News=News\npath*news=news\na=b=c");
  // Items 1 and 2 both match when case is ignored; the first match is returned.
  EXPECT_EQ(list.IndexOfName("PATH*NEWS"), 1u);
  EXPECT_EQ(list.IndexOfName("a"), 3u);
  EXPECT_EQ(list.IndexOfName("noequals"), std::nullopt);
  EXPECT_EQ(list.IndexOfName("a=b"), std::nullopt);
}

TEST(StringListTest, SaveReplacesTheFileWithoutByteOrderMark) {
  test::TempDir dir;
  // The old content is longer than the new, so a tail of it left in the file would show.
  dir.Write("out.txt", "old content that is longer");
  StringList list;
  list.SetText("\xE4\xB8\xAD\nb");
  list.SaveToFile(RealFileSystem(), dir / "out.txt");
  // Each item ends with CR LF, and no bytes come before the first item.
  EXPECT_EQ(dir.Read("out.txt"), "\xE4\xB8\xAD\r\nb\r\n");
}

TEST(StringListTest, SaveThatCannotCreateTheFileNamesItAndTheReason) {
  test::TempDir dir;
  // The parent folder does not exist, so the file cannot be created.
  const std::string path = dir / "missing/out.txt";
  StringList list;
  list.Add("x");
  try {
    list.SaveToFile(RealFileSystem(), path);
    // Reached only when SaveToFile returns without throwing.
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot create file \"" + path + "\". No such file or directory");
  }
}

}  // namespace
}  // namespace quorvel
