// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PageReader.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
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
  bool keepMarkup = false;
  std::vector<ScriptedMarkup> markup;  // given only while keepMarkup is set
  std::optional<std::string> markupError;

  void Navigate(std::string_view address) override {
    navigated.emplace_back(address);
    if (onNavigate) onNavigate();
  }
  void Prefetch(const std::vector<std::string>& addresses) override { prefetched = addresses; }
  bool Busy() override { return busy; }
  HtmlDocument* Document() override { return hasDocument ? this : nullptr; }
  HtmlElement* Body() override { return hasBody ? this : nullptr; }
  std::string RenderedText() override { return text; }
  void KeepMarkup(bool keep) override { keepMarkup = keep; }
  std::vector<ScriptedMarkup> Markup() override {
    if (markupError) throw Error(*markupError);
    return keepMarkup ? markup : std::vector<ScriptedMarkup>{};
  }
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

// A page's article among its navigation, as a script may have built it.
std::string StoryPage(std::string_view head = "", std::string_view article = "") {
  const std::string prose =
      "<p>The parade began early in the morning, when the rain had just stopped, and the "
      "streets were still wet. Everyone came out to see it, and by noon the square was "
      "full.</p>";
  return "<!DOCTYPE html><html><head>" + std::string(head) +
         "</head><body><div class=menu><a href=/1>Home</a> <a href=/2>World</a></div><div>" +
         std::string(article) + prose + prose + "</div><p>Copyright</p></body></html>";
}

// With main content asked, the text is our pass over the markup the engine kept: the article
// alone, from the linked sheets of the document's own file (none when it names no file), in the
// markup's UTF-8 whatever its meta charset says, noscript as the scripts left it, and the frame
// with the most text of a frameset. Without it, or from an engine that keeps no markup, the
// body's text stands as the engine gives it.
TEST(PageReaderTest, MainContentIsOurPassOverTheMarkupTheEngineKept) {
  test::TempDir dir;
  dir.Write("site/hide.css", ".ad { display: none }");
  const std::string page = dir / "site/p.html";
  const std::string parade = "The parade began early in the morning";
  const std::string sheet = "<link rel=stylesheet href=hide.css>";
  const std::string ad = "<p class=ad>Buy now</p>";
  const struct Case {
    const char* name;
    bool mainContent;
    std::vector<ScriptedMarkup> markup;
    std::vector<std::string> kept;     // parts of the text
    std::vector<std::string> dropped;  // not in the text
  } cases[] = {
      {"whole body without main content", false, {{StoryPage(), page}}, {"text"}, {parade}},
      {"an engine that keeps no markup", true, {}, {"text"}, {parade}},
      {"the article alone", true, {{StoryPage(), page}}, {parade}, {"Home", "Copyright", "text"}},
      {"linked sheets of the file", true, {{StoryPage(sheet, ad), page}}, {parade}, {"Buy now"}},
      {"no file, no linked sheets", true, {{StoryPage(sheet, ad), ""}}, {"Buy now"}, {}},
      {"UTF-8 whatever the meta charset says",
       true,
       {{StoryPage("<meta charset=gbk>", "<p>中文</p>"), page}},
       {"中文", parade},
       {}},
      {"noscript hidden after scripts ran",
       true,
       {{StoryPage("", "<noscript>Turn scripts on</noscript>"), page}},
       {parade},
       {"Turn scripts on"}},
      {"noscript shown when no script ran",
       true,
       {{StoryPage("", "<noscript>Turn scripts on</noscript>"), page, false}},
       {parade, "Turn scripts on"},
       {}},
      {"the frame with the most text",
       true,
       {{"<body><p>Banner</p>", dir / "site/top.html"},
        {StoryPage(), dir / "site/story.html"},
        {"<body><a href=/a>One</a> <a href=/b>Two</a>", dir / "site/menu.html"}},
       {parade},
       {"Banner", "One"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    f.engine.markup = c.markup;
    f.engine.onNavigate = [&] { f.engine.Complete(); };
    f.reader.SetMainContent(c.mainContent);
    EXPECT_EQ(f.engine.keepMarkup, c.mainContent);
    const std::string text = f.reader.GetPageText(page);
    for (const std::string& part : c.kept) EXPECT_NE(text.find(part), std::string::npos) << text;
    for (const std::string& part : c.dropped) {
      EXPECT_EQ(text.find(part), std::string::npos) << text;
    }
  }
}

// Markup the engine could not keep is the page's error, never its whole text in its stead; the
// text comes in the text code page, the linked sheets by the paths' own.
TEST(PageReaderTest, MainContentFromMarkupRaisesItsErrorAndCrossesInTheTextCodePage) {
  test::TempDir dir;
  dir.Write("\xD6\xD0/hide.css", ".ad { display: none }");
  ScriptedEngine engine;
  ScriptedQueue events;
  PageReader reader(engine, events, CodePage::Gbk());
  engine.onNavigate = [&] { engine.Complete(); };
  reader.SetMainContent(true);
  engine.markup = {
      {StoryPage("<link rel=stylesheet href=hide.css>", "<p class=ad>Buy now</p><p>中文</p>"),
       dir / "\xD6\xD0/p.html"}};
  const std::string text = reader.GetPageText(dir / "\xD6\xD0/p.html");
  EXPECT_NE(text.find("\xD6\xD0\xCE\xC4"), std::string::npos) << text;
  EXPECT_EQ(text.find("Buy now"), std::string::npos) << text;
  reader.SetTextCodePage(CodePage::Utf8());
  EXPECT_NE(reader.GetPageText(dir / "\xD6\xD0/p.html").find("中文"), std::string::npos);
  engine.markupError = "Cannot load page \"/p.html\". Its markup is too long";
  try {
    reader.GetPageText("/p.html");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Cannot load page \"/p.html\". Its markup is too long");
  }
}

}  // namespace
}  // namespace quorvel
