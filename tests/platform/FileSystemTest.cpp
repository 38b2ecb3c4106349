#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Error.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

std::vector<std::pair<std::string, FileSystem::EntryKind>> ListAll(const std::string& path) {
  std::vector<std::pair<std::string, FileSystem::EntryKind>> entries;
  auto listing = RealFileSystem().List(path);
  while (auto entry = listing->Next()) entries.emplace_back(entry->name, entry->kind);
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(FileSystemTest, ListsEveryEntryWithItsKind) {
  test::TempDir dir;
  dir.Write("a.htm", "x");
  dir.Write(".hidden.htm", "x");
  dir.MakeFolder("sub");
  ASSERT_EQ(symlink((dir / "sub").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(symlink((dir / "a.htm").c_str(), (dir / "filelink.htm").c_str()), 0);
  using K = FileSystem::EntryKind;
  const std::vector<std::pair<std::string, K>> expected = {
      {".", K::Folder},   {"..", K::Folder},         {".hidden.htm", K::File},
      {"a.htm", K::File}, {"filelink.htm", K::File}, {"link", K::FolderLink},
      {"sub", K::Folder}};
  EXPECT_EQ(ListAll(dir.path()), expected);
}

TEST(FileSystemTest, FileAndFolderTests) {
  test::TempDir dir;
  dir.Write("f.htm", "x");
  FileSystem& fs = RealFileSystem();
  EXPECT_TRUE(fs.IsFolder(dir.path()));
  EXPECT_FALSE(fs.IsFile(dir.path()));
  EXPECT_TRUE(fs.IsFile(dir / "f.htm"));
  EXPECT_FALSE(fs.IsFolder(dir / "f.htm"));
  EXPECT_FALSE(fs.IsFile(dir / "gone.htm"));
  EXPECT_FALSE(fs.IsFolder(""));
  EXPECT_EQ(fs.List(dir / "gone"), nullptr);
}

TEST(FileSystemTest, AReadOnlyFileIsNotReplaced) {
  test::TempDir dir;
  dir.Write("r.txt", "kept");
  ASSERT_EQ(chmod((dir / "r.txt").c_str(), 0444), 0);
  EXPECT_THROW(RealFileSystem().WriteFile(dir / "r.txt", "new"), Error);
  EXPECT_EQ(dir.Read("r.txt"), "kept");
}

TEST(FileSystemTest, ReadingAFolderOrAMissingFileRaises) {
  test::TempDir dir;
  EXPECT_THROW(RealFileSystem().ReadFile(dir.path()), Error);
  EXPECT_THROW(RealFileSystem().ReadFile(dir / "missing"), Error);
}

}  // namespace
}  // namespace quorvel
