// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "cli/ConvertCommand.h"

#include <sys/stat.h>

#include <algorithm>
#include <regex>

#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "support/ChapterNames.h"
#include "support/CommaDecimalLocale.h"
#include "support/Convert.h"
#include "support/Program.h"
#include "support/TempDir.h"
#include "support/WebArchiveFile.h"

namespace quorvel {
namespace {

using test::Convert;
using Result = test::ConvertResult;

// Two pages sit in the subfolder news, one declaring gb2312 and one UTF-8, and a third lies
// directly in site; with --merge, each subfolder page gets its own text, news.txt joins them, and
// the top page is only counted as skipped.
TEST(ConvertCommandTest, ConvertsATreeOfGbkAndUtf8Pages) {
  test::TempDir dir;
  // The gb2312 page holds a heading and a paragraph, so its text has two lines with a blank line
  // between them and nothing from the title element.
  dir.Write("site/news/gbk.html",
            "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
            "<title>T</title></head><body><h1>\xD0\xC2\xCE\xC5</h1><p>\xD6\xD0\xCE\xC4</p></body>"
            "</html>");
  // The script's document.write must leave no trace: index.txt holds only the header and the div's
  // text.
  dir.Write("site/news/index.html",
            "<!DOCTYPE html><meta charset=utf-8><body><div>\xE9\xA6\x96\xE9\xA1\xB5</div>"
            "<script>document.write('x')</script></body>");
  // A page lying directly in the given folder is not converted by default, so no top.txt appears
  // and the summary counts it as skipped.
  dir.Write("site/top.html", "<p>skipped</p>");
  // --header H puts the line H once at the top of each file written, the merged one included.
  const Result r = Convert({dir / "site", "--merge", "--header", "H"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/news/gbk.txt"),
            "H\r\n\xE6\x96\xB0\xE9\x97\xBB\r\n\r\n\xE4\xB8\xAD\xE6\x96\x87\r\n");
  EXPECT_EQ(dir.Read("site/news/index.txt"), "H\r\n\xE9\xA6\x96\xE9\xA1\xB5\r\n");
  // In the merged file, index.html's text comes before gbk.html's, although 'g' sorts before 'i',
  // and each page's text is followed by one more CR LF, so the file ends in a blank line.
  EXPECT_EQ(dir.Read("site/news/news.txt"),
            "H\r\n\xE9\xA6\x96\xE9\xA1\xB5\r\n\r\n\xE6\x96\xB0\xE9\x97\xBB\r\n\r\n"
            "\xE4\xB8\xAD\xE6\x96\x87\r\n\r\n");
  EXPECT_FALSE(dir.Exists("site/top.txt"));
  // Three files are written: the two per-page texts and news.txt.
  EXPECT_NE(r.err.find("2 pages converted, 1 skipped, 3 files written"), std::string::npos)
      << r.err;
}

// A chapter saved in UTF-8 under its site's gb2312 declaration reads as UTF-8, where a browser
// shows mojibake; the chapter beside it, truly in gb2312, reads as it declares.
TEST(ConvertCommandTest, AChapterOfUtf8TextUnderAGb2312DeclarationReadsAsUtf8) {
  test::TempDir dir;
  const std::string chapter =
      "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">"
      "<title>第一章</title></head><body><h1>第一章 雨夜</h1>"
      "<p>那天晚上雨下得很大，街上几乎没有行人。</p></body></html>";
  // These bytes are UTF-8, contrary to the page's own gb2312 declaration.
  dir.Write("book/novel/ch1.html", chapter);
  // The same page re-encoded to GBK, so this one matches its declaration.
  dir.Write("book/novel/ch2.html", CodePage::Gbk().FromUtf8(chapter));
  const Result r = test::ConvertProcess({dir / "book"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // Both pages must yield these same bytes, which shows that each was decoded correctly whatever
  // its declaration said.
  const std::string text = "第一章 雨夜\r\n\r\n那天晚上雨下得很大，街上几乎没有行人。\r\n";
  EXPECT_EQ(dir.Read("book/novel/ch1.txt"), text);
  EXPECT_EQ(dir.Read("book/novel/ch2.txt"), text);
}

// The program runs under the user's locale; the summary's seconds read "1.23 s" in every one.
TEST(ConvertCommandTest, TheSummaryWritesSecondsWithAPointUnderACommaLocale) {
  // The locale stays set while this object lives, so the run below happens under it; where no such
  // locale exists, the test is skipped rather than passed unchecked.
  const test::CommaDecimalLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma here";
  test::TempDir dir;
  dir.Write("site/a/1.html", "one");
  const Result r = Convert({dir / "site"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // The summary's end must be ", ", digits, a point, exactly two digits, then " s" and the
  // newline: ", 0.04 s\n" matches, ", 0,04 s\n" does not.
  EXPECT_TRUE(std::regex_search(r.err, std::regex(", [0-9]+\\.[0-9][0-9] s\n$"))) << r.err;
}

// Every count of the summary takes its noun in the form the count asks for: "1 page", "1 file".
TEST(ConvertCommandTest, TheSummaryCountsInSingularAndPlural) {
  // Each case gives the pages to create, the options after the folder, and the summary expected
  // without its time.
  const struct {
    std::vector<std::string> pages;
    std::vector<std::string> options;
    std::string summary;
  } cases[] = {
      {{"f/a.html"}, {}, "1 page converted, 0 skipped, 1 file written"},
      {{"f/a.html", "f/b.html"}, {}, "2 pages converted, 0 skipped, 2 files written"},
      {{"f/a.html"}, {"--merge", "--no-per-page"}, "1 page converted, 0 skipped, 1 file written"},
      {{"f/a.html", "top.html"}, {"--merge"}, "1 page converted, 1 skipped, 2 files written"},
      {{"f/a.htm", "f/a.html"},
       {},
       "2 pages converted, 0 skipped, 1 file written, 1 text replaced by another of the same "
       "name"},
      {{"f/a.htm", "f/a.html", "f/b.htm", "f/b.html"},
       {},
       "4 pages converted, 0 skipped, 2 files written, 2 texts replaced by others of the same "
       "name"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    // Every page has the same content, so only the names, the options and the counts vary between
    // cases.
    for (const std::string& page : c.pages) dir.Write("site/" + page, "<p>text");
    std::vector<std::string> args = {dir / "site"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Convert(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // Its last line, without the time the run took.
    const std::string last = r.err.substr(r.err.rfind('\n', r.err.size() - 2) + 1);
    // Cutting at the last ", " drops only the time, because the time comes after every comma of
    // the counts: "S, 0.01 s\n" becomes "S".
    EXPECT_EQ(last.substr(0, last.rfind(", ")), c.summary) << r.err;
  }
}

// A wrong folder is named with the reason, and the status is 2.
TEST(ConvertCommandTest, AWrongFolderIsNamedWithItsReasonAndStatus2) {
  test::TempDir dir;
  dir.Write("book/1.html", "<p>x</p>");
  // A trailing slash is dropped from the name reported, a file is refused with a pointer to the
  // folder it should be, and an empty argument gets its own message.
  const std::pair<std::string, std::string> cases[] = {
      {dir / "missing", "quorvel: " + dir / "missing" + ": no such folder\n"},
      {dir / "missing/", "quorvel: " + dir / "missing" + ": no such folder\n"},
      {dir / "book/1.html",
       "quorvel: " + dir / "book/1.html" +
           ": a file, not a folder: give the folder whose subfolders hold the pages\n"},
      {"", "quorvel: no folder given: FOLDER is empty\n"},
  };
  for (const auto& [folder, err] : cases) {
    // The folder is the only argument, so the message must be the whole of stderr.
    const Result r = Convert({folder});
    EXPECT_EQ(r.status, kExitBadInput) << folder;
    EXPECT_EQ(r.err, err);
  }
}

TEST(ConvertCommandTest, AnErrorStopsWithStatus1AndKeepsEarlierFiles) {
  test::TempDir dir;
  dir.Write("site/a/1.html", "one");
  dir.Write("site/a/2.html", "two");
  dir.Write("site/a/1.txt", "");
  dir.Write("site/a/2.txt", "read-only");
  // 0444 makes the file read-only for everyone, so creating the text over it fails.
  ASSERT_EQ(chmod((dir / "site/a/1.txt").c_str(), 0444), 0);
  // Both texts are read-only, so the run fails on whichever page it writes first.
  ASSERT_EQ(chmod((dir / "site/a/2.txt").c_str(), 0444), 0);
  const Result r = Convert({dir / "site"});
  EXPECT_EQ(r.status, kExitError);
  // Pages come in name order: the first names its file.
  EXPECT_NE(r.err.find("Cannot create file \"" + dir / "site/a/1.txt\""), std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Permission denied"), std::string::npos) << r.err;
  // 2.txt keeps its own content, so nothing was written over it after the failure.
  EXPECT_EQ(dir.Read("site/a/2.txt"), "read-only");
}

TEST(ConvertCommandTest, ArgumentsAreChecked) {
  test::TempDir dir;
  // The cases are, in order: no arguments, no folder, two folders, an unknown option, options
  // missing their values, and values not accepted: an engine name and two encodings.
  const std::vector<std::vector<std::string>> wrong = {{},
                                                       {"--merge"},
                                                       {dir.path(), dir.path()},
                                                       {dir.path(), "--bogus"},
                                                       {dir.path(), "--header"},
                                                       {dir.path(), "--engine", "chrome"},
                                                       {dir.path(), "--encoding", "utf-16"},
                                                       {dir.path(), "--input-encoding", "klingon"},
                                                       {dir.path(), "--input-encoding"},
                                                       {dir.path(), "--encoding"}};
  // One line saying what is wrong, one saying where the help is: no help poured out.
  for (const auto& args : wrong) {
    const Result r = Convert(args);
    EXPECT_EQ(r.status, kExitBadInput);
    EXPECT_TRUE(r.err.starts_with("quorvel convert: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with("\nTry 'quorvel convert --help'.\n")) << r.err;
    // Exactly two newlines are allowed: one for the complaint and one for the pointer to --help.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
  }
}

// Numbers out of range are refused before anything runs: a time limit of 10^10 s would
// overflow the clock's nanoseconds.
TEST(ConvertCommandTest, NumbersOutOfRangeAreRefused) {
  test::TempDir dir;
  dir.Write("site/f/p.html", "<p>a</p>");
  // The numbers with twenty or more digits exceed 64 bits, so they must be refused as out of range
  // rather than wrap; "-1" and "1.5" show that only whole numbers from 0 are taken.
  const std::vector<std::pair<std::vector<std::string>, std::string>> wrong = {
      {{"--page-timeout", "10000000000"}, "--page-timeout takes a number of seconds from 0"},
      {{"--page-timeout", "86401"}, "to 86400"},
      {{"--page-timeout", "99999999999999999999999999"}, "--page-timeout takes"},
      {{"--page-timeout", "-1"}, "--page-timeout takes"},
      {{"--page-timeout", "1.5"}, "--page-timeout takes"},
      {{"--page-memory", "383"}, "--page-memory: at least 384 MiB are needed"},
      {{"--page-memory", "x"}, "--page-memory takes a number of MiB from 384 to 1048576"},
      {{"--page-memory", "1048577"}, "--page-memory takes"},
      {{"--page-memory", "999999999999"}, "--page-memory takes"},
      {{"--jobs", "0"}, "--jobs takes a number from 1 to 256"},
      {{"--jobs", "257"}, "--jobs takes"},
      {{"--jobs", "99999999999999999999"}, "--jobs takes"},
  };
  for (const auto& [options, message] : wrong) {
    std::vector<std::string> args{dir / "site"};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = Convert(args);
    // options[1] is the value of the case, which names the failing case in the message.
    EXPECT_EQ(r.status, kExitBadInput) << options[1];
    EXPECT_NE(r.err.find(message), std::string::npos) << r.err;
  }
  // No case converted the page, so each refusal came before any work began.
  EXPECT_FALSE(dir.Exists("site/f/p.txt"));
  // The bounds themselves, 86400 s and 1048576 MiB, are accepted, and so is the form
  // --page-memory=VALUE.
  const Result r = Convert({dir / "site", "--page-timeout", "86400", "--page-memory=1048576"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
}

// Every file written starts with one mark, the merged file too, whose pages' texts hold none.
TEST(ConvertCommandTest, InUtf8WithAMarkEachFileStartsWithOneMark) {
  test::TempDir dir;
  dir.Write("site/book/index.html", "<p>\xE7\x9B\xAE\xE5\xBD\x95");  // 目录
  dir.Write("site/book/1.html", "<p>one");
  // UTF-8-BOM is the encoding name that asks for the mark; the header is given as UTF-8 bytes.
  const Result r =
      Convert({dir / "site", "--merge", "--encoding", "UTF-8-BOM", "--header", "\xE4\xB9\xA6"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  const std::string bom = "\xEF\xBB\xBF";
  // The mark comes first, then the header, then the page's text.
  EXPECT_EQ(dir.Read("site/book/1.txt"), bom + "\xE4\xB9\xA6\r\none\r\n");
  EXPECT_EQ(dir.Read("site/book/index.txt"), bom + "\xE4\xB9\xA6\r\n\xE7\x9B\xAE\xE5\xBD\x95\r\n");
  // The merged file has one mark and one header, then index's text before 1's, each followed by a
  // blank line.
  EXPECT_EQ(dir.Read("site/book/book.txt"),
            bom + "\xE4\xB9\xA6\r\n\xE7\x9B\xAE\xE5\xBD\x95\r\n\r\none\r\n\r\n");
}

TEST(ConvertCommandTest, APageNameOf255BytesConverts) {
  test::TempDir dir;
  // 250 bytes plus ".html" make a name of 255 bytes, and the text's name, with ".txt", is 254.
  const std::string base(250, 'p');
  dir.Write("site/f/" + base + ".html", "<p>long</p>");
  const Result r = Convert({dir / "site"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/f/" + base + ".txt"), "long\r\n");
}

// On a real folder, whose listing follows the file system's own order (ext4: a hash).
TEST(ConvertCommandTest, ChaptersMergeInNameOrderOrInNaturalOrder) {
  test::TempDir dir;
  std::vector<std::string> names = {"Apple", "banana"};
  for (int i = 1; i <= 12; ++i) names.push_back("ch" + std::to_string(i));
  for (const std::string& name : names) dir.Write("site/book/" + name + ".html", "<p>" + name);
  // Builds the merged text expected for a list of names, since each page's text is its own name.
  const auto merged = [&](std::vector<std::string> order) {
    std::string text;
    for (const std::string& name : order) text += name + "\r\n\r\n";
    return text;
  };
  Result r = Convert({dir / "site", "--merge", "--no-per-page"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  // In name order, "ch10" comes before "ch2" because the character '1' sorts before '2'.
  EXPECT_EQ(dir.Read("site/book/book.txt"),
            merged({"Apple", "banana", "ch1", "ch10", "ch11", "ch12", "ch2", "ch3", "ch4", "ch5",
                    "ch6", "ch7", "ch8", "ch9"}));
  // In natural order, runs of digits compare as numbers, so ch2 comes before ch10, giving the
  // order in which the names were created.
  r = Convert({dir / "site", "--merge", "--no-per-page", "--natural-order"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/book/book.txt"), merged(names));
}

// Chapters named in Chinese numerals, on a real folder, in natural order: the same order under a
// UTF-8 locale and under a GBK one, whose names are GBK bytes.
TEST(ConvertCommandTest, ChineseNumeralChaptersMergeInNaturalOrder) {
  const std::vector<std::string> gbkLocale = test::GbkLocaleEnvironment();
  // GbkLocaleEnvironment gives the environment settings for a GBK locale; an empty list means
  // there is none, and the test is skipped.
  if (gbkLocale.empty()) GTEST_SKIP() << "no GBK locale here, and none could be made";
  std::string merged;
  for (int n = 1; n <= 101; ++n) merged += std::to_string(n) + "\r\n\r\n";
  // Each pair gives the run's environment and the code page in which the file names are written
  // for that locale.
  const std::pair<std::vector<std::string>, CodePage> locales[] = {
      {{"LC_ALL=C.UTF-8"}, CodePage::Utf8()}, {gbkLocale, CodePage::Gbk()}};
  for (const auto& [environment, names] : locales) {
    test::TempDir dir;
    for (int n = 1; n <= 101; ++n) {
      // The file names are encoded in the locale's code page, so under the GBK locale the program
      // sees GBK bytes in its listing.
      dir.Write("site/book/" + names.FromUtf8("第" + test::ChineseNumber(n) + "章.html"),
                "<p>" + std::to_string(n));
    }
    const test::ProgramResult r =
        test::RunProgram({"convert", dir / "site", "--natural-order", "--merge", "--no-per-page"},
                         test::ProgramRun().Environment(environment));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // name() tells which locale gave the wrong order.
    EXPECT_EQ(dir.Read("site/book/book.txt"), merged) << names.name();
  }
}

// Through the real workers, with the page's linked style sheet read from its folder.
TEST(ConvertCommandTest, MainContentKeepsTheArticleOfEachPage) {
  test::TempDir dir;
  const std::string prose =
      "<p>The parade began early in the morning, when the rain had just stopped, and the "
      "streets were still wet. Everyone came out to see it, and by noon the square was "
      "full.</p>";
  // More prose than the story, but never shown.
  const std::string hidden =
      "<p>Unseen words, in a box nobody sees, go on and on, sentence after sentence. They "
      "read like an article, with commas, and full stops, and length.</p>";
  // The sheet hides the box only if it is read from the page's own folder and applied.
  dir.Write("site/news/menu.css", ".box { display: none }");
  // Three copies of the hidden paragraph outweigh the three of the story, so the story can win
  // only if the hidden box is left out.
  dir.Write("site/news/story.html",
            "<!doctype html><link rel=stylesheet href=menu.css><body><div class=box>" + hidden +
                hidden + hidden +
                "</div><div class=links><a href=/1>Home</a> <a href=/2>World"
                "</a></div><div>" +
                prose + prose + prose + "</div><p>Copyright</p>");
  const Result r = Convert({dir / "site", "--main-content"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  const std::string text = dir.Read("site/news/story.txt");
  EXPECT_NE(text.find("The parade began"), std::string::npos) << text;
  EXPECT_EQ(text.find("Home"), std::string::npos) << text;
  EXPECT_EQ(text.find("Copyright"), std::string::npos) << text;
  EXPECT_EQ(text.find("Unseen"), std::string::npos) << text;
}

// The built-in engine reads a page as a browser that runs scripts shows it (noscript hidden), or
// with --no-scripts as one whose scripts are off (noscript shown, its sheets applied), in the
// workers whatever else they are asked.
TEST(ConvertCommandTest, NoScriptsShowsWhatABrowserWithoutScriptsShows) {
  const struct {
    std::vector<std::string> options;
    const char* text;
  } cases[] = {
      {{}, "Loading\r\n"},
      {{"--no-scripts"}, "Turn scripts on\r\n"},
      {{"--no-scripts", "--main-content"}, "Turn scripts on\r\n"},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    // The first noscript holds a sheet that hides the class js; it takes effect only when noscript
    // content counts, which also shows the second noscript's text.
    dir.Write("site/f/p.html",
              "<noscript><style>.js { display: none }</style></noscript>"
              "<div class=js>Loading</div><noscript>Turn scripts on</noscript>");
    std::vector<std::string> args = {dir / "site"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = Convert(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    // By default, noscript is ignored, so "Loading" shows; with --no-scripts, the sheet hides it
    // and the noscript text shows instead, and --main-content does not change that.
    EXPECT_EQ(dir.Read("site/f/p.txt"), c.text) << testing::PrintToString(c.options);
  }
}

TEST(ConvertCommandTest, TheBrowserEngineIsRefusedClearlyByABuildWithoutIt) {
  test::TempDir dir;
  dir.Write("site/f/p.html", "<p>a</p>");
  // Without a browser given, --engine=browser is refused before any page is read, so no text is
  // written.
  const Result r = Convert({dir / "site", "--engine=browser"});  // no browser given
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_NE(r.err.find("this build of quorvel has no browser engine"), std::string::npos) << r.err;
  EXPECT_FALSE(dir.Exists("site/f/p.txt"));
}

TEST(ConvertCommandTest, OptionsReachTheRun) {
  test::TempDir dir;
  dir.Write("site/f/p.html", "<p>a</p><br><br><br><br><br><p>b</p>");
  // --no-per-page drops p.txt, the five br tags collapse into one blank line, and the newline
  // inside the footer splits it into two lines.
  const Result r = Convert({dir / "site", "--no-per-page", "--merge", "--collapse-blank-lines",
                            "--footer=line1\nline2"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_FALSE(dir.Exists("site/f/p.txt"));
  // The footer follows the page's text and its blank line, and each of its lines ends in CR LF.
  EXPECT_EQ(dir.Read("site/f/f.txt"), "a\r\n\r\nb\r\n\r\nline1\r\nline2\r\n");
}

TEST(ConvertCommandTest, ARelativeFolderIsTakenFromTheWorkingFolder) {
  test::TempDir dir;
  dir.Write("site/f/p.html", "<p>a</p>");
  // A null buffer with size 0 makes getcwd allocate the buffer, which is why it is released with
  // free below.
  char* previous = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const Result r = Convert({"site"});
  // The working folder is restored before any check, so later tests do not run inside the
  // temporary folder.
  ASSERT_EQ(chdir(previous), 0);
  free(previous);
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/f/p.txt"), "a\r\n");
}

// The program run on real folders: the hint for a folder whose pages all lie in it, named as
// given; --top-pages converting them beside the subfolders'; the resource folders of saved
// pages passed over and counted.
TEST(ConvertCommandTest, TopPagesAndResourceFoldersOfSavedPages) {
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after "convert", run in the temporary folder
    std::vector<std::string> pages;
    std::vector<std::pair<std::string, std::string>> files;  // text expected, or "<missing>"
    std::string err;                                         // a line expected
  };
  // A hint line ends the run with status ok and no files written; its subject and verb agree with
  // the count, as the one-page case shows.
  const std::string hint2 =
      "quorvel: 2 pages lie directly in book and are not converted: only pages in its "
      "subfolders are; choose the folder above it, or add --top-pages\n";
  // Expected summaries end in ", " so that they match up to the time without including it.
  const Case cases[] = {
      {"hint",
       {"book"},
       {"book/a.html", "book/index.html"},
       {{"book/a.txt", "<missing>"}, {"book/book.txt", "<missing>"}},
       hint2},
      {"hint for one page, the folder as given",
       {"./book//", "--merge"},
       {"book/a.html"},
       {{"book/a.txt", "<missing>"}},
       "quorvel: 1 page lies directly in ./book// and is not converted: only pages in its "
       "subfolders are; choose the folder above it, or add --top-pages\n"},
      {"top pages beside the subfolders'",
       {"book", "--top-pages", "--merge"},
       {"book/a.html", "book/index.html", "book/f/p.html"},
       {{"book/a.txt", "a\r\n"},
        {"book/book.txt", "book/index.html\r\n\r\na\r\n\r\n"},
        {"book/f/f.txt", "book/f/p.html\r\n\r\n"}},
       "3 pages converted, 0 skipped, 5 files written, "},
      {"no hint while subfolders hold pages",
       {"book"},
       {"book/a.html", "book/f/p.html"},
       {{"book/a.txt", "<missing>"}, {"book/f/p.txt", "book/f/p.html\r\n"}},
       "1 page converted, 1 skipped, 1 file written, "},
      {"resource folders",
       {"site", "--merge"},
       {"site/b/X.htm", "site/b/X_files/f.htm", "site/b/Y.html", "site/b/Y.files/sub/g.htm"},
       {{"site/b/X_files/f.txt", "<missing>"},
        {"site/b/X_files/X_files.txt", "<missing>"},
        {"site/b/Y.files/sub/g.txt", "<missing>"},
        {"site/b/b.txt", "site/b/X.htm\r\n\r\nsite/b/Y.html\r\n\r\n"}},
       "2 pages converted, 0 skipped, 3 files written, 2 resource folders of saved pages "
       "passed over, "},
      {"one resource folder, the only page top",
       {"book", "--top-pages"},
       {"book/X.htm", "book/X_files/f.htm"},
       {{"book/X.txt", "book/X.htm\r\n"}, {"book/X_files/f.txt", "<missing>"}},
       "1 page converted, 0 skipped, 1 file written, 1 resource folder of a saved page "
       "passed over, "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    for (const std::string& page : c.pages) {
      // Each page's text is its own path, for "a" the letter alone.
      dir.Write(page, "<p>" + std::string(page == "book/a.html" ? "a" : page) + "</p>");
    }
    std::vector<std::string> args{"convert"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Folder sets the working folder, so the relative folders in the arguments resolve inside the
    // temporary folder.
    const test::ProgramResult r = test::RunProgram(args, test::ProgramRun().Folder(dir.path()));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    // A file expected to be absent is compared against the string "<missing>".
    for (const auto& [file, text] : c.files) EXPECT_EQ(dir.Read(file), text) << file;
  }
}

// --mht takes web archives as pages beside the folder's others, in name order, index.mht
// first; each read by the workers with the sheets it holds. Without it they are left alone.
TEST(ConvertCommandTest, WebArchivesArePagesWithMht) {
  test::TempDir dir;
  dir.Write("site/f/a.html", "<p>html a</p>");
  dir.Write("site/f/a.mht", test::WebArchiveOf("<p>archive a</p>"));
  // The upper-case extension still counts as a web archive, and the sheet held in the archive must
  // hide the paragraph of class ad.
  dir.Write("site/f/B.MHTML",
            test::WebArchiveOf(
                "<link rel=stylesheet href=s.css><p>B \xE4\xB8\xAD</p><p class=ad>ad</p>", "utf-8",
                {{"text/css", "http://example.com/s.css", ".ad { display: none }"}}));
  dir.Write("site/f/c.htm", "<p>c</p>");
  dir.Write("site/f/index.mht",
            test::WebArchiveOf("<p>\xD6\xD0\xCE\xC4 index</p>", "gb2312"));  // 中文 in GBK
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string merged;
    std::string a;
    std::string b;
    std::string summary;
  };
  // Without --mht, only a.html and c.htm count: 2 pages and 3 files; with it, there are 5 pages,
  // and a.html and a.mht share a.txt, so 5 files are written.
  const Case cases[] = {
      {"without --mht",
       {},
       "html a\r\n\r\nc\r\n\r\n",
       "html a\r\n",
       "<missing>",
       "2 pages converted, 0 skipped, 3 files written"},
      {"with --mht",
       {"--mht"},
       "\xE4\xB8\xAD\xE6\x96\x87 index\r\n\r\nhtml a\r\n\r\narchive a\r\n\r\n"
       "B \xE4\xB8\xAD\r\n\r\nc\r\n\r\n",
       "archive a\r\n",
       "B \xE4\xB8\xAD\r\n",
       "5 pages converted, 0 skipped, 5 files written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args{"convert", dir / "site", "--merge", "--encoding=utf-8"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const test::ProgramResult r = test::RunProgram(args);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_NE(r.err.find(c.summary), std::string::npos) << r.err;
    EXPECT_EQ(dir.Read("site/f/f.txt"), c.merged);
    EXPECT_EQ(dir.Read("site/f/a.txt"), c.a);
    EXPECT_EQ(dir.Read("site/f/B.txt"), c.b);
    // The message about a replaced text is expected only with --mht, since only then does a.mht's
    // text take a.txt from a.html's.
    EXPECT_EQ(r.err.find(dir / "site/f/a.txt: the text of " + dir / "site/f/a.html" +
                         " is replaced by that of " + dir / "site/f/a.mht") != std::string::npos,
              !c.args.empty())
        << r.err;
    // The texts are removed so that each case starts from a folder holding none from the case
    // before.
    for (const char* text :
         {"site/f/a.txt", "site/f/B.txt", "site/f/c.txt", "site/f/f.txt", "site/f/index.txt"}) {
      std::remove((dir / text).c_str());
    }
  }
}

// "." is named as the system resolves it: the merged file of the working folder is named
// after that folder.
TEST(ConvertCommandTest, TheTopPagesOfTheWorkingFolderMergeUnderItsName) {
  test::TempDir dir;
  dir.Write("book/a.html", "<p>a</p>");
  // The program is run with "." from inside book, so the merged file must take the folder's
  // resolved name.
  const test::ProgramResult r = test::RunProgram({"convert", ".", "--top-pages", "--merge"},
                                                 test::ProgramRun().Folder(dir / "book"));
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("book/book.txt"), "a\r\n\r\n");
  // Naming the merged file after "." itself would give "." + ".txt" = "..txt".
  EXPECT_FALSE(dir.Exists("book/..txt"));
}

}  // namespace
}  // namespace quorvel
