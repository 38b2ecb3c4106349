// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/BuiltinEngine.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/Error.h"
#include "support/CaseName.h"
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

// Control characters reach the text as in a browser, through the parser that would make U+FFFD
// of them; characters of plane 15's private use area, which stand in for them on the way, stay
// what they are (a page that holds them leaves its controls to the parser).
TEST(BuiltinEngineTest, ControlCharactersStayAndPrivateCharactersAreNotTakenForThem) {
  const struct {
    const char* page;
    const char* text;
  } kCases[] = {
      {"<p>a\x01"
       "b\x1B[4m \xC2\x9F<b title='x\x02'>c</b>\x7F",
       "a\x01"
       "b\x1B[4m \xC2\x9F"
       "c\x7F"},
      {"<p>\xF3\xB0\x80\x81 and \xF3\xB0\x82\x9F", "\xF3\xB0\x80\x81 and \xF3\xB0\x82\x9F"},
      {"<p>\xF3\xB0\x80\x81 x\x01y", "\xF3\xB0\x80\x81 x\xEF\xBF\xBDy"},
      {"<p>\xF3\xB0\x83\x80 x\x01y", "\xF3\xB0\x83\x80 x\x01y"},
      // Icon fonts' characters given by reference, hexadecimal or decimal.
      {"<p>e\x1B[0m</p><p>a&#xF0000;b c&#Xf0041;d &#983100;e",
       "e\xEF\xBF\xBD[0m\n\na\xF3\xB0\x80\x80"
       "b c\xF3\xB0\x81\x81"
       "d \xF3\xB0\x80\xBC"
       "e"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.page);
    EXPECT_EQ(PageBodyText(std::string("<meta charset=utf-8>") + c.page), c.text);
  }
}

TEST(BuiltinEngineTest, ABinaryFileIsNoPageAndRaisesNamingIt) {
  test::TempDir dir;
  dir.Write("photo.html", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
  dir.Write("utf16.html", std::string("\xFF\xFE<\0p\0>\0\x2D\x4E", 10));
  try {
    Load(dir / "photo.html");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Page \"" + dir / "photo.html" +
                                         "\" is not a web page: its first bytes are binary data, "
                                         "not text");
  }
  EXPECT_EQ(Load(dir / "utf16.html").text, "\xE4\xB8\xAD");
}

// A frameset page's files, in a folder of their own beside the page read, frameset.html, which
// names them; "{dir}" in a file stands for that folder's path.
struct FramesetCase {
  std::string name;
  std::map<std::string, std::string> files;
  std::optional<std::string> text;
};

void PrintTo(const FramesetCase& c, std::ostream* os) {
  *os << c.name;
}

class FramesetTest : public testing::TestWithParam<FramesetCase> {};

TEST_P(FramesetTest, ShowsItsFramesPages) {
  test::TempDir dir;
  for (const auto& [name, bytes] : GetParam().files) {
    std::string filled = bytes;
    for (std::size_t at; (at = filled.find("{dir}")) != std::string::npos;) {
      filled.replace(at, 5, dir / "book");
    }
    dir.Write("book/" + name, filled);
  }
  const std::string page = dir / "book/frameset.html";
  const SheetFiles files{RealFileSystem(), CodePage::Utf8(), page};
  EXPECT_EQ(PageBodyText(RealFileSystem().ReadFile(page), &files), GetParam().text);
  // The engine of the window and of the tests reads the same.
  EXPECT_EQ(Load(page).text, GetParam().text.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(
    Table, FramesetTest,
    testing::Values(
        FramesetCase{"TwoFramesInDocumentOrder",
                     {{"frameset.html",
                       "<frameset cols='20%,*'><frame src=menu.html><frame src=main.html>"
                       "</frameset>"},
                      {"menu.html", "<ul><li>home<li>news</ul>"},
                      {"main.html", "<h1>Story</h1><p>text</p>"}},
                     "home\nnews\nStory\n\ntext"},
        // Framesets nest, in the page and in its frames' pages; each frame's page is read in
        // its own encoding, with its own style sheets, found from its own folder.
        FramesetCase{"NestedFramesetsAndFramesOfTheirOwn",
                     {{"frameset.html",
                       "<frameset rows='80,*'><frame src=top.html><frameset cols='1,1'>"
                       "<frame src='sub/left.html'><frame src='sub/right.html'></frameset>"
                       "<noframes>no frames</noframes></frameset>"},
                      {"top.html", "<meta charset=gbk><p>\xD6\xD0\xCE\xC4"},
                      {"sub/left.html",
                       "<frameset rows='1,1'><frame src=a.html><frame src=../b.html></frameset>"},
                      {"sub/a.html", "<link rel=stylesheet href=hide.css><p>a<p class=ad>ad"},
                      {"sub/hide.css", ".ad { display: none }"},
                      {"b.html", "b"},
                      {"sub/right.html", "right"}},
                     "\xE4\xB8\xAD\xE6\x96\x87\na\nb\nright"},
        // A frame's page saved in UTF-8 under another declaration is read in UTF-8, as a top
        // page is; one in the encoding it declares, in that.
        FramesetCase{
            "FramesOfUtf8TextUnderAnotherDeclaration",
            {{"frameset.html",
              "<meta charset=gb2312><frameset><frame src=utf8.html><frame src=gbk.html>"
              "</frameset>"},
             {"utf8.html", "<meta charset=gb2312><p>那天晚上雨下得很大，街上几乎没有行人。"},
             {"gbk.html", "<meta charset=gb2312><p>\xD6\xD0\xCE\xC4"}},
            "那天晚上雨下得很大，街上几乎没有行人。\n中文"},
        // A frame that names a page on its way from the top is a loop: it is skipped.
        FramesetCase{"ALoopIsSkipped",
                     {{"frameset.html",
                       "<frameset><frame src=frameset.html><frame src=./inner.html>"
                       "<frame src=text.html></frameset>"},
                      {"inner.html",
                       "<frameset><frame src=frameset.html><frame src=inner.html>"
                       "<frame src=text.html></frameset>"},
                      {"text.html", "text"}},
                     "text\ntext"},
        // Frames that show nothing leave no empty line: a missing file, a folder, binary data,
        // a remote page, a frame without a source, an empty page.
        FramesetCase{"FramesThatShowNothing",
                     {{"frameset.html",
                       "<frameset><frame src=missing.html><frame src=folder><frame src=logo.html>"
                       "<frame src='http://example.com/'><frame><frame src=empty.html>"
                       "<frame src='text.html?x=1#top'></frameset>"},
                      {"folder/x.html", "x"},
                      {"logo.html", std::string("\x89PNG\r\n\x1A\n\0\0", 10)},
                      {"empty.html", "<body></body>"},
                      {"text.html", "text"}},
                     "text"},
        // Four levels of framesets at most, below the page's own.
        FramesetCase{"FourLevelsDeep",
                     {{"frameset.html", "<frameset><frame src=1.html></frameset>"},
                      {"1.html", "<frameset><frame src=2.html><frame src=level1.html></frameset>"},
                      {"level1.html", "level 1"},
                      {"2.html", "<frameset><frame src=3.html><frame src=level2.html></frameset>"},
                      {"level2.html", "level 2"},
                      {"3.html", "<frameset><frame src=4.html><frame src=level3.html></frameset>"},
                      {"level3.html", "level 3"},
                      {"4.html", "<frameset><frame src=5.html><frame src=level4.html></frameset>"},
                      {"level4.html", "level 4"},
                      {"5.html", "<frameset><frame src=level5.html></frameset>"},
                      {"level5.html", "level 5"}},
                     "level 4\nlevel 3\nlevel 2\nlevel 1"},
        // Frames show page files beside the page or below it, never another file of the
        // user's: not one outside its folder, by "..", its path or its file URL, nor a file
        // that is no page.
        FramesetCase{"OnlyPagesBesideThePage",
                     {{"frameset.html",
                       "<frameset><frame src=../outside/secret.html>"
                       "<frame src='{dir}/../outside/secret.html'>"
                       "<frame src='file://{dir}/../outside/secret.html'><frame src=notes.txt>"
                       "<frame src=sub/news.HTM><frame src=page.xhtml></frameset>"},
                      {"../outside/secret.html", "secret"},
                      {"notes.txt", "notes"},
                      {"page.xhtml", "xhtml"},
                      {"sub/news.HTM", "news"}},
                     "news"},
        // A frameset whose frames show nothing has no body, as before frames were read.
        FramesetCase{"NoFrameShown",
                     {{"frameset.html", "<frameset><frame src=missing.html></frameset>"}},
                     std::nullopt},
        // An iframe is no frame of a frameset: its page stays out of the text, as the
        // innerText of its document leaves it out.
        FramesetCase{
            "AnIframeStaysOut",
            {{"frameset.html", "<p>page</p><iframe src=ad.html></iframe>"}, {"ad.html", "ad"}},
            "page"}),
    test::CaseName());

// Without files (a page of standard input, which has no folder) no frame is read.
TEST(FramesetTest, WithoutFilesNoFrameIsRead) {
  EXPECT_EQ(PageBodyText("<frameset><frame src=/etc/hostname></frameset>"), std::nullopt);
}

// A saved frameset as a browser shows it: each frame's page against what Chromium's
// document.body.innerText gives for it (tests/engine/frames/*.chromium.txt, made with
// scripts/chromium-innertext on each frame's file), one after another. Chromium gives the
// frameset document's own innerText as empty.
TEST(FramesetTest, TheFramesTextsAreChromiumsOneAfterAnother) {
  const std::filesystem::path frames =
      std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests" / "engine" / "frames";
  const auto reference = [&](const char* name) {
    return RealFileSystem().ReadFile((frames / name).string());
  };
  const std::string page = (frames / "frameset.html").string();
  const SheetFiles files{RealFileSystem(), CodePage::Utf8(), page};
  EXPECT_EQ(PageBodyText(RealFileSystem().ReadFile(page), &files),
            reference("top.chromium.txt") + "\n" + reference("menu.chromium.txt") + "\n" +
                reference("content/news.chromium.txt"));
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
