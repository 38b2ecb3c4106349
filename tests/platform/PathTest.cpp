#include "platform/Path.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace quorvel {
namespace {

struct PathCase {
  std::string path;
  std::string prefix;
  std::string parent;
  std::string last;
};

void PrintTo(const PathCase& c, std::ostream* os) {
  *os << c.path;
}

class PathPartsTest : public testing::TestWithParam<PathCase> {};

TEST_P(PathPartsTest, SplitsAtTheLastSeparator) {
  const PathCase& c = GetParam();
  for (const CodePage& cp : {CodePage::Utf8(), CodePage::Gbk()}) {
    SCOPED_TRACE(cp.name());
    EXPECT_EQ(path::Prefix(cp, c.path), c.prefix);
    EXPECT_EQ(path::Parent(cp, c.path), c.parent);
    EXPECT_EQ(path::LastComponent(cp, c.path), c.last);
  }
}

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
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/site/"), "/site");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/site//"), "/site");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/site"), "/site");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "/"), "/");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, "//"), "/");
  EXPECT_EQ(path::WithoutTrailingSeparator(cp, ""), "");
}

TEST(PathTest, JoinPutsOneSeparator) {
  EXPECT_EQ(path::Join("/site", "a.htm"), "/site/a.htm");
  EXPECT_EQ(path::Join("/", "a.htm"), "/a.htm");
}

TEST(PathTest, ExecutableFolderEndsInASeparator) {
  const std::string folder = path::ExecutableFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.front(), '/');
  EXPECT_EQ(folder.back(), '/');
}

}  // namespace
}  // namespace quorvel
