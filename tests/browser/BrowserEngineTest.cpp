// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "browser/BrowserEngine.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "browser/BrowserEnvironment.h"
#include "cli/ConvertCommand.h"
#include "core/PageReader.h"
#include "engine/BuiltinEngine.h"
#include "gui/QtEventQueue.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "support/Convert.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "support/WebArchiveFile.h"

namespace quorvel {
namespace {

// A page read the way the window reads it, through the browser, with paths in cp.
struct BrowserReader {
  explicit BrowserReader(bool chromiumRefusesRemote = true, CodePage cp = CodePage::Utf8())
      : cp(std::move(cp)), engine(this->cp, chromiumRefusesRemote) {}
  CodePage cp;
  QtEventQueue events;
  BrowserEngine engine;
  PageReader reader{engine, events, cp};
};

// The environment of a plain root shell: no display, no session, none of Qt's settings.
std::vector<std::string> PlainEnvironment() {
  const char* path = std::getenv("PATH");
  return {std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"), "HOME=/root"};
}

TEST(BrowserEngineTest, ConvertsATreeOfPagesAsTheBrowserShowsThem) {
  test::TempDir dir;
  dir.Write("site/news/gbk.html",
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
            "</head><body><h1>\xD0\xC2\xCE\xC5</h1><p>\xD6\xD0\xCE\xC4</p></body></html>");
  dir.Write("site/news/utf8.html",
            "<!DOCTYPE html><meta charset=utf-8><title>t</title><body><p>\xE9\xA6\x96\xE9\xA1\xB5"
            "</p><ul class=menu><li>menu</ul></body><style>.menu{display:none}</style>");
  dir.Write("site/news/script.html",
            "<!DOCTYPE html><body><div id=out></div><script>"
            "document.getElementById('out').textContent = ['written', 'by', 'script'].join(' ');"
            "</script></body>");
  dir.Write("site/news/empty.html", "<!DOCTYPE html><title>no text</title><body></body>");
  const test::ConvertResult r = test::ConvertProcess({dir / "site", "--engine", "browser"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/news/gbk.txt"),
            "\xE6\x96\xB0\xE9\x97\xBB\r\n\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n");
  EXPECT_EQ(dir.Read("site/news/utf8.txt"), "\xE9\xA6\x96\xE9\xA1\xB5\r\n");
  EXPECT_EQ(dir.Read("site/news/script.txt"), "written by script\r\n");
  EXPECT_EQ(dir.Read("site/news/empty.txt"), "");
  EXPECT_EQ(r.err.find("Sandboxing"), std::string::npos) << "set-up reports reach the user";
}

// A server on this machine that counts the connections it is offered.
class Listener {
 public:
  Listener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(fd_, 16);
    socklen_t length = sizeof address;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
  }
  ~Listener() { close(fd_); }
  int port() const { return port_; }
  int Connections() {
    int count = 0;
    for (int c; (c = accept(fd_, nullptr, nullptr)) >= 0; ++count) close(c);
    return count;
  }

 private:
  int fd_;
  int port_ = 0;
};

TEST(BrowserEngineTest, NoRequestLeavesTheMachine) {
  Listener server;
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  test::TempDir dir;
  dir.Write("site/remote.html", "<!DOCTYPE html><link rel=stylesheet href='" + base +
                                    "/style.css'>"
                                    "<script src='" +
                                    base +
                                    "/script.js'></script>"
                                    "<body><p>local text</p><iframe src='" +
                                    base +
                                    "/frame.html'></iframe>"
                                    "<script>fetch('" +
                                    base +
                                    "/fetch').catch(() => {});"
                                    "var x = new XMLHttpRequest(); x.open('GET', '" +
                                    base +
                                    "/xhr'); x.send();"
                                    "</script></body>");
  // Each lock holds on its own: Chromium's refusal, and our blocker, which sees every request.
  for (const bool chromiumRefusesRemote : {true, false}) {
    SCOPED_TRACE(chromiumRefusesRemote ? "both locks" : "the blocker alone");
    BrowserReader browser(chromiumRefusesRemote);
    EXPECT_EQ(browser.reader.GetPageText(dir / "site/remote.html"), "local text");
    // Requests made late have their turn too.
    for (int i = 0; i < 40; ++i) {
      browser.events.ProcessPendingEvents();
      browser.events.Idle(std::chrono::milliseconds(50));
    }
    const std::vector<std::string>& blocked = browser.engine.BlockedRequests();
    if (!chromiumRefusesRemote) {
      for (const char* asked : {"/style.css", "/script.js", "/frame.html", "/fetch", "/xhr"}) {
        EXPECT_NE(std::find(blocked.begin(), blocked.end(), base + asked), blocked.end()) << asked;
      }
    }
    EXPECT_EQ(server.Connections(), 0);

    // The start page is a blank one: nothing is asked for.
    const std::size_t before = blocked.size();
    browser.reader.LoadStartPage();
    while (browser.engine.Busy()) browser.events.ProcessPendingEvents();
    EXPECT_EQ(browser.engine.BlockedRequests().size(), before);
  }
}

// A page without a folder of its own loads nothing but itself: not the style sheet, script and
// frame beside it, which a page in its folder loads.
TEST(BrowserEngineTest, APageWithoutLinkedFilesLoadsOnlyItself) {
  test::TempDir dir;
  dir.Write("hide.css", ".ad { display: none }");
  dir.Write("add.js", "document.querySelector('p').textContent = 'scripted'");
  dir.Write("frame.html", "<p>framed");
  dir.Write("page.html",
            "<!DOCTYPE html><link rel=stylesheet href=hide.css><body><p>text</p><p class=ad>ad</p>"
            "<iframe src=frame.html></iframe><script src=add.js></script></body>");
  for (const bool linked : {true, false}) {
    SCOPED_TRACE(linked ? "linked files" : "the page alone");
    BrowserReader browser;
    browser.engine.SetLinkedFiles(linked);
    EXPECT_EQ(browser.reader.GetPageText(dir / "page.html"), linked ? "scripted" : "text\n\nad");
    const std::vector<std::string>& blocked = browser.engine.BlockedRequests();
    for (const char* file : {"hide.css", "add.js", "frame.html"}) {
      const std::string url = "file://" + dir / file;
      EXPECT_EQ(std::find(blocked.begin(), blocked.end(), url) != blocked.end(), !linked) << file;
    }
  }
}

// With an input encoding every page reads in it whatever it declares, as the page of its own
// file: its linked sheet and script load beside it, and it knows its URL. A byte-order mark
// still decides; a page too large to hand over decoded is an error that names it, and the next
// page reads.
TEST(BrowserEngineTest, AnInputEncodingReadsPagesWhoseDeclarationIsWrong) {
  test::TempDir dir;
  dir.Write("hide.css", ".ad { display: none }");
  dir.Write("add.js", "document.body.append(location.pathname.endsWith('/page.html'))");
  // 中文 in GBK, under a declaration of UTF-8.
  dir.Write("page.html",
            "<meta charset=utf-8><link rel=stylesheet href=hide.css><p>\xD6\xD0\xCE\xC4</p>"
            "<p class=ad>ad</p><script src=add.js></script>");
  dir.Write("bom.html", "\xEF\xBB\xBF<meta charset=gbk><p>\xE4\xB8\xAD");  // 中 in UTF-8
  std::string big = "<meta charset=utf-8>";
  while (big.size() < (std::size_t{1} << 20)) big += "<p>\xD6\xD0\xCE\xC4</p>";
  dir.Write("big.html", big);
  BrowserReader browser;
  EXPECT_EQ(browser.reader.GetPageText(dir / "page.html"),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n\ntrue");
  browser.engine.SetInputEncoding("GBK");
  EXPECT_EQ(browser.reader.GetPageText(dir / "page.html"), "中文\n\ntrue");
  EXPECT_EQ(browser.reader.GetPageText(dir / "bom.html"), "中");
  try {
    browser.reader.GetPageText(dir / "big.html");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(dir / "big.html\". It is too large"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(browser.reader.GetPageText(dir / "bom.html"), "中");
  browser.engine.SetInputEncoding("");
  EXPECT_EQ(browser.reader.GetPageText(dir / "page.html"),
            "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n\ntrue");
}

// A page saved in UTF-8 under another declaration reads as UTF-8 in the browser too, the text
// the built-in engine gives, as the page of its own file: its style sheet loads beside it. A
// page in the encoding it declares reads in it. One too large to hand to Chromium decoded
// loads as its file, which Chromium reads as it declares, rather than fail.
TEST(BrowserEngineTest, APageOfUtf8TextUnderAnotherDeclarationReadsAsTheBuiltInEngineReadsIt) {
  test::TempDir dir;
  const std::string prose = "那天晚上雨下得很大，街上几乎没有行人。";
  const std::string page = "<link rel=stylesheet href=hide.css><p>" + prose +
                           "</p><p class=ad>广告</p><p>林远撑着一把旧伞。</p>";
  dir.Write("hide.css", ".ad { display: none }");
  dir.Write("utf8.html", "<meta charset=gb2312>" + page);
  dir.Write("big5.html", "<meta charset=big5>" + page);
  dir.Write("gbk.html", CodePage::Gbk().FromUtf8("<meta charset=gb2312>" + page));
  std::string big = "<meta charset=gb2312>";
  while (big.size() < (std::size_t{1} << 20)) big += "<p>" + prose + "</p>";
  dir.Write("big.html", big);
  const std::string text = prose + "\n\n林远撑着一把旧伞。\n";
  for (const char* engine : {"builtin", "browser"}) {
    SCOPED_TRACE(engine);
    const test::ProgramResult r =
        test::RunProgram({"text", "--engine", engine, "utf8.html", "big5.html", "gbk.html"},
                         test::ProgramRun().Folder(dir.path()));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, text + text + text);
  }
  BrowserReader browser;
  const std::string bigText = browser.reader.GetPageText(dir / "big.html");
  EXPECT_FALSE(bigText.empty());
  EXPECT_EQ(bigText.find(prose), std::string::npos);
  EXPECT_EQ(browser.reader.GetPageText(dir / "utf8.html"), prose + "\n\n林远撑着一把旧伞。");
}

// GBK pages read in the Encoding Standard's characters in the browser too, as the built-in
// engine reads them: Chromium alone reads A3A0, the ideographic space that indents a chapter's
// paragraphs as A1A1 does, and a hundred other codes as private-use characters, and four-byte
// codes under a GBK label as errors. So it does in frames it loads and in pages too large to
// hand it, whose characters are put back. A private-use character a page writes as a reference
// stays one, and a page's script in its encoding still reads in it.
TEST(BrowserEngineTest, GbkPagesReadInTheStandardsCharactersInBothEngines) {
  const auto gbk = [](std::string_view utf8) { return CodePage::Gbk().FromUtf8(utf8); };
  const std::string a3a0 = "\xA3\xA0";
  const auto chapter = [&](std::string_view declaration) {
    return "<meta charset=" + std::string(declaration) + "><title>" + gbk("第一章") +
           "</title><p>" + a3a0 + a3a0 + gbk("雨下了一夜。") + "<p>" + gbk("　　天亮时停了，") +
           a3a0 + gbk("街上还是湿的。");
  };
  const std::string chapterText = "　　雨下了一夜。\n\n　　天亮时停了，　街上还是湿的。";
  // Padding that no engine shows, to make the page too large to hand over.
  std::string comment = "<!--";
  while (comment.size() < (std::size_t{1} << 20)) comment += gbk("雨下了一夜。");
  comment += "-->";
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // the first is the page read
    std::string text;
  } cases[] = {
      {"Gbk", {{"page.html", chapter("gbk")}}, chapterText},
      {"Gb18030", {{"page.html", chapter("gb18030")}}, chapterText},
      {"Gb2312", {{"page.html", chapter("gb2312")}}, chapterText},
      // 刘䶮, a vertical comma, the euro sign, and 𠮷 in four bytes.
      {"RareCharacters",
       {{"page.html", "<meta charset=gb2312><p>" + gbk("刘") + "\xFE\x9F \xA6\xD9 \xA2\xE3 " +
                          "\x95\x34\xB2\x35"}},
       "刘䶮 ︐ € 𠮷"},
      {"TooLargeToHandOver", {{"page.html", chapter("gbk") + comment}}, chapterText},
      {"References",
       {{"page.html", "<meta charset=gbk><p>" + a3a0 + "&#xE5E5;&#xE78D;" + gbk("完")}},
       "　\uE5E5\uE78D完"},
      {"FramesInUtf8Page",
       {{"page.html",
         "<meta charset=utf-8><title>目录</title><frameset cols='20%,*,20%'><frame src=menu.html>"
         "<frame src=chapter.html><frame src=notes.html></frameset>"},
        {"menu.html", "<meta charset=utf-8><p>目录"},
        {"chapter.html", chapter("gbk")},
        {"notes.html", "<meta charset=gbk><p>" + gbk("注") + "&#xE5E5;"}},
       "目录\n" + chapterText + "\n注\uE5E5"},
  };
  test::TempDir dir;
  std::vector<std::string> pages;
  std::string expected;
  for (const auto& c : cases) {
    for (const auto& [name, bytes] : c.files) dir.Write(std::string(c.name) + "/" + name, bytes);
    pages.push_back(std::string(c.name) + "/" + c.files.front().first);
    expected += c.text + "\n";
  }
  // The page's main content is read again from its documents' markup, which holds the same.
  std::string mainContent[2];
  for (int i = 0; i < 2; ++i) {
    const char* engine = i == 0 ? "builtin" : "browser";
    SCOPED_TRACE(engine);
    std::vector<std::string> args = {"text", "--engine", engine};
    args.insert(args.end(), pages.begin(), pages.end());
    const test::ProgramResult r = test::RunProgram(args, test::ProgramRun().Folder(dir.path()));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, expected);
    args.push_back("--main-content");
    const test::ProgramResult main = test::RunProgram(args, test::ProgramRun().Folder(dir.path()));
    EXPECT_EQ(main.status, kExitOk) << main.err;
    mainContent[i] = main.out;
  }
  EXPECT_EQ(mainContent[1], mainContent[0]);
  EXPECT_NE(mainContent[0].find("　　雨下了一夜。"), std::string::npos) << mainContent[0];

  // The page's script, in GBK too, is read in the page's encoding.
  dir.Write("Script/write.js", gbk("document.body.append('脚本写的字')"));
  dir.Write("Script/page.html", chapter("gbk") + "<script src=write.js></script>");
  BrowserReader browser;
  EXPECT_EQ(browser.reader.GetPageText(dir / "Script/page.html"), chapterText + "\n\n脚本写的字");
}

// Every code reads in the browser as in the built-in engine, whose decoder is the standard's:
// the two-byte ones under each GBK declaration, in a page handed to Chromium and in one too
// large for that, and the four-byte ones of the BMP in a page handed to it. Left out are those
// of the C1 controls and noncharacters, which the built-in engine's parser replaces.
TEST(BrowserEngineTest, EveryGbkCodeReadsAsInTheBuiltInEngine) {
  // Words "CODE=" and the code, a line of them for each first byte (Chromium takes seconds over
  // a line each), after the case's name.
  const auto codesPage = [](const std::string& name, const char* declaration, bool fourByte,
                            bool tooLarge) {
    std::string page = std::string("<meta charset=") + declaration + "><pre>";
    char word[32];
    if (!fourByte) {
      for (int lead = 0x81; lead <= 0xFE; ++lead) {
        page += "\n" + name;
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
          if (trail == 0x7F) continue;
          std::snprintf(word, sizeof word, " %02X%02X=%c%c", lead, trail, lead, trail);
          page += word;
        }
      }
    } else {
      for (int pointer = 32; pointer < 39420; ++pointer) {
        if ((pointer >= 39012 && pointer <= 39043) || pointer >= 39418) continue;
        if (pointer == 32 || pointer % 200 == 0) page += "\n" + name;
        std::snprintf(word, sizeof word, " %05d=%c%c%c%c", pointer, 0x81 + pointer / 12600,
                      0x30 + pointer / 1260 % 10, 0x81 + pointer / 10 % 126, 0x30 + pointer % 10);
        page += word;
      }
    }
    page += "\n</pre>";
    if (tooLarge) {
      page += "<!--";
      while (page.size() < (std::size_t{3} << 19)) page += CodePage::Gbk().FromUtf8("中文");
      page += "-->";
    }
    return page;
  };
  const struct {
    const char* name;
    const char* declaration;
    bool fourByte;
    bool tooLarge;
  } cases[] = {
      {"TwoByteGbk", "gbk", false, false},
      {"TwoByteGb18030", "gb18030", false, false},
      {"TwoByteGb2312", "gb2312", false, false},
      {"FourByteGbk", "gbk", true, false},
      {"FourByteGb18030", "gb18030", true, false},
      {"TwoByteGbkTooLarge", "gbk", false, true},
      {"TwoByteGb18030TooLarge", "gb18030", false, true},
  };
  test::TempDir dir;
  std::vector<std::string> args = {"text", "--engine", "builtin"};
  for (const auto& c : cases) {
    dir.Write(std::string(c.name) + ".html",
              codesPage(c.name, c.declaration, c.fourByte, c.tooLarge));
    args.push_back(std::string(c.name) + ".html");
  }
  std::vector<std::string> words[2];
  for (int i = 0; i < 2; ++i) {
    args[2] = i == 0 ? "builtin" : "browser";
    const test::ProgramResult r = test::RunProgram(args, test::ProgramRun().Folder(dir.path()));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    std::size_t start = 0;
    for (std::size_t end = 0; end != std::string::npos; start = end + 1) {
      end = r.out.find_first_of(" \n", start);
      words[i].push_back(r.out.substr(start, end - start));
    }
  }
  ASSERT_EQ(words[1].size(), words[0].size());
  std::size_t differing = 0;
  std::string name;
  std::string shown;  // the first few, the built-in engine's word before the browser's
  for (std::size_t i = 0; i < words[0].size(); ++i) {
    if (words[0][i].find('=') == std::string::npos) name = words[0][i];
    if (words[1][i] == words[0][i]) continue;
    if (++differing <= 10) shown += name + " " + words[0][i] + " " + words[1][i] + "\n";
  }
  EXPECT_EQ(differing, 0u) << shown;
}

// Without scripts a page reads as saved: what its scripts would write is missing, its noscript
// content shows (parsed as elements, as with scripting off), and the engine still reads it.
TEST(BrowserEngineTest, APageWithoutScriptsReadsAsSaved) {
  test::TempDir dir;
  dir.Write("add.js", "document.querySelector('#out').textContent = 'from a file'");
  dir.Write("page.html",
            "<!DOCTYPE html><head><noscript><style>.js { display: none }</style></noscript>"
            "</head><body><p id=out>saved</p><p class=js>menu</p><script>"
            "document.body.append('inline');</script><noscript><p>Turn <b>scripts</b> on"
            "</p></noscript><script src=add.js></script></body>");
  for (const bool scripts : {true, false}) {
    SCOPED_TRACE(scripts ? "scripts" : "no scripts");
    BrowserReader browser;
    browser.engine.SetScripts(scripts);
    EXPECT_EQ(browser.reader.GetPageText(dir / "page.html"),
              scripts ? "from a file\n\nmenu\n\ninline" : "saved\n\nTurn scripts on");
  }
}

// The page is laid out in a desktop's window, as the built-in engine lays it out: neither a
// site's rules for phones nor those for wider screens apply (a page without a view had none).
TEST(BrowserEngineTest, APageIsLaidOutInADesktopsWindow) {
  test::TempDir dir;
  dir.Write("page.html",
            "<style>@media (max-width: 320px) { .wide { display: none } }"
            "@media (min-width: 1281px) { .desktop { display: none } }"
            "@media (max-width: 1279px) { .desktop { display: none } }"
            "@media not all and (min-height: 720px) { .desktop { display: none } }"
            ".phone { display: none } @media (max-width: 320px) { .phone { display: block } }"
            "</style><p class=wide>wide</p><p class=desktop>1280x720</p><p class=phone>phone</p>");
  BrowserReader browser;
  browser.engine.SetScripts(false);
  EXPECT_EQ(browser.reader.GetPageText(dir / "page.html"), "wide\n\n1280x720");
}

// content-visibility: auto leaves what lies off screen unrendered until it is scrolled to: the
// page is read whole, as the built-in engine reads it, whichever sheet sets it, while what
// content-visibility: hidden skips stays out in both.
TEST(BrowserEngineTest, ContentOffScreenIsReadAsInTheBuiltInEngine) {
  test::TempDir dir;
  dir.Write("auto.css", ".far { content-visibility: auto; contain-intrinsic-size: 1px 5000px }");
  dir.Write("imports.css", "@import url(auto.css);");
  const std::string body =
      "<p>top</p><div style='height: 20000px'>spacer</div><section class=far><p>far away</p>"
      "</section><div style='content-visibility: hidden'>skipped</div><p>end</p>";
  const struct {
    const char* name;
    std::string head;
    std::string body;
  } kPages[] = {
      {"linked", "<link rel=stylesheet href=auto.css>", body},
      {"imported", "<link rel=stylesheet href=imports.css>", body},
      {"imported by a style element", "<style>@import url(auto.css);</style>", body},
      {"media", "<style>@media screen { .far { content-visibility: auto } }</style>", body},
      {"attribute", "",
       "<p>top</p><div style='height: 20000px'>spacer</div><section "
       "style='content-visibility: auto'><p>far away</p></section><div "
       "style='content-visibility: hidden'>skipped</div><p>end</p>"},
  };
  BrowserReader browser;
  browser.engine.SetScripts(false);
  for (const auto& page : kPages) {
    SCOPED_TRACE(page.name);
    std::string name = std::string(page.name) + ".html";
    std::replace(name.begin(), name.end(), ' ', '-');
    const std::string html = "<!DOCTYPE html><head>" + page.head + "</head><body>" + page.body;
    dir.Write(name, html);
    const std::string expected = "top\n\nspacer\n\nfar away\n\nend";
    EXPECT_EQ(browser.reader.GetPageText(dir / name), expected);
    const SheetFiles files{RealFileSystem(), CodePage::Utf8(), dir / name};
    EXPECT_EQ(PageBodyText(html, &files).value_or(""), expected);
  }
}

TEST(BrowserEngineTest, AFailedLoadRaisesTheEnginesReasonInTheNarrowCodePage) {
  // The page's name, 中文, in each code page: the message names it in the same bytes.
  const struct {
    const char* name;
    CodePage cp;
    std::string page;
  } cases[] = {{"Utf8", CodePage::Utf8(), "missing-\xE4\xB8\xAD\xE6\x96\x87.html"},
               {"Gbk", CodePage::Gbk(), "missing-\xD6\xD0\xCE\xC4.html"}};
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BrowserReader browser(true, c.cp);
    try {
      browser.reader.GetPageText(dir / c.page);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      const std::string text = e.what();
      EXPECT_EQ(text.rfind("Cannot load page \"" + dir / c.page + "\". ", 0), 0u) << text;
    }
  }
}

TEST(BrowserEngineTest, APageThatTriesToLeaveKeepsItsOwnText) {
  Listener server;
  const std::string remote = "http://127.0.0.1:" + std::to_string(server.port()) + "/m";
  const struct {
    const char* name;
    std::string page;
    std::string text;
    const char* file = nullptr;  // the page's file, when not named after the case
  } cases[] = {
      {"ScriptInTheHeadSetsHref",
       "<head><script>location.href = '" + remote + "'</script></head><body><p>own text</p>",
       "own text"},
      {"ScriptInTheBodySetsHref",
       "<p>own text</p><script>location.href = '" + remote + "'</script><p>more</p>",
       "own text\n\nmore"},
      {"ReplaceAfterATimeout",
       "<p>own text</p><script>setTimeout(() => location.replace('" + remote + "'), 0)</script>",
       "own text"},
      {"WindowLocation", "<p>own text</p><script>window.location = 'other.html'</script>",
       "own text"},
      {"RefreshToARemotePage",
       "<meta http-equiv=refresh content='0;url=" + remote + "'><p>own text</p>", "own text"},
      {"RefreshToAnotherLocalPage",
       "<meta http-equiv=refresh content='0;url=other.html'><p>own text</p>", "own text"},
      {"RefreshToItself", "<meta http-equiv=refresh content=0><p>own text</p>", "own text"},
      {"Reload", "<p>own text</p><script>location.reload()</script>", "own text"},
      {"FormSubmitsItself",
       "<p>own text</p><form id=f action='" + remote +
           "' method=post><input name=a value=b></form><script>f.submit()</script>",
       "own text"},
      {"FormSubmitsItselfLater",
       "<p>own text</p><form id=f action='other.html'></form>"
       "<script>setTimeout(() => f.submit(), 0)</script>",
       "own text"},
      {"WindowOpen",
       "<p>own text</p><script>window.open('" + remote + "'); window.open('other.html')</script>",
       "own text"},
      {"FrameSendsTheTopElsewhere", "<p>own text</p><iframe src='leaves.html'></iframe>",
       "own text"},
      {"FragmentChange", "<p id=x>own text</p><script>location.hash = 'x'</script>", "own text"},
      {"StopsItsOwnLoad", "<p>own text</p><script>window.stop()</script><p>never parsed</p>",
       "own text"},
      {"GoesBackInHistory", "<p>own text</p><script>history.back()</script>", "own text"},
      // The same file again, changed, while its first load may still be under way: the
      // document still shown when the next load starts is not the next page.
      {"PostsAFormThenChanges",
       "<p>first text</p><form id=f action='" + remote +
           "' method=post></form><script>f.submit()</script>",
       "first text"},
      {"ChangedAfterItPostedAForm", "<p>second text</p>", "second text", "PostsAFormThenChanges"},
  };
  test::TempDir dir;
  dir.Write("other.html", "<p>other page</p>");
  dir.Write("leaves.html", "<script>top.location.href = '" + remote + "'</script>");
  BrowserReader browser;
  // A page that is never reported read fails here instead of blocking the run.
  browser.reader.SetPageTimeout(std::chrono::seconds(20));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = std::string(c.file != nullptr ? c.file : c.name) + ".html";
    dir.Write(page, c.page);
    try {
      EXPECT_EQ(browser.reader.GetPageText(dir / page), c.text);
    } catch (const Error& e) {
      ADD_FAILURE() << e.what();
    }
  }
  // What the pages tried late has its turn too.
  for (int i = 0; i < 40; ++i) {
    browser.events.ProcessPendingEvents();
    browser.events.Idle(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(server.Connections(), 0);
}

// The browser's page processes: Chromium's zygotes are children of this process, and the page
// processes they fork are its grandchildren.
std::vector<pid_t> PageProcesses() {
  std::vector<pid_t> pages;
  for (const pid_t child : test::ChildrenOf(getpid())) {
    for (const pid_t grandchild : test::ChildrenOf(child)) pages.push_back(grandchild);
  }
  return pages;
}

int KillPageProcesses(int signal = SIGKILL) {
  int killed = 0;
  for (const pid_t pid : PageProcesses()) {
    if (kill(pid, signal) == 0) ++killed;
  }
  return killed;
}

TEST(BrowserEngineTest, APageWhoseProcessDiesRaisesInsteadOfWaitingForEver) {
  // The window's wait has no time limit: the end of the page's process must end it.
  test::TempDir dir;
  dir.Write("endless.html", "<body><script>for (;;) {}</script>");
  BrowserReader browser;
  int killed = 0;
  QTimer::singleShot(1000, [&] { killed = KillPageProcesses(); });
  try {
    browser.reader.GetPageText(dir / "endless.html");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(
        std::string(e.what()).rfind(
            "Cannot load page \"" + dir / "endless.html" + "\". The browser's page process ", 0),
        0u)
        << e.what();
  }
  EXPECT_GT(killed, 0);
  // The engine reads the next page with a new process.
  dir.Write("fine.html", "<p>fine</p>");
  EXPECT_EQ(browser.reader.GetPageText(dir / "fine.html"), "fine");
}

// Handles the events of ms milliseconds, or fewer once done says so.
void Pump(
    QtEventQueue& events, int ms, const std::function<bool()>& done = [] { return false; }) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < end) {
    events.ProcessPendingEvents();
    events.Idle(std::chrono::milliseconds(20));
  }
}

// A click in the page, as a user's: what a page may do only then (open a window, a file
// chooser, full screen, ask before it is left) it can do now.
void ClickThePage() {
  for (QWidget* widget : QApplication::allWidgets()) {
    if (!widget->inherits("QWebEngineView") || widget->focusProxy() == nullptr) continue;
    QWidget* target = widget->focusProxy();
    const QPointF at(10, 10);
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
  }
}

// Nothing a page does holds the engine: what would wait for a user is answered at once, a page
// past its time or whose process dies is given up, and the next page reads as it should.
TEST(BrowserEngineTest, AHostilePageLeavesTheEngineReadyForTheNext) {
  enum class Then { Nothing, Click, CrashItsProcess };
  const struct {
    const char* name;
    const char* page;
    std::string text;             // the hostile page's own, when it reads
    const char* error = nullptr;  // or the start of its error, the page named for {page}
    Then then = Then::Nothing;    // done once it has read
    const char* said = nullptr;   // what its console says when its click has been handled
  } cases[] = {
      {"Alert", "<p>before</p><script>alert('hello')</script><p>after</p>", "before\n\nafter"},
      {"Confirm", "<p id=o></p><script>o.textContent = 'confirm ' + confirm('sure?')</script>",
       "confirm false"},
      {"Prompt",
       "<p id=o></p><script>o.textContent = 'prompt ' + prompt('name?', 'default')</script>",
       "prompt null"},
      {"AlertOnLoad", "<p>text</p><script>onload = () => alert('loaded')</script>", "text"},
      {"AlertsForEver", "<p>text</p><script>setInterval(() => alert('again'), 10)</script>",
       "text"},
      {"Print", "<p>text</p><script>print()</script>", "text"},
      {"OpensWindows",
       "<p>text</p><script>window.open('other.html'); onclick = () => { "
       "window.open('other.html', '', 'popup'); window.open('other.html'); "
       "console.log('clicked') }</script>",
       "text", nullptr, Then::Click, "clicked"},
      {"PrintOnClick",
       "<p>text</p><script>onclick = () => { print(); console.log('clicked') }</script>", "text",
       nullptr, Then::Click, "clicked"},
      {"FileChooser",
       "<p>text</p><input type=file id=f><script>onclick = () => { f.click(); "
       "console.log('clicked') }</script>",
       "text", nullptr, Then::Click, "clicked"},
      {"FullScreen",
       "<p>text</p><script>onclick = () => document.documentElement.requestFullscreen().then("
       "() => console.log('full screen'), () => console.log('refused'))</script>",
       "text", nullptr, Then::Click, "refused"},
      {"AsksBeforeItIsLeft",
       "<p>text</p><script>onbeforeunload = (e) => { e.preventDefault(); "
       "return e.returnValue = 'stay'; }; onclick = () => console.log('clicked')</script>",
       "text", nullptr, Then::Click, "clicked"},
      {"BusyLoop", "<p>text</p><script>while (true) {}</script>", "",
       "Page \"{page}\" takes longer than 3 s"},
      {"BusyLoopAfterAnAlert", "<p>text</p><script>alert('x'); while (true) {}</script>", "",
       "Page \"{page}\" takes longer than 3 s"},
      {"Crash", "<p>text</p><script>while (true) {}</script>", "",
       "Cannot load page \"{page}\". The browser's page process crashed", Then::CrashItsProcess},
  };
  test::TempDir dir;
  dir.Write("other.html", "<p>other page</p>");
  BrowserReader browser;
  std::vector<std::string> said;
  browser.engine.SetConsoleHandler([&](std::string_view line) { said.emplace_back(line); });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = dir / (std::string(c.name) + ".html");
    dir.Write(std::string(c.name) + ".html", c.page);
    said.clear();
    // A page that never ends is given up at the limit; for the others it only guards the test.
    const bool endless =
        c.error != nullptr && std::string_view(c.error).find("takes longer") != std::string::npos;
    browser.reader.SetPageTimeout(std::chrono::seconds(endless ? 3 : 60));
    if (c.then == Then::CrashItsProcess) {
      QTimer::singleShot(500, [] { KillPageProcesses(SIGSEGV); });
    }
    try {
      EXPECT_EQ(browser.reader.GetPageText(page), c.text);
      EXPECT_EQ(c.error, nullptr) << "no error";
    } catch (const Error& e) {
      const std::string error = e.what();
      if (c.error == nullptr) {
        ADD_FAILURE() << error;
      } else {
        std::string expected = c.error;
        expected.replace(expected.find("{page}"), 6, page);
        EXPECT_EQ(error.rfind(expected, 0), 0u) << error;
      }
    }
    if (c.then == Then::Click) {
      ClickThePage();
      Pump(browser.events, 5000, [&] {
        return std::any_of(said.begin(), said.end(), [&](const std::string& line) {
          return line.ends_with(std::string(": ") + c.said);
        });
      });
      EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const std::string& line) {
        return line.ends_with(std::string(": ") + c.said);
      })) << c.said;
    }
    const std::string next = std::string("after ") + c.name;
    dir.Write(std::string(c.name) + "-next.html", "<p>" + next + "</p>");
    try {
      EXPECT_EQ(browser.reader.GetPageText(dir / (std::string(c.name) + "-next.html")), next);
    } catch (const Error& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// The window's stop and the time limit: the page ends at once, and so does its process, with
// nothing reported; the next page is read.
TEST(BrowserEngineTest, StopEndsThePageAndItsProcess) {
  test::TempDir dir;
  dir.Write("busy.html", "<p>busy</p><script>while (true) {}</script>");
  dir.Write("next.html", "<p>next</p>");
  QtEventQueue events;
  BrowserEngine engine(CodePage::Utf8());
  int reports = 0;
  engine.SetOnDocumentComplete([&] { ++reports; });
  engine.Navigate(dir / "busy.html");
  // The busy page's process is the one that uses the processor.
  pid_t busy = 0;
  Pump(events, 10000, [&] {
    for (const pid_t pid : PageProcesses()) {
      if (test::ProcessCpuTime(pid) >= std::chrono::milliseconds(500)) busy = pid;
    }
    return busy != 0;
  });
  ASSERT_NE(busy, 0);
  engine.Stop();
  EXPECT_FALSE(engine.Busy());
  Pump(events, 5000, [&] {
    const char state = test::ProcessState(busy);
    return state == 'Z' || state == '?';
  });
  EXPECT_TRUE(test::ProcessState(busy) == 'Z' || test::ProcessState(busy) == '?')
      << test::ProcessState(busy);
  EXPECT_EQ(reports, 0);
  PageReader reader(engine, events, CodePage::Utf8());
  reader.SetPageTimeout(std::chrono::seconds(60));
  EXPECT_EQ(reader.GetPageText(dir / "next.html"), "next");
  EXPECT_EQ(reports, 0);
}

// A page is found by its path's own bytes, whatever the code page of the names: a GBK name
// under a UTF-8 locale, signs that a URL escapes. Its linked files are found beside it, and
// when it loads alone it is still its own one file.
TEST(BrowserEngineTest, APageIsFoundByItsPathsOwnBytes) {
  const struct {
    const char* name;
    CodePage cp;
    std::string file;  // the name of the page and of its folder
  } cases[] = {
      {"Utf8", CodePage::Utf8(), "\xE4\xB8\xAD\xE6\x96\x87"},
      {"GbkUnderUtf8", CodePage::Utf8(), "\xD6\xD0\xCE\xC4"},
      {"Gbk", CodePage::Gbk(), "\xD6\xD0\xCE\xC4"},
      {"NoCharacter", CodePage::Utf8(), "\xFF\x80"},
      {"Signs", CodePage::Utf8(), "a b#c%d?e!f&g+h;i=j'k(l)m,n@o[p]q~r"},
  };
  test::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string page = c.file + "/" + c.file + ".html";
    dir.Write(c.file + "/hide.css", ".ad { display: none }");
    const std::string text = std::string("found ") + c.name;
    dir.Write(page, "<link rel=stylesheet href=hide.css><p>" + text + "</p><p class=ad>ad</p>");
    for (const bool linked : {true, false}) {
      SCOPED_TRACE(linked ? "linked files" : "the page alone");
      BrowserReader browser(true, c.cp);
      browser.engine.SetLinkedFiles(linked);
      browser.reader.SetPageTimeout(std::chrono::seconds(20));
      try {
        EXPECT_EQ(browser.reader.GetPageText(dir / page), linked ? text : text + "\n\nad");
      } catch (const Error& e) {
        ADD_FAILURE() << e.what();
      }
    }
  }
}

TEST(BrowserEngineTest, APageThatNeverFinishesStopsTheRunAtTheTimeLimit) {
  test::TempDir dir;
  dir.Write("site/f/endless.html", "<body><p>text</p><script>for (;;) {}</script>");
  const test::ConvertResult r =
      test::ConvertProcess({dir / "site", "--engine", "browser", "--page-timeout", "2"});
  EXPECT_EQ(r.status, kExitError) << r.err;
  EXPECT_NE(r.err.find("Page \"" + dir / "site/f/endless.html" + "\" takes longer than 2 s"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(dir.Exists("site/f/endless.txt"));
}

TEST(BrowserEngineTest, StandardErrorCarriesOnlyTheProgramsOwnMessages) {
  // Run as from a plain shell, where Qt and Chromium have most to say about their set-up.
  const struct {
    const char* name;
    const char* page;
    std::vector<std::string> options;
    int status;
    std::string line;  // the one line written, up to where it may vary
  } cases[] = {
      {"Done",
       "<body><p>text</p><script>console.log('hello from the page'); notDefined();</script>",
       {},
       kExitOk,
       "1 page converted, 0 skipped, 1 file written, "},
      {"Error",
       "<body><p>text</p><script>console.log('hello from the page'); for (;;) {}</script>",
       {"--page-timeout", "2"},
       kExitError,
       "quorvel convert: Page \"{page}\" takes longer than 2 s to read; reading it was "
       "stopped\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    dir.Write("site/f/page.html", c.page);
    std::vector<std::string> args = {dir / "site", "--engine", "browser"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    test::ProcessLimits plain;
    plain.environment = PlainEnvironment();
    const test::ConvertResult r = test::ConvertProcess(args, plain);
    EXPECT_EQ(r.status, c.status) << r.err;
    std::string line = c.line;
    if (const std::size_t at = line.find("{page}"); at != std::string::npos)
      line.replace(at, 6, dir / "site/f/page.html");
    EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

// quorvel text with the browser: a page from standard input, spooled into the temporary
// folder, reads no file that lies there; the same page in its folder reads its sheet.
TEST(BrowserEngineTest, TextOfStandardInputReadsNoFileBesideItsSpooledPage) {
  test::TempDir dir;
  dir.Write("tmp/hide.css", ".ad { display: none }");
  dir.Write("site/hide.css", ".ad { display: none }");
  const std::string page = "<link rel=stylesheet href=hide.css><p>text<p class=ad>ad";
  dir.Write("site/p.html", page);
  test::ProgramResult r = test::RunProgram({"text", "--engine", "browser", dir / "site/p.html"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "text\n");
  // The temporary folder by its absolute path, or by one relative to the working folder.
  const test::ProgramRun runs[] = {
      test::ProgramRun().Environment({"TMPDIR=" + dir / "tmp"}),
      test::ProgramRun().Environment({"TMPDIR=tmp"}).Folder(dir.path())};
  for (const test::ProgramRun& run : runs) {
    SCOPED_TRACE(run.environment[0]);
    r = test::RunProgram({"text", "--engine=browser", "--encoding", "utf-8-bom"},
                         test::ProgramRun(run).Input(page));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "\xEF\xBB\xBFtext\n\nad\n");
  }
  // Qt may leave a runtime folder of its own there; no file of ours stays.
  for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) {
    EXPECT_FALSE(e.path().filename().string().starts_with("quorvel-")) << e.path();
  }
}

// quorvel text with the browser goes on past a page that holds it or kills its process, naming
// it, to the next, and finds a page by its name's own bytes under a UTF-8 locale.
TEST(BrowserEngineTest, TextGoesPastAHostilePageToTheNext) {
  const struct {
    const char* name;
    std::string file;
    const char* page;
    const char* limit;  // --page-timeout
    std::string out;
    const char* err;  // the line that names the page, {page}
    const char* chromiumFlags = "";
  } cases[] = {
      {"BusyLoop", "busy.html", "<p>busy</p><script>while (true) {}</script>", "5", "next\n",
       "quorvel: {page}: takes longer than 5 s to read; reading it was stopped\n"},
      // A small heap for the page's scripts, which this one fills; the browser may say so too.
      {"OutOfMemory", "hog.html",
       "<p>hog</p><script>const a = []; for (;;) a.push(new Array(1e6).fill(1.5))</script>", "60",
       "next\n", "quorvel: {page}: Cannot load page \"{page}\". The browser's page process crashed",
       "--js-flags=--max-old-space-size=64"},
      {"Alert", "alert.html", "<p>alert</p><script>alert(1)</script>", "60", "alert\nnext\n", ""},
      {"GbkName", "\xD6\xD0\xCE\xC4.html", "<p>gbk</p>", "60", "gbk\nnext\n", ""},
  };
  test::TempDir dir;
  dir.Write("next.html", "<p>next</p>");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.Write(c.file, c.page);
    const test::ProgramResult r = test::RunProgram(
        {"text", "--engine", "browser", "--page-timeout", c.limit, dir / c.file, dir / "next.html"},
        test::ProgramRun().Environment(
            {"LC_ALL=C.UTF-8", std::string("QTWEBENGINE_CHROMIUM_FLAGS=") + c.chromiumFlags}));
    EXPECT_EQ(r.status, *c.err == '\0' ? kExitOk : kExitError) << r.err;
    EXPECT_EQ(r.out, c.out);
    std::string err = c.err;
    for (std::size_t at; (at = err.find("{page}")) != std::string::npos;)
      err.replace(at, 6, dir / c.file);
    if (*c.chromiumFlags == '\0') {
      EXPECT_EQ(r.err, err);
    } else {
      EXPECT_NE(r.err.find(err), std::string::npos) << r.err;
    }
  }
}

// Frameset pages and binary files read as the built-in engine reads them: a frameset's text is
// its frames' texts (Chromium's own for a frameset document is empty), with the same bounds on
// what frames may show; a file of binary data is named as no web page, and a frame of one
// stays blank.
TEST(BrowserEngineTest, FramesetsAndBinaryFilesReadAsTheBuiltInEngineReadsThem) {
  using namespace std::string_literals;
  test::TempDir dir;
  const std::string png = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR"s;
  const std::pair<const char*, std::string> files[] = {
      {"frames.html",
       "<frameset rows='80,*'><frame src=top.html><frameset cols='180,*'><frame src=menu.html>"
       "<frame src='pages/story.html#top'></frameset><noframes>no frames</noframes></frameset>"},
      {"top.html", "<h1>Banner</h1><img src=logo.png alt=logo>"},
      {"menu.html", "<ul><li><a href=a.html>home</a><li>news</ul>"},
      {"pages/story.html",
       "<link rel=stylesheet href=story.css><h1>Story</h1><p class=ad>ad<p>text"},
      {"pages/story.css", ".ad { display: none }"},
      {"loop.html",
       "<frameset><frame src=loop.html><frame src=missing.html><frame src=logo.png>"
       "<frame src=photo.html><frame src=inner.html></frameset>"},
      {"inner.html", "<frameset><frame src=loop.html><frame src=menu.html></frameset>"},
      {"logo.png", png},
      {"photo.html", png},
      {"deep.html", "<frameset><frame src=1.html></frameset>"},
      {"1.html", "<frameset><frame src=2.html><frame src=level1.html></frameset>"},
      {"level1.html", "level 1"},
      {"2.html", "<frameset><frame src=3.html><frame src=level2.html></frameset>"},
      {"level2.html", "level 2"},
      {"3.html", "<frameset><frame src=4.html><frame src=level3.html></frameset>"},
      {"level3.html", "level 3"},
      {"4.html", "<frameset><frame src=5.html><frame src=level4.html></frameset>"},
      {"level4.html", "level 4"},
      {"5.html", "<frameset><frame src=level5.html></frameset>"},
      {"level5.html", "level 5"},
      {"iframe.html", "<p>page</p><iframe src=menu.html></iframe>"},
      // Frames only show page files beside the page: not the user's other files.
      {"in/elsewhere.html",
       "<frameset><frame src=../outside/secret.html><frame src='" + dir / "outside/secret.html" +
           "'><frame src='file://" + dir / "outside/secret.html" +
           "'><frame src=../menu.html><frame src=notes.txt><frame src=sub/news.htm></frameset>"},
      {"in/notes.txt", "notes"},
      {"in/sub/news.htm", "news below"},
      {"outside/secret.html", "secret"},
  };
  for (const auto& [name, bytes] : files) dir.Write(name, bytes);
  const std::vector<std::string> pages = {"frames.html", "loop.html",   "photo.html",
                                          "deep.html",   "iframe.html", "in/elsewhere.html"};
  const std::string expected =
      "Banner\nhome\nnews\nStory\n\ntext\n"
      "home\nnews\n"
      "level 4\nlevel 3\nlevel 2\nlevel 1\n"
      "page\n"
      "news below\n";
  const std::string err =
      "quorvel: photo.html: is not a web page: its first bytes are binary data, not text\n";
  for (const char* engine : {"builtin", "browser"}) {
    SCOPED_TRACE(engine);
    std::vector<std::string> args = {"text", "--engine", engine};
    args.insert(args.end(), pages.begin(), pages.end());
    const test::ProgramResult r = test::RunProgram(args, test::ProgramRun().Folder(dir.path()));
    EXPECT_EQ(r.status, kExitError);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, err);
  }
  // A saved site's frameset, which the built-in engine reads against Chromium's text of each
  // frame's page.
  const std::string frames = std::string(QUORVEL_SOURCE_DIR) + "/tests/engine/frames/";
  BrowserReader browser;
  EXPECT_EQ(browser.reader.GetPageText(frames + "frameset.html"),
            RealFileSystem().ReadFile(frames + "top.chromium.txt") + "\n" +
                RealFileSystem().ReadFile(frames + "menu.chromium.txt") + "\n" +
                RealFileSystem().ReadFile(frames + "content/news.chromium.txt"));
}

// A page's scripts read as data only files in the page's folder or below it: a saved page
// cannot copy the user's other files into its text, by a relative path or a file URL.
TEST(BrowserEngineTest, AScriptReadsNoFileOutsideThePagesFolder) {
  test::TempDir dir;
  dir.Write("outside/secret.txt", "secret");
  dir.Write("in/sub/data.txt", "beside");
  dir.Write("in/xhr.html",
            "<p id=o></p><script>"
            "function get(u) { try { const r = new XMLHttpRequest(); r.open('GET', u, false);"
            "  r.send(); return r.responseText; } catch (e) { return 'blocked'; } }"
            "document.getElementById('o').textContent = [get('sub/data.txt'),"
            "  get('../outside/secret.txt'), get('file://" +
                dir / "outside/secret.txt" +
                "')].join(' ');"
                "</script>");
  const test::ProgramResult r = test::RunProgram({"text", "--engine", "browser", "in/xhr.html"},
                                                 test::ProgramRun().Folder(dir.path()));
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "beside blocked blocked\n");
}

// --no-scripts reaches the browser of both commands and their worker-less runs.
TEST(BrowserEngineTest, NoScriptsReadsPagesAsSavedInBothCommands) {
  test::TempDir dir;
  dir.Write("site/f/page.html",
            "<p id=p>saved</p><script>document.getElementById('p').textContent = 'run'</script>");
  for (const bool scripts : {true, false}) {
    SCOPED_TRACE(scripts ? "scripts" : "no scripts");
    std::vector<std::string> args = {dir / "site", "--engine", "browser"};
    if (!scripts) args.push_back("--no-scripts");
    const test::ConvertResult convert = test::ConvertProcess(args);
    EXPECT_EQ(convert.status, kExitOk) << convert.err;
    EXPECT_EQ(dir.Read("site/f/page.txt"), scripts ? "run\r\n" : "saved\r\n");
    args[0] = dir / "site/f/page.html";
    args.insert(args.begin(), "text");
    const test::ProgramResult text = test::RunProgram(args);
    EXPECT_EQ(text.status, kExitOk) << text.err;
    EXPECT_EQ(text.out, scripts ? "run\n" : "saved\n");
  }
}

// --input-encoding reaches the browser of both commands, the page of standard input too.
TEST(BrowserEngineTest, InputEncodingReachesTheBrowserInBothCommands) {
  test::TempDir dir;
  const std::string page = "<meta charset=utf-8><p>\xD6\xD0\xCE\xC4";  // 中文 in GBK
  dir.Write("site/f/page.html", page);
  const test::ConvertResult convert =
      test::ConvertProcess({dir / "site", "--engine", "browser", "--input-encoding", "gb2312"});
  EXPECT_EQ(convert.status, kExitOk) << convert.err;
  EXPECT_EQ(dir.Read("site/f/page.txt"), "中文\r\n");
  for (const std::string& file : {dir / "site/f/page.html", std::string("-")}) {
    const test::ProgramResult text =
        test::RunProgram({"text", "--engine=browser", "--input-encoding=gbk", file},
                         test::ProgramRun().Input(page).Environment({"LC_ALL=C.UTF-8"}));
    EXPECT_EQ(text.status, kExitOk) << text.err;
    EXPECT_EQ(text.out, "中文\n") << file;
  }
}

TEST(BrowserEngineTest, VerboseLetsThePagesConsoleThrough) {
  test::TempDir dir;
  dir.Write("site/f/page.html",
            "<body><p>text</p><script>console.log('hello from the page'); notDefined();</script>");
  test::ProcessLimits plain;
  plain.environment = PlainEnvironment();
  const test::ConvertResult r =
      test::ConvertProcess({dir / "site", "--engine", "browser", "--verbose"}, plain);
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.err.find("hello from the page"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("notDefined is not defined"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("1 page converted"), std::string::npos) << r.err;
}

// A news page in GBK that says so, whose article a script builds at load between its navigation
// and its footer; a linked sheet in its resource folder hides the article's share line.
constexpr char kStoryPage[] =
    "<!DOCTYPE html><html><head><meta charset=gbk><title>游行</title>"
    "<link rel=stylesheet href=story_files/story.css></head><body>"
    "<div class=nav><a href=/>首页</a> <a href=/world>国际</a> <a href=/sport>体育</a></div>"
    "<div id=main><noscript>请打开脚本</noscript></div>"
    "<div class=footer>版权所有 2026 <a href=/about>关于我们</a></div><script>"
    "addEventListener('DOMContentLoaded', () => {"
    "  const article = document.createElement('article');"
    "  const h = document.createElement('h1');"
    "  h.textContent = '雨后的游行';"
    "  article.appendChild(h);"
    "  const p = '<p>游行在清晨开始，雨刚刚停下，街道还是湿的。人们都出来观看，到了中午，广场上"
    "已经挤满了人。</p>';"
    "  article.innerHTML += p + '<p class=share>分享到微博</p>' + p + p;"
    "  document.getElementById('main').appendChild(article);"
    "});</script></body></html>";
constexpr char kStoryArticle[] =
    "雨后的游行\n\n"
    "游行在清晨开始，雨刚刚停下，街道还是湿的。人们都出来观看，到了中午，广场上已经挤满了人。\n\n"
    "游行在清晨开始，雨刚刚停下，街道还是湿的。人们都出来观看，到了中午，广场上已经挤满了人。\n\n"
    "游行在清晨开始，雨刚刚停下，街道还是湿的。人们都出来观看，到了中午，广场上已经挤满了人。\n";

void WriteStory(const test::TempDir& dir, const std::string& folder) {
  dir.Write(folder + "/story.html", CodePage::Gbk().FromUtf8(kStoryPage));
  dir.Write(folder + "/story_files/story.css", ".share { display: none }");
}

// --main-content with the browser finds the article in the document the page's script built,
// in the page's own encoding however its markup is read again, with its linked sheet; the
// built-in engine, which runs no script, and the browser without scripts find none.
TEST(BrowserEngineTest, MainContentIsTheArticleThePagesScriptBuilt) {
  test::TempDir dir;
  WriteStory(dir, "news");
  const struct {
    const char* name;
    std::vector<std::string> options;
    std::string out;
  } cases[] = {
      {"browser", {"--engine", "browser", "--main-content"}, kStoryArticle},
      {"browser, whole body",
       {"--engine", "browser"},
       std::string("首页 国际 体育\n") + kStoryArticle + "\n版权所有 2026 关于我们\n"},
      {"built-in",
       {"--engine", "builtin", "--main-content"},
       "首页 国际 体育\n版权所有 2026 关于我们\n"},
      {"browser without scripts",
       {"--engine", "browser", "--main-content", "--no-scripts"},
       "首页 国际 体育\n请打开脚本\n版权所有 2026 关于我们\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"text", "news/story.html"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const test::ProgramResult r = test::RunProgram(
        args, test::ProgramRun().Folder(dir.path()).Environment({"LC_ALL=C.UTF-8"}));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

// Rules a page's script adds through the CSS object model (insertRule into a style element, as
// CSS-in-JS libraries do, and constructed sheets) hide in its main content what they hide in the
// browser's whole text, though no markup holds them.
TEST(BrowserEngineTest, RulesAPagesScriptAddsHideTheirElementsInItsMainContent) {
  test::TempDir dir;
  std::string paragraphs;
  for (int i = 0; i < 4; ++i) {
    paragraphs +=
        "<p>The harbour froze for the first time in forty years, and the ferries stayed in "
        "port while children skated between the moored boats.</p>";
  }
  dir.Write(
      "news/cold.html",
      "<!DOCTYPE html><html><head><title>Cold</title><style id=s></style></head><body>"
      "<div class=nav><a href=/>Home</a> <a href=/world>World</a></div><article>" +
          paragraphs.substr(0, paragraphs.size() / 2) +
          "<p class=promo>The mayor walked out to the north pier at noon, and said little.</p>" +
          paragraphs.substr(paragraphs.size() / 2) +
          "<p class=tip>Schools will reopen on Monday, once the roads are cleared of "
          "ice.</p></article><script>"
          "document.getElementById('s').sheet.insertRule('.promo { display: none }');"
          "const sheet = new CSSStyleSheet();"
          "sheet.replaceSync('.tip { display: none }');"
          "document.adoptedStyleSheets = [sheet];"
          "</script></body></html>");
  for (const char* option : {"--main-content", ""}) {
    SCOPED_TRACE(option);
    std::vector<std::string> args = {"text", "news/cold.html", "--engine", "browser"};
    if (*option != '\0') args.push_back(option);
    const test::ProgramResult r = test::RunProgram(
        args, test::ProgramRun().Folder(dir.path()).Environment({"LC_ALL=C.UTF-8"}));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.out.find("children skated"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("north pier"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Schools will reopen"), std::string::npos) << r.out;
  }
}

// A page without scripts has one main content, whichever engine reads it: the browser's
// document read again gives what its file gives, a frameset's frame with the most text included.
TEST(BrowserEngineTest, AStaticPagesMainContentIsTheSameInBothEngines) {
  const std::string source = QUORVEL_SOURCE_DIR;
  const std::vector<std::string> pages = {
      source + "/tests/engine/pages/article-gbk-undeclared.html",
      source + "/tests/engine/pages/blog-utf8.html", source + "/tests/engine/pages/portal.html",
      source + "/tests/engine/frames/frameset.html"};
  std::string texts[2];
  for (int i = 0; i < 2; ++i) {
    std::vector<std::string> args = {"text", "--main-content", "--engine",
                                     i == 0 ? "builtin" : "browser"};
    args.insert(args.end(), pages.begin(), pages.end());
    const test::ProgramResult r =
        test::RunProgram(args, test::ProgramRun().Environment({"LC_ALL=C.UTF-8"}));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    texts[i] = r.out;
  }
  EXPECT_EQ(texts[1], texts[0]);
  // The article of the frameset's news frame, not its banner or menu.
  EXPECT_NE(texts[0].find("我校学生在市科技创新大赛中获奖"), std::string::npos) << texts[0];
}

// convert --engine browser --main-content writes each page's article: the one a script built,
// that of a frameset's frame with the most text, a script's article inside a frame; a page whose
// document grows past what is kept of it is named, and the others are written all the same.
TEST(BrowserEngineTest, ConvertWithMainContentWritesEachPagesArticle) {
  test::TempDir dir;
  WriteStory(dir, "site/news");
  WriteStory(dir, "site/framed/pages");
  dir.Write("site/framed/frames.html",
            "<frameset cols='180,*'><frame src=menu.html><frame src=pages/story.html></frameset>");
  dir.Write("site/framed/menu.html",
            "<ul><li><a href=a.html>首页</a><li><a href=b.html>国际</a><li>体育</ul>");
  // Hidden, so that Chromium does not lay out a line of 16 million characters for its text.
  dir.Write("site/huge/huge.html",
            "<p>huge</p><div hidden></div>"
            "<script>document.querySelector('div').append('x'.repeat(16000001))</script>");
  dir.Write("site/huge/small.html", "<p>small</p>");
  const test::ConvertResult r =
      test::ConvertProcess({dir / "site", "--engine", "browser", "--main-content", "--keep-going"});
  EXPECT_EQ(r.status, kExitError) << r.err;
  std::string article;  // with the CRLF ends of a converted file
  for (const char c : std::string_view(kStoryArticle))
    article += c == '\n' ? "\r\n" : std::string(1, c);
  EXPECT_EQ(dir.Read("site/news/story.txt"), article);
  EXPECT_EQ(dir.Read("site/framed/frames.txt"), article);
  EXPECT_EQ(dir.Read("site/huge/small.txt"), "small\r\n");
  EXPECT_FALSE(dir.Exists("site/huge/huge.txt"));
  EXPECT_NE(r.err.find("Cannot load page \"" + dir / "site/huge/huge.html" +
                       "\". Its markup as its scripts left it is over 16 million characters, "
                       "too long to find its main content in."),
            std::string::npos)
      << r.err;
}

// Web archives through the real program with the browser, against the built-in engine, whole
// and with --main-content: Chromium reads an archive named as one, or one under another name or
// on standard input from a private copy named so; one it leaves parts out of (a page saved from
// a file names its sheets by file: URLs), shows nothing of (a frameset, whose frames it keeps
// from the page's own scripts) or cannot read (LF line ends) is read unpacked. No temporary
// file stays.
TEST(BrowserEngineTest, WebArchivesReadAsTheBuiltInEngineReadsThem) {
  test::TempDir dir;
  const std::string archives = std::string(QUORVEL_SOURCE_DIR) + "/tests/engine/archives/";
  const std::string hiding = test::WebArchiveOf(
      "<link rel=stylesheet href=s.css><p>Hello archive</p><p class=ad>ad</p>", "utf-8",
      {{"text/css", "http://example.com/s.css", ".ad { display: none }"}});
  std::string lf;
  for (const char c : hiding) {
    if (c != '\r') lf += c;
  }
  dir.Write("a/hiding.mht", hiding);
  dir.Write("a/hiding.html", hiding);
  dir.Write("a/lf.MHTML", lf);
  for (const char* name : {"ie-news.mht", "chromium-portal.mhtml", "chromium-frameset.mhtml"}) {
    dir.Write(std::string("a/") + name, RealFileSystem().ReadFile(archives + name));
  }
  dir.Write("a/frameset-renamed.htm", dir.Read("a/chromium-frameset.mhtml"));
  // A page saved under an archive's name, which Chromium would take for a broken archive.
  dir.Write("a/plain.mht", "<p>Plain page under an archive's name</p>");
  // GBK named only by the part's charset, which Chromium's archive reader passes over: 刘䶮.
  dir.Write("a/gbk.mht", test::WebArchiveOf("<p>\xC1\xF5\xFE\x9F</p>", "gb2312"));
  // Its sheets unpacked, with the sheet one imports, and one a style element imports, each
  // hiding an ad.
  dir.Write(
      "a/imports.mht",
      test::WebArchiveOf("<link rel=stylesheet href=a.css><style>@import 'c.css' screen;</style>"
                         "<p>\xC1\xF5</p><p class=ad>ad</p><p class=ad2>ad</p>",
                         "gb2312",
                         {{"text/css", "http://example.com/a.css", "@import url(b.css); p {}"},
                          {"text/css", "http://example.com/b.css", ".ad { display: none }"},
                          {"text/css", "http://example.com/c.css", ".ad2 { display: none }"}}));
  // Declared in the page too, with 𠮷 in four bytes, which Chromium misreads under GBK's labels.
  dir.Write("a/gbk-declared.mht",
            test::WebArchiveOf("<meta charset=gbk><p>\x95\x34\xB2\x35</p>", "gbk"));
  // A noscript element, hidden as the built-in engine hides it for a browser with scripts on,
  // though Chromium runs none of an archive's.
  dir.Write("a/noscript.mht",
            test::WebArchiveOf("<p>With scripts</p><noscript><p>Without scripts</p></noscript>"));
  // Unpacked (a part named by a file: URL), linking to a sheet of the machine that would hide
  // its text.
  dir.Write("disk/hide.css", "p { display: none }");
  dir.Write("a/machine-sheet.mht",
            test::WebArchiveOf("<link rel=stylesheet href='" + dir / "disk/hide.css" +
                                   "'><p>Not hidden by the machine's sheet</p>",
                               "utf-8", {{"text/css", "file:///nowhere/x.css", "p {}"}}));
  const std::vector<std::string> pages = {"hiding.mht",
                                          "hiding.html",
                                          "lf.MHTML",
                                          "ie-news.mht",
                                          "chromium-portal.mhtml",
                                          "chromium-frameset.mhtml",
                                          "frameset-renamed.htm",
                                          "plain.mht",
                                          "gbk.mht",
                                          "noscript.mht",
                                          "machine-sheet.mht",
                                          "gbk-declared.mht",
                                          "imports.mht"};
  const test::ProgramRun run =
      test::ProgramRun().Folder(dir / "a").Environment({"LC_ALL=C.UTF-8", "TMPDIR=" + dir / "tmp"});
  dir.MakeFolder("tmp");
  for (const bool mainContent : {false, true}) {
    SCOPED_TRACE(mainContent ? "main content" : "whole text");
    std::vector<std::string> args = {"text"};
    if (mainContent) args.push_back("--main-content");
    args.insert(args.end(), pages.begin(), pages.end());
    const test::ProgramResult builtin = test::RunProgram(args, run);
    ASSERT_EQ(builtin.status, kExitOk) << builtin.err;
    args.insert(args.begin() + 1, {"--engine", "browser"});
    const test::ProgramResult browser = test::RunProgram(args, run);
    EXPECT_EQ(browser.status, kExitOk) << browser.err;
    EXPECT_EQ(browser.out, builtin.out);
    EXPECT_EQ(browser.out.find("\nad\n"), std::string::npos) << browser.out;
    // The news of the frameset's frame, twice, and the IE page's story.
    EXPECT_NE(browser.out.find("我校学生在市科技创新大赛中获奖"), std::string::npos) << browser.out;
    EXPECT_NE(browser.out.find("我校学生在市科技节获奖"), std::string::npos) << browser.out;
    for (const char* shown :
         {"Plain page under an archive's name", "\n\xE5\x88\x98\xE4\xB6\xAE\n",
          "\n\xF0\xA0\xAE\xB7\n", "With scripts\n", "Not hidden by the machine's sheet"}) {
      EXPECT_NE(browser.out.find(shown), std::string::npos) << shown;
    }
    EXPECT_EQ(browser.out.find("Without scripts"), std::string::npos) << browser.out;
    for (const std::string* archive : {&hiding, static_cast<const std::string*>(&lf)}) {
      std::vector<std::string> fromInput = {"text", "--engine", "browser"};
      if (mainContent) fromInput.push_back("--main-content");
      const test::ProgramResult r =
          test::RunProgram(fromInput, test::ProgramRun(run).Input(*archive));
      EXPECT_EQ(r.status, kExitOk) << r.err;
      EXPECT_EQ(r.out, "Hello archive\n");
    }
  }
  // The user's encoding overrides the archives' own in both engines, that of a page Chromium
  // would read by its declaration too.
  dir.Write("a/utf8.mht", test::WebArchiveOf("<meta charset=utf-8><p>\xE5\x88\x98</p>"));
  std::vector<std::string> args = {"text", "--input-encoding", "gbk", "utf8.mht"};
  args.insert(args.end(), pages.begin(), pages.end());
  const test::ProgramResult builtin = test::RunProgram(args, run);
  ASSERT_EQ(builtin.status, kExitOk) << builtin.err;
  EXPECT_TRUE(builtin.out.starts_with("\xE9\x8D\x92")) << builtin.out;  // 鍒, 刘 read as GBK
  args.insert(args.begin() + 1, {"--engine", "browser"});
  const test::ProgramResult browser = test::RunProgram(args, run);
  EXPECT_EQ(browser.status, kExitOk) << browser.err;
  EXPECT_EQ(browser.out, builtin.out);
  for (const auto& e : std::filesystem::directory_iterator(dir / "tmp")) {
    EXPECT_FALSE(e.path().filename().string().starts_with("quorvel-")) << e.path();
  }
}

// An archive's page reads nothing but the archive: not the server a part it lacks names, nor a
// file of the machine that its links name (a sheet that would hide its text), whether Chromium
// reads it as an archive or unpacked; and runs none of its scripts. An archive without a page, or
// one too large to hold, is the page's error, with the reason.
TEST(BrowserEngineTest, AnArchiveReadsNothingButItself) {
  Listener server;
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  test::TempDir dir;
  dir.Write("disk/hide.css", "p { display: none }");
  const std::string page =
      "<link rel=stylesheet href='" + base + "/style.css'><link rel=stylesheet href='file://" +
      dir / "disk/hide.css" + "'><script src='" + base +
      "/script.js'></script><p id=p>saved</p><img src='" + base + "/i.png'><iframe src='" + base +
      "/frame.html'></iframe>"
      "<script>document.getElementById('p').textContent = 'scripted';"
      "fetch('" +
      base + "/fetch').catch(() => {});</script>";
  // Served by Chromium from the archive, and unpacked for a part named by a file: URL.
  dir.Write("site/served.mht", test::WebArchiveOf(page));
  dir.Write("site/unpacked.mht",
            test::WebArchiveOf(page, "utf-8", {{"text/css", "file:///nowhere/x.css", "p {}"}}));
  dir.Write("site/empty.mht",
            "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: image/png\r\n\r\nx\r\n--b--\r\n");
  // Its page, long enough to be text by its first bytes, then 256 MiB of a hole in the file,
  // which takes no room on the disk: more than the program's own process holds of one archive.
  dir.Write("site/huge.mht",
            test::WebArchiveOf("<p>saved</p><!--" + std::string(2000, '-') + "-->"));
  std::filesystem::resize_file(dir / "site/huge.mht", (std::uintmax_t{256} << 20) + 1);
  const struct {
    const char* name;
    const char* reason;
  } failing[] = {
      {"empty.mht", "It is a web archive without a page: none of its parts is HTML"},
      {"huge.mht",
       "It is a web archive over 256 MiB, too large for the browser engine to read; the built-in "
       "engine reads it."},
  };
  for (const bool chromiumRefusesRemote : {true, false}) {
    SCOPED_TRACE(chromiumRefusesRemote ? "both locks" : "the blocker alone");
    BrowserReader browser(chromiumRefusesRemote);
    for (const char* name : {"served.mht", "unpacked.mht"}) {
      SCOPED_TRACE(name);
      EXPECT_EQ(browser.reader.GetPageText(dir / ("site/" + std::string(name))), "saved");
    }
    for (int i = 0; i < 20; ++i) {
      browser.events.ProcessPendingEvents();
      browser.events.Idle(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(server.Connections(), 0);
    for (const auto& f : failing) {
      const std::string path = dir / ("site/" + std::string(f.name));
      try {
        browser.reader.GetPageText(path);
        ADD_FAILURE() << "no error for " << f.name;
      } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot load page \"" + path + "\". " + f.reason);
      }
    }
    // A page after them runs its scripts again.
    dir.Write("site/page.html", "<p id=p>saved</p><script>p.textContent = 'scripted'</script>");
    EXPECT_EQ(browser.reader.GetPageText(dir / "site/page.html"), "scripted");
  }
}

}  // namespace
}  // namespace quorvel

int main(int argc, char** argv) {
  quorvel::PrepareBrowserEnvironment(true);
  QApplication app(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
