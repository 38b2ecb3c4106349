// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PagePool.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "core/ConversionRun.h"
#include "engine/BuiltinEngine.h"
#include "platform/Error.h"
#include "platform/Sanitizers.h"
#include "support/Program.h"
#include "support/RecordingView.h"
#include "support/SlowPage.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

PagePool::Options Pool(int jobs, int readAhead,
                       std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
  PagePool::Options options;
  options.executable = QUORVEL_BINARY;
  options.jobs = jobs;
  options.readAhead = readAhead;
  options.pageTimeout = timeout;
  return options;
}

int Children() {
  return static_cast<int>(test::ChildrenOf(getpid()).size());
}

using test::SlowPage;

// Writes made by the file system, in order, with their bytes.
class RecordingFileSystem final : public FileSystem {
 public:
  std::vector<std::pair<std::string, std::string>> writes;

  bool IsFolder(const std::string& p) override { return RealFileSystem().IsFolder(p); }
  bool IsFile(const std::string& p) override { return RealFileSystem().IsFile(p); }
  Listing List(const std::string& p) override { return RealFileSystem().List(p); }
  std::string ReadFile(const std::string& p) override { return RealFileSystem().ReadFile(p); }
  void WriteFile(const std::string& p, std::string_view bytes) override {
    RealFileSystem().WriteFile(p, bytes);
    writes.emplace_back(p, std::string(bytes));
  }
  void ReplaceFile(const std::string& p, std::string_view bytes) override { WriteFile(p, bytes); }
  void MakePrivateFolder(const std::string& p) override { RealFileSystem().MakePrivateFolder(p); }
  std::unique_ptr<Spool> NewSpool(const std::string& folder, const std::string& file) override {
    return RealFileSystem().NewSpool(folder, file);
  }
};

struct Outcome {
  std::vector<std::string> log;
  std::vector<std::pair<std::string, std::string>> writes;
  std::string error;
};

Outcome Convert(const std::string& folder, PageTextSource& pages) {
  test::RecordingView view;
  view.folder = folder;
  view.options = {true, true, true, "H", "F"};
  RecordingFileSystem fs;
  Outcome outcome;
  try {
    RunConversion(view, pages, fs, CodePage::Utf8());
  } catch (const Error& e) {
    outcome.error = e.what();
  }
  outcome.log = view.log;
  outcome.writes = fs.writes;
  for (const auto& [path, bytes] : fs.writes) std::remove(path.c_str());
  return outcome;
}

// A tree of ordinary pages in a few folders, GBK and UTF-8, with index pages.
void WriteTree(const test::TempDir& dir) {
  for (int f = 0; f < 3; ++f) {
    for (int p = 0; p < 6; ++p) {
      const std::string name = "site/f" + std::to_string(f) + "/" +
                               (p == 2 ? "index" : "p" + std::to_string(p)) + ".html";
      dir.Write(name, p % 2 ? "<meta charset=gbk><p>\xD6\xD0\xCE\xC4 " + std::to_string(p) +
                                  "<br><br><br><br><br>end"
                            : "<h1>t" + std::to_string(p) + "</h1><table><tr><td>a<td>b</table>");
    }
  }
}

TEST(PagePoolTest, PooledRunsWriteWhatTheOnePageRunWrites) {
  test::TempDir dir;
  WriteTree(dir);
  // The engine in this process, one page at a time.
  LocalEventQueue events;
  BuiltinEngine engine(events, RealFileSystem(), CodePage::Utf8());
  PageReader reader(engine, events, CodePage::Utf8());
  const Outcome single = Convert(dir / "site", reader);
  PagePool pool(Pool(3, 8), CodePage::Utf8());
  const Outcome pooled = Convert(dir / "site", pool);
  EXPECT_EQ(pooled.error, "");
  EXPECT_EQ(pooled.log, single.log);
  EXPECT_EQ(pooled.writes, single.writes);
  EXPECT_EQ(single.writes.size(), 21u);
}

TEST(PagePoolTest, WithAnErrorInTheTreeTooTheOutputIsTheSame) {
  test::TempDir dir;
  WriteTree(dir);
  dir.Write("site/f1/slow.html", SlowPage());
  // A limit that ordinary pages stay far below, also in sanitizer builds on a busy machine.
  PagePool oneAtATime(Pool(1, 1, std::chrono::seconds(3)), CodePage::Utf8());
  const Outcome single = Convert(dir / "site", oneAtATime);
  PagePool pooled(Pool(3, 12, std::chrono::seconds(3)), CodePage::Utf8());
  const Outcome many = Convert(dir / "site", pooled);
  EXPECT_NE(single.error.find("slow.html"), std::string::npos) << single.error;
  EXPECT_EQ(many.error, single.error);
  EXPECT_EQ(many.log, single.log);
  EXPECT_EQ(many.writes, single.writes);
}

// A page that takes far longer than any limit the tests set, and one read at once.
class PagePoolLimitTest : public testing::Test {
 protected:
  PagePoolLimitTest() {
    dir.Write("slow.html", SlowPage());
    dir.Write("fine.html", "<p>fine");
  }
  test::TempDir dir;
};

TEST_F(PagePoolLimitTest, APathologicalPageIsStoppedAtItsLimit) {
  {
    // One worker: the fine page waits behind the slow one and is sent again after it.
    PagePool pool(Pool(1, 4, std::chrono::seconds(1)), CodePage::Utf8());
    pool.WillRead({dir / "slow.html", dir / "fine.html"});
    try {
      pool.GetPageText(dir / "slow.html");
      FAIL() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()),
                "Page \"" + (dir / "slow.html") +
                    "\" takes longer than 1 s to read; reading it was stopped");
    }
    // The pool goes on with a fresh worker; without a limit now, so that a machine under load
    // cannot make the fine page slow too.
    pool.SetPageTimeout(std::chrono::milliseconds(0));
    EXPECT_EQ(pool.GetPageText(dir / "fine.html"), "fine");
  }
  EXPECT_EQ(Children(), 0);
}

// A look for a page waits for it as long as it is asked to, and no longer: the window's thread
// waits so for a page about to come, and leaves a slow one to its event loop.
TEST_F(PagePoolLimitTest, ALookForAPageWaitsAsLongAsAsked) {
  PagePool pool(Pool(2, 4, std::chrono::milliseconds(0)), CodePage::Utf8());
  pool.WillRead({dir / "fine.html", dir / "slow.html"});
  const std::optional<PagePool::Result> fine =
      pool.Poll(dir / "fine.html", std::chrono::seconds(60));
  ASSERT_TRUE(fine);
  EXPECT_EQ(fine->kind, PagePool::Result::Kind::Text);
  EXPECT_EQ(fine->text, "fine");
  EXPECT_FALSE(pool.Poll(dir / "slow.html", std::chrono::milliseconds(200)));
  EXPECT_FALSE(pool.Poll(dir / "slow.html"));
  // A page's time limit holds through a wait longer than it.
  pool.SetPageTimeout(std::chrono::seconds(1));
  const std::optional<PagePool::Result> slow =
      pool.Poll(dir / "slow.html", std::chrono::seconds(60));
  ASSERT_TRUE(slow);
  EXPECT_EQ(slow->kind, PagePool::Result::Kind::Error);
  EXPECT_EQ(slow->text, "Page \"" + (dir / "slow.html") +
                            "\" takes longer than 1 s to read; reading it was stopped");
  pool.StopAll();
  EXPECT_EQ(Children(), 0);
}

TEST(PagePoolTest, APageOverTheMemoryLimitIsStopped) {
#if QUORVEL_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer builds run their workers without the memory limit";
#endif
  test::TempDir dir;
  dir.Write("big.html", "<p>" + std::string(40 << 20, 'w'));
  // The worker program, and the program itself where that is missing.
  for (const char* program : {QUORVEL_PAGE_WORKER, QUORVEL_BINARY}) {
    SCOPED_TRACE(program);
    {
      PagePool::Options options = Pool(1, 1);
      options.executable = program;
      options.memoryLimit = std::uint64_t{128} << 20;
      PagePool pool(options, CodePage::Utf8());
      pool.WillRead({dir / "big.html"});
      try {
        pool.GetPageText(dir / "big.html");
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Page \"" + (dir / "big.html") +
                      "\" needs more than 128 MiB of memory; reading it was stopped");
      }
    }
    EXPECT_EQ(Children(), 0);
  }
}

TEST(PagePoolTest, AWorkerThatCannotRunGivesAnErrorNotAHang) {
  test::TempDir dir;
  dir.Write("a.html", "<p>a");
  PagePool::Options options = Pool(2, 4);
  options.executable = "/bin/false";  // ends at once, reading nothing
  PagePool pool(options, CodePage::Utf8());
  pool.WillRead({dir / "a.html"});
  EXPECT_THROW(pool.GetPageText(dir / "a.html"), Error);
}

// A worker program that cannot run, or ends as it starts without reading (one of another
// version that takes other arguments, one whose libraries are missing), is no reader at all:
// the run's error, naming the program and why, not an error of the page it was sent first.
TEST(PagePoolTest, AWorkerProgramThatCannotReadIsNamedWithItsReason) {
  test::TempDir dir;
  dir.Write("a.html", "<p>a");
  dir.Write("b.html", "<p>b");
  dir.Write("junk", "not a program");
  chmod((dir / "junk").c_str(), 0755);
  dir.Write("not-executable", "#!/bin/sh\n");
  dir.Write("other-version", "#!/bin/sh\necho 'usage: other arguments' >&2\nexit 2\n");
  chmod((dir / "other-version").c_str(), 0755);
  const struct {
    std::string program, reason;
  } cases[] = {
      {dir / "junk", "Cannot start \"" + (dir / "junk") + "\". Exec format error"},
      {dir / "not-executable",
       "Cannot start \"" + (dir / "not-executable") + "\". Permission denied"},
      {"/bin/false", "The page reader \"/bin/false\" ended as it started (exit status 1)"},
      {dir / "other-version",
       "The page reader \"" + (dir / "other-version") + "\" ended as it started (exit status 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    PagePool::Options options = Pool(2, 4);
    options.executable = c.program;
    PagePool pool(options, CodePage::Utf8());
    pool.WillRead({dir / "a.html", dir / "b.html"});
    try {
      pool.GetPageText(dir / "a.html");
      ADD_FAILURE() << "no error";
    } catch (const NoPageReader& e) {
      EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
    } catch (const Error& e) {
      ADD_FAILURE() << "a page's error: " << e.what();
    }
  }
  EXPECT_EQ(Children(), 0);
}

// Holds every descriptor the process may open, so that no pipe and no worker can start.
class NoDescriptorsLeft {
 public:
  NoDescriptorsLeft() {
    getrlimit(RLIMIT_NOFILE, &old_);
    rlimit low = old_;
    low.rlim_cur = 1024;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = dup(0)) >= 0;) held_.push_back(fd);
  }
  ~NoDescriptorsLeft() {
    for (const int fd : held_) close(fd);
    setrlimit(RLIMIT_NOFILE, &old_);
  }

 private:
  rlimit old_;
  std::vector<int> held_;
};

// A worker that goes must not leave its slot empty when its replacement cannot start: that
// page gets the error, and the pool reads again once processes can start.
TEST(PagePoolTest, AWorkerThatCannotBeReplacedGivesThePageAnError) {
  test::TempDir dir;
  for (const char* name : {"a", "b", "c", "d"})
    dir.Write(std::string(name) + ".html", std::string("<p>") + name);
  PagePool pool(Pool(1, 1), CodePage::Utf8());
  pool.WillRead({dir / "a.html"});
  EXPECT_EQ(pool.GetPageText(dir / "a.html"), "a");
  // The worker ends, as one stopped at a page's limit does.
  for (const pid_t child : test::ChildrenOf(getpid())) {
    kill(child, SIGKILL);
    while (test::ProcessState(child) != 'Z')
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  {
    const NoDescriptorsLeft full;
    try {
      pool.GetPageText(dir / "b.html");
      FAIL() << "no error";
    } catch (const NoPageReader& e) {
      EXPECT_NE(std::string(e.what()).find("Too many open files"), std::string::npos) << e.what();
    }
  }
  EXPECT_EQ(pool.GetPageText(dir / "c.html"), "c");
  pool.WillRead({dir / "d.html"});  // the next run
  EXPECT_EQ(pool.GetPageText(dir / "d.html"), "d");
}

TEST(PagePoolTest, PagesPassedOverAndPagesNeverAnnounced) {
  test::TempDir dir;
  for (const char* name : {"a", "b", "c"})
    dir.Write(std::string(name) + ".html", std::string("<p>") + name);
  PagePool pool(Pool(2, 4), CodePage::Utf8());
  pool.WillRead({dir / "a.html", dir / "b.html", dir / "c.html"});
  EXPECT_EQ(pool.GetPageText(dir / "a.html"), "a");
  EXPECT_EQ(pool.GetPageText(dir / "c.html"), "c");  // b passed over
  dir.Write("d.html", "<p>d");
  EXPECT_EQ(pool.GetPageText(dir / "d.html"), "d");
  EXPECT_THROW(pool.GetPageText(dir / "missing.html"), Error);
}

// A page spooled into the temporary folder has no folder of its own: a sheet that lies beside
// it there is none of its own.
TEST(PagePoolTest, WithoutLinkedStyleSheetsAPageKeepsOnlyItsOwnStyle) {
  test::TempDir dir;
  dir.Write("hide.css", ".ad { display: none }");
  dir.Write("p.html",
            "<link rel=stylesheet href=hide.css><style>.own { display: none }</style>"
            "<p>text<p class=ad>ad<p class=own>own");
  for (const bool linked : {true, false}) {
    PagePool::Options options = Pool(1, 1);
    options.linkedStyleSheets = linked;
    PagePool pool(options, CodePage::Utf8());
    EXPECT_EQ(pool.GetPageText(dir / "p.html"), linked ? "text" : "text\n\nad") << linked;
  }
}

// The pool's page texts come in the code page asked for last.
TEST(PagePoolTest, TextsComeInTheCodePageSetForThem) {
  test::TempDir dir;
  dir.Write("p.html", "<meta charset=utf-8><p>\xE4\xB8\xAD\xF0\x9F\x98\x80");
  PagePool pool(Pool(1, 1), CodePage::Utf8());
  EXPECT_EQ(pool.GetPageText(dir / "p.html"), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
  pool.SetTextCodePage(CodePage::Gbk());
  EXPECT_EQ(pool.GetPageText(dir / "p.html"), "\xD6\xD0?");
  pool.SetTextCodePage(CodePage::Gb18030());
  EXPECT_EQ(pool.GetPageText(dir / "p.html"), "\xD6\xD0\x94\x39\xFC\x36");
}

}  // namespace
}  // namespace quorvel
