// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The built-in engine's text of web archives. In archives/: ie-news.mht, written as Internet
// Explorer saved Chinese pages (quoted-printable GBK, parts by Content-Location, a sheet that
// hides a block and imports another), beside the same page saved as files (ie-news/) and
// Chromium's innerText of the archive (ie-news.chromium.txt, scripts/chromium-innertext);
// chromium-*.mhtml, saved by Chromium from pages/portal.html and frames/frameset.html with
// scripts/chromium-mhtml.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/BuiltinEngine.h"
#include "platform/Error.h"
#include "platform/EventQueue.h"
#include "platform/FileSystem.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

const std::filesystem::path kEngineTests =
    std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests" / "engine";

std::string ReadTestFile(const std::filesystem::path& path) {
  return RealFileSystem().ReadFile(path.string());
}

std::optional<std::string> FileText(const std::filesystem::path& page) {
  const SheetFiles files{RealFileSystem(), CodePage::Utf8(), page.string()};
  return PageBodyText(ReadTestFile(page), &files);
}

std::optional<std::string> ArchiveText(std::string_view bytes) {
  return ArchiveBodyText(WebArchive(bytes));
}

// The text the engine of the window and of the tests gives for a file.
std::string EngineText(const std::string& path) {
  LocalEventQueue events;
  BuiltinEngine engine(events, RealFileSystem(), CodePage::Utf8());
  engine.Navigate(path);
  events.ProcessPendingEvents();
  HtmlDocument* document = engine.Document();
  if (document == nullptr || document->Body() == nullptr) return "<no body>";
  return document->Body()->RenderedText();
}

TEST(ArchivePagesTest, AnArchiveReadsAsThePageSavedAsFiles) {
  const std::filesystem::path archives = kEngineTests / "archives";
  const std::string ie = ReadTestFile(archives / "ie-news.mht");
  ASSERT_TRUE(IsWebArchive(ie));
  EXPECT_EQ(ArchiveText(ie), ReadTestFile(archives / "ie-news.chromium.txt"));
  EXPECT_EQ(ArchiveText(ie), FileText(archives / "ie-news" / "news.htm"));
  EXPECT_EQ(EngineText((archives / "ie-news.mht").string()),
            ReadTestFile(archives / "ie-news.chromium.txt"));

  const std::string portal = ReadTestFile(archives / "chromium-portal.mhtml");
  ASSERT_TRUE(IsWebArchive(portal));
  EXPECT_EQ(ArchiveText(portal), ReadTestFile(kEngineTests / "pages" / "portal.chromium.txt"));
  EXPECT_EQ(ArchiveText(portal), FileText(kEngineTests / "pages" / "portal.html"));

  // A frameset's frames are parts of Chromium's archive, named by cid: URLs.
  const std::optional<std::string> frames = FileText(kEngineTests / "frames" / "frameset.html");
  ASSERT_TRUE(frames.has_value());
  EXPECT_EQ(ArchiveText(ReadTestFile(archives / "chromium-frameset.mhtml")), frames);
  EXPECT_EQ(EngineText((archives / "chromium-frameset.mhtml").string()), *frames);
}

// A multipart/related archive of parts (each its headers, a blank line and its body), boundary
// "b"; its page lies at http://a.example/news/today.htm unless its own headers say otherwise.
std::string Archive(std::initializer_list<std::string_view> parts) {
  std::string s =
      "MIME-Version: 1.0\r\nContent-Location: http://a.example/news/today.htm\r\n"
      "Content-Type: multipart/related; boundary=b\r\n\r\n";
  for (const std::string_view part : parts) ((s += "--b\r\n") += part) += "\r\n";
  return s + "--b--\r\n";
}

struct ArchivePageCase {
  std::string name;
  std::string bytes;
  std::optional<std::string> text;
};

void PrintTo(const ArchivePageCase& c, std::ostream* os) {
  *os << c.name;
}

class ArchivePageTest : public testing::TestWithParam<ArchivePageCase> {};

TEST_P(ArchivePageTest, RendersTheArchivesPage) {
  EXPECT_EQ(ArchiveText(GetParam().bytes), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ArchivePageTest,
    testing::Values(
        // The part's charset is the transport layer's: it goes before the page's meta.
        ArchivePageCase{"TheCharsetOverTheMeta",
                        Archive({"Content-Type: text/html; charset=gb2312\r\n\r\n"
                                 "<meta charset=utf-8><p>\xD6\xD0\xCE\xC4"}),
                        "\xE4\xB8\xAD\xE6\x96\x87"},
        ArchivePageCase{"AByteOrderMarkOverTheCharset",
                        Archive({"Content-Type: text/html; charset=gbk\r\n\r\n"
                                 "\xEF\xBB\xBF<p>\xE4\xB8\xAD"}),
                        "\xE4\xB8\xAD"},
        ArchivePageCase{"AnUnknownCharsetLeavesTheMeta",
                        Archive({"Content-Type: text/html; charset=x-unknown\r\n\r\n"
                                 "<meta charset=gb2312><p>\xD6\xD0\xCE\xC4"}),
                        "\xE4\xB8\xAD\xE6\x96\x87"},
        ArchivePageCase{"NoCharsetLeavesTheMeta",
                        Archive({"Content-Type: text/html\r\n\r\n"
                                 "<meta charset=gb2312><p>\xD6\xD0\xCE\xC4"}),
                        "\xE4\xB8\xAD\xE6\x96\x87"},
        // A sheet's own charset goes before its page's encoding.
        ArchivePageCase{"ASheetInItsOwnCharset",
                        Archive({"Content-Type: text/html; charset=utf-8\r\n\r\n"
                                 "<link rel=stylesheet href=s.css><p class=\xE4\xB8\xAD>hidden"
                                 "<p>shown",
                                 "Content-Type: text/css; charset=gbk\r\nContent-Location: s.css"
                                 "\r\n\r\n.\xD6\xD0 { display: none }"}),
                        "shown"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    StyleSheets, ArchivePageTest,
    testing::Values(
        ArchivePageCase{"ASheetByContentId",
                        Archive({"Content-Type: text/html\r\n\r\n"
                                 "<link rel=stylesheet href='cid:s@x'><p>text<p class=ad>ad",
                                 "Content-Type: text/css\r\nContent-ID: <s@x>\r\n\r\n"
                                 ".ad { display: none }"}),
                        "text"},
        // Chromium writes a style element's sheet as a part whose location is a cid: URL.
        ArchivePageCase{"ASheetAtACidLocation",
                        Archive({"Content-Type: text/html\r\n\r\n"
                                 "<link rel=stylesheet href='cid:css-1@mhtml.blink'><p>text"
                                 "<p class=ad>ad",
                                 "Content-Type: text/css\r\nContent-Location: cid:css-1@mhtml.blink"
                                 "\r\n\r\n.ad { display: none }"}),
                        "text"},
        // A sheet found from the page's location, and its import from the sheet's.
        ArchivePageCase{"ASheetAndItsImportByLocation",
                        Archive({"Content-Type: text/html\r\n\r\n"
                                 "<link rel=stylesheet href='../css/site.css'><p>text"
                                 "<p class=ad>ad<p class=footer>footer",
                                 "Content-Type: text/css\r\nContent-Transfer-Encoding: "
                                 "quoted-printable\r\nContent-Location: "
                                 "http://a.example/css/site.css\r\n\r\n@import url(more=\r\n.css);"
                                 " .ad {display: none=\r\n}",
                                 "Content-Type: text/css\r\nContent-Location: "
                                 "http://a.example/css/more.css\r\n\r\n.footer { display: none }"}),
                        "text"},
        ArchivePageCase{"AMissingSheetIsNone",
                        Archive({"Content-Type: text/html\r\n\r\n"
                                 "<link rel=stylesheet href='hide.css'><p>text<p class=ad>ad"}),
                        "text\n\nad"}),
    test::CaseName());

INSTANTIATE_TEST_SUITE_P(
    Frames, ArchivePageTest,
    testing::Values(
        // Frames by cid: and by location, each page in its own charset with its own sheets.
        ArchivePageCase{
            "AFramesetsFramesAreItsParts",
            Archive({"Content-Type: text/html\r\n\r\n<frameset cols='20%,*'>"
                     "<frame src='cid:menu@x'><frame src='story.htm#top'></frameset>",
                     "Content-Type: text/html; charset=gbk\r\nContent-ID: <menu@x>\r\n\r\n"
                     "<ul><li>\xD6\xD0\xCE\xC4<li>news</ul>",
                     "Content-Type: text/html\r\nContent-Location: story.htm\r\n\r\n"
                     "<link rel=stylesheet href='cid:s@x'><h1>Story</h1><p class=ad>ad",
                     "Content-Type: text/css\r\nContent-ID: <s@x>\r\n\r\n.ad { display: none }"}),
            "\xE4\xB8\xAD\xE6\x96\x87\nnews\nStory"},
        // The page itself again (a loop), a part that is no page, a part that is not there.
        ArchivePageCase{"FramesThatShowNothing",
                        Archive({"Content-Type: text/html\r\nContent-Location: today.htm\r\n\r\n"
                                 "<frameset><frame src=today.htm>"
                                 "<frame src='cid:logo@x'><frame src=gone.htm>"
                                 "<frame src='http://a.example/news/inner.htm'></frameset>",
                                 "Content-Type: image/gif\r\nContent-ID: <logo@x>\r\n\r\nGIF89a",
                                 "Content-Type: text/html\r\nContent-Location: inner.htm\r\n\r\n"
                                 "<frameset><frame src=today.htm><frame src=inner.htm>"
                                 "<frame src=text.htm></frameset>",
                                 "Content-Type: text/html\r\nContent-Location: text.htm\r\n\r\n"
                                 "text"}),
                        "text"},
        ArchivePageCase{"NoFrameShown",
                        Archive({"Content-Type: text/html\r\n\r\n<frameset><frame src=gone.htm>"
                                 "</frameset>"}),
                        std::nullopt},
        // An iframe's page stays out, as it does for a file (innerText leaves it out).
        ArchivePageCase{"AnIframeStaysOut",
                        Archive({"Content-Type: text/html\r\n\r\n<p>page</p>"
                                 "<iframe src='cid:ad@x'></iframe>",
                                 "Content-Type: text/html\r\nContent-ID: <ad@x>\r\n\r\nad"}),
                        "page"},
        ArchivePageCase{"ARootOfBase64Junk",
                        Archive({"Content-Type: text/html\r\nContent-Transfer-Encoding: base64"
                                 "\r\n\r\n!!!! **** ????"}),
                        ""}),
    test::CaseName());

TEST(ArchivePagesTest, AnEncodingGivenOverridesTheCharset) {
  const WebArchive archive(Archive({"Content-Type: text/html; charset=utf-8\r\n\r\n<p>\xD6\xD0"}));
  EXPECT_EQ(ArchiveBodyText(archive, true, "GBK"), "\xE4\xB8\xAD");
}

TEST(ArchivePagesTest, ScriptingOffShowsNoscript) {
  const WebArchive archive(
      Archive({"Content-Type: text/html\r\n\r\n<p>page</p><noscript>no scripts</noscript>"}));
  EXPECT_EQ(ArchiveBodyText(archive), "page");
  EXPECT_EQ(ArchiveBodyText(archive, false), "page\n\nno scripts");
}

// An archive's page is read from the archive alone: a sheet or a frame that names a file on the
// disk, however near, stays out, as the network does.
TEST(ArchivePagesTest, NeverReadsAFile) {
  test::TempDir dir;
  dir.Write("hide.css", ".ad { display: none }");
  dir.Write("frame.html", "secret");
  const std::string url = "file://" + dir.path() + "/";
  dir.Write("page.mht",
            "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n--b\r\n"
            "Content-Type: text/html\r\nContent-Location: " +
                url +
                "page.html\r\n\r\n<link rel=stylesheet href=hide.css><p>text<p class=ad>ad"
                "\r\n--b--\r\n");
  dir.Write("frames.mht",
            "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=b\r\n\r\n--b\r\n"
            "Content-Type: text/html\r\nContent-Location: " +
                url +
                "frames.html\r\n\r\n<frameset><frame src=frame.html></frameset>\r\n--b--\r\n");
  EXPECT_EQ(EngineText(dir / "page.mht"), "text\n\nad");
  EXPECT_EQ(EngineText(dir / "frames.mht"), "<no body>");
}

// The engine knows an archive by its bytes, whatever the file's name.
TEST(ArchivePagesTest, AnArchiveUnderAPagesName) {
  test::TempDir dir;
  dir.Write("saved.htm", ReadTestFile(kEngineTests / "archives" / "ie-news.mht"));
  EXPECT_EQ(EngineText(dir / "saved.htm"),
            ReadTestFile(kEngineTests / "archives" / "ie-news.chromium.txt"));
}

TEST(ArchivePagesTest, AnArchiveThatCannotBeReadRaisesNamingThePage) {
  test::TempDir dir;
  dir.Write("bad.mht", "MIME-Version: 1.0\r\nContent-Type: multipart/related\r\n\r\n<p>text");
  try {
    EngineText(dir / "bad.mht");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Page \"" + dir / "bad.mht" +
                                         "\" cannot be read: It is a web archive whose "
                                         "multipart type names no boundary");
  }
}

}  // namespace
}  // namespace quorvel
