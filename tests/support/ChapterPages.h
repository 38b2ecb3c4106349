// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

namespace quorvel::test {

// How a novel site sets a chapter's text.
enum class ChapterLayout {
  IdeographicBreaks,  // one division, lines set with <br>s and indented with U+3000
  SpaceBreaks,        // one division, lines set with <br>s and indented with &nbsp;
  Paragraphs,         // <p>s in a division without a name that says what it holds
};

// Where the page shows the chapter's title.
enum class ChapterTitleForm {
  Heading,          // an <h1> above the text, and the <title> "第3章 石拱桥_书名_网站"
  OwnBlock,         // a division of its own above the text; the <title> names only the book
  BookThenChapter,  // only in the <title>: "书名 第3章 石拱桥 - 网站"
  QuotedBook,       // "《书名》第3章 石拱桥_作者_网站"
  NewestChapters,   // "书名最新章节_第3章 石拱桥_网站"
  Spaces,           // "第3章 石拱桥 书名 网站"
  None,             // nowhere
};

struct ChapterPage {
  std::string name;  // what the case is, for messages
  std::string html;  // the page in UTF-8, its charset declared as given
  std::string text;  // what its main content must be, exactly (UTF-8, LF line ends)
};

// Chapter n (1 to 99) of a book, as a reading site saves it: a menu, a breadcrumb trail, bars of
// links to other chapters above and below the text, a vote and bookmark bar, a keyboard hint and
// a footer with the site's disclaimer; in the text, lines of the site's notices between the
// story's paragraphs, some of which speak of websites and next chapters themselves.
ChapterPage MakeChapterPage(int n, ChapterLayout layout, ChapterTitleForm form,
                            const std::string& charset = "utf-8");

// A reading site's page around a chapter's title block and text; no <title> when pageTitle is
// empty.
std::string ChapterFrame(const std::string& pageTitle, const std::string& titleBlock,
                         const std::string& content, const std::string& charset = "utf-8");

}  // namespace quorvel::test
