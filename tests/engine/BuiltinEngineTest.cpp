#include "engine/BuiltinEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/Error.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

struct Loaded {
  bool completed = false;
  std::optional<std::string> text;  // nothing without a document
};

Loaded Load(const std::string& address) {
  LocalEventQueue events;
  const CodePage cp = CodePage::Utf8();
  BuiltinEngine engine(events, RealFileSystem(), cp);
  Loaded loaded;
  engine.SetOnDocumentComplete([&] { loaded.completed = !engine.Busy(); });
  engine.Navigate(address);
  events.ProcessPendingEvents();
  if (HtmlDocument* document = engine.Document()) {
    HtmlElement* body = document->Body();
    loaded.text = body == nullptr ? "" : body->RenderedText();
  }
  return loaded;
}

TEST(BuiltinEngineTest, LoadsPagesInTheirOwnEncoding) {
  test::TempDir dir;
  dir.Write("gbk.html", "<meta charset=gb2312><p>\xD6\xD0\xCE\xC4</p>");
  dir.Write("bom.html", "\xEF\xBB\xBF<p>\xE4\xB8\xAD</p>");
  dir.Write("with space.html", "<p>x</p>");
  EXPECT_EQ(Load(dir / "gbk.html").text, "\xE4\xB8\xAD\xE6\x96\x87");
  EXPECT_EQ(Load(dir / "bom.html").text, "\xE4\xB8\xAD");
  EXPECT_EQ(Load(dir / "with space.html").text, "x");
  EXPECT_TRUE(Load(dir / "gbk.html").completed);
}

TEST(BuiltinEngineTest, AHostNameCompletesWithoutADocument) {
  const Loaded loaded = Load("www.hao123.com");
  EXPECT_TRUE(loaded.completed);
  EXPECT_EQ(loaded.text, std::nullopt);
}

TEST(BuiltinEngineTest, AFileThatCannotBeReadRaisesNamingIt) {
  test::TempDir dir;
  try {
    Load(dir / "missing.html");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "missing.html"), std::string::npos);
  }
}

TEST(BuiltinEngineTest, AReportStillQueuedWhenTheEngineGoesIsDropped) {
  LocalEventQueue events;
  bool reported = false;
  {
    BuiltinEngine engine(events, RealFileSystem(), CodePage::Utf8());
    engine.SetOnDocumentComplete([&] { reported = true; });
    engine.Navigate("host");
  }
  events.ProcessPendingEvents();
  EXPECT_FALSE(reported);
}

}  // namespace
}  // namespace quorvel
