// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/Path.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// One table row: a path and what Prefix, Parent and LastComponent are each expected to return for
// it.
struct PathCase {
  std::string path;
  std::string prefix;
  std::string parent;
  std::string last;
};

// Prints only the path, so a failing row is shown by its path rather than by all four strings.
void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.path;
}

class PathPartsTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathPartsTest, SplitsAtTheLastSeparator) {
  const PathCase& c = GetParam();
  // Each row runs under both UTF-8 and GBK; these paths are all ASCII, so both code pages must
  // split them the same way.
  for (const CodePage& cp : {CodePage::Utf8(), CodePage::Gbk()}) {
    SCOPED_TRACE(cp.name());
    EXPECT_EQ(path::Prefix(cp, c.path), c.prefix);
    EXPECT_EQ(path::Parent(cp, c.path), c.parent);
    EXPECT_EQ(path::LastComponent(cp, c.path), c.last);
  }
}

// Rows show the edges: the root stays as the parent of "/index.html", a bare "name" has empty
// prefix and parent, "/a/" has an empty last component, and a backslash is not a separator.
INSTANTIATE_TEST_SUITE_P(
    Table, PathPartsTest,
    testing::Values(PathCase{"/site/news/2008/index.html", "/site/news/2008/", "/site/news/2008",
                             "index.html"},
                    PathCase{"/site/news/2008", "/site/news/", "/site/news", "2008"},
                    PathCase{"/index.html", "/", "/", "index.html"},
                    PathCase{"/site", "/", "/", "site"}, PathCase{"name", "", "", "name"},
                    PathCase{"/a/", "/a/", "/a", ""}, PathCase{"/a\\b/c", "/a\\b/", "/a\\b", "c"}),
    test::CaseName());

TEST(PathTest, TrailingSeparatorsGoButTheRootStays) {
  const CodePage cp = CodePage::Utf8();
  // Every trailing separator goes, however many; "//" keeps one as the root, and an empty path
  // stays empty.
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/site/"), "/site");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/site//"), "/site");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/site"), "/site");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/"), "/");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "//"), "/");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, ""), "");
}

TEST(PathTest, JoinPutsOneSeparator) {
  EXPECT_EQ(path::Join("/site", "a.htm"), "/site/a.htm");
  // Joining onto the root gives "/a.htm", not "//a.htm".
  EXPECT_EQ(path::Join("/", "a.htm"), "/a.htm");
}

TEST(PathTest, ExecutableFolderEndsInASeparator) {
  const std::string folder = path::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  // The folder is absolute and ends in "/", so a file name can be appended to it directly.
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
}

// The system marks a /proc link whose file has lost its path (the program replaced by an
// upgrade, or removed); a file that is really named so keeps its name.
TEST(PathTest, TheDeletedMarkGoesOnlyFromAPathThatNamesNoFile) {
  test::TempDir dir;
  // Only this file really exists, which is what decides whether its " (deleted)" suffix is a mark
  // or part of the name.
  dir.Write("kept (deleted)", "");
  const struct {
    std::string link, path;
  } cases[] = {
      {dir / "quorvel (deleted)", dir / "quorvel"},
      {dir / "kept (deleted)", dir / "kept (deleted)"},
      {dir / "quorvel", dir / "quorvel"},
      {dir / "(deleted)", dir / "(deleted)"},
  };
  // The last case has no space before "(deleted)", so it is not the mark and stays.
  for (const auto& c : cases) EXPECT_EQ(path::WithoutDeletedMark(c.link), c.path) << c.link;
}

TEST(PathTest, CanonicalResolvesLinksAndDotsAndKeepsWhatDoesNotExist) {
  test::TempDir dir;
  dir.MakeFolder("usr/bin");
  // The link target is relative, so "bin" resolves inside the temporary folder.
  ASSERT_EQ(symlink("usr/bin", (dir / "bin").c_str()), 0);
  const std::string real = path::Canonical(dir / "usr/bin");
  EXPECT_EQ(real.front(), '/');
  // Only the last eight characters, "/usr/bin", are checked, so the result need not equal dir /
  // "usr/bin" byte for byte.
  EXPECT_EQ(real.substr(real.size() - 8), "/usr/bin");
  EXPECT_EQ(path::Canonical(dir / "bin"), real);
  EXPECT_EQ(path::Canonical(dir / "bin/"), real);
  EXPECT_EQ(path::Canonical(dir / "usr/./bin/../bin"), real);
  // A path that does not exist comes back exactly as given.
  EXPECT_EQ(path::Canonical(dir / "missing/bin"), dir / "missing/bin");
  EXPECT_EQ(path::Canonical(""), "");
}

}  // namespace
}  // namespace quorvel
