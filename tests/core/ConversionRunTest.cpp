// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/ConversionRun.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "platform/Error.h"
#include "support/MemoryFileSystem.h"
#include "support/RecordingView.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

using test::RecordingView;

// Page texts by path, in UTF-8, given in the code page the run asks for as the real sources
// give them; a page can also act when it is read.
class FakePages final : public PageTextSource {
 public:
  std::map<std::string, std::string> texts;
  std::map<std::string, std::function<void()>> actions;
  std::vector<std::string> read;
  CodePage textCp = CodePage::Utf8();

  std::string GetPageText(const std::string& path) override {
    read.push_back(path);
    if (const auto a = actions.find(path); a != actions.end()) a->second();
    const auto t = texts.find(path);
    return textCp.FromUtf8(t == texts.end() ? "text of " + path : t->second);
  }
  void SetTextCodePage(const CodePage& cp) override { textCp = cp; }
};

struct RunFixture {
  test::MemoryFileSystem fs;
  RecordingView view;
  FakePages pages;

  RunFixture() {
    view.folder = "/site";
    fs.AddFolder("/site");
  }
  void Page(const std::string& path, std::string text) {
    fs.AddFile(path, "<html>");
    pages.texts[path] = std::move(text);
  }
  RunSummary Go(const CodePage& cp = CodePage::Utf8()) {
    return RunConversion(view, pages, fs, cp);
  }
};

TEST(ConversionRunTest, ThreePagesReportTheirProgressInOrder) {
  RunFixture run;
  run.Page("/site/a/1.html", "one");
  run.Page("/site/a/2.html", "two");
  run.Page("/site/b/3.htm", "three");
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.view.log,
            (std::vector<std::string>{"lock", "start 3", "status started", "step", "status 0%",
                                      "step", "status 33%", "step", "status 66%", "end 3",
                                      "status done 100%", "unlock"}));
  EXPECT_EQ(run.fs.Content("/site/a/1.txt"), "one\r\n");
  EXPECT_EQ(run.fs.Content("/site/b/3.txt"), "three\r\n");
  EXPECT_EQ(summary.pagesConverted, 3);
  EXPECT_EQ(summary.filesWritten, 3);
}

TEST(ConversionRunTest, AWrongFolderIsWarnedAboutAfterItsSeparatorIsCut) {
  struct Case {
    std::string folder;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"", {"wrong folder : empty", "unlock"}},
      {"/nowhere", {"wrong folder /nowhere: not found", "unlock"}},
      {"/nowhere/", {"folder /nowhere", "wrong folder /nowhere: not found", "unlock"}},
      {"/site/page.htm", {"wrong folder /site/page.htm: a file", "unlock"}},
  };
  for (const Case& c : cases) {
    RunFixture run;
    run.Page("/site/page.htm", "x");
    run.view.folder = c.folder;
    const RunSummary summary = run.Go();
    EXPECT_EQ(run.view.log, c.log) << c.folder;
    EXPECT_FALSE(summary.folderFound);
  }
}

TEST(ConversionRunTest, ATrailingSeparatorIsCutAndWrittenBack) {
  RunFixture run;
  run.view.folder = "/site/";
  run.Page("/site/a/p.html", "x");
  run.Go();
  EXPECT_EQ(run.view.log.front(), "folder /site");
  EXPECT_EQ(run.fs.Content("/site/a/p.txt"), "x\r\n");
}

TEST(ConversionRunTest, ATreeWithoutPagesOnlyLocksAndUnlocks) {
  RunFixture run;
  run.fs.AddFile("/site/a/readme.txt");
  run.Go();
  EXPECT_EQ(run.view.log, (std::vector<std::string>{"lock", "unlock"}));
}

TEST(ConversionRunTest, PagesDirectlyInTheChosenFolderAreSkipped) {
  RunFixture run;
  run.Page("/site/a.html", "x");
  run.Page("/site/b.html", "y");
  run.view.options.merged = true;
  const RunSummary summary = run.Go();
  EXPECT_TRUE(run.pages.read.empty());
  EXPECT_TRUE(run.fs.writes().empty());
  EXPECT_EQ(run.view.log[run.view.log.size() - 2], "status done 100%");
  EXPECT_EQ(summary.pagesSkipped, 2);
}

TEST(ConversionRunTest, ThePagesOfTheRootAreSkippedToo) {
  RunFixture run;
  run.view.folder = "/";
  run.Page("/top.html", "x");
  run.Page("/site/p.html", "y");
  run.Go();
  EXPECT_EQ(run.pages.read, std::vector<std::string>{"/site/p.html"});
  EXPECT_EQ(run.fs.Content("/top.txt"), "<missing>");
}

// The chosen folder's own pages are converted with topPages, or when they are all there is and
// the view says so, as the pages of a subfolder: a text beside each, the folder's merged file
// inside it and named after it, index pages first.
TEST(ConversionRunTest, TheChosenFoldersOwnPagesOnRequestOrOnTheViewsWord) {
  struct Case {
    const char* name;
    std::string folder;
    std::vector<std::string> pages;
    bool topPages;
    bool answer;
    std::string asked;  // the question in the log, if any
    std::vector<std::string> writes;
    std::string merged = "<missing>";  // the chosen folder's merged file
  };
  const std::string indexFirst = "text of /site/index.htm\r\n\r\ntext of /site/a.html\r\n\r\n";
  const Case cases[] = {
      {"only top pages, answered no",
       "/site",
       {"/site/a.html", "/site/index.htm"},
       false,
       false,
       "top pages 2?",
       {}},
      {"only top pages, answered yes",
       "/site",
       {"/site/a.html", "/site/index.htm"},
       false,
       true,
       "top pages 2?",
       {"/site/a.txt", "/site/index.txt", "/site/site.txt"},
       indexFirst},
      {"with subfolder pages nobody is asked",
       "/site",
       {"/site/a.html", "/site/f/p.html"},
       false,
       true,
       "",
       {"/site/f/p.txt", "/site/f/f.txt"}},
      {"topPages takes them beside the subfolders'",
       "/site",
       {"/site/a.html", "/site/f/p.html", "/site/index.htm"},
       true,
       false,
       "",
       {"/site/a.txt", "/site/f/p.txt", "/site/index.txt", "/site/site.txt", "/site/f/f.txt"},
       indexFirst},
      {"topPages alone",
       "/site",
       {"/site/a.html"},
       true,
       false,
       "",
       {"/site/a.txt", "/site/site.txt"},
       "text of /site/a.html\r\n\r\n"},
      {"a saved page's resources do not count",
       "/site",
       {"/site/X.htm", "/site/X_files/frame.htm"},
       false,
       true,
       "top pages 1?",
       {"/site/X.txt", "/site/site.txt"},
       "text of /site/X.htm\r\n\r\n"},
      {"the root has no name for a merged file", "/", {"/a.html"}, true, false, "", {"/a.txt"}},
  };
  for (const Case& c : cases) {
    RunFixture run;
    run.view.folder = c.folder;
    run.view.options.merged = true;
    run.view.options.topPages = c.topPages;
    run.view.convertTopPages = c.answer;
    for (const std::string& page : c.pages) run.Page(page, "text of " + page);
    const RunSummary summary = run.Go();
    const auto& log = run.view.log;
    const auto asked = std::find_if(log.begin(), log.end(),
                                    [](const std::string& l) { return l.starts_with("top"); });
    EXPECT_EQ(asked == log.end() ? "" : *asked, c.asked) << c.name;
    EXPECT_EQ(run.fs.writes(), c.writes) << c.name;
    EXPECT_TRUE(log[log.size() - 2].starts_with("status done 100%")) << c.name;
    // Asked after the scan, before the progress starts.
    if (asked != log.end()) {
      EXPECT_TRUE((asked + 1)->starts_with("start ")) << c.name;
    }
    EXPECT_EQ(run.fs.Content(c.folder + "/site.txt"), c.merged) << c.name;
  }
}

TEST(ConversionRunTest, ATopPageNamedAfterTheChosenFolderGivesWayToItsMergedFile) {
  RunFixture run;
  run.view.options = {true, true, false, "", ""};
  run.view.options.topPages = true;
  run.Page("/site/site.html", "page");
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.fs.Content("/site/site.txt"), "page\r\n\r\n");
  EXPECT_EQ(summary.textsReplaced,
            std::vector<ReplacedText>({{"/site/site.txt", "/site/site.html", "", true}}));
}

// A page saved whole brings its frames in X_files: they are neither read nor merged, and the
// run says how many such folders it passed over.
TEST(ConversionRunTest, TheResourceFoldersOfSavedPagesArePassedOver) {
  RunFixture run;
  run.view.options.merged = true;
  run.Page("/site/book/X.htm", "page");
  run.Page("/site/book/X_files/frame.htm", "frame");
  run.Page("/site/book/X_files/sub/deep.htm", "deep");
  run.Page("/site/book/Y.html", "other");
  run.Page("/site/book/Y.files/frame.htm", "frame");
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.pages.read, (std::vector<std::string>{"/site/book/X.htm", "/site/book/Y.html"}));
  EXPECT_EQ(run.fs.writes(), (std::vector<std::string>{"/site/book/X.txt", "/site/book/Y.txt",
                                                       "/site/book/book.txt"}));
  EXPECT_EQ(run.fs.Content("/site/book/book.txt"), "page\r\n\r\nother\r\n\r\n");
  EXPECT_EQ(summary.resourceFolders,
            (std::vector<std::string>{"/site/book/X_files", "/site/book/Y.files"}));
  EXPECT_EQ(summary.pages, 2);
  EXPECT_EQ(run.view.log[run.view.log.size() - 2], "status done 100%, 2 resource folders");
}

TEST(ConversionRunTest, WithoutOptionsEveryPageIsStillReadAndNothingWritten) {
  RunFixture run;
  run.Page("/site/a/p.html", "x");
  run.view.options.perPage = false;
  run.Go();
  EXPECT_EQ(run.pages.read.size(), 1u);
  EXPECT_TRUE(run.fs.writes().empty());
  EXPECT_EQ(run.view.log[run.view.log.size() - 2], "status done 100%");
}

TEST(ConversionRunTest, IndexPagesComeFirstInTheMergedFile) {
  RunFixture run;
  run.view.options = {false, true, false, "", ""};
  run.Page("/site/f/a.html", "A");
  run.Page("/site/f/Index.htm", "I1");
  run.Page("/site/f/index.html", "I2");
  run.Page("/site/f/z.html", "Z");
  run.Go();
  EXPECT_EQ(run.fs.Content("/site/f/f.txt"), "I2\r\n\r\nI1\r\n\r\nA\r\n\r\nZ\r\n\r\n");
  EXPECT_EQ(run.fs.writes(), std::vector<std::string>{"/site/f/f.txt"});
}

// a.htm comes before a.html in name order, whatever the listing's order. The text lost is
// named, and the file is counted once.
TEST(ConversionRunTest, TheLaterOfTwoPagesWithOneBaseNameWinsAndIsNamed) {
  RunFixture run;
  run.Page("/site/f/a.html", "later");
  run.Page("/site/f/a.htm", "earlier");
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.fs.Content("/site/f/a.txt"), "later\r\n");
  const ReplacedText replaced{"/site/f/a.txt", "/site/f/a.htm", "/site/f/a.html", false};
  EXPECT_EQ(summary.textsReplaced, std::vector<ReplacedText>{replaced});
  EXPECT_EQ(summary.filesWritten, 1);
  EXPECT_EQ(summary.pagesConverted, 2);
  EXPECT_NE(std::find(run.view.log.begin(), run.view.log.end(),
                      "replaced /site/f/a.txt: /site/f/a.htm by /site/f/a.html"),
            run.view.log.end());
  EXPECT_EQ(run.view.log[run.view.log.size() - 2], "status done 100%, 1 replaced");
}

// Web archives are pages only when the run takes them: then in name order among the others,
// an index.mht an index page, and a.mht after a.html (index.mht after index.html) in one text
// file, named as any such clash.
TEST(ConversionRunTest, WebArchivesArePagesOnRequest) {
  struct Case {
    const char* name;
    bool webArchives;
    std::string merged;
    std::vector<ReplacedText> replaced;
    int pages;
  };
  const Case cases[] = {
      {"left alone", false, "I\r\n\r\nA1\r\n\r\nC\r\n\r\n", {}, 3},
      {"read",
       true,
       "IM\r\n\r\nI\r\n\r\nA1\r\n\r\nA2\r\n\r\nB\r\n\r\nC\r\n\r\nD\r\n\r\n",
       {{"/site/f/a.txt", "/site/f/a.html", "/site/f/a.mht", false},
        {"/site/f/index.txt", "/site/f/index.html", "/site/f/index.mht", false}},
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunFixture run;
    run.view.options.merged = true;
    run.view.options.webArchives = c.webArchives;
    run.Page("/site/f/a.html", "A1");
    run.Page("/site/f/a.mht", "A2");
    run.Page("/site/f/B.MHTML", "B");
    run.Page("/site/f/c.htm", "C");
    run.Page("/site/f/d.Mht", "D");
    run.Page("/site/f/index.html", "I");
    run.Page("/site/f/index.mht", "IM");
    run.Page("/site/f/e.mhtm", "not a page");
    run.Page("/site/f/f.mht.bak", "not a page");
    const RunSummary summary = run.Go();
    EXPECT_EQ(run.fs.Content("/site/f/f.txt"), c.merged);
    EXPECT_EQ(summary.textsReplaced, c.replaced);
    EXPECT_EQ(summary.pages, c.pages);
    EXPECT_EQ(run.fs.Content("/site/f/B.txt"), c.webArchives ? "B\r\n" : "<missing>");
    EXPECT_EQ(run.fs.Content("/site/f/e.txt"), "<missing>");
  }
}

TEST(ConversionRunTest, TheMergedFileReplacesAPageFileOfTheSameNameAndSaysSo) {
  RunFixture run;
  run.view.options = {true, true, false, "H", ""};
  run.Page("/site/F/F.html", "page");
  run.Page("/site/F/G.html", "other");
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.fs.writes(),
            (std::vector<std::string>{"/site/F/F.txt", "/site/F/G.txt", "/site/F/F.txt"}));
  EXPECT_EQ(run.fs.Content("/site/F/F.txt"), "H\r\npage\r\n\r\nother\r\n\r\n");
  const ReplacedText replaced{"/site/F/F.txt", "/site/F/F.html", "", true};
  EXPECT_EQ(summary.textsReplaced, std::vector<ReplacedText>{replaced});
  EXPECT_EQ(summary.filesWritten, 2);
  EXPECT_EQ(run.view.log[run.view.log.size() - 4],
            "replaced /site/F/F.txt: /site/F/F.html by merged");
}

TEST(ConversionRunTest, HeaderAndFooterAreAddedWhenNotBlank) {
  struct Case {
    std::string header;
    std::string footer;
    std::string perPage;
    std::string merged;
  };
  const Case cases[] = {
      {"", "", "x\r\n", "x\r\n\r\n"},
      {" \t\r\n", "\r\n", "x\r\n", "x\r\n\r\n"},
      {"head", "foot", "head\r\nx\r\nfoot\r\n", "head\r\nx\r\n\r\nfoot\r\n"},
      // Ideographic spaces are not blank; blank lines around a text stay.
      {"\xE3\x80\x80\xE3\x80\x80", "", "\xE3\x80\x80\xE3\x80\x80\r\nx\r\n",
       "\xE3\x80\x80\xE3\x80\x80\r\nx\r\n\r\n"},
      {"\r\n top \r\n", "", "\r\n top \r\n\r\nx\r\n", "\r\n top \r\n\r\nx\r\n\r\n"},
  };
  for (const Case& c : cases) {
    RunFixture run;
    run.view.options = {true, true, false, c.header, c.footer};
    run.Page("/site/f/p.html", "x");
    run.Go();
    EXPECT_EQ(run.fs.Content("/site/f/p.txt"), c.perPage) << c.header;
    EXPECT_EQ(run.fs.Content("/site/f/f.txt"), c.merged) << c.header;
  }
}

// Under a GBK locale: the text and the header (typed in the locale's code page) come out in the
// chosen encoding, "?" standing for what it lacks (the emoji in GBK); blank lines collapse by
// the ideographic space of the text's code page; a mark starts each file once, the merged one
// included; names of files stay in the locale's code page.
TEST(ConversionRunTest, EachEncodingWritesTheTextAndHeaderInItsBytes) {
  struct Case {
    TextEncoding encoding;
    std::string start;   // of every file
    std::string header;  // 页眉
    std::string text;    // 中文😀
  };
  const Case cases[] = {
      {TextEncoding::Locale, "", "\xD2\xB3\xC3\xBC", "\xD6\xD0\xCE\xC4?"},
      {TextEncoding::Utf8, "", "\xE9\xA1\xB5\xE7\x9C\x89",
       "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80"},
      {TextEncoding::Utf8Bom, "\xEF\xBB\xBF", "\xE9\xA1\xB5\xE7\x9C\x89",
       "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80"},
      {TextEncoding::Gbk, "", "\xD2\xB3\xC3\xBC", "\xD6\xD0\xCE\xC4?"},
      {TextEncoding::Gb18030, "", "\xD2\xB3\xC3\xBC", "\xD6\xD0\xCE\xC4\x94\x39\xFC\x36"},
  };
  // Four blank lines, the first of ideographic spaces only, shrink to one.
  const std::string page =
      "\xE4\xB8\xAD\xE6\x96\x87\xF0\x9F\x98\x80\n\xE3\x80\x80\xE3\x80\x80\n\n\n\nend";
  for (const Case& c : cases) {
    RunFixture run;
    run.view.options = {true, true, true, "\xD2\xB3\xC3\xBC", ""};
    run.view.options.encoding = c.encoding;
    // The folder is 第 (B5 DA in GBK).
    run.Page("/site/\xB5\xDA/a.html", page);
    run.Page("/site/\xB5\xDA/b.html", "b");
    run.Go(CodePage::Gbk());
    const std::string text = c.text + "\r\n\r\nend\r\n";
    EXPECT_EQ(run.fs.Content("/site/\xB5\xDA/a.txt"), c.start + c.header + "\r\n" + text)
        << static_cast<int>(c.encoding);
    EXPECT_EQ(run.fs.Content("/site/\xB5\xDA/b.txt"), c.start + c.header + "\r\nb\r\n");
    EXPECT_EQ(run.fs.Content("/site/\xB5\xDA/\xB5\xDA.txt"),
              c.start + c.header + "\r\n" + text + "\r\nb\r\n\r\n");
  }
}

TEST(ConversionRunTest, APageWithoutText) {
  RunFixture run;
  run.view.options = {true, true, false, "", ""};
  run.Page("/site/f/empty.html", "");
  run.Page("/site/g/empty.html", "");
  run.Go();
  EXPECT_EQ(run.fs.Content("/site/f/empty.txt"), "");
  EXPECT_EQ(run.fs.Content("/site/f/f.txt"), "\r\n");
  RunFixture framed;
  framed.view.options = {true, false, false, "H", "F"};
  framed.Page("/site/f/empty.html", "");
  framed.Go();
  EXPECT_EQ(framed.fs.Content("/site/f/empty.txt"), "H\r\nF\r\n");
}

TEST(ConversionRunTest, LinesEndInCrLfWhateverTheirBreaks) {
  RunFixture run;
  run.Page("/site/f/lf.html", "a\nb\n");
  run.Page("/site/f/cr.html", "a\rb\r\nc");
  run.Go();
  EXPECT_EQ(run.fs.Content("/site/f/lf.txt"), "a\r\nb\r\n");
  EXPECT_EQ(run.fs.Content("/site/f/cr.txt"), "a\r\nb\r\nc\r\n");
}

TEST(ConversionRunTest, BlankLinesCollapseOnRequestBeforeMerging) {
  RunFixture run;
  run.view.options = {true, true, true, "", ""};
  run.Page("/site/f/p.html", "a\n\n\n\n\nb");
  run.Go();
  EXPECT_EQ(run.fs.Content("/site/f/p.txt"), "a\r\n\r\nb\r\n");
  EXPECT_EQ(run.fs.Content("/site/f/f.txt"), "a\r\n\r\nb\r\n\r\n");
}

TEST(ConversionRunTest, APageGoesOnlyIntoTheMergedFileOfItsOwnFolder) {
  RunFixture run;
  run.view.options = {false, true, false, "", ""};
  run.Page("/site/a/b/deep.html", "deep");
  run.Page("/site/c/top.html", "top");
  run.Go();
  EXPECT_EQ(run.fs.Content("/site/a/b/b.txt"), "deep\r\n\r\n");
  EXPECT_EQ(run.fs.Content("/site/a/a.txt"), "<missing>");
  EXPECT_EQ(run.fs.writes(), (std::vector<std::string>{"/site/a/b/b.txt", "/site/c/c.txt"}));
}

// Names and paths that hold "=", "*" or "\" and names that differ only in letter case.
TEST(ConversionRunTest, MergedFilesFollowTheFoldersWhateverTheirNames) {
  RunFixture run;
  run.view.folder = "/we*ird=/site";
  run.fs.AddFolder("/we*ird=/site");
  run.view.options = {false, true, false, "", ""};
  run.Page("/we*ird=/site/a/p.html", "a");
  run.Page("/we*ird=/site/a=b/p.html", "a=b");
  run.Page("/we*ird=/site/s*t\\u/p.html", "star");
  run.Page("/we*ird=/site/News/p.html", "News");
  run.Page("/we*ird=/site/news/p.html", "news");
  run.Go();
  EXPECT_EQ(run.fs.Content("/we*ird=/site/a/a.txt"), "a\r\n\r\n");
  EXPECT_EQ(run.fs.Content("/we*ird=/site/a=b/a=b.txt"), "a=b\r\n\r\n");
  EXPECT_EQ(run.fs.Content("/we*ird=/site/s*t\\u/s*t\\u.txt"), "star\r\n\r\n");
  EXPECT_EQ(run.fs.Content("/we*ird=/site/News/News.txt"), "News\r\n\r\n");
  EXPECT_EQ(run.fs.Content("/we*ird=/site/news/news.txt"), "news\r\n\r\n");
  EXPECT_EQ(run.fs.writes().size(), 5u);
}

// A stop asked for before a page leaves the pages before it written whole and no merged file,
// not even for a folder whose pages were all read.
TEST(ConversionRunTest, AStopRequestEndsTheRunBeforeTheNextPage) {
  struct Case {
    std::size_t pagesRead;  // when the view asks to stop
    std::vector<std::string> writes;
    std::vector<std::string> logTail;
  };
  const Case cases[] = {
      {0, {}, {"start 4", "status started", "status stopped after 0", "unlock"}},
      {2,
       {"/site/a/1.txt", "/site/a/2.txt"},
       {"step", "status 25%", "status stopped after 2", "unlock"}},
      {3,
       {"/site/a/1.txt", "/site/a/2.txt", "/site/b/3.txt"},
       {"step", "status 50%", "status stopped after 3", "unlock"}},
  };
  for (const Case& c : cases) {
    RunFixture run;
    run.view.options.merged = true;
    run.Page("/site/a/1.html", "one");
    run.Page("/site/a/2.html", "two");
    run.Page("/site/b/3.html", "three");
    run.Page("/site/b/4.html", "four");
    run.view.stop = [&run, &c] { return run.pages.read.size() >= c.pagesRead; };
    const RunSummary summary = run.Go();
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.pagesConverted, static_cast<int>(c.pagesRead));
    EXPECT_EQ(run.pages.read.size(), c.pagesRead);
    EXPECT_EQ(run.fs.writes(), c.writes) << c.pagesRead;
    if (c.pagesRead >= 2) {
      EXPECT_EQ(run.fs.Content("/site/a/2.txt"), "two\r\n");
    }
    ASSERT_GE(run.view.log.size(), c.logTail.size());
    EXPECT_EQ(std::vector<std::string>(run.view.log.end() - static_cast<long>(c.logTail.size()),
                                       run.view.log.end()),
              c.logTail)
        << c.pagesRead;
  }
}

TEST(ConversionRunTest, AnUncreatableFileStopsTheRunAndKeepsEarlierFiles) {
  RunFixture run;
  run.view.options = {true, true, false, "", ""};
  run.Page("/site/f/1.html", "one");
  run.Page("/site/f/2.html", "two");
  run.Page("/site/f/3.html", "three");
  run.fs.FailWrites("/site/f/2.txt", EACCES);
  try {
    run.Go();
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"/site/f/2.txt\". Permission denied");
  }
  EXPECT_EQ(run.view.log.back(), "unlock");
  EXPECT_EQ(run.view.log[run.view.log.size() - 2], "step");
  EXPECT_EQ(run.fs.writes(), std::vector<std::string>{"/site/f/1.txt"});
  EXPECT_EQ(run.pages.read.size(), 2u);
}

TEST(ConversionRunTest, AnEngineErrorStopsTheRun) {
  RunFixture run;
  run.Page("/site/f/1.html", "one");
  run.Page("/site/f/2.html", "two");
  run.pages.actions["/site/f/2.html"] = [] { throw Error("engine failed"); };
  EXPECT_THROW(run.Go(), Error);
  EXPECT_EQ(run.fs.writes(), std::vector<std::string>{"/site/f/1.txt"});
  EXPECT_EQ(run.view.log.back(), "unlock");
}

// With keepGoing a page that cannot be read is named and passed over: no text file (an older
// one stays), nothing in the merged file, not counted as converted. Writing errors and stops
// still end the run.
TEST(ConversionRunTest, KeepGoingPassesOverPagesThatCannotBeRead) {
  RunFixture run;
  run.view.options.merged = true;
  run.view.options.keepGoing = true;
  run.Page("/site/f/1.html", "one");
  run.Page("/site/f/2.html", "two");
  run.Page("/site/f/3.html", "three");
  run.fs.AddFile("/site/f/2.txt", "older");
  run.pages.actions["/site/f/2.html"] = [] {
    throw Error("Page \"/site/f/2.html\" takes longer than 1 s to read; reading it was stopped");
  };
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.fs.writes(),
            (std::vector<std::string>{"/site/f/1.txt", "/site/f/3.txt", "/site/f/f.txt"}));
  EXPECT_EQ(run.fs.Content("/site/f/2.txt"), "older");
  EXPECT_EQ(run.fs.Content("/site/f/f.txt"), "one\r\n\r\nthree\r\n\r\n");
  EXPECT_EQ(summary.pagesConverted, 2);
  const UnreadPage unread{"/site/f/2.html",
                          "takes longer than 1 s to read; reading it was stopped"};
  EXPECT_EQ(summary.pagesNotRead, std::vector<UnreadPage>{unread});
  EXPECT_EQ(run.view.log,
            (std::vector<std::string>{
                "lock", "start 3", "status started", "step", "status 0%", "step",
                "not read /site/f/2.html: takes longer than 1 s to read; reading it was stopped",
                "status 33%", "step", "status 66%", "end 3", "status done 100%, 1 pages not read",
                "unlock"}));
}

// A page named after its folder whose own text file this run did not write (per-page files off,
// or the page unread) still loses that file to the merged one: that is named too.
TEST(ConversionRunTest, TheMergedFileNamesThePageWhoseTextFileItTakes) {
  for (const bool perPage : {false, true}) {
    RunFixture run;
    run.view.options.perPage = perPage;
    run.view.options.merged = true;
    run.view.options.keepGoing = true;
    run.Page("/site/F/F.html", "page");
    run.Page("/site/F/G.html", "other");
    run.fs.AddFile("/site/F/F.txt", "older");
    if (perPage) run.pages.actions["/site/F/F.html"] = [] { throw Error("unreadable"); };
    const RunSummary summary = run.Go();
    EXPECT_EQ(run.fs.Content("/site/F/F.txt"),
              perPage ? "other\r\n\r\n" : "page\r\n\r\nother\r\n\r\n");
    const ReplacedText replaced{"/site/F/F.txt", "/site/F/F.html", "", true};
    EXPECT_EQ(summary.textsReplaced, std::vector<ReplacedText>{replaced}) << perPage;
    EXPECT_EQ(summary.filesWritten, perPage ? 2 : 1);
  }
}

TEST(ConversionRunTest, KeepGoingStillEndsAtAFileThatCannotBeWritten) {
  RunFixture run;
  run.view.options.keepGoing = true;
  run.Page("/site/f/1.html", "one");
  run.Page("/site/f/2.html", "two");
  run.fs.FailWrites("/site/f/1.txt", ENOSPC);
  EXPECT_THROW(run.Go(), Error);
  EXPECT_EQ(run.pages.read.size(), 1u);
}

// No reader for any page (no process can be started) is the machine's fault: going on would
// only name every page of the tree.
TEST(ConversionRunTest, KeepGoingStillEndsWhenNoPageCanBeRead) {
  RunFixture run;
  run.view.options.keepGoing = true;
  run.Page("/site/f/1.html", "one");
  run.Page("/site/f/2.html", "two");
  run.pages.actions["/site/f/1.html"] = [] {
    throw NoPageReader("Resource temporarily unavailable");
  };
  EXPECT_THROW(run.Go(), NoPageReader);
  EXPECT_EQ(run.pages.read.size(), 1u);
}

// A source that stops the page under way (the window's stop during a long page) ends the run
// as a stop: nothing is written for that page, the files before it stay, no merged file.
TEST(ConversionRunTest, AReadStoppedMidPageEndsTheRunAsAStop) {
  for (const bool keepGoing : {false, true}) {
    RunFixture run;
    run.view.options.merged = true;
    run.view.options.keepGoing = keepGoing;
    run.Page("/site/f/1.html", "one");
    run.Page("/site/f/2.html", "two");
    run.Page("/site/f/3.html", "three");
    run.pages.actions["/site/f/2.html"] = [] { throw PageReadStopped(); };
    const RunSummary summary = run.Go();
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.pagesConverted, 1);
    EXPECT_TRUE(summary.pagesNotRead.empty());
    EXPECT_EQ(run.fs.writes(), std::vector<std::string>{"/site/f/1.txt"});
    EXPECT_EQ(std::vector<std::string>(run.view.log.end() - 3, run.view.log.end()),
              (std::vector<std::string>{"step", "status stopped after 1", "unlock"}));
  }
}

TEST(ConversionRunTest, AFailingMergedFileKeepsTheMergedFilesBeforeIt) {
  RunFixture run;
  run.view.options = {false, true, false, "", ""};
  run.Page("/site/a/p.html", "a");
  run.Page("/site/b/p.html", "b");
  run.Page("/site/c/p.html", "c");
  run.fs.FailWrites("/site/b/b.txt", ENOSPC);
  EXPECT_THROW(run.Go(), Error);
  EXPECT_EQ(run.fs.writes(), std::vector<std::string>{"/site/a/a.txt"});
}

// Texts larger than a copy out of the spool, index pages among the others and folders taking
// turns in the scan: each merged file still has its own texts whole and in their order.
TEST(ConversionRunTest, LargeTextsOfFoldersInTurnMergeWhole) {
  RunFixture run;
  run.view.options = {false, true, false, "H", "F"};
  const std::string large(700000, 'x'), larger(900001, 'y');
  run.Page("/site/f/a.html", large);
  run.Page("/site/f/index.html", "I");
  run.Page("/site/f/g/b.html", "gb");
  run.Page("/site/f/index.htm", larger);
  run.Page("/site/f/z.html", "Z");
  run.Go();
  EXPECT_EQ(run.fs.Content("/site/f/g/g.txt"), "H\r\ngb\r\n\r\nF\r\n");
  const std::string merged = run.fs.Content("/site/f/f.txt");
  EXPECT_TRUE(merged == "H\r\nI\r\n\r\n" + larger + "\r\n\r\n" + large + "\r\n\r\nZ\r\n\r\nF\r\n")
      << merged.size();
}

// The merged texts wait in a spool in the chosen folder; where nobody may write there, in the
// folder of the first page merged. Where that too fails, or the spool fills the disk, the run
// ends as a merged file that cannot be written ends it: the error names the merged file, and
// no merged file is written.
TEST(ConversionRunTest, TheSpoolOfMergedTextsAndItsFaults) {
  struct Case {
    std::vector<std::string> noSpool;  // folders where no spool can be made
    std::size_t spoolFullAt;
    std::vector<std::string> spools;
    std::string error;  // none: the run ends well
  };
  const Case cases[] = {
      {{}, 1000, {"/site"}, ""},
      {{"/site"}, 1000, {"/site/a"}, ""},
      {{"/site", "/site/a"}, 1000, {}, "Cannot create file \"/site/a/a.txt\". Permission denied"},
      // "one\r\n\r\n" fits, "two\r\n\r\n" does not.
      {{}, 8, {"/site"}, "Cannot write file \"/site/a/a.txt\". No space left on device"},
      {{}, 14, {"/site"}, "Cannot write file \"/site/b/b.txt\". No space left on device"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    RunFixture run;
    run.view.options.merged = true;
    run.Page("/site/a/1.html", "one");
    run.Page("/site/a/2.html", "two");
    run.Page("/site/b/3.html", "three");
    for (const std::string& folder : c.noSpool) run.fs.FailSpools(folder, EACCES);
    run.fs.FillSpoolsAt(c.spoolFullAt);
    std::string error;
    try {
      run.Go();
    } catch (const Error& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(run.fs.spools(), c.spools);
    EXPECT_EQ(run.view.log.back(), "unlock");
    EXPECT_EQ(run.fs.Content("/site/a/a.txt"),
              c.error.empty() ? "one\r\n\r\ntwo\r\n\r\n" : "<missing>");
    EXPECT_EQ(run.fs.Content("/site/b/b.txt"), c.error.empty() ? "three\r\n\r\n" : "<missing>");
  }
}

// The files under folder, hidden ones included, by their paths there.
std::vector<std::string> FilesUnder(const std::string& folder) {
  std::vector<std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) files.push_back(std::filesystem::relative(e.path(), folder));
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The descriptors of this process open on a file under folder, named or not.
std::vector<std::string> OpenUnder(const std::string& folder) {
  std::vector<std::string> open;
  const std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir("/proc/self/fd"), closedir);
  while (const dirent* e = readdir(fds.get())) {
    char target[4096];
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    if (n > 0 && std::string_view(target, static_cast<std::size_t>(n)).starts_with(folder + "/")) {
      open.emplace_back(target, static_cast<std::size_t>(n));
    }
  }
  return open;
}

// On the machine's file system, a run that is stopped, or ends in an error of a page or of a
// merged file, leaves no spool of merged texts and no new file, named or open, in the tree:
// only the pages and the text files written before it ended.
TEST(ConversionRunTest, AStoppedOrFailedRunLeavesNoSpoolOrNewFileBehind) {
  enum class End { Stop, PageError, MergedFileError };
  for (const End end : {End::Stop, End::PageError, End::MergedFileError}) {
    SCOPED_TRACE(static_cast<int>(end));
    test::TempDir dir;
    RecordingView view;
    view.folder = dir / "site";
    view.options.merged = true;
    FakePages pages;
    for (const char* page : {"a/1.html", "a/2.html", "b/3.html", "b/4.html"}) {
      dir.Write(std::string("site/") + page, "<p>page");
      pages.texts[dir / (std::string("site/") + page)] = std::string(100000, 'x');
    }
    if (end == End::Stop) view.stop = [&pages] { return pages.read.size() == 3; };
    if (end == End::PageError) pages.actions[dir / "site/b/4.html"] = [] { throw Error("no"); };
    // The merged file of b cannot take the place of a folder.
    if (end == End::MergedFileError) dir.MakeFolder("site/b/b.txt/x");
    bool raised = false;
    try {
      const RunSummary summary = RunConversion(view, pages, RealFileSystem(), CodePage::Utf8());
      EXPECT_TRUE(summary.stopped);
    } catch (const Error&) {
      raised = true;
    }
    EXPECT_EQ(raised, end != End::Stop);
    std::vector<std::string> expected = {"a/1.html", "a/1.txt", "a/2.html", "a/2.txt",
                                         "b/3.html", "b/3.txt", "b/4.html"};
    if (end == End::MergedFileError)
      expected = {"a/1.html", "a/1.txt", "a/2.html", "a/2.txt", "a/a.txt",
                  "b/3.html", "b/3.txt", "b/4.html", "b/4.txt"};
    EXPECT_EQ(FilesUnder(dir / "site"), expected);
    EXPECT_EQ(OpenUnder(dir.path()), std::vector<std::string>{});
  }
}

TEST(ConversionRunTest, APageGoneBeforeItsTurnIsSkippedAndCounted) {
  RunFixture run;
  run.Page("/site/f/1.html", "one");
  run.Page("/site/f/2.html", "two");
  run.Page("/site/f/3.html", "three");
  run.pages.actions["/site/f/1.html"] = [&] {
    run.fs.Remove("/site/f/2.html");
    run.fs.Remove("/site/f/3.html");
    run.fs.AddFolder("/site/f/3.html");  // a page that has become a folder
  };
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.pages.read, std::vector<std::string>{"/site/f/1.html"});
  EXPECT_EQ(summary.pagesSkipped, 2);
  EXPECT_EQ(std::count(run.view.log.begin(), run.view.log.end(), "step"), 3);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

// Chapters merge in name order, or in natural order on request, whatever order the folder
// lists them in; the index page still comes first.
TEST(ConversionRunTest, ChaptersMergeInNameOrNaturalOrder) {
  for (const bool natural : {false, true}) {
    RunFixture run;
    run.view.options = {false, true, false, "", ""};
    run.view.options.naturalOrder = natural;
    for (const char* name : {"ch10", "ch2", "Index", "ch1", "appendix"}) {
      run.Page("/site/book/" + std::string(name) + ".html", name);
    }
    run.Go();
    EXPECT_EQ(run.fs.Content("/site/book/book.txt"),
              natural ? "Index\r\n\r\nappendix\r\n\r\nch1\r\n\r\nch2\r\n\r\nch10\r\n\r\n"
                      : "Index\r\n\r\nappendix\r\n\r\nch1\r\n\r\nch10\r\n\r\nch2\r\n\r\n");
  }
}

// Pages in folders that cannot be read are left out, but never silently.
TEST(ConversionRunTest, FoldersThatCannotBeReadAreReportedAndCounted) {
  RunFixture run;
  run.Page("/site/a/1.html", "one");
  run.Page("/site/locked/2.html", "two");
  run.fs.FailListing("/site/locked");
  const RunSummary summary = run.Go();
  EXPECT_EQ(run.view.log, (std::vector<std::string>{"lock", "not read /site/locked", "start 1",
                                                    "status started", "step", "status 0%", "end 1",
                                                    "status done 100%, 1 not read", "unlock"}));
  EXPECT_EQ(summary.foldersNotRead, (std::vector<UnreadFolder>{{"/site/locked", EACCES}}));

  // With nothing found at all, the status still says so.
  RunFixture empty;
  empty.fs.AddFolder("/site/locked");
  empty.fs.FailListing("/site");
  empty.Go();
  EXPECT_EQ(empty.view.log,
            (std::vector<std::string>{"lock", "not read /site", "status nothing found, 1 not read",
                                      "unlock"}));
}

}  // namespace
}  // namespace quorvel
