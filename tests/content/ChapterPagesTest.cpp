// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Chapters as novel sites save them, in the layouts, title forms and encodings those sites use,
// each with the exact text a reader of the merged book should get: the title line, then the
// paragraphs, nothing of the site.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/MainContent.h"
#include "platform/CodePage.h"
#include "support/ChapterPages.h"

namespace quorvel {
namespace {

using test::ChapterLayout;
using test::ChapterPage;
using test::ChapterTitleForm;

TEST(ChapterPagesTest, EachLayoutAndTitleFormGivesTheTitleThenTheParagraphs) {
  const ChapterLayout layouts[] = {ChapterLayout::IdeographicBreaks, ChapterLayout::SpaceBreaks,
                                   ChapterLayout::Paragraphs};
  const ChapterTitleForm forms[] = {ChapterTitleForm::Heading,
                                    ChapterTitleForm::OwnBlock,
                                    ChapterTitleForm::BookThenChapter,
                                    ChapterTitleForm::QuotedBook,
                                    ChapterTitleForm::NewestChapters,
                                    ChapterTitleForm::Spaces,
                                    ChapterTitleForm::None};
  int n = 0;
  for (const ChapterLayout layout : layouts) {
    for (const ChapterTitleForm form : forms) {
      for (const bool gbk : {false, true}) {
        const ChapterPage page = test::MakeChapterPage(++n, layout, form, gbk ? "gbk" : "utf-8");
        const std::string bytes = gbk ? CodePage::Gbk().FromUtf8(page.html) : page.html;
        EXPECT_EQ(PageMainText(bytes), page.text) << page.name << (gbk ? ", GBK" : ", UTF-8");
      }
    }
  }
}

// Pages of one kind each, with the text they must give whole.
TEST(ChapterPagesTest, WhatIsNotTheChapterStaysOut) {
  const struct {
    const char* name;
    std::string html;
    std::string text;
  } cases[] = {
      {"an author's notice of two lines, among the site's menus, bars and footer",
       test::ChapterFrame("第7章 请假", "<h1>第7章 请假</h1>",
                          "<div id=content>　　今天家里有事，请假一天，明天补上。<br><br>"
                          "　　感谢大家一直以来的支持！<br><br></div>"),
       "第7章 请假\n　　今天家里有事，请假一天，明天补上。\n\n　　感谢大家一直以来的支持！"},
      {"an author's notice of two paragraphs, its title only in <title>",
       test::ChapterFrame("第7章 请假_剑来长歌_笔趣阁", "",
                          "<div class=read><p>今天家里有事，请假一天，明天补上。</p>"
                          "<p>感谢大家一直以来的支持！</p></div>"),
       "第7章 请假\n今天家里有事，请假一天，明天补上。\n\n感谢大家一直以来的支持！"},
      {"a chapter set in the body itself, above a footer of a disclaimer and a copyright line",
       "<meta charset=utf-8><title>第3章 石拱桥_剑来长歌_笔趣阁</title><body><h1>第3章 石拱桥</h1>"
       "　　天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。<br><br>"
       "　　他站在人群后面，一句话也没有说。风从河上吹过来，带着水的气味。<br><br>"
       "<div class=footer><p>本站所有小说均来自网络，版权归原作者所有。如有侵犯您的权益，"
       "请联系我们删除。</p><p>Copyright 2020 笔趣阁 All Rights Reserved.</p></div>",
       "第3章 石拱桥\n　　天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。\n\n"
       "　　他站在人群后面，一句话也没有说。风从河上吹过来，带着水的气味。"},
      {"a breadcrumb trail that ends in the chapter's name is not its title",
       "<meta charset=utf-8><div class=path><a href=/>笔趣阁</a> &gt; <a href=/b>剑来长歌</a> "
       "&gt; 第3章 石拱桥</div><div id=content>　　天刚亮，雨停了，街上还是湿的。<br><br>"
       "　　他站在人群后面，一句话也没有说。<br><br></div>",
       "　　天刚亮，雨停了，街上还是湿的。\n\n　　他站在人群后面，一句话也没有说。"},
      {"an archive's labels for screen readers, saved without its style sheet",
       "<meta charset=utf-8><title>The Long Road - Chapter 1 - Archive</title>"
       "<div id=chapters role=article><div class=chapter><div class='chapter preface group' "
       "role=complementary><h3 class=title><a href=/c/1>Chapter 1</a>: The Bridge</h3>"
       "<div class='notes module'><h3 class=heading>Notes:</h3><p>Thanks for reading!</p>"
       "</div></div><div class='userstuff module' role=article><h3 class='landmark heading' "
       "id=work>Chapter Text</h3><p>The rain had stopped, and the streets were still wet, "
       "and everyone came out.</p><p>He stood at the back of the crowd, and said nothing at "
       "all, for a long time.</p></div></div></div>",
       "Chapter 1: The Bridge\nThe rain had stopped, and the streets were still wet, and "
       "everyone came out.\n\nHe stood at the back of the crowd, and said nothing at all, for "
       "a long time."},
      {"a single work's label",
       "<meta charset=utf-8><div class=userstuff><h3 class='landmark heading'>Work Text:</h3>"
       "<p>The rain had stopped, and the streets were still wet, and everyone came out.</p>"
       "<p>He stood at the back of the crowd, and said nothing at all, for a long time.</p>"
       "<p>At noon, the square was full, and nobody could remember a day like it.</p></div>",
       "The rain had stopped, and the streets were still wet, and everyone came out.\n\nHe "
       "stood at the back of the crowd, and said nothing at all, for a long time.\n\nAt noon, "
       "the square was full, and nobody could remember a day like it."},
  };
  for (const auto& c : cases) EXPECT_EQ(PageMainText(c.html), c.text) << c.name;
}

}  // namespace
}  // namespace quorvel
