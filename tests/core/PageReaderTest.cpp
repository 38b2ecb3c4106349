// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PageReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/Error.h"
#include "platform/Path.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

using enum PageWait;

// An engine whose every answer a test scripts.
class ScriptedEngine final : public HtmlEngine, public HtmlDocument, public HtmlElement {
 public:
  std::vector<std::string> navigated;
  std::vector<std::string> prefetched;
  std::function<void()> onNavigate;  // runs inside Navigate
  bool busy = false;
  bool hasDocument = true;
  bool hasBody = true;
  std::string text = "text";

  void Navigate(std::string_view address) override {
    navigated.emplace_back(address);
    if (onNavigate) onNavigate();
  }
  void Prefetch(const std::vector<std::string>& addresses) override { prefetched = addresses; }
  bool Busy() override { return busy; }
  HtmlDocument* Document() override { return hasDocument ? this : nullptr; }
  HtmlElement* Body() override { return hasBody ? this : nullptr; }
  std::string RenderedText() override { return text; }
  void Complete() { ReportDocumentComplete(); }
};

// A queue that runs a script of events, one batch per pass of the wait.
class ScriptedQueue final : public EventQueue {
 public:
  std::vector<std::function<void()>> passes;
  int processed = 0;

  void Post(std::function<void()> event) override { passes.push_back(std::move(event)); }
  void ProcessPendingEvents() override {
    if (processed < static_cast<int>(passes.size())) passes[processed]();
    ++processed;
  }
  void Idle(std::chrono::milliseconds) override {}
  std::unique_ptr<Watch> WatchReadable(std::vector<int>, std::optional<Deadline>,
                                       std::function<void()>) override {
    ADD_FAILURE() << "no engine here watches descriptors";
    return nullptr;
  }
};

struct Fixture {
  ScriptedEngine engine;
  ScriptedQueue events;
  std::vector<PageWait> waits;
  PageReader reader{engine, events, CodePage::Utf8(),
                    [this](PageWait wait) { waits.push_back(wait); }};
};

TEST(PageReaderTest, WaitsUntilACompletionFindsTheEngineIdle) {
  Fixture f;
  f.events.passes = {[] {}, [&] { f.engine.Complete(); }};
  EXPECT_EQ(f.reader.GetPageText("/site/a/p.html"), "text");
  EXPECT_EQ(f.engine.navigated, std::vector<std::string>{"/site/a/p.html"});
  // The wait's start, a step per pass, its end.
  EXPECT_EQ(f.waits, (std::vector<PageWait>{Started, Step, Step, Ended}));
  EXPECT_TRUE(f.reader.PageLoaded());
}

TEST(PageReaderTest, ACompletionDuringTheLoadEndsTheWaitBeforeItsFirstPass) {
  Fixture f;
  f.engine.onNavigate = [&] { f.engine.Complete(); };
  EXPECT_EQ(f.reader.GetPageText("/p.html"), "text");
  EXPECT_EQ(f.waits, (std::vector<PageWait>{Started, Ended}));
  EXPECT_EQ(f.events.processed, 0);
}

TEST(PageReaderTest, ACompletionWhileBusyIsIgnored) {
  Fixture f;
  f.engine.busy = true;
  f.events.passes = {[&] { f.engine.Complete(); },
                     [&] {
                       f.engine.busy = false;
                       f.engine.Complete();
                     }};
  f.reader.GetPageText("/p.html");
  EXPECT_EQ(f.events.processed, 2);
}

TEST(PageReaderTest, ACompletionBeforeTheCallHasNoEffect) {
  Fixture f;
  f.reader.LoadStartPage();
  f.engine.Complete();  // the start page completes
  ASSERT_TRUE(f.reader.PageLoaded());
  f.events.passes = {[] {}, [] {}, [&] { f.engine.Complete(); }};
  f.reader.GetPageText("/p.html");
  EXPECT_EQ(f.events.processed, 3);
  EXPECT_EQ(f.engine.navigated, (std::vector<std::string>{PageReader::kStartPage, "/p.html"}));
}

TEST(PageReaderTest, NoDocumentOrNoBodyGivesTheEmptyText) {
  for (const bool document : {false, true}) {
    Fixture f;
    f.engine.hasDocument = document;
    f.engine.hasBody = false;
    f.engine.onNavigate = [&] { f.engine.Complete(); };
    EXPECT_EQ(f.reader.GetPageText("/p.html"), "");
    EXPECT_EQ(f.waits.back(), Ended);
  }
}

TEST(PageReaderTest, AFailedLoadRequestRaisesWithoutWaiting) {
  Fixture f;
  f.engine.onNavigate = [] { throw Error("load failed"); };
  EXPECT_THROW(f.reader.GetPageText("/p.html"), Error);
  EXPECT_EQ(f.events.processed, 0);
  EXPECT_EQ(f.waits, std::vector<PageWait>{Ended});
}

// The text comes in the narrow code page; the path goes to the engine as its own bytes, even
// those that are no character of the code page (a name made under another locale).
TEST(PageReaderTest, TextCrossesInTheNarrowCodePageAndThePathAsItStands) {
  ScriptedEngine engine;
  ScriptedQueue events;
  const CodePage gbk = CodePage::Gbk();
  PageReader reader(engine, events, gbk);
  engine.onNavigate = [&] { engine.Complete(); };
  // 中文 and a Thai letter that GBK lacks.
  engine.text = "\xE4\xB8\xAD\xE6\x96\x87 \xE0\xB8\x81";
  EXPECT_EQ(reader.GetPageText("/\xD6\xD0 dir/\xFF\x80.html"), "\xD6\xD0\xCE\xC4 ?");
  EXPECT_EQ(engine.navigated[0], "/\xD6\xD0 dir/\xFF\x80.html");
}

// The working folder of this process, changed for as long as it lives.
class InFolder {
 public:
  explicit InFolder(const std::string& folder) : previous_(open(".", O_RDONLY | O_DIRECTORY)) {
    EXPECT_EQ(chdir(folder.c_str()), 0) << folder;
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  ~InFolder() {
    EXPECT_EQ(fchdir(previous_), 0);
    close(previous_);
  }

 private:
  int previous_;
};

// An engine takes an address that is no absolute path for the web's, and loads nothing from
// it: a relative path reaches it from the working folder, announced and read alike, and a path
// that cannot be made absolute (the working folder is gone) is an error, never an empty text.
TEST(PageReaderTest, APageReachesTheEngineByItsAbsolutePath) {
  test::TempDir dir;
  dir.MakeFolder("site/a");
  dir.MakeFolder("gone");
  Fixture f;
  f.engine.onNavigate = [&] { f.engine.Complete(); };
  {
    const InFolder in(dir / "site");
    const std::string page = path::Canonical(dir / "site") + "/a/p.html";
    f.reader.WillRead({"a/p.html"});
    EXPECT_EQ(f.engine.prefetched, std::vector<std::string>{page});
    EXPECT_EQ(f.reader.GetPageText("a/p.html"), "text");
    EXPECT_EQ(f.engine.navigated, std::vector<std::string>{page});
  }
  f.engine.navigated.clear();
  {
    const InFolder in(dir / "gone");
    ASSERT_EQ(rmdir((dir / "gone").c_str()), 0);
    try {
      f.reader.GetPageText("p.html");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "Page \"p.html\" cannot be read: No such file or directory");
    }
    EXPECT_EQ(f.engine.navigated, std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace quorvel
