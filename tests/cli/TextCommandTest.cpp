// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "cli/TextCommand.h"

#include <dirent.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/ChildProcess.h"
#include "platform/Sanitizers.h"
#include "support/Convert.h"
#include "support/Program.h"
#include "support/SlowPage.h"
#include "support/TempDir.h"
#include "support/WebArchiveFile.h"

namespace quorvel {
namespace {

using test::ProgramResult;
using test::ProgramRun;

constexpr const char* kBom = "\xEF\xBB\xBF";

ProgramResult Text(std::vector<std::string> args, const ProgramRun& run = {}) {
  args.insert(args.begin(), "text");
  return test::RunProgram(args, run);
}

std::string Joined(const std::vector<std::string>& args) {
  std::string joined;
  for (const std::string& arg : args) joined += (joined.empty() ? "" : " ") + arg;
  return joined;
}

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Whether the process still runs (an ended one may wait to be reaped).
bool Runs(pid_t pid) {
  const char state = test::ProcessState(pid);
  return state != 'Z' && state != 'X' && state != '?';
}

// Waits, a step at a time, until done() holds or the time is up; whether it holds.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// While it lives, this process and the programs it starts write no core file: a program a test
// ends with SIGQUIT would leave one.
class NoCoreFiles {
 public:
  NoCoreFiles() {
    getrlimit(RLIMIT_CORE, &old_);
    rlimit none = old_;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_CORE, &none);
  }
  NoCoreFiles(const NoCoreFiles&) = delete;
  NoCoreFiles& operator=(const NoCoreFiles&) = delete;
  ~NoCoreFiles() { setrlimit(RLIMIT_CORE, &old_); }

 private:
  rlimit old_{};
};

TEST(TextCommandTest, ArgumentsAreCheckedBeforeAnythingIsRead) {
  test::TempDir dir;
  dir.Write("p.html", "<p>page");
  dir.Write("-dash.html", "<p>dash");
  dir.MakeFolder("tmp");
  const std::string usage = "Usage: quorvel text [OPTIONS] [FILE...|-]\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;  // the whole output; for help, how it starts
    std::string err;  // a part of the message, before the line naming the help
  };
  const Case cases[] = {
      {{"p.html"}, kExitOk, "page\n", ""},
      {{"--encoding", "GBK", "p.html"}, kExitOk, "page\n", ""},
      {{"--encoding=Utf-8-BOM", "p.html"}, kExitOk, std::string(kBom) + "page\n", ""},
      {{"--jobs=1", "--page-timeout", "0", "--page-memory", "1024", "p.html"},
       kExitOk,
       "page\n",
       ""},
      {{"--main-content", "--verbose", "--engine=builtin", "p.html"}, kExitOk, "page\n", ""},
      {{"--", "-dash.html", "p.html"}, kExitOk, "dash\npage\n", ""},
      {{"-h"}, kExitOk, usage, ""},
      {{"p.html", "--help", "--bogus"}, kExitOk, usage, ""},
      {{"--bogus", "p.html"}, kExitBadInput, "", "quorvel text: unknown option --bogus\n"},
      {{"-dash.html"}, kExitBadInput, "", "unknown option -dash.html"},
      {{"p.html", "--encoding"}, kExitBadInput, "", "--encoding needs a value"},
      {{"--encoding", "utf_8", "p.html"}, kExitOk, "page\n", ""},
      {{"--encoding", "utf-16", "p.html"},
       kExitBadInput,
       "",
       "--encoding takes locale, utf-8, utf-8-bom, gbk or gb18030"},
      {{"--input-encoding", "GB2312", "p.html"}, kExitOk, "page\n", ""},
      {{"--input-encoding=cp936", "--jobs=2", "p.html"}, kExitOk, "page\n", ""},
      {{"--input-encoding", "klingon", "p.html"}, kExitBadInput, "", "--input-encoding takes"},
      {{"--input-encoding", "replacement", "p.html"}, kExitBadInput, "", "--input-encoding takes"},
      {{"--input-encoding=locale", "p.html"}, kExitBadInput, "", "--input-encoding takes"},
      {{"p.html", "--input-encoding"}, kExitBadInput, "", "--input-encoding needs a value"},
      {{"--encoding=", "p.html"}, kExitBadInput, "", "--encoding takes"},
      {{"--engine", "chrome", "p.html"}, kExitBadInput, "", "--engine takes builtin or browser"},
      {{"--jobs", "0", "p.html"}, kExitBadInput, "", "--jobs takes a number from 1 to 256"},
      {{"--page-timeout", "1.5", "p.html"}, kExitBadInput, "", "--page-timeout takes"},
      {{"--page-memory", "127", "p.html"}, kExitBadInput, "", "--page-memory: at least"},
      {{"-", "p.html"}, kExitBadInput, "", "standard input (-) is read alone"},
      {{"-", "-"}, kExitBadInput, "", "standard input (-) is read alone"},
      {{"p.html", "--", "-"}, kExitBadInput, "", "standard input (-) is read alone"},
  };
  for (const Case& c : cases) {
    const ProgramResult r =
        Text(c.args, ProgramRun().Environment({"TMPDIR=" + dir / "tmp"}).Folder(dir.path()));
    const std::string args = Joined(c.args);
    EXPECT_EQ(r.status, c.status) << args << "\n" << r.err;
    if (c.status == kExitOk) {
      EXPECT_EQ(c.out == usage ? r.out.substr(0, usage.size()) : r.out, c.out) << args;
      EXPECT_EQ(r.err, "") << args;
    } else {
      EXPECT_EQ(r.out, "") << args;
      EXPECT_NE(r.err.find(c.err), std::string::npos) << args << "\n" << r.err;
      EXPECT_TRUE(r.err.ends_with("\nTry 'quorvel text --help'.\n")) << args << "\n" << r.err;
      EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << args << "\n" << r.err;
    }
  }
  EXPECT_EQ(Names(dir / "tmp"), std::vector<std::string>{});
}

TEST(TextCommandTest, TheProgramsHelpListsTextBesideConvert) {
  const ProgramResult r = test::RunProgram({"--help"});
  EXPECT_EQ(r.status, kExitOk);
  EXPECT_NE(r.out.find("\n  quorvel text [OPTIONS] [FILE...|-]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  quorvel convert FOLDER [OPTIONS]"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\n  --encoding NAME "), std::string::npos) << r.out;
}

// The text of a page is what convert writes to its .txt, with LF for CR LF, the page's main
// content too; linked style sheets are read from the page's folder as convert reads them.
TEST(TextCommandTest, APagesTextIsItsConvertedFileWithLfEnds) {
  test::TempDir dir;
  dir.Write("site/f/gbk.html",
            "<meta charset=gb2312><h1>\xD0\xC2\xCE\xC5</h1><p>\xD6\xD0\xCE\xC4</p>");
  dir.Write("site/f/blank.html", "<p>a</p><br><br><br><br><br><p>b</p><pre>c\rd\r\ne</pre>");
  dir.Write("site/f/menu.css", ".menu { display: none }");
  dir.Write("site/f/styled.html",
            "<link rel=stylesheet href=menu.css><ul class=menu><li>menu</ul><p>shown");
  dir.Write("site/f/empty.html", "<title>no text</title><body>");
  const std::string prose =
      "<p>The parade began early in the morning, when the rain had just stopped, and the "
      "streets were still wet. Everyone came out to see it, and by noon the square was "
      "full.</p>";
  dir.Write("site/f/story.html",
            "<div class=links><a href=/1>Home</a> <a href=/2>World</a></div>"
            "<div>" +
                prose + prose + prose + "</div><p>Copyright</p>");
  for (const std::vector<std::string>& options :
       std::vector<std::vector<std::string>>{{}, {"--main-content"}}) {
    std::vector<std::string> convert = {dir / "site"};
    convert.insert(convert.end(), options.begin(), options.end());
    const test::ConvertResult converted = test::Convert(convert);
    ASSERT_EQ(converted.status, kExitOk) << converted.err;
    std::vector<std::string> args = options;
    std::string expected;
    for (const char* name : {"story", "gbk", "blank", "styled", "empty", "gbk"}) {
      args.push_back(dir / "site/f/" + name + ".html");
      std::string text = dir.Read("site/f/" + std::string(name) + ".txt");
      for (std::size_t cr; (cr = text.find("\r\n")) != std::string::npos;) text.erase(cr, 1);
      expected += text;
    }
    const ProgramResult r = Text(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, expected) << Joined(options);
  }
}

// In a UTF-8 locale: a page with Chinese text, an emoji (which GBK lacks) and "€" (80 in GBK,
// as Windows has it), and a second page. A byte-order mark comes once, at the very start of the
// output, whichever page writes first.
TEST(TextCommandTest, EachEncodingGivesItsBytes) {
  test::TempDir dir;
  dir.Write("p.html",
            "<meta charset=utf-8><p>\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80\xE2\x82\xAC");
  dir.Write("b.html", "<p>b");
  dir.Write("empty.html", "<body>");
  const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80\xE2\x82\xAC\nb\n";
  const std::string gb18030 = "\xD6\xD0\xCE\xC4\x94\x39\xFC\x36\xA2\xE3\nb\n";
  const std::string gbk = "\xD6\xD0\xCE\xC4?\x80\nb\n";
  struct Case {
    const char* encoding;
    std::vector<std::string> files;
    std::string out;
  };
  const Case cases[] = {
      {"locale", {"p.html", "b.html"}, utf8},
      {"utf-8", {"p.html", "b.html"}, utf8},
      {"UTF-8", {"p.html", "b.html"}, utf8},
      {"utf-8-bom", {"p.html", "b.html"}, kBom + utf8},
      {"utf-8-bom", {"missing.html", "empty.html", "p.html", "b.html"}, kBom + utf8},
      {"gb18030", {"p.html", "b.html"}, gb18030},
      {"Gb18030", {"empty.html", "p.html", "b.html"}, gb18030},
      {"gbk", {"p.html", "b.html"}, gbk},
      {"GBK", {"p.html", "b.html"}, gbk},
      {"cp936", {"p.html", "b.html"}, gbk},
      {"utf8", {"p.html", "b.html"}, utf8},
      {"UTF_8_BOM", {"p.html", "b.html"}, kBom + utf8},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--encoding", c.encoding};
    args.insert(args.end(), c.files.begin(), c.files.end());
    const ProgramResult r =
        Text(args, ProgramRun().Environment({"LC_ALL=C.UTF-8"}).Folder(dir.path()));
    EXPECT_EQ(r.out, c.out) << Joined(args);
  }
}

// Under a GBK locale the default stays its code page, "?" standing for the emoji; the other
// encodings hold it. Header and text files of convert, merged ones too, and the output of text
// alike; the names of files stay in GBK.
TEST(TextCommandTest, UnderAGbkLocaleEachEncodingGivesItsBytes) {
  const std::vector<std::string> gbk = test::GbkLocaleEnvironment();
  if (gbk.empty()) GTEST_SKIP() << "no GBK locale here, and none could be made";
  test::TempDir dir;
  // 第 names the folder and 章 the page (B5 DA and D5 C2 in GBK).
  dir.Write("site/\xB5\xDA/\xD5\xC2.html",
            "<meta charset=utf-8><p>\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80");
  struct Case {
    const char* encoding;
    std::string start;
    std::string header;  // 页眉, typed in GBK
    std::string text;    // 中文😀
  };
  const Case cases[] = {
      {"locale", "", "\xD2\xB3\xC3\xBC", "\xD6\xD0\xCE\xC4?"},
      {"utf-8", "", "\xE9\xA1\xB5\xE7\x9C\x89", "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80"},
      {"utf-8-bom", kBom, "\xE9\xA1\xB5\xE7\x9C\x89", "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80"},
      {"gb18030", "", "\xD2\xB3\xC3\xBC", "\xD6\xD0\xCE\xC4\x94\x39\xFC\x36"},
      {"gbk", "", "\xD2\xB3\xC3\xBC", "\xD6\xD0\xCE\xC4?"},
  };
  for (const Case& c : cases) {
    const ProgramResult converted =
        test::RunProgram({"convert", dir / "site", "--merge", "--header", "\xD2\xB3\xC3\xBC",
                          "--encoding", c.encoding},
                         ProgramRun().Environment(gbk));
    EXPECT_EQ(converted.status, kExitOk) << converted.err;
    EXPECT_EQ(dir.Read("site/\xB5\xDA/\xD5\xC2.txt"), c.start + c.header + "\r\n" + c.text + "\r\n")
        << c.encoding;
    EXPECT_EQ(dir.Read("site/\xB5\xDA/\xB5\xDA.txt"),
              c.start + c.header + "\r\n" + c.text + "\r\n\r\n")
        << c.encoding;
    const ProgramResult r = Text({"--encoding", c.encoding, dir / "site/\xB5\xDA/\xD5\xC2.html"},
                                 ProgramRun().Environment(gbk));
    EXPECT_EQ(r.out, c.start + c.text + "\n") << c.encoding << "\n" << r.err;
  }
  EXPECT_EQ(Names(dir / "site/\xB5\xDA"),
            (std::vector<std::string>{"\xB5\xDA.txt", "\xD5\xC2.html", "\xD5\xC2.txt"}));
}

// What GBK readers read: --encoding gbk under a UTF-8 locale writes the very bytes a zh_CN.GBK
// locale writes as its own code page, one or two a character (never a four-byte sequence of
// GB18030, such as 81 30 84 32 for the no-break space): the no-break space as a space, what
// GBK lacks as "?". iconv -f GBK takes them.
TEST(TextCommandTest, GbkIsWhatAGbkLocaleWritesAndGbkReadersRead) {
  const std::vector<std::string> gbkLocale = test::GbkLocaleEnvironment();
  if (gbkLocale.empty()) GTEST_SKIP() << "no GBK locale here, and none could be made";
  test::TempDir dir;
  dir.Write("p.html", "<meta charset=utf-8><p>中&nbsp;文 €©™•・😀 —·“”");
  const ProgramResult gbk =
      Text({"--encoding", "gbk", dir / "p.html"}, ProgramRun().Environment({"LC_ALL=C.UTF-8"}));
  EXPECT_EQ(gbk.status, kExitOk) << gbk.err;
  EXPECT_EQ(gbk.out, "\xD6\xD0 \xCE\xC4 \x80????? \xA1\xAA\xA1\xA4\xA1\xB0\xA1\xB1\n");
  const ProgramResult locale = Text({dir / "p.html"}, ProgramRun().Environment(gbkLocale));
  EXPECT_EQ(locale.out, gbk.out);
  const ProgramResult read = test::RunProgram(
      {"-f", "GBK", "-t", "UTF-8"}, ProgramRun().Program("/usr/bin/iconv").Input(gbk.out));
  EXPECT_EQ(read.status, 0) << read.err;
  EXPECT_EQ(read.out, "中 文 €????? —·“”\n");
  // GB18030 holds them all, in four bytes where GBK has nothing.
  const ProgramResult gb18030 =
      Text({"--encoding", "gb18030", dir / "p.html"}, ProgramRun().Environment({"LC_ALL=C.UTF-8"}));
  EXPECT_NE(gb18030.out.find("\xD6\xD0\x81\x30\x84\x32\xCE\xC4"), std::string::npos);
}

// A GBK page saved with a UTF-8 declaration reads as replacement characters, unless
// --input-encoding names its real encoding: every page is then read in it, through the workers
// and from standard input alike, except one that starts with a byte-order mark.
TEST(TextCommandTest, InputEncodingReadsPagesWhoseDeclarationIsWrong) {
  test::TempDir dir;
  const std::string wrong = "<meta charset=utf-8><p>\xD6\xD0\xCE\xC4";  // 中文 in GBK
  dir.Write("wrong.html", wrong);
  dir.Write("bom.html", "\xEF\xBB\xBF<meta charset=gbk><p>\xE4\xB8\xAD");  // 中 in UTF-8
  dir.Write("big5.html", "<meta charset=gbk><p>\xA4\xA4\xA4\xE5");         // 中文 in Big5
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {{"wrong.html"}, "", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\n"},
      {{"--input-encoding", "gbk", "wrong.html"}, "", "中文\n"},
      {{"--input-encoding=GB2312", "--jobs=2", "wrong.html", "bom.html", "wrong.html"},
       "",
       "中文\n中\n中文\n"},
      {{"--input-encoding", "big5", "big5.html"}, "", "中文\n"},
      {{"--input-encoding", "cp936", "-"}, wrong, "中文\n"},
  };
  for (const Case& c : cases) {
    const ProgramResult r = Text(
        c.args, ProgramRun().Environment({"LC_ALL=C.UTF-8"}).Folder(dir.path()).Input(c.input));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, c.out) << Joined(c.args);
  }
}

// A page from standard input is sniffed as a file's bytes are, and has no folder: a sheet that
// lies beside its spooled file is none of its own. The spooled file is gone afterwards.
TEST(TextCommandTest, StandardInputIsReadAsAPageWithoutAFolder) {
  test::TempDir dir;
  dir.Write("tmp/hide.css", ".ad { display: none }");
  dir.Write("site/hide.css", ".ad { display: none }");
  const std::string page =
      "<meta charset=gbk><link rel=stylesheet href=hide.css><p>\xD6\xD0\xCE\xC4<p class=ad>ad";
  dir.Write("site/p.html", page);
  EXPECT_EQ(Text({dir / "site/p.html"}).out, "\xE4\xB8\xAD\xE6\x96\x87\n");
  // The temporary folder by its absolute path, or by one relative to the working folder.
  const ProgramRun runs[] = {ProgramRun().Environment({"TMPDIR=" + dir / "tmp"}),
                             ProgramRun().Environment({"TMPDIR=tmp"}).Folder(dir.path())};
  for (const ProgramRun& run : runs) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{}, {"-"}, {"--jobs", "1", "--", "-"}}) {
      const ProgramResult r = Text(args, ProgramRun(run).Input(page));
      EXPECT_EQ(r.status, kExitOk) << r.err;
      EXPECT_EQ(r.out, "\xE4\xB8\xAD\xE6\x96\x87\n\nad\n")
          << Joined(args) << " " << run.environment[0];
      EXPECT_EQ(Names(dir / "tmp"), std::vector<std::string>{"hide.css"});
    }
  }
  // A page in GBK that does not say so: found out by its bytes, as from its file.
  std::ifstream file(std::string(QUORVEL_SOURCE_DIR) +
                     "/tests/engine/pages/article-gbk-undeclared.html");
  std::stringstream undeclared;
  undeclared << file.rdbuf();
  dir.Write("site/undeclared.html", undeclared.str());
  const ProgramResult fromFile = Text({dir / "site/undeclared.html"});
  EXPECT_NE(fromFile.out.find("\xE7\xAC\xAC\xE4\xB8\x80\xE8\x8A\x82"), std::string::npos)
      << fromFile.out;  // 第一节
  EXPECT_EQ(Text({}, ProgramRun().Input(undeclared.str())).out, fromFile.out);
  // Nothing at all is a page without text.
  const ProgramResult nothing = Text({"-"});
  EXPECT_EQ(nothing.status, kExitOk) << nothing.err;
  EXPECT_EQ(nothing.out, "");
}

// A web archive is read as one by its bytes, whatever its name and from standard input too:
// its page with the sheet it holds, or with --main-content the article of the frame it shows
// with the most text. One without a page is named with the reason; the others are written.
TEST(TextCommandTest, WebArchivesAreReadByTheirBytesFromFilesAndStandardInput) {
  test::TempDir dir;
  const std::string prose =
      "<p>The parade began early in the morning, when the rain had just stopped, and the "
      "streets were still wet. Everyone came out to see it, and by noon the square was "
      "full.</p>";
  const std::string story =
      "<link rel=stylesheet href=s.css><div class=links><a href=/1>Home</a> <a href=/2>World"
      "</a></div><div>" +
      prose + prose + prose + "</div><p class=ad>ad</p><p>Copyright</p>";
  const std::string archive = test::WebArchiveOf(
      "<frameset cols='20%,*'><frame src=menu.html><frame src=story.html></frameset>", "utf-8",
      {{"text/html", "http://example.com/menu.html", "<p>Menu</p>"},
       {"text/html", "http://example.com/story.html", story},
       {"text/css", "http://example.com/s.css", ".ad { display: none }"}});
  dir.Write("page.mht", archive);
  dir.Write("page.html", archive);
  dir.Write("empty.mhtml",
            "MIME-Version: 1.0\r\nContent-Type: multipart/related; boundary=\"b\"\r\n\r\n"
            "--b\r\nContent-Type: image/png\r\n\r\nx\r\n--b--\r\n");
  const ProgramRun here = ProgramRun().Folder(dir.path());
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"page.mht"}, {"page.html"}, {"--jobs", "1", "-"}}) {
    SCOPED_TRACE(Joined(args));
    const ProgramRun run = args.back() == "-" ? ProgramRun(here).Input(archive) : here;
    const ProgramResult r = Text(args, run);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_TRUE(r.out.starts_with("Menu\nHome World\n\nThe parade began")) << r.out;
    EXPECT_TRUE(r.out.ends_with("full.\n\nCopyright\n")) << r.out;
    std::vector<std::string> main = args;
    main.insert(main.begin(), "--main-content");
    const ProgramResult m = Text(main, run);
    EXPECT_EQ(m.status, kExitOk) << m.err;
    EXPECT_TRUE(m.out.starts_with("The parade began")) << m.out;
    EXPECT_EQ(m.out.find("Home"), std::string::npos) << m.out;
    EXPECT_EQ(m.out.find("Menu"), std::string::npos) << m.out;
    EXPECT_EQ(m.out.find("Copyright"), std::string::npos) << m.out;
  }
  const ProgramResult bad = Text({"empty.mhtml", "page.mht"}, here);
  EXPECT_EQ(bad.status, kExitError);
  EXPECT_EQ(bad.err,
            "quorvel: empty.mhtml: cannot be read: It is a web archive without a page: none "
            "of its parts is "
            "HTML\n");
  EXPECT_TRUE(bad.out.starts_with("Menu\n")) << bad.out;
}

// Workers finish out of turn: large pages first, each given before small ones, and one page
// twice. The output keeps the order given.
TEST(TextCommandTest, PagesComeInTheOrderGivenWithTwoWorkers) {
  test::TempDir dir;
  std::string words;
  for (int i = 0; i < 100000; ++i) words += " word";
  std::vector<std::string> args = {"--jobs", "2"};
  std::string expected;
  for (int i = 0; i < 12; ++i) {
    const std::string name = "p" + std::to_string(i * 7 % 12) + ".html";
    const std::string text = name + (i % 4 == 0 ? words : "");
    dir.Write(name, "<p>" + text);
    args.push_back(name);
    expected += text + "\n";
  }
  args.push_back("p7.html");
  expected += "p7.html\n";
  const ProgramResult r = Text(args, ProgramRun().Folder(dir.path()));
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_TRUE(r.out == expected) << r.out.substr(0, 300);
}

// Each page that cannot be read is named at its turn, by the name it was given; the others are
// still written, and the status says that one failed. A pipe in a page's place does not hang.
TEST(TextCommandTest, PagesThatCannotBeReadAreNamedAndTheOthersWritten) {
  test::TempDir dir;
  dir.Write("a.html", "<p>a");
  dir.Write("b.html", "<p>b");
  dir.Write("secret.html", "<p>secret");
  dir.MakeFolder("folder");
  ASSERT_EQ(mkfifo((dir / "pipe.html").c_str(), 0644), 0);
  ASSERT_EQ(chmod((dir / "secret.html").c_str(), 0), 0);
  ProgramRun run = ProgramRun().Folder(dir.path());
  // No permission bit holds for root: the page is read as an ordinary user then.
  bool permissions = geteuid() != 0;
  if (const passwd* nobody = getpwnam("nobody"); !permissions && nobody != nullptr) {
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    run.user = static_cast<int>(nobody->pw_uid);
    run.group = static_cast<int>(nobody->pw_gid);
    permissions = true;
  }
  const ProgramResult r =
      Text({"a.html", "missing.html", "folder", "pipe.html", "secret.html", "b.html"}, run);
  EXPECT_EQ(r.status, kExitError);
  EXPECT_EQ(r.out, permissions ? "a\nb\n" : "a\nsecret\nb\n");
  EXPECT_EQ(r.err, std::string("quorvel: missing.html: No such file or directory\n"
                               "quorvel: folder: Is a directory\n"
                               "quorvel: pipe.html: Not a regular file\n") +
                       (permissions ? "quorvel: secret.html: Permission denied\n" : ""));
}

// A frameset page gives its frames' texts in document order, each frame's page read by the
// worker from the page's folder: a frame that loops back or is missing shows nothing. A file
// of binary data is named as no web page, and the next page is still written: one of 3 GiB
// (of zeros, taking no room on the disk) is told by its first bytes, within the worker's memory.
TEST(TextCommandTest, FramesetsShowTheirFramesAndBinaryFilesAreNamed) {
  test::TempDir dir;
  dir.Write("site/frames.html",
            "<frameset cols='180,*'><frame src=menu.html><frame src='pages/story.html'>"
            "</frameset>");
  dir.Write("site/menu.html", "<meta charset=gbk><ul><li>\xCA\xD7\xD2\xB3<li>news</ul>");
  dir.Write("site/pages/story.html",
            "<link rel=stylesheet href=story.css><h1>Story</h1><p class=ad>ad<p>text");
  dir.Write("site/pages/story.css", ".ad { display: none }");
  dir.Write("site/loop.html",
            "<frameset rows='50%,50%'><frame src=loop.html><frame src=missing.html>"
            "<frame src=menu.html></frameset>");
  dir.Write("site/photo.html", std::string("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11));
  dir.Write("site/disk.html", "");
  ASSERT_EQ(truncate((dir / "site/disk.html").c_str(), off_t{3} << 30), 0);
  const ProgramResult r = Text({"--page-memory", "1024", "frames.html", "loop.html", "photo.html",
                                "disk.html", "pages/story.html"},
                               ProgramRun().Folder(dir / "site"));
  EXPECT_EQ(r.status, kExitError);
  EXPECT_EQ(r.out,
            "\xE9\xA6\x96\xE9\xA1\xB5\nnews\nStory\n\ntext\n"
            "\xE9\xA6\x96\xE9\xA1\xB5\nnews\n"
            "Story\n\ntext\n");
  EXPECT_EQ(r.err,
            "quorvel: photo.html: is not a web page: its first bytes are binary data, not text\n"
            "quorvel: disk.html: is not a web page: its first bytes are binary data, not text\n");
}

// The least memory limit that the program takes, as its refusal of a smaller one names it: a
// figure that grows where the program's own libraries and locale take more.
std::string LeastPageMemory() {
  const ProgramResult r = Text({"--page-memory", "0"});
  const std::string before = "--page-memory: at least ";
  const std::size_t at = r.err.find(before);
  if (at == std::string::npos) return "none in: " + r.err;
  const std::size_t start = at + before.size();
  return r.err.substr(start, r.err.find(' ', start) - start);
}

// The memory limit bounds a worker's whole address space, of which its program's libraries
// take most before any page: the least limit taken reads an ordinary page and large ones (3 MB
// of text, a table of 60,000 rows), and one below it is refused, not let fail every page.
TEST(TextCommandTest, TheLeastMemoryLimitTakenReadsOrdinaryAndLargePages) {
  const std::string least = LeastPageMemory();
  ASSERT_GE(std::atoi(least.c_str()), 384) << least;
  test::TempDir dir;
  const std::string sentence = "The rain had stopped and the streets were still wet. ";
  std::string article = "<ul class=nav><li><a href=/>Home</a><li><a href=/news>News</a></ul>";
  for (int i = 0; i < 100; ++i) article += "<p>" + sentence + sentence + sentence;
  dir.Write("article.html", article);
  std::string large;
  for (int i = 0; i < 20000; ++i) large += "<p>" + sentence + sentence + sentence;
  dir.Write("large.html", large);
  std::string table = "<style>tr:nth-child(2n) { color: red }</style><table>";
  for (int i = 0; i < 60000; ++i) table += "<tr><td>" + std::to_string(i) + "<td>row";
  dir.Write("table.html", table);
  const ProgramRun run = ProgramRun().Folder(dir.path());
  const ProgramResult read = Text(
      {"--jobs", "1", "--page-memory", least, "article.html", "large.html", "table.html"}, run);
  EXPECT_EQ(read.status, kExitOk) << read.err;
  EXPECT_EQ(read.err, "");
  EXPECT_TRUE(read.out.ends_with("59999\trow\n")) << read.out.substr(read.out.size() - 100);

  const std::string below = std::to_string(std::atoi(least.c_str()) - 1);
  const ProgramResult refused = Text({"--page-memory", below, "article.html"}, run);
  EXPECT_EQ(refused.status, kExitBadInput);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(
      refused.err.starts_with("quorvel text: --page-memory: at least " + least + " MiB are needed"))
      << refused.err;
}

// What a worker of program has mapped, in MiB, once it has answered a page: its program,
// libraries and locale, as it starts reading pages with them.
long long WorkerMappedMiB(const std::string& program, const std::string& page) {
  ChildProcess worker(program, {"--page-worker", "0"});
  const auto length = static_cast<std::uint32_t>(page.size());
  char header[5];
  std::uint32_t answer = 0;
  if (!WriteAll(worker.input(), &length, 4) || !WriteAll(worker.input(), page.data(), length) ||
      !ReadAll(worker.output(), header, 5)) {
    return -1;
  }
  std::memcpy(&answer, header + 1, 4);
  std::string text(answer, '\0');
  if (!ReadAll(worker.output(), text.data(), answer)) return -1;
  std::ifstream statm("/proc/" + std::to_string(worker.pid()) + "/statm");
  long long pages = -1;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE) >> 20;
}

// A limit below the least is refused with what the page reader's own program takes: the
// worker program's beside the program, the program's own where it reads its pages itself (a
// copy alone in a folder), not the program's in both.
TEST(TextCommandTest, TheRefusalOfALimitNamesWhatThePageReaderTakes) {
  test::TempDir dir;
  dir.Write("page.html", "<p>page");
  dir.MakeFolder("alone");
  std::filesystem::copy_file(QUORVEL_BINARY, dir / "alone/quorvel");
  const struct {
    std::string program, reader;
  } cases[] = {
      {QUORVEL_BINARY, QUORVEL_PAGE_WORKER},
      {dir / "alone/quorvel", dir / "alone/quorvel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    const ProgramResult r = Text({"--page-memory", "0", "page.html"},
                                 ProgramRun().Program(c.program).Folder(dir.path()));
    EXPECT_EQ(r.status, kExitBadInput);
#if QUORVEL_ADDRESS_SANITIZER  // whose readers run without the limit
    EXPECT_EQ(r.err.find("own program takes"), std::string::npos) << r.err;
#else
    const std::string before = "(a page reader's own program takes ";
    const std::size_t at = r.err.find(before);
    ASSERT_NE(at, std::string::npos) << r.err;
    const long long named = std::atoll(r.err.c_str() + at + before.size());
    const long long mapped = WorkerMappedMiB(c.reader, dir / "page.html");
    EXPECT_NEAR(named, mapped, 4) << r.err;
#endif
  }
}

// A page over its limit stops its worker, not the command: the page after it is still read, by
// a fresh worker.
TEST(TextCommandTest, APageOverItsLimitIsNamedAndTheNextStillWritten) {
  test::TempDir dir;
  dir.Write("slow.html", test::SlowPage());
  // A million elements: some 500 MiB beyond the program's own.
  std::string big = "<p>";
  for (int i = 0; i < (1 << 20); ++i) big += "<b>w</b>";
  dir.Write("big.html", big);
  dir.Write("fine.html", "<p>fine");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  std::vector<Case> cases = {
      {{"--page-timeout", "3", "slow.html", "fine.html"},
       "quorvel: slow.html: takes longer than 3 s to read; reading it was stopped\n"},
  };
#if !QUORVEL_ADDRESS_SANITIZER  // whose workers run without the memory limit
  const std::string least = LeastPageMemory();
  cases.push_back(
      {{"--page-memory", least, "big.html", "fine.html"},
       "quorvel: big.html: needs more than " + least + " MiB of memory; reading it was stopped\n"});
#endif
  for (Case& c : cases) {
    c.args.insert(c.args.begin(), {"--jobs", "2"});
    const ProgramResult r = Text(c.args, ProgramRun().Folder(dir.path()));
    EXPECT_EQ(r.status, kExitError) << Joined(c.args);
    EXPECT_EQ(r.out, "fine\n") << Joined(c.args);
    EXPECT_EQ(r.err, c.err);
  }
}

// The page of standard input is spooled into a file that only its owner can read, which goes
// on every way out: the page read, the page over its limit, the program ended by a signal
// (its workers end with it). A temporary folder that cannot take it is the page's error.
TEST(TextCommandTest, TheSpooledPageIsPrivateAndGoesOnEveryWayOut) {
  test::TempDir dir;
  dir.MakeFolder("tmp");
  const std::vector<std::string> environment = {"TMPDIR=" + dir / "tmp"};
  const std::string slow = test::SlowPage();

  ProgramResult r =
      Text({"--page-timeout", "1"}, ProgramRun().Input(slow).Environment(environment));
  EXPECT_EQ(r.status, kExitError);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quorvel: -: takes longer than 1 s to read; reading it was stopped\n");
  EXPECT_EQ(Names(dir / "tmp"), std::vector<std::string>{});

  // Signals whose default action ends the program, those that dump a core (SIGQUIT) and a
  // real-time one among them. The worker is killed in the middle of its page, once it has
  // spent a while on it (its start takes a tenth of that), and must end with the program: the
  // page would take it far longer than the wait for its end.
  const NoCoreFiles noCoreFiles;
  for (const int signal : {SIGTERM, SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGRTMIN}) {
    SCOPED_TRACE(strsignal(signal));
    std::vector<pid_t> workers;
    r = Text({}, ProgramRun().Input(slow).Environment(environment).WhileRunning([&](pid_t pid) {
      std::string spooled;
      const bool reading = WaitFor([&] {
        const std::vector<std::string> names = Names(dir / "tmp");
        if (names.size() != 1) return false;
        spooled = dir / "tmp/" + names[0];
        workers = test::ChildrenOf(pid);
        return workers.size() == 1 && test::ProcessCpuTime(workers[0]) >= std::chrono::seconds(1);
      });
      EXPECT_TRUE(reading) << "no page read from standard input";
      struct stat st {};
      EXPECT_EQ(stat(spooled.c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode));
      EXPECT_EQ(st.st_mode & 07777, 0600u);
      EXPECT_EQ(st.st_uid, geteuid());
      EXPECT_EQ(dir.Read("tmp/" + spooled.substr(spooled.rfind('/') + 1)), slow);
      EXPECT_TRUE(spooled.ends_with(".html")) << spooled;
      kill(pid, signal);
    }));
    EXPECT_EQ(r.signal, signal);
    EXPECT_EQ(Names(dir / "tmp"), std::vector<std::string>{});
    for (const pid_t worker : workers) {
      EXPECT_TRUE(WaitFor([&] { return !Runs(worker); }, std::chrono::seconds(3)))
          << "worker " << worker << " still runs";
    }
  }

  r = Text({}, ProgramRun().Input("<p>page").Environment({"TMPDIR=" + dir / "missing"}));
  EXPECT_EQ(r.status, kExitError);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "quorvel: -: cannot make a temporary file in \"" + dir / "missing" +
                       "\": No such file or directory\n");
}

}  // namespace
}  // namespace quorvel
