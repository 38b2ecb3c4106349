#include "core/PooledEngine.h"

#include <gtest/gtest.h>

#include "core/PageReader.h"
#include "platform/Error.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

struct Reader {
  LocalEventQueue events;
  ProgressBarModel bar;
  PooledEngine engine{events, Options(), CodePage::Utf8()};
  PageReader reader{engine, events, bar, CodePage::Utf8()};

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
  EXPECT_EQ(r.bar.position(), 100);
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

}  // namespace
}  // namespace quorvel
