/*
 * Tests ScanFolder, which walks a folder tree through a file system object. It appends to a
 * StringList each file whose extension occurs in a filter string, and to a vector one FolderEntry
 * per subfolder. Most cases use test::MemoryFileSystem, whose listings follow insertion order and
 * can be made to fail; one case uses real folders and links. An entry's Text joins the parent
 * path, "*", the name, "=" and the name again.
 */
#include "core/uFile.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "support/MemoryFileSystem.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// Reduces entries to their Text so a whole list compares in one EXPECT_EQ.
std::vector<std::string> Texts(const std::vector<FolderEntry>& folders) {
  std::vector<std::string> texts;
  for (const FolderEntry& f : folders) texts.push_back(f.Text());
  return texts;
}

// The tree of the scan example, listed in the order given there.
test::MemoryFileSystem ExampleTree() {
  test::MemoryFileSystem fs;
  fs.AddFolder("/pages");
  fs.AddFile("/pages/a.htm");
  fs.AddFile("/pages/c.html");
  // logo.HTM differs from the filter only by case and readme.txt not at all, so the scan leaves
  // both out.
  fs.AddFile("/pages/logo.HTM");
  fs.AddFolder("/pages/news");
  fs.AddFile("/pages/news/b.htm");
  fs.AddFolder("/pages/news/old");
  fs.AddFile("/pages/news/old/d.html");
  fs.AddFile("/pages/readme.txt");
  fs.AddFile("/pages/z.htm");
  return fs;
}

// Trace: a.htm and c.html come first, then the news entry, b.htm, the old entry and d.html, and
// only then z.htm, which was listed after the news folder.
TEST(ScanFolderTest, DepthFirstInListingOrderWithEachFolderBeforeItsContents) {
  test::MemoryFileSystem fs = ExampleTree();
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/pages", ".html.htm", files, folders);
  EXPECT_EQ(files.Items(),
            (std::vector<std::string>{"/pages/a.htm", "/pages/c.html", "/pages/news/b.htm",
                                      "/pages/news/old/d.html", "/pages/z.htm"}));
  EXPECT_EQ(Texts(folders), (std::vector<std::string>{"/pages*news=news", "/pages/news*old=old"}));
}

// "earlier" stays first and the {"/x", "y"} entry is not cleared; old, having no subfolders, adds
// no entry.
TEST(ScanFolderTest, OnlyAppends) {
  test::MemoryFileSystem fs = ExampleTree();
  StringList files;
  files.Add("earlier");
  std::vector<FolderEntry> folders{{"/x", "y"}};
  ScanFolder(fs, "/pages/news/old", ".html.htm", files, folders);
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"earlier", "/pages/news/old/d.html"}));
  EXPECT_EQ(folders.size(), 1u);
}

struct FilterCase {
  std::string name;
  std::string filter;
  bool taken;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name << " in " << c.filter;
}

class ScanFilterTest : public testing::TestWithParam<FilterCase> {};

// The filter is searched as a text, letter case included.
TEST_P(ScanFilterTest, TakesAFileWhenItsExtensionOccursInTheFilter) {
  test::MemoryFileSystem fs;
  fs.AddFile("/d/" + GetParam().name);
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/d", GetParam().filter, files, folders);
  EXPECT_EQ(files.Count(), GetParam().taken ? 1u : 0u) << GetParam().name;
}

// The file's extension, from its last dot, is looked up as a substring of the filter: "a.ht" gives
// ".ht", found in ".html.htm", while "a.htm.bak" gives ".bak", not found. "a" has no extension and
// is taken only under the empty filter, which takes every file.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanFilterTest,
    testing::Values(FilterCase{"a.htm", ".html.htm", true}, FilterCase{"a.html", ".html.htm", true},
                    FilterCase{"a.ht", ".html.htm", true}, FilterCase{"a.h", ".html.htm", true},
                    FilterCase{"a.", ".html.htm", true}, FilterCase{".htm", ".html.htm", true},
                    FilterCase{"a.b.htm", ".html.htm", true},
                    FilterCase{"a.HTM", ".html.htm", false},
                    FilterCase{"a.Html", ".html.htm", false},
                    FilterCase{"a.txt", ".html.htm", false},
                    FilterCase{"a.htm.bak", ".html.htm", false},
                    FilterCase{"a.shtml", ".html.htm", false}, FilterCase{"a", ".html.htm", false},
                    FilterCase{"a", "", true}, FilterCase{"a.txt", "", true}));

// Folder names skip the filter, so x.htm is entered and in.htm found. Names are joined without
// escaping, and Path keeps "/d/a=b" whole.
TEST(ScanFolderTest, FoldersAreNeverFilteredAndNamesAreJoinedAsTheyAre) {
  test::MemoryFileSystem fs;
  fs.AddFolder("/d/x.htm");
  fs.AddFile("/d/x.htm/in.htm");
  fs.AddFolder("/d/a=b");
  fs.AddFolder("/d/s*t\\u");
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/d", ".html.htm", files, folders);
  EXPECT_EQ(files.Items(), std::vector<std::string>{"/d/x.htm/in.htm"});
  EXPECT_EQ(Texts(folders),
            (std::vector<std::string>{"/d*x.htm=x.htm", "/d*a=b=a=b", "/d*s*t\\u=s*t\\u"}));
  EXPECT_EQ(folders[1].Path(), "/d/a=b");
}

TEST(ScanFolderTest, EmptyAndUnlistableFolders) {
  test::MemoryFileSystem fs;
  // An empty folder still gets its entry.
  fs.AddFolder("/d/empty");
  fs.AddFolder("/d/locked");
  fs.AddFile("/d/locked/hidden.htm");
  fs.FailListing("/d/locked");
  fs.AddFile("/d/after.htm");
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/d", ".html.htm", files, folders);
  // A folder that cannot be listed keeps its entry and contributes nothing more.
  EXPECT_EQ(Texts(folders), (std::vector<std::string>{"/d*empty=empty", "/d*locked=locked"}));
  // The failed listing raises nothing, and after.htm is still found.
  EXPECT_EQ(files.Items(), std::vector<std::string>{"/d/after.htm"});
}

TEST(ScanFolderTest, TheRootJoinsWithoutASecondSeparator) {
  test::MemoryFileSystem fs;
  fs.AddFile("/a.htm");
  fs.AddFile("/news/b.htm");
  StringList files;
  std::vector<FolderEntry> folders;
  // The root is "/" already, giving "/a.htm" rather than "//a.htm"; the entry's Text keeps the
  // parent "/" before "*".
  ScanFolder(fs, "/", ".html.htm", files, folders);
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"/a.htm", "/news/b.htm"}));
  EXPECT_EQ(Texts(folders), std::vector<std::string>{"/*news=news"});
  EXPECT_EQ(folders[0].Path(), "/news");
}

// On the real file system: hidden entries are scanned, and links to folders never make the
// walk loop or leave the tree.
TEST(ScanFolderTest, HiddenEntriesAreScannedAndFolderLinksAreNotFollowed) {
  test::TempDir dir;
  dir.Write("site/.hidden/a.htm", "x");
  dir.Write("site/sub/.b.html", "x");
  dir.Write("outside/c.htm", "x");
  // loop points back at site, so following it would never end; out leads to outside, whose c.htm
  // must not appear.
  ASSERT_EQ(symlink((dir / "site").c_str(), (dir / "site/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "site/out").c_str()), 0);
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(RealFileSystem(), dir / "site", ".html.htm", files, folders);
  std::vector<std::string> found = files.Items();
  // The real listing order is not fixed, so the paths are sorted before comparing.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found,
            (std::vector<std::string>{dir / "site/.hidden/a.htm", dir / "site/sub/.b.html"}));
  // Only .hidden and sub get entries; the two links get none.
  EXPECT_EQ(folders.size(), 2u);
}

TEST(ScanFolderTest, DeepTreesNeedNoRecursion) {
  test::MemoryFileSystem fs;
  std::string path = "/d";
  for (int i = 0; i < 20000; ++i) path += "/x";
  fs.AddFile(path + "/deep.htm");
  StringList files;
  std::vector<FolderEntry> folders;
  // On a small stack, a call frame per level would overflow at 20000 levels.
  test::RunOnSmallStack([&] { ScanFolder(fs, "/d", ".html.htm", files, folders); });
  // One entry per x folder; /d, where the scan starts, gets none.
  EXPECT_EQ(folders.size(), 20000u);
  EXPECT_EQ(files.Items(), std::vector<std::string>{path + "/deep.htm"});
}

}  // namespace
}  // namespace quorvel
