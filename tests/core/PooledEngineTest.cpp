// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PooledEngine.h"

#include <gtest/gtest.h>

#include "core/PageReader.h"
#include "platform/Error.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

struct Reader {
  LocalEventQueue events;
  std::vector<PageWait> waits;
  PooledEngine engine{events, Options(), CodePage::Utf8()};
  PageReader reader{engine, events, CodePage::Utf8(),
                    [this](PageWait wait) { waits.push_back(wait); }};

  static PagePool::Options Options() {
    PagePool::Options options;
    options.executable = QUORVEL_BINARY;
    options.jobs = 2;
    options.pageTimeout = std::chrono::milliseconds(0);
    return options;
  }
};

TEST(PooledEngineTest, ReadsAheadAndServesThePagesInTurn) {
  test::TempDir dir;
  dir.Write("a.html", "<p>a");
  dir.Write("b.html", "<frameset></frameset>");
  dir.Write("c.html", "<meta charset=utf-8><p>\xE4\xB8\xAD");
  Reader r;
  r.reader.WillRead({dir / "a.html", dir / "b.html", dir / "c.html"});
  EXPECT_EQ(r.reader.GetPageText(dir / "a.html"), "a");
  EXPECT_EQ(r.reader.GetPageText(dir / "b.html"), "");  // no body
  EXPECT_EQ(r.reader.GetPageText(dir / "c.html"), "\xE4\xB8\xAD");
  EXPECT_EQ(r.waits.back(), PageWait::Ended);
}

TEST(PooledEngineTest, ErrorsAndTheStartPage) {
  test::TempDir dir;
  Reader r;
  r.reader.LoadStartPage();
  r.events.ProcessPendingEvents();
  EXPECT_EQ(r.engine.Document(), nullptr);
  EXPECT_THROW(r.reader.GetPageText(dir / "missing.html"), Error);
  dir.Write("fine.html", "<p>fine");
  EXPECT_EQ(r.reader.GetPageText(dir / "fine.html"), "fine");
}

// A queue that counts what is posted to it.
class CountingQueue final : public EventQueue {
 public:
  int posts = 0;
  void Post(std::function<void()> event) override {
    ++posts;
    queue_.Post(std::move(event));
  }
  void ProcessPendingEvents() override { queue_.ProcessPendingEvents(); }
  void Idle(std::chrono::milliseconds limit) override { queue_.Idle(limit); }
  std::unique_ptr<Watch> WatchReadable(std::vector<int> fds, std::optional<Deadline> deadline,
                                       std::function<void()> ready) override {
    return queue_.WatchReadable(std::move(fds), deadline, std::move(ready));
  }

 private:
  LocalEventQueue queue_;
};

// While a worker reads a page, the engine waits for its answer instead of looking again at
// every pass of the event loop, which would keep the window's process busy for nothing.
TEST(PooledEngineTest, WaitingForAPagePostsNothingButItsCompletion) {
  test::TempDir dir;
  std::string slow = "<body>";
  for (int i = 0; i < 700; ++i) slow += "<p><font a" + std::to_string(i) + "=x>x";
  dir.Write("slow.html", slow);
  CountingQueue events;
  PooledEngine engine{events, Reader::Options(), CodePage::Utf8()};
  PageReader reader{engine, events, CodePage::Utf8()};
  reader.WillRead({dir / "slow.html"});
  EXPECT_FALSE(reader.GetPageText(dir / "slow.html").empty());
  EXPECT_LE(events.posts, 2);  // the completion, and one when the answer came
}

}  // namespace
}  // namespace quorvel
