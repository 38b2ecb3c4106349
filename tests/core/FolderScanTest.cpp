// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/FolderScan.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>

#include "support/CaseName.h"
#include "support/MemoryFileSystem.h"
#include "support/SmallStack.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// The plain name order under UTF-8, used by every scan here except where natural order is compared
// with it.
NameOrder ByName() {
  return NameOrder::ByName(CodePage::Utf8());
}

// Reduces folder entries to their Text() so that a whole list is checked with one EXPECT_EQ. The
// expected texts take the form parent, '*', folder name, '=', folder name: for example,
// "/pages*news=news".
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
  fs.AddFile("/pages/logo.HTM");
  fs.AddFolder("/pages/news");
  fs.AddFile("/pages/news/b.htm");
  fs.AddFolder("/pages/news/old");
  fs.AddFile("/pages/news/old/d.html");
  fs.AddFile("/pages/readme.txt");
  fs.AddFile("/pages/z.htm");
  return fs;
}

// Files under news appear where "news" falls among its siblings, between logo.HTM and z.htm. This
// is depth-first order, not all files before folders. readme.txt is dropped by the filter, and
// logo.HTM is taken despite its capitals.
TEST(ScanFolderTest, DepthFirstInNameOrderWithEachFolderBeforeItsContents) {
  test::MemoryFileSystem fs = ExampleTree();
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/pages", ".html.htm", files, folders, ByName());
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"/pages/a.htm", "/pages/c.html",
                                                     "/pages/logo.HTM", "/pages/news/b.htm",
                                                     "/pages/news/old/d.html", "/pages/z.htm"}));
  // The scanned folder itself gets no entry. Only folders below it do, and news comes before old,
  // which lies inside it.
  EXPECT_EQ(Texts(folders), (std::vector<std::string>{"/pages*news=news", "/pages/news*old=old"}));
}

// The scan adds to the lists it is given and never clears them. The old folder has no subfolder,
// so the one entry placed there beforehand is all the folder list holds.
TEST(ScanFolderTest, OnlyAppends) {
  test::MemoryFileSystem fs = ExampleTree();
  StringList files;
  files.Add("earlier");
  std::vector<FolderEntry> folders{{"/x", "y"}};
  ScanFolder(fs, "/pages/news/old", ".html.htm", files, folders, ByName());
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"earlier", "/pages/news/old/d.html"}));
  EXPECT_EQ(folders.size(), 1u);
}

// One row of the filter table: a file name, the filter string, and whether the scan should take
// the file.
struct FilterCase {
  std::string name;
  std::string filter;
  bool taken;
};

// GoogleTest finds this PrintTo by argument-dependent lookup and uses it to show the case in
// failure messages.
void PrintTo(const FilterCase& c, std::ostream* os) {
  *os << c.name << " in " << c.filter;
}

class ScanFilterTest : public testing::TestWithParam<FilterCase> {};

// The filter lists whole extensions, compared without letter case: a C header or a name
// ending in a dot is no page.
TEST_P(ScanFilterTest, TakesExtensionsInTheFilter) {
  test::MemoryFileSystem fs;
  // The folder holds exactly one file, so the count can only be 1 or 0.
  fs.AddFile("/d/" + GetParam().name);
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/d", GetParam().filter, files, folders, ByName());
  EXPECT_EQ(files.Count(), GetParam().taken ? 1u : 0u) << GetParam().name;
}

// Whole extensions only: ".ht" is a prefix of ".htm" yet is refused, and "xhtml" ends in "html"
// yet is refused. The last extension counts, so "a.b.htm" is taken and "a.htm.bak" is not. A name
// that is only ".htm" is taken. An empty filter takes every file, even one without an extension.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanFilterTest,
    testing::Values(
        FilterCase{"a.htm", ".html.htm", true}, FilterCase{"a.html", ".html.htm", true},
        FilterCase{"a.ht", ".html.htm", false}, FilterCase{"a.h", ".html.htm", false},
        FilterCase{"a.", ".html.htm", false}, FilterCase{"readme.h", ".html.htm", false},
        FilterCase{".htm", ".html.htm", true}, FilterCase{"a.b.htm", ".html.htm", true},
        FilterCase{"a.HTM", ".html.htm", true}, FilterCase{"a.Html", ".html.htm", true},
        FilterCase{"PAGE.HTML", ".html.htm", true}, FilterCase{"a.xhtml", ".html.htm", false},
        FilterCase{"a.tm", ".html.htm", false}, FilterCase{"a.htmlx", ".html.htm", false},
        FilterCase{"a.txt", ".html.htm", false}, FilterCase{"a.htm.bak", ".html.htm", false},
        FilterCase{"a.shtml", ".html.htm", false}, FilterCase{"a", ".html.htm", false},
        FilterCase{"a", "", true}, FilterCase{"a.txt", "", true}),
    test::CaseName());

TEST(ScanFolderTest, FoldersAreNeverFilteredAndNamesAreJoinedAsTheyAre) {
  test::MemoryFileSystem fs;
  fs.AddFolder("/d/x.htm");
  fs.AddFile("/d/x.htm/in.htm");
  fs.AddFolder("/d/a=b");
  fs.AddFolder("/d/s*t\\u");
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/d", ".html.htm", files, folders, ByName());
  EXPECT_EQ(files.Items(), std::vector<std::string>{"/d/x.htm/in.htm"});
  EXPECT_EQ(Texts(folders),
            (std::vector<std::string>{"/d*a=b=a=b", "/d*s*t\\u=s*t\\u", "/d*x.htm=x.htm"}));
  // Path() joins the parent and the name with one '/': "/d" and "a=b" give "/d/a=b".
  EXPECT_EQ(folders[0].Path(), "/d/a=b");
}

// Two folders that fail in different ways. The listing of locked fails at once. The listing of
// broken fails part-way through.
TEST(ScanFolderTest, FoldersThatCannotBeReadWholeAreNamed) {
  test::MemoryFileSystem fs;
  fs.AddFolder("/d/empty");
  fs.AddFolder("/d/locked");
  fs.AddFile("/d/locked/hidden.htm");
  fs.FailListing("/d/locked");
  fs.AddFile("/d/broken/1.htm");
  fs.AddFile("/d/broken/2.htm");
  fs.BreakListing("/d/broken", 3);  // ".", ".." and the first page
  fs.AddFile("/d/zafter.htm");
  StringList files;
  std::vector<FolderEntry> folders;
  const std::vector<UnreadFolder> unread =
      ScanFolder(fs, "/d", ".html.htm", files, folders, ByName()).foldersNotRead;
  // A folder that cannot be listed keeps its entry and contributes what was listed of it.
  EXPECT_EQ(Texts(folders),
            (std::vector<std::string>{"/d*broken=broken", "/d*empty=empty", "/d*locked=locked"}));
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"/d/broken/1.htm", "/d/zafter.htm"}));
  // Each folder not fully read is reported with its path and errno, in name order. The scan goes
  // on past both, which is why zafter.htm is still found.
  EXPECT_EQ(unread, (std::vector<UnreadFolder>{{"/d/broken", EIO}, {"/d/locked", EACCES}}));
}

// Listings come in whatever order the file system keeps (ext4: hash order); the scan takes
// each folder's entries in name order, or in natural order on request.
TEST(ScanFolderTest, EntriesInNameOrderWhateverTheListingOrder) {
  // The listing order is scrambled on purpose. ch10 and ch9 are folders holding in.htm, so folders
  // must sort among files by their own names.
  const std::vector<std::string> listed = {"ch6.html", "Apple.html",  "ch8.html", "ch10",
                                           "ch2.html", "banana.html", "ch1.html", "ch9"};
  test::MemoryFileSystem fs;
  for (const std::string& name : listed) {
    if (name.ends_with(".html")) {
      fs.AddFile("/d/" + name);
    } else {
      fs.AddFile("/d/" + name + "/in.htm");
    }
  }
  // Scans the same tree again under the given order and returns only the file paths.
  const auto scan = [&](const NameOrder& order) {
    StringList files;
    std::vector<FolderEntry> folders;
    ScanFolder(fs, "/d", ".html.htm", files, folders, order);
    return files.Items();
  };
  // In name order, "ch1.html" comes before "ch10/in.htm" because '.' (0x2E) sorts below '0'
  // (0x30). ch10 then comes before ch2, because '1' sorts below '2'.
  EXPECT_EQ(scan(ByName()), (std::vector<std::string>{
                                "/d/Apple.html", "/d/banana.html", "/d/ch1.html", "/d/ch10/in.htm",
                                "/d/ch2.html", "/d/ch6.html", "/d/ch8.html", "/d/ch9/in.htm"}));
  // Natural order compares runs of digits as numbers, so ch9 (9) comes before ch10 (10).
  EXPECT_EQ(
      scan(NameOrder::Natural(CodePage::Utf8())),
      (std::vector<std::string>{"/d/Apple.html", "/d/banana.html", "/d/ch1.html", "/d/ch2.html",
                                "/d/ch6.html", "/d/ch8.html", "/d/ch9/in.htm", "/d/ch10/in.htm"}));
}

// The same on a real folder, whose listing order is the file system's own.
TEST(ScanFolderTest, ChaptersOnARealFolderComeInOrder) {
  // The files are written in numeric order, but the scan sees them in the file system's own
  // listing order.
  test::TempDir dir;
  for (int i = 1; i <= 12; ++i) dir.Write("ch" + std::to_string(i) + ".html", "x");
  dir.Write("Apple.html", "x");
  dir.Write("banana.html", "x");
  const auto scan = [&](const NameOrder& order) {
    StringList files;
    std::vector<FolderEntry> folders;
    ScanFolder(RealFileSystem(), dir.path(), ".html.htm", files, folders, order);
    std::vector<std::string> names;
    // Keeps only the text after the last '/' so that the expectations do not depend on the
    // temporary path.
    for (const std::string& f : files.Items()) names.push_back(f.substr(f.rfind('/') + 1));
    return names;
  };
  EXPECT_EQ(scan(ByName()),
            (std::vector<std::string>{"Apple.html", "banana.html", "ch1.html", "ch10.html",
                                      "ch11.html", "ch12.html", "ch2.html", "ch3.html", "ch4.html",
                                      "ch5.html", "ch6.html", "ch7.html", "ch8.html", "ch9.html"}));
  EXPECT_EQ(
      scan(NameOrder::Natural(CodePage::Utf8())),
      (std::vector<std::string>{"Apple.html", "banana.html", "ch1.html", "ch2.html", "ch3.html",
                                "ch4.html", "ch5.html", "ch6.html", "ch7.html", "ch8.html",
                                "ch9.html", "ch10.html", "ch11.html", "ch12.html"}));
}

// Joining "/" with "a.htm" must give "/a.htm", not "//a.htm".
TEST(ScanFolderTest, TheRootJoinsWithoutASecondSeparator) {
  test::MemoryFileSystem fs;
  fs.AddFile("/a.htm");
  fs.AddFile("/news/b.htm");
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(fs, "/", ".html.htm", files, folders, ByName());
  EXPECT_EQ(files.Items(), (std::vector<std::string>{"/a.htm", "/news/b.htm"}));
  // The parent part of the text is "/" itself, and Path() rebuilds "/news".
  EXPECT_EQ(Texts(folders), std::vector<std::string>{"/*news=news"});
  EXPECT_EQ(folders[0].Path(), "/news");
}

// On the real file system: hidden entries are scanned, and links to folders never make the
// walk loop or leave the tree.
TEST(ScanFolderTest, HiddenEntriesAreScannedAndFolderLinksAreNotFollowed) {
  // loop points back at site and would make a cycle if followed. out points at a folder outside
  // the scanned tree.
  test::TempDir dir;
  dir.Write("site/.hidden/a.htm", "x");
  dir.Write("site/sub/.b.html", "x");
  dir.Write("outside/c.htm", "x");
  ASSERT_EQ(symlink((dir / "site").c_str(), (dir / "site/sub/loop").c_str()), 0);
  ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "site/out").c_str()), 0);
  StringList files;
  std::vector<FolderEntry> folders;
  ScanFolder(RealFileSystem(), dir / "site", ".html.htm", files, folders, ByName());
  std::vector<std::string> found = files.Items();
  // Sorting makes the check depend only on which files were found, not on the order they came in.
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found,
            (std::vector<std::string>{dir / "site/.hidden/a.htm", dir / "site/sub/.b.html"}));
  // The only real folders below site are .hidden and sub. The two links add no entries.
  EXPECT_EQ(folders.size(), 2u);
}

// One row of the resource-folder table: the tree to build, the pages expected in scan order, and
// the folders expected to be passed over.
struct ResourceCase {
  std::string name;
  std::vector<std::string> tree;  // files below /d; a name ending in "/" is an empty folder
  std::vector<std::string> pages;
  std::vector<std::string> resourceFolders;
};

void PrintTo(const ResourceCase& c, std::ostream* os) {
  *os << c.name;
}

class ScanResourceFolderTest : public testing::TestWithParam<ResourceCase> {};

// A page saved whole brings a folder of its images, styles and frames, whose pages are no part
// of the book; a folder of that name without its page beside it is an ordinary folder.
TEST_P(ScanResourceFolderTest, PassesOverTheFolderOfASavedPage) {
  // An entry ending in '/' becomes an empty folder with the slash removed. For example,
  // "b/c/X_files/Y_files/" becomes "/d/b/c/X_files/Y_files".
  const ResourceCase& c = GetParam();
  test::MemoryFileSystem fs;
  fs.AddFolder("/d");
  for (const std::string& entry : c.tree) {
    if (entry.ends_with('/')) {
      fs.AddFolder("/d/" + entry.substr(0, entry.size() - 1));
    } else {
      fs.AddFile("/d/" + entry);
    }
  }
  StringList files;
  std::vector<FolderEntry> folders;
  // resourceFolders lists each folder passed over.
  const ScanResult result = ScanFolder(fs, "/d", ".html.htm", files, folders, ByName());
  EXPECT_EQ(files.Items(), c.pages);
  EXPECT_EQ(result.resourceFolders, c.resourceFolders);
  // A folder passed over has no entry, so no merged file, nor has anything inside it.
  for (const FolderEntry& f : folders) {
    for (const std::string& passed : c.resourceFolders) {
      // Adding '/' to both sides makes this a match on whole path parts. It catches the passed
      // folder itself and every folder inside it, but not a sibling such as "X_files2".
      EXPECT_FALSE((f.Path() + "/").starts_with(passed + "/")) << f.Path();
    }
  }
}

// The expected page orders show that ByName is not plain byte order: "b" sorts before "X". With
// page X.htm beside it, a folder named X_files or X.files is passed over whole. In "nested at any
// depth", only the outer X_files is reported, and Y_files inside it is never reached. A page named
// ".htm" has an empty stem, and its bare "_files" is still scanned.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanResourceFolderTest,
    testing::Values(ResourceCase{"underscore files with its page",
                                 {"b/X.htm", "b/X_files/frame.htm", "b/X_files/logo.png"},
                                 {"/d/b/X.htm"},
                                 {"/d/b/X_files"}},
                    ResourceCase{"underscore files without its page",
                                 {"b/Y.htm", "b/X_files/frame.htm"},
                                 {"/d/b/X_files/frame.htm", "/d/b/Y.htm"},
                                 {}},
                    ResourceCase{"dot files of Chinese IE",
                                 {"b/X.html", "b/X.files/frame.html"},
                                 {"/d/b/X.html"},
                                 {"/d/b/X.files"}},
                    ResourceCase{"page extension in any case",
                                 {"b/X.HTM", "b/X_files/f.htm", "b/Y.Html", "b/Y.files/f.htm"},
                                 {"/d/b/X.HTM", "/d/b/Y.Html"},
                                 {"/d/b/X_files", "/d/b/Y.files"}},
                    ResourceCase{"suffix in any case",
                                 {"b/X.htm", "b/X_FILES/f.htm"},
                                 {"/d/b/X.htm"},
                                 {"/d/b/X_FILES"}},
                    ResourceCase{"a page named X_files.htm is not X.htm",
                                 {"b/X_files.htm", "b/X_files/f.htm"},
                                 {"/d/b/X_files/f.htm", "/d/b/X_files.htm"},
                                 {}},
                    ResourceCase{"names that only begin like the page",
                                 {"b/X.htm.bak", "b/Xy.htm", "b/X.txt", "b/X_files/f.htm"},
                                 {"/d/b/Xy.htm", "/d/b/X_files/f.htm"},
                                 {}},
                    ResourceCase{"a folder named like the page",
                                 {"b/X.htm/in.htm", "b/X_files/f.htm"},
                                 {"/d/b/X.htm/in.htm", "/d/b/X_files/f.htm"},
                                 {}},
                    ResourceCase{"the page in another folder",
                                 {"X.htm", "b/X_files/f.htm"},
                                 {"/d/b/X_files/f.htm", "/d/X.htm"},
                                 {}},
                    ResourceCase{"nested at any depth",
                                 {"b/c/X.htm", "b/c/X_files/Y.htm", "b/c/X_files/Y_files/",
                                  "b/c/X_files/s/deep.htm", "b/c/X_files/s/t/deeper.html"},
                                 {"/d/b/c/X.htm"},
                                 {"/d/b/c/X_files"}},
                    ResourceCase{"in the scanned folder itself",
                                 {"X.htm", "X_files/f.htm", "b/p.htm"},
                                 {"/d/b/p.htm", "/d/X.htm"},
                                 {"/d/X_files"}},
                    ResourceCase{"the bare suffix beside a page named .htm",
                                 {".htm", "_files/f.htm"},
                                 {"/d/.htm", "/d/_files/f.htm"},
                                 {}}),
    test::CaseName());

// The depth comes from a path of "/d" followed by 20000 "/x" parts. Run on a small stack, a walk
// that recursed once per level would overflow. Every x folder gets an entry, but /d does not,
// which gives 20000.
TEST(ScanFolderTest, DeepTreesNeedNoRecursion) {
  test::MemoryFileSystem fs;
  std::string path = "/d";
  for (int i = 0; i < 20000; ++i) path += "/x";
  fs.AddFile(path + "/deep.htm");
  StringList files;
  std::vector<FolderEntry> folders;
  test::RunOnSmallStack([&] { ScanFolder(fs, "/d", ".html.htm", files, folders, ByName()); });
  EXPECT_EQ(folders.size(), 20000u);
  EXPECT_EQ(files.Items(), std::vector<std::string>{path + "/deep.htm"});
}

}  // namespace
}  // namespace quorvel
