// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Trees that the file system allows and the web produces, converted through the command line:
// whatever they hold, the program ends with success or an error that names the cause, never a
// crash, a hang or a file where none belongs.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <thread>

#include "cli/ConvertCommand.h"
#include "platform/Sanitizers.h"
#include "support/Convert.h"
#include "support/SlowPage.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

using test::Convert;
using test::ConvertProcess;
using test::ConvertResult;

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string Repeat(std::string_view piece, std::size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(piece);
  return out;
}

TEST(HostileTreesTest, PagesOfAnyContentBecomeText) {
  using namespace std::string_literals;
  const std::string utf16Text = "<\0p\0>\0\x2D\x4E\x87\x65<\0/\0p\0>\0"s;  // <p>中文</p>
  std::string utf16be;
  for (std::size_t i = 0; i + 1 < utf16Text.size(); i += 2) {
    utf16be.push_back(utf16Text[i + 1]);
    utf16be.push_back(utf16Text[i]);
  }
  const struct {
    const char* name;
    std::string bytes;
    const char* text;  // nothing when any text will do
  } cases[] = {
      {"empty", "", ""},
      {"bad-utf8", "<meta charset=utf-8><p>a\xFF\xC0z</p>", "a\xEF\xBF\xBD\xEF\xBF\xBDz\r\n"},
      {"bad-gbk", "<meta charset=gbk><p>\xD6\xD0\xFF\x81</p>",
       "\xE4\xB8\xAD\xEF\xBF\xBD\xEF\xBF\xBD\r\n"},
      {"utf16le", "\xFF\xFE" + utf16Text, "\xE4\xB8\xAD\xE6\x96\x87\r\n"},
      {"utf16be", "\xFE\xFF" + utf16be, "\xE4\xB8\xAD\xE6\x96\x87\r\n"},
      {"nested-100000", "<body>" + Repeat("<span>", 100000) + "deep", "deep\r\n"},
      // Structural pseudo-classes read each parent's children once, not once a child.
      {"nested-structural-100000",
       "<style>span:first-child:last-of-type{text-transform:uppercase}</style><body>" +
           Repeat("<span>", 100000) + "deep",
       "DEEP\r\n"},
      {"unclosed-formatting", "<p>" + Repeat("<b><i><u>", 3000) + "x", "x\r\n"},
  };
  test::TempDir dir;
  for (const auto& c : cases) dir.Write(std::string("site/f/") + c.name + ".html", c.bytes);
  const ConvertResult r = Convert({dir / "site"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = dir.Read(std::string("site/f/") + c.name + ".txt");
    if (c.text) {
      EXPECT_EQ(text, c.text);
    }
    EXPECT_NE(text, "<missing>");
  }
}

// Files of binary data under a page's name (an image, an archive, a program) are no pages:
// each is named as such, never turned into a text of odd characters. With --keep-going every
// page is converted and the status tells that some could not be; without, the run ends at the
// first. UTF-16 pages, whose bytes hold NULs, are pages still.
TEST(HostileTreesTest, FilesOfBinaryDataAreNamedAsNoWebPages) {
  using namespace std::string_literals;
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 167) % 256));
  const struct {
    const char* name;
    std::string bytes;
  } binaries[] = {
      {"a-noise", noise},
      {"b-gzip", "\x1F\x8B\x08\0\0\0\0\0\0\x03"s + std::string(2000, 'x')},
      {"c-png", "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s},
      {"d-program",
       "\x7F"
       "ELF\x02\x01\x01\0"s +
           std::string(100, '\0')},
      // Text at the start, and a NUL a little later: still within the bytes a browser sniffs.
      {"e-text-then-nul", "<p>" + std::string(1000, 'x') + "\0"s},
  };
  test::TempDir dir;
  for (const auto& b : binaries) dir.Write(std::string("site/f/") + b.name + ".html", b.bytes);
  dir.Write("site/f/page.html", "<p>page</p>");
  dir.Write("site/f/utf16.html", "\xFF\xFE<\0p\0>\0\x2D\x4E\x87\x65"s);
  dir.Write("site/f/late-nul.html", "<p>" + std::string(2000, 'x') + "</p>\0"s);
  const std::string named = "\" is not a web page: its first bytes are binary data, not text";
  const ConvertResult r = Convert({dir / "site", "--merge", "--keep-going"});
  EXPECT_EQ(r.status, kExitError) << r.err;
  for (const auto& b : binaries) {
    SCOPED_TRACE(b.name);
    const std::string page = dir / ("site/f/" + std::string(b.name) + ".html");
    EXPECT_TRUE(Contains(r.err, "quorvel: " + page +
                                    ": is not a web page: its first bytes are "
                                    "binary data, not text\n"))
        << r.err;
    EXPECT_FALSE(dir.Exists("site/f/" + std::string(b.name) + ".txt"));
  }
  EXPECT_EQ(dir.Read("site/f/page.txt"), "page\r\n");
  EXPECT_EQ(dir.Read("site/f/utf16.txt"), "\xE4\xB8\xAD\xE6\x96\x87\r\n");
  EXPECT_EQ(dir.Read("site/f/late-nul.txt"), std::string(2000, 'x') + "\r\n");
  EXPECT_TRUE(Contains(r.err,
                       "3 pages converted, 0 skipped, 4 files written, 5 pages could not "
                       "be read, "))
      << r.err;
  const ConvertResult stopped = Convert({dir / "site"});
  EXPECT_EQ(stopped.status, kExitError);
  EXPECT_TRUE(Contains(stopped.err,
                       "quorvel convert: Page \"" + dir / "site/f/a-noise.html" + named + "\n"))
      << stopped.err;
}

TEST(HostileTreesTest, StructuralRulesOnALongListOfSiblingsConvert) {
  // Counted again for each sibling, 100,000 of them took minutes: past the time limit.
  test::TempDir dir;
  dir.Write("site/f/striped.html", "<style>li:nth-child(even){display:none}</style><ul>" +
                                       Repeat("<li>a\n<li>b\n", 50000));
  const ConvertResult r = Convert({dir / "site"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::string text = dir.Read("site/f/striped.txt");
  EXPECT_TRUE(text == Repeat("a\r\n", 50000)) << text.substr(0, 40);  // no diff of 50,000 lines
}

TEST(HostileTreesTest, AFiftyMegabytePageIsConverted) {
  test::TempDir dir;
  const std::string paragraph = "<p>" + std::string(1000, 'x') + "</p>\n";
  dir.Write("site/f/big.html", "<title>t</title>" + Repeat(paragraph, 50 * 1024 * 1024 / 1008));
  const ConvertResult r = Convert({dir / "site"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::string text = dir.Read("site/f/big.txt");
  const std::string line = std::string(1000, 'x') + "\r\n";
  EXPECT_EQ(text.size(), (line.size() + 2) * (50 * 1024 * 1024 / 1008) - 2);
  EXPECT_EQ(text.substr(0, line.size() + 2), line + "\r\n");
}

TEST(HostileTreesTest, APageThatTakesTooLongIsStoppedAndNamed) {
  // The parser's cost grows with the square of the nesting of blocks: 100,000 levels take many
  // seconds, and the time limit bounds them.
  test::TempDir dir;
  dir.Write("site/f/deep.html", "<body>" + Repeat("<div>", 100000) + "x");
  const ConvertResult r = Convert({dir / "site", "--page-timeout", "1"});
  EXPECT_EQ(r.status, kExitError);
  EXPECT_TRUE(Contains(r.err, "Page \"" + dir / "site/f/deep.html" + "\" takes longer than 1 s"))
      << r.err;
  EXPECT_FALSE(dir.Exists("site/f/deep.txt"));
}

TEST(HostileTreesTest, NamesOfAnyBytesKeepTheirOwnTextFiles) {
  const std::string folder = "sp ace=*\\\n\xFF";
  const std::vector<std::string> names = {"a b",       "x=y*z",    "back\\slash",
                                          "new\nline", "\xFF\xFE", ".hidden"};
  test::TempDir dir;
  for (const std::string& name : names) {
    dir.Write("site/" + folder + "/" + name + ".html", "<p>page</p>");
  }
  const ConvertResult r = Convert({dir / "site", "--merge"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  for (const std::string& name : names) {
    SCOPED_TRACE(testing::PrintToString(name));
    EXPECT_EQ(dir.Read("site/" + folder + "/" + name + ".txt"), "page\r\n");
  }
  EXPECT_EQ(dir.Read("site/" + folder + "/" + folder + ".txt"), Repeat("page\r\n\r\n", 6));
}

// Makes site/deep/<name>/<name>/... to a total path longer than the system allows, with a page
// at the top and one at the bottom; gives the bottom folder's path length.
std::size_t MakeTooDeepTree(const test::TempDir& dir, const std::string& name) {
  dir.Write("site/deep/top.html", "<p>top</p>");
  int fd = open((dir / "site/deep").c_str(), O_RDONLY | O_DIRECTORY);
  std::size_t length = (dir / "site/deep").size();
  while (length <= PATH_MAX + 200) {
    mkdirat(fd, name.c_str(), 0755);
    const int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    length += name.size() + 1;
  }
  const int page = openat(fd, "bottom.html", O_WRONLY | O_CREAT, 0644);
  (void)!write(page, "<p>bottom</p>", 13);
  close(page);
  close(fd);
  return length;
}

TEST(HostileTreesTest, FoldersPastThePathLimitAreSkippedLikeUnreadableOnes) {
  test::TempDir dir;
  const std::string name(200, 'd');
  ASSERT_GT(MakeTooDeepTree(dir, name), static_cast<std::size_t>(PATH_MAX));
  const ConvertResult r = Convert({dir / "site", "--merge"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_TRUE(Contains(r.err, "(File name too long); its pages are left out\n")) << r.err;
  EXPECT_TRUE(Contains(r.err, ", 1 folder could not be read, ")) << r.err;
  EXPECT_EQ(dir.Read("site/deep/top.txt"), "top\r\n");
  EXPECT_EQ(dir.Read("site/deep/deep.txt"), "top\r\n\r\n");
}

TEST(HostileTreesTest, LinksLoopsAndPipesNeitherHangNorStopTheRun) {
  test::TempDir dir;
  dir.Write("site/f/page.html", "<p>page</p>");
  ASSERT_EQ(symlink("..", (dir / "site/f/up").c_str()), 0);                // a folder loop
  ASSERT_EQ(symlink("self.html", (dir / "site/f/self.html").c_str()), 0);  // a link loop
  ASSERT_EQ(symlink("nowhere.html", (dir / "site/f/gone.html").c_str()), 0);
  ASSERT_EQ(symlink("/dev/zero", (dir / "site/f/zero.html").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "site/f/pipe.html").c_str(), 0644), 0);
  const ConvertResult r = Convert({dir / "site"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_TRUE(Contains(r.err, "1 page converted, 4 skipped, 1 file written")) << r.err;
  EXPECT_EQ(dir.Read("site/f/page.txt"), "page\r\n");
}

// Runs as an ordinary user when the tests run as root, for whom no permission bit holds; the
// tree is opened up to that user, but for the folders whose modes are to be kept.
ConvertResult ConvertAsOrdinaryUser(const test::TempDir& dir, std::vector<std::string> args,
                                    const std::vector<std::string>& keepModes = {}) {
  if (geteuid() != 0) return ConvertProcess(args);
  const passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) return {};
  namespace fs = std::filesystem;
  chmod(dir.path().c_str(), 0777);
  for (const auto& e : fs::recursive_directory_iterator(dir.path())) {
    const bool keep = std::find(keepModes.begin(), keepModes.end(), e.path()) != keepModes.end();
    if (e.is_directory() && !keep &&
        (e.status().permissions() & fs::perms::owner_read) != fs::perms::none)
      chmod(e.path().c_str(), 0777);
  }
  test::ProcessLimits limits;
  limits.user = nobody->pw_uid;
  limits.group = nobody->pw_gid;
  return ConvertProcess(args, limits);
}

TEST(HostileTreesTest, AnUnreadableFolderIsSkippedAndAnUnreadablePageNamed) {
  test::TempDir dir;
  dir.Write("site/open/page.html", "<p>page</p>");
  dir.Write("site/closed/hidden.html", "<p>hidden</p>");
  ASSERT_EQ(chmod((dir / "site/closed").c_str(), 0), 0);
  ConvertResult r = ConvertAsOrdinaryUser(dir, {dir / "site"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/open/page.txt"), "page\r\n");
  EXPECT_FALSE(dir.Exists("site/closed/hidden.txt"));
  EXPECT_TRUE(Contains(r.err, "quorvel convert: cannot read folder \"" + dir / "site/closed" +
                                  "\" (Permission denied); its pages are left out\n"))
      << r.err;
  EXPECT_TRUE(Contains(r.err,
                       "1 page converted, 0 skipped, 1 file written, 1 folder could "
                       "not be read, "))
      << r.err;

  dir.Write("site/open/secret.html", "<p>secret</p>");
  ASSERT_EQ(chmod((dir / "site/open/secret.html").c_str(), 0), 0);
  r = ConvertAsOrdinaryUser(dir, {dir / "site"});
  EXPECT_EQ(r.status, kExitError);
  EXPECT_TRUE(Contains(
      r.err, "Cannot open file \"" + dir / "site/open/secret.html" + "\". Permission denied"))
      << r.err;
  EXPECT_FALSE(dir.Exists("site/open/secret.txt"));
}

// A folder that nobody may write gets no text file, whoever runs the program: the system
// refuses an ordinary user, and the program refuses root, or a user with root's power to
// override permissions, whom the system would let write there.
TEST(HostileTreesTest, AReadOnlyFolderGetsNoTextWhoeverRunsTheProgram) {
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  test::ProcessLimits ordinary, privileged;
  ordinary.user = privileged.user = static_cast<int>(nobody->pw_uid);
  ordinary.group = privileged.group = static_cast<int>(nobody->pw_gid);
  privileged.overridePermissions = true;
  const std::pair<const char*, test::ProcessLimits> runners[] = {{"this process's user", {}},
                                                                 {"an ordinary user", ordinary},
                                                                 {"a privileged user", privileged}};
  for (const auto& [who, limits] : runners) {
    SCOPED_TRACE(who);
    if (limits.user >= 0 && geteuid() != 0) continue;  // only root can run as another user
    test::TempDir dir;
    dir.Write("site/locked/page.html", "<p>page</p>");
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "site").c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "site/locked").c_str(), 0555), 0);
    const ConvertResult r = ConvertProcess({dir / "site"}, limits);
    ASSERT_EQ(chmod((dir / "site/locked").c_str(), 0755), 0);
    EXPECT_EQ(r.status, kExitError) << r.err;
    EXPECT_TRUE(Contains(
        r.err, "Cannot create file \"" + dir / "site/locked/page.txt" + "\". Permission denied"))
        << r.err;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "site/locked"),
                            std::filesystem::directory_iterator()),
              1);
  }
}

// A folder that can be listed but not entered names pages that can be neither read nor told
// apart from folders: it is a folder not read, not a run that says nothing.
TEST(HostileTreesTest, AFolderThatCanBeListedButNotEnteredIsNamed) {
  test::TempDir dir;
  dir.Write("site/open/page.html", "<p>page</p>");
  dir.Write("site/listed/chapter.html", "<p>chapter</p>");
  ASSERT_EQ(chmod((dir / "site/listed").c_str(), 0644), 0);
  const ConvertResult r = ConvertAsOrdinaryUser(dir, {dir / "site"}, {dir / "site/listed"});
  ASSERT_EQ(chmod((dir / "site/listed").c_str(), 0755), 0);
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_TRUE(Contains(r.err, "cannot read folder \"" + dir / "site/listed" +
                                  "\" (Permission denied); its pages are left out"))
      << r.err;
  EXPECT_TRUE(Contains(r.err,
                       "1 page converted, 0 skipped, 1 file written, 1 folder could "
                       "not be read"))
      << r.err;
  EXPECT_FALSE(dir.Exists("site/listed/chapter.txt"));
}

// With --keep-going, pages that cannot be read (no rights, over the time limit) are named and
// passed over; every other page is converted and every merged file written, and the status
// tells that pages are missing. The limit is wall time: 3 s, so that an ordinary page on a
// loaded machine stays well inside it.
TEST(HostileTreesTest, KeepGoingConvertsEveryPageThatCanBeRead) {
  test::TempDir dir;
  dir.Write("site/book/1.html", "<p>one</p>");
  dir.Write("site/book/2.html", "<p>two</p>");
  dir.Write("site/book/3.html", "<p>three</p>");
  dir.Write("site/book/2.txt", "older");
  dir.Write("site/other/slow.html", test::SlowPage());
  dir.Write("site/other/fine.html", "<p>fine</p>");
  ASSERT_EQ(chmod((dir / "site/book/2.html").c_str(), 0), 0);
  const ConvertResult r = ConvertAsOrdinaryUser(
      dir, {dir / "site", "--merge", "-k", "--page-timeout", "3", "--jobs", "2"});
  EXPECT_EQ(r.status, kExitError) << r.err;
  EXPECT_TRUE(Contains(r.err, "quorvel: " + dir / "site/book/2.html" + ": Cannot open file \"" +
                                  dir / "site/book/2.html" + "\". Permission denied\n"))
      << r.err;
  EXPECT_TRUE(Contains(r.err, "quorvel: " + dir / "site/other/slow.html" +
                                  ": takes longer than 3 s to read; reading it was stopped\n"))
      << r.err;
  EXPECT_TRUE(Contains(r.err,
                       "3 pages converted, 0 skipped, 5 files written, 2 pages could not "
                       "be read, "))
      << r.err;
  EXPECT_EQ(dir.Read("site/book/book.txt"), "one\r\n\r\nthree\r\n\r\n");
  EXPECT_EQ(dir.Read("site/book/2.txt"), "older");
  EXPECT_EQ(dir.Read("site/other/other.txt"), "fine\r\n\r\n");
  EXPECT_FALSE(dir.Exists("site/other/slow.txt"));
  // Without it the run ends at the first of them, as before.
  const ConvertResult stopped = ConvertAsOrdinaryUser(dir, {dir / "site", "--merge"});
  EXPECT_EQ(stopped.status, kExitError);
  EXPECT_TRUE(Contains(stopped.err, "quorvel convert: Cannot open file")) << stopped.err;
}

// Only files named .htm or .html, in any letter case, are pages: a C header beside a text of
// the user's took that text's place. Two texts for one file are named, and files are counted
// once.
TEST(HostileTreesTest, OnlyPagesArePagesAndNoTextIsLostWithoutAWord) {
  test::TempDir dir;
  dir.Write("site/src/readme.h", "<p>int x;</p>");
  dir.Write("site/src/readme.txt", "the user's own");
  dir.Write("site/src/note.", "<p>dot</p>");
  dir.Write("site/src/PAGE.HTM", "<p>upper</p>");
  dir.Write("site/f/a.htm", "<p>first</p>");
  dir.Write("site/f/a.html", "<p>second</p>");
  dir.Write("site/sub/sub.html", "<p>named after its folder</p>");
  const ConvertResult r = Convert({dir / "site", "--merge"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/src/readme.txt"), "the user's own");
  EXPECT_EQ(dir.Read("site/src/PAGE.txt"), "upper\r\n");
  EXPECT_FALSE(dir.Exists("site/src/note.txt"));
  EXPECT_EQ(dir.Read("site/f/a.txt"), "second\r\n");
  EXPECT_TRUE(Contains(r.err, "quorvel: " + dir / "site/f/a.txt" + ": the text of " +
                                  dir / "site/f/a.htm" + " is replaced by that of " +
                                  dir / "site/f/a.html" + "\n"))
      << r.err;
  EXPECT_TRUE(Contains(r.err, "quorvel: " + dir / "site/sub/sub.txt" + ": the text of " +
                                  dir / "site/sub/sub.html" +
                                  " is replaced by the merged text of its folder\n"))
      << r.err;
  // PAGE.txt, src.txt, a.txt, f.txt, sub.txt.
  EXPECT_TRUE(Contains(r.err,
                       "4 pages converted, 0 skipped, 5 files written, 2 texts replaced "
                       "by others of the same name, "))
      << r.err;
}

TEST(HostileTreesTest, AFullDiskNamesTheFileAndLeavesNoPartOfIt) {
  // Files may not grow past 4096 bytes, as on a disk that fills up: the small page's file fits,
  // the large one's does not.
  test::TempDir dir;
  dir.Write("site/f/small.html", "<p>small</p>");
  dir.Write("site/f/large.html", "<p>" + std::string(10000, 'x') + "</p>");
  dir.Write("site/f/large.txt", "old text");
  test::ProcessLimits limits;
  limits.fileSizeBytes = 4096;
  const ConvertResult r = ConvertProcess({dir / "site"}, limits);
  EXPECT_EQ(r.status, kExitError);
  EXPECT_TRUE(
      Contains(r.err, "Cannot write file \"" + dir / "site/f/large.txt" + "\". File too large"))
      << r.err;
  EXPECT_EQ(dir.Read("site/f/large.txt"), "old text");
  const std::string small = dir.Read("site/f/small.txt");
  EXPECT_TRUE(small == "small\r\n" || small == "<missing>") << small;
  std::size_t entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir / "site/f")) {
    const std::string name = e.path().filename();
    EXPECT_TRUE(name == "small.html" || name == "large.html" || name == "large.txt" ||
                name == "small.txt")
        << name;
    ++entries;
  }
  EXPECT_LE(entries, 4u);
}

// Every entry under a folder, links not followed: its kind, permissions and bytes or target.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const fs::path& p = it->path();
    const fs::file_status status = it->symlink_status();
    std::string what = std::to_string(static_cast<int>(status.permissions())) + " ";
    if (fs::is_symlink(status)) {
      what += "link " + fs::read_symlink(p).string();
    } else if (fs::is_directory(status)) {
      what += "folder";
    } else {
      std::ifstream in(p, std::ios::binary);
      what += "file " + std::string(std::istreambuf_iterator<char>(in), {});
    }
    entries[p.string().substr(root.size())] = what;
  }
  return entries;
}

TEST(HostileTreesTest, NothingIsWrittenOutsideTheTreeNorBesidesItsTextFiles) {
  test::TempDir dir;
  dir.Write("outside/secret.txt", "secret");
  dir.Write("outside/page.html", "<p>outside page</p>");
  dir.Write("outside/inner/o.html", "<p>o</p>");
  dir.Write("site/top.html", "<p>top</p>");
  dir.Write("site/a/p.html", "<p>p</p>");
  dir.Write("site/a/q.html", "<p>q</p>");
  dir.Write("site/a/b/c.htm", "<p>c</p>");
  dir.Write("site/a/notes.txt", "notes");
  // A text file's name that links outside, a folder that links outside, a page that does.
  ASSERT_EQ(symlink((dir / "outside/secret.txt").c_str(), (dir / "site/a/q.txt").c_str()), 0);
  ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "site/a/out").c_str()), 0);
  ASSERT_EQ(symlink((dir / "outside/page.html").c_str(), (dir / "site/a/r.html").c_str()), 0);

  const std::map<std::string, std::string> before = Snapshot(dir.path());
  const ConvertResult r = Convert({dir / "site", "--merge"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::map<std::string, std::string> after = Snapshot(dir.path());

  const std::map<std::string, std::string> expectedText = {
      {"/site/a/p.txt", "p\r\n"},
      {"/site/a/q.txt", "q\r\n"},
      {"/site/a/r.txt", "outside page\r\n"},
      {"/site/a/b/c.txt", "c\r\n"},
  };
  for (const auto& [path, text] : expectedText) {
    SCOPED_TRACE(path);
    ASSERT_TRUE(after.count(path));
    EXPECT_EQ(after[path].substr(after[path].find(' ') + 1), "file " + text);
    after.erase(path);
  }
  for (const char* merged : {"/site/a/a.txt", "/site/a/b/b.txt"}) {
    EXPECT_TRUE(after.count(merged)) << merged;
    after.erase(merged);
  }
  std::map<std::string, std::string> unchanged = before;
  unchanged.erase("/site/a/q.txt");  // the link in a text file's place is replaced
  EXPECT_EQ(after, unchanged);
}

TEST(HostileTreesTest, TwentyThousandPagesConvertInBoundedMemory) {
  test::TempDir dir;
  const std::string page =
      "<!DOCTYPE html><meta charset=utf-8><style>.m{display:none}</style><div class=m>menu</div>"
      "<h1>Title</h1>" +
      Repeat("<p>Some words of a paragraph, and some more.</p>", 8);
  for (int folder = 0; folder < 200; ++folder) {
    for (int n = 0; n < 100; ++n) {
      dir.Write("site/f" + std::to_string(folder) + "/p" + std::to_string(n) + ".html", page);
    }
  }
  const ConvertResult r = ConvertProcess({dir / "site", "--merge"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_TRUE(Contains(r.err, "20000 pages converted, 0 skipped, 20200 files written")) << r.err;
#if !QUORVEL_ADDRESS_SANITIZER
  // Pages are handled one at a time and a folder's merged text at most, whatever the tree's
  // size: far below what 20,000 pages would need together.
  EXPECT_LT(r.peakMemoryKiB, 128 * 1024);
#endif
  std::cout << "peak memory of any process: " << r.peakMemoryKiB / 1024 << " MiB\n";
}

TEST(HostileTreesTest, PagesChangingMidRunGiveAnErrorOrSuccessNotAWrongFile) {
  // Every page's text is its own name, so any text file can be checked against its name.
  test::TempDir dir;
  const auto pageOf = [](const std::string& name) { return "<p>" + name + "</p>"; };
  for (int folder = 0; folder < 10; ++folder) {
    for (int n = 0; n < 200; ++n) {
      const std::string name = "p" + std::to_string(n);
      dir.Write("site/f" + std::to_string(folder) + "/" + name + ".html", pageOf(name));
    }
  }
  std::atomic<bool> done = false;
  std::thread changer([&] {
    std::mt19937 random(7);
    namespace fs = std::filesystem;
    while (!done) {
      const std::string name = "p" + std::to_string(random() % 300);
      const std::string path = dir / ("site/f" + std::to_string(random() % 10) + "/" + name);
      std::error_code ec;
      switch (random() % 4) {
        case 0:
          fs::remove(path + ".html", ec);
          break;
        case 1:
          dir.Write(path.substr(dir.path().size() + 1) + ".html", pageOf(name));
          break;
        case 2:  // a page becomes a folder
          fs::remove(path + ".html", ec);
          fs::create_directory(path + ".html", ec);
          break;
        case 3:
          fs::remove(path + ".html", ec);
          break;
      }
    }
  });
  const ConvertResult r = ConvertProcess({dir / "site"});
  done = true;
  changer.join();
  EXPECT_EQ(r.signal, 0) << r.err;
  EXPECT_TRUE(r.status == kExitOk || r.status == kExitError) << r.status << r.err;
  int checked = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "site")) {
    if (e.path().extension() != ".txt") continue;
    // Or nothing: a page read between its file's making and its bytes (the changer writes as
    // a program saving a page does) is empty.
    const std::string text = dir.Read(e.path().string().substr(dir.path().size() + 1));
    if (!text.empty()) {
      EXPECT_EQ(text, e.path().stem().string() + "\r\n") << e.path() << "\n" << r.err;
    }
    ++checked;
  }
  // A run that ends well has written the pages that stayed (some always do).
  if (r.status == kExitOk) {
    EXPECT_GT(checked, 0) << r.err;
  }
}

}  // namespace
}  // namespace quorvel
