// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ChapterTitle.h"

#include <gtest/gtest.h>

namespace quorvel::content {
namespace {

// ChapterTitleIn keeps only the chapter's part of a page title and drops the book's and the site's
// names, whether they are set apart by spaces, dashes, underscores or book-title marks. A volume
// before the chapter is dropped too. An empty result means there is no chapter. That holds for a
// list of chapters, for headlines that mention a chapter, for the other unnumbered names here and
// for an empty title.
TEST(ChapterTitleTest, TheChapterIsFoundAmongTheBooksAndTheSitesNames) {
  const struct {
    const char* pageTitle;
    const char* chapter;
  } cases[] = {
      {"剑来长歌 第3章 石拱桥 - 笔趣阁", "第3章 石拱桥"},
      {"《剑来长歌》第3章 石拱桥_烽火_晋江文学城", "第3章 石拱桥"},
      {"剑来长歌最新章节_第3章 石拱桥_笔趣阁", "第3章 石拱桥"},
      {"第3章 石拱桥 剑来长歌 笔趣阁", "第3章 石拱桥"},
      {"第一百零一章石拱桥(上)_剑来长歌_小说网", "第一百零一章石拱桥(上)"},
      {"第一卷 风起 第十二回 夜雨_某书", "第十二回 夜雨"},
      {"楔子 - 剑来长歌 - 笔趣阁", "楔子"},
      {"The Long Road - Chapter 3: The Bridge - Archive", "Chapter 3: The Bridge"},
      {"The Long Road - Chapter 3 The Bridge - Archive", "Chapter 3 The Bridge"},
      {"Chapter 12 - The Long Road", "Chapter 12"},
      {"剑来长歌最新章节列表_笔趣阁", ""},
      // Headlines that mention a chapter.
      {"Acme files for Chapter 11 bankruptcy protection - Reuters", ""},
      {"Chapter 11 bankruptcy: what it means - Reuters", ""},
      {"《三体》第三部电视剧定档 - 新浪娱乐", ""},
      {"我的后记忆时代 - 小说网", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ChapterTitleIn(c.pageTitle), c.chapter) << c.pageTitle;
}

// IsChapterHeading accepts a short line that starts with a chapter's number or a prologue's name,
// even after a leading word or a volume. It rejects prose that opens the same way, a part or a
// volume alone, a line where a book's name or a breadcrumb trail comes before the number, and a
// long sentence.
TEST(ChapterTitleTest, AHeadingStartsWithTheChaptersNumberAndIsShort) {
  const struct {
    const char* text;
    bool heading;
  } cases[] = {
      {"第3章 石拱桥", true},
      {"第 十二 回 夜雨", true},
      {"正文 第三章 石拱桥", true},
      {"第一卷 风起 第3章 石拱桥", true},
      {"Chapter 12: Home", true},
      {"楔子", true},
      {"第二话 再会", true},
      {"第3节：夜雨", true},
      {"第3章石拱桥", true},
      // Prose and a volume's line that start as a title does.
      {"第二节课是体育课，大家都很兴奋！", false},
      {"第一回合他就输了", false},
      {"第一部分 背景", false},
      {"第一卷 风起", false},
      {"首页 > 剑来长歌 > 第3章 石拱桥", false},  // a breadcrumb trail that ends in one
      {"剑来长歌 第3章 石拱桥", false},
      {"Chapter Text", false},
      {"第三章的故事讲的是他如何在一个下着雨的早晨离开家乡，走过那座石拱桥，"
       "再也没有回来，直到很多年以后。",
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsChapterHeading(c.text), c.heading) << c.text;
}

}  // namespace
}  // namespace quorvel::content
