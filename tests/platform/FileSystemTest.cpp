// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/FileSystem.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "platform/Error.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

std::vector<std::pair<std::string, FileSystem::EntryKind>> ListAll(const std::string& path) {
  std::vector<std::pair<std::string, FileSystem::EntryKind>> entries;
  for (const FileSystem::Entry& e : RealFileSystem().List(path).entries) {
    entries.emplace_back(e.name, e.kind);
  }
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
  const FileSystem::Listing gone = fs.List(dir / "gone");
  EXPECT_TRUE(gone.entries.empty());
  EXPECT_EQ(gone.error, ENOENT);
}

TEST(FileSystemTest, APrivateFolderIsMadeOnceAndOnlyWhereItCanBe) {
  test::TempDir dir;
  FileSystem& fs = RealFileSystem();
  fs.MakePrivateFolder(dir / "settings");
  struct stat st {};
  ASSERT_EQ(stat((dir / "settings").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A folder already there, or a link to one, stays as it is.
  dir.MakeFolder("shared");
  ASSERT_EQ(chmod((dir / "shared").c_str(), 0755), 0);
  ASSERT_EQ(symlink((dir / "shared").c_str(), (dir / "link").c_str()), 0);
  for (const char* name : {"settings", "shared", "link"}) {
    EXPECT_NO_THROW(fs.MakePrivateFolder(dir / name)) << name;
  }
  ASSERT_EQ(stat((dir / "shared").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0755u);
  // A file in its place, or no parent: an error that names the folder and the reason.
  dir.Write("file", "kept");
  const std::pair<std::string, std::string> refused[] = {
      {dir / "file", "File exists"},
      {dir / "missing/settings", "No such file or directory"},
      {dir / "file/settings", "Not a directory"}};
  for (const auto& [path, reason] : refused) {
    try {
      fs.MakePrivateFolder(path);
      ADD_FAILURE() << path;
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find("\"" + path + "\""), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(reason), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(dir.Read("file"), "kept");
  EXPECT_FALSE(dir.Exists("missing"));
}

TEST(FileSystemTest, ReadingAFolderOrAMissingFileRaises) {
  test::TempDir dir;
  EXPECT_THROW(RealFileSystem().ReadFile(dir.path()), Error);
  EXPECT_THROW(RealFileSystem().ReadFile(dir / "missing"), Error);
}

// A file's start is read without the rest: a multi-gigabyte file under a page's name costs no
// more than its first bytes. A file larger than the buffer shows a read that stops in time.
// A file of 200,000 bytes (a's, then b's) and one of three, to read from.
class FileSystemReadTest : public testing::Test {
 protected:
  void SetUp() override {
    dir.Write("big", big);
    dir.Write("short", "abc");
  }

  test::TempDir dir;
  const std::string big = std::string(100000, 'a') + std::string(100000, 'b');
  FileSystem& fs = RealFileSystem();
};

TEST_F(FileSystemReadTest, TheStartOfAFileIsItsFirstBytesOnly) {
  EXPECT_EQ(fs.ReadFileStart(dir / "big", 70000), big.substr(0, 70000));
  EXPECT_EQ(fs.ReadFileStart(dir / "big", 1445), std::string(1445, 'a'));
  EXPECT_EQ(fs.ReadFileStart(dir / "short", 1445), "abc");
  EXPECT_EQ(fs.ReadFileStart(dir / "short", 0), "");
  EXPECT_EQ(fs.ReadFile(dir / "big"), big);
  EXPECT_THROW(fs.ReadFileStart(dir / "missing", 10), Error);
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
  EXPECT_THROW(fs.ReadFileStart(dir / "zero", 10), Error);
}

// A file read whole once its start has passed a check, on one descriptor: the check sees the
// first bytes only (all of a short file), and its error refuses the file.
TEST_F(FileSystemReadTest, AFileIsReadWholeOnlyOnceItsStartPasses) {
  const struct {
    std::string file;
    std::size_t startSize;
    std::string start;
  } cases[] = {{"big", 1445, std::string(1445, 'a')},
               {"big", 150000, big.substr(0, 150000)},
               {"short", 1445, "abc"},
               {"short", 0, ""}};
  for (const auto& c : cases) {
    std::string seen;
    EXPECT_EQ(fs.ReadFileIf(dir / c.file, c.startSize,
                            [&](std::string_view start) { seen = std::string(start); }),
              c.file == "big" ? big : "abc");
    EXPECT_EQ(seen, c.start) << c.file << " " << c.startSize;
  }
  const auto refuse = [](std::string_view) { throw Error("refused"); };
  EXPECT_THROW(fs.ReadFileIf(dir / "big", 10, refuse), Error);
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero").c_str()), 0);
  bool checked = false;
  EXPECT_THROW(fs.ReadFileIf(dir / "zero", 10, [&](std::string_view) { checked = true; }), Error);
  EXPECT_FALSE(checked) << "a device is no file";
}

TEST(FileSystemTest, PipesAndDevicesAreNoFilesAndAreNeverRead) {
  // Opening a pipe for reading would wait for a writer for ever; /dev/zero never ends.
  test::TempDir dir;
  ASSERT_EQ(mkfifo((dir / "pipe.html").c_str(), 0644), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir / "zero.html").c_str()), 0);
  FileSystem& fs = RealFileSystem();
  for (const char* name : {"pipe.html", "zero.html"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(fs.IsFile(dir / name));
    try {
      fs.ReadFile(dir / name);
      ADD_FAILURE() << "read";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot open file \"" + (dir / name) + "\". Not a regular file");
    }
  }
}

TEST(FileSystemTest, AWriteReplacesALinkAndNeverWritesThroughIt) {
  // A link to nothing looks like no file at all until the new file is given its name.
  for (const bool dangling : {false, true}) {
    SCOPED_TRACE(dangling ? "dangling" : "to a file");
    test::TempDir dir;
    if (!dangling) dir.Write("outside/target.txt", "kept");
    dir.MakeFolder("tree");
    ASSERT_EQ(symlink((dir / "outside/target.txt").c_str(), (dir / "tree/page.txt").c_str()), 0);
    RealFileSystem().WriteFile(dir / "tree/page.txt", "text");
    EXPECT_EQ(RealFileSystem().IsFile(dir / "outside/target.txt"), !dangling);
    if (!dangling) {
      EXPECT_EQ(dir.Read("outside/target.txt"), "kept");
    }
    struct stat st;
    ASSERT_EQ(lstat((dir / "tree/page.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(dir.Read("tree/page.txt"), "text");
    EXPECT_EQ(ListAll(dir / "tree").size(), 3u) << "a new file is left";  // with . and ..
  }
}

// Files may grow to a limit of bytes while it lives, as if the disk were that full.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit old_;
  void (*oldHandler_)(int);
};

TEST(FileSystemTest, AWriteThatRunsOutOfSpaceLeavesTheOldFileWholeAndNoPart) {
  test::TempDir dir;
  dir.Write("old.txt", "old bytes");
  FileSystem& fs = RealFileSystem();
  for (const bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "ReplaceFile" : "WriteFile");
    {
      FileSizeLimit full(4096);
      const std::string big(10000, 'x');
      const auto write = [&](const std::string& path) {
        replace ? fs.ReplaceFile(path, big) : fs.WriteFile(path, big);
      };
      try {
        write(dir / "old.txt");
        ADD_FAILURE() << "written";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot write file \"" + (dir / "old.txt") + "\". File too large");
      }
      EXPECT_THROW(write(dir / "new.txt"), Error);
    }
    EXPECT_EQ(dir.Read("old.txt"), "old bytes");
    EXPECT_FALSE(fs.IsFile(dir / "new.txt"));
    EXPECT_EQ(ListAll(dir.path()).size(), 3u) << "a temporary file is left";
  }
}

// A read-only file, or a file in a read-only folder, is refused (even to the superuser, whom
// the system would let through) before a byte is written, so that a full disk changes nothing
// of the refusal, and nothing is left; a file replaced keeps its permissions.
TEST(FileSystemTest, AWriteKeepsTheOldPermissionsAndRefusesReadOnlyPlaces) {
  test::TempDir dir;
  dir.Write("kept/r.txt", "kept");
  ASSERT_EQ(chmod((dir / "kept/r.txt").c_str(), 0444), 0);
  dir.MakeFolder("locked");
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0555), 0);
  dir.Write("own/o.txt", "old");
  ASSERT_EQ(chmod((dir / "own/o.txt").c_str(), 0640), 0);
  for (const std::string file : {"kept/r.txt", "locked/new.txt"}) {
    SCOPED_TRACE(file);
    try {
      const FileSizeLimit full(4096);
      RealFileSystem().WriteFile(dir / file, std::string(10000, 'x'));
      ADD_FAILURE() << "written";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot create file \"" + (dir / file) + "\". " + SystemReason(EACCES));
    }
  }
  EXPECT_EQ(dir.Read("kept/r.txt"), "kept");
  EXPECT_EQ(ListAll(dir / "kept").size(), 3u) << "a new file is left";  // with . and ..
  EXPECT_EQ(ListAll(dir / "locked").size(), 2u) << "a new file is left";
  RealFileSystem().WriteFile(dir / "own/o.txt", "new");
  EXPECT_EQ(dir.Read("own/o.txt"), "new");
  struct stat st {};
  ASSERT_EQ(stat((dir / "own/o.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(chmod((dir / "locked").c_str(), 0755), 0);  // for the folder's removal
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// A name may have 255 bytes: the new file written first must not need more.
TEST(FileSystemTest, NamesOfUpTo255BytesAreWrittenAndNothingElseIsLeft) {
  test::TempDir dir;
  FileSystem& fs = RealFileSystem();
  for (const std::size_t length : {240u, 244u, 250u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".txt";
    for (const bool replace : {false, true}) {
      SCOPED_TRACE(std::to_string(length) + (replace ? " ReplaceFile" : " WriteFile"));
      replace ? fs.ReplaceFile(dir / name, "text") : fs.WriteFile(dir / name, "text");
      EXPECT_EQ(dir.Read(name), "text");
    }
  }
  // A failed rename takes its new file away too: a folder stands in the file's place.
  dir.MakeFolder("taken.txt");
  EXPECT_THROW(fs.WriteFile(dir / "taken.txt", "text"), Error);
  EXPECT_EQ(ListAll(dir.path()).size(), 7u) << "a new file is left";
}

}  // namespace
}  // namespace quorvel
