// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <string>

#include "cli/ConvertCommand.h"
#include "platform/CodePage.h"
#include "support/ChapterPages.h"
#include "support/Convert.h"
#include "support/TempDir.h"
#include "support/WebArchiveFile.h"

namespace quorvel {
namespace {

// Our users' first use: a book's chapters saved from reading sites, in GBK and in the sites'
// several layouts, merged into one book through the real workers. The book reads as a book:
// each chapter's title line, then its paragraphs, in order, and nothing of the sites.
TEST(ChapterBookTest, SavedChaptersMergeIntoACleanBook) {
  using test::ChapterLayout;
  using test::ChapterTitleForm;
  const ChapterLayout layouts[] = {ChapterLayout::IdeographicBreaks, ChapterLayout::SpaceBreaks,
                                   ChapterLayout::Paragraphs};
  const ChapterTitleForm forms[] = {ChapterTitleForm::Heading,         ChapterTitleForm::OwnBlock,
                                    ChapterTitleForm::BookThenChapter, ChapterTitleForm::QuotedBook,
                                    ChapterTitleForm::NewestChapters,  ChapterTitleForm::Spaces};
  const CodePage gbk = CodePage::Gbk();
  test::TempDir dir;
  std::string book;
  for (int n = 1; n <= 20; ++n) {
    const test::ChapterPage page = test::MakeChapterPage(n, layouts[n % 3], forms[n % 6], "gbk");
    dir.Write("site/book/" + std::to_string(n) + ".html", gbk.FromUtf8(page.html));
    // Lines end in CR LF, and in GBK a no-break space is a space.
    std::string text = page.text;
    for (std::size_t at = 0; (at = text.find_first_of("\n\xC2", at)) != std::string::npos;) {
      const bool lineEnd = text[at] == '\n';
      text.replace(at, lineEnd ? 1 : 2, lineEnd ? "\r\n" : " ");
      at += lineEnd ? 2 : 1;
    }
    book += text + "\r\n\r\n";
  }
  const test::ConvertResult r =
      test::Convert({dir / "site", "--merge", "--main-content", "--natural-order", "--no-per-page",
                     "--encoding", "gbk"});
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(gbk.ToUtf8(dir.Read("site/book/book.txt")), book);
}

// The same chapters saved by an older Windows as web archives (quoted-printable, charset
// gb2312) merge, with --mht, into the same book as their pages, in the real program's workers,
// whole and as main content.
TEST(ChapterBookTest, ChaptersSavedAsWebArchivesMergeIntoTheSameBook) {
  using test::ChapterLayout;
  using test::ChapterTitleForm;
  const ChapterLayout layouts[] = {ChapterLayout::IdeographicBreaks, ChapterLayout::SpaceBreaks,
                                   ChapterLayout::Paragraphs};
  const ChapterTitleForm forms[] = {ChapterTitleForm::Heading, ChapterTitleForm::OwnBlock,
                                    ChapterTitleForm::BookThenChapter, ChapterTitleForm::Spaces};
  const CodePage gbk = CodePage::Gbk();
  test::TempDir dir;
  for (int n = 1; n <= 12; ++n) {
    const test::ChapterPage page = test::MakeChapterPage(n, layouts[n % 3], forms[n % 4], "gbk");
    const std::string html = gbk.FromUtf8(page.html);
    dir.Write("pages/book/" + std::to_string(n) + ".html", html);
    dir.Write("archives/book/" + std::to_string(n) + ".mht", test::WebArchiveOf(html, "gb2312"));
  }
  for (const bool mainContent : {false, true}) {
    SCOPED_TRACE(mainContent ? "main content" : "whole pages");
    std::string books[2];
    for (const char* tree : {"pages", "archives"}) {
      std::vector<std::string> args = {dir / tree,      "--merge",    "--mht", "--natural-order",
                                       "--no-per-page", "--encoding", "gbk"};
      if (mainContent) args.push_back("--main-content");
      const test::ConvertResult r = test::ConvertProcess(args);
      EXPECT_EQ(r.status, kExitOk) << r.err;
      EXPECT_NE(r.err.find("12 pages converted"), std::string::npos) << r.err;
      books[tree[0] == 'a'] = gbk.ToUtf8(dir.Read(std::string(tree) + "/book/book.txt"));
    }
    EXPECT_EQ(books[1], books[0]);
    EXPECT_NE(books[0].find("第十二章"), std::string::npos) << books[0];
  }
}

}  // namespace
}  // namespace quorvel
