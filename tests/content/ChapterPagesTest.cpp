// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Chapters as novel sites save them, in the layouts, title forms and encodings those sites use,
// each with the exact text a reader of the merged book should get: the title line, then the
// paragraphs, nothing of the site.

#include <gtest/gtest.h>

#include <optional>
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

// Runs every pairing of the three layouts, seven title forms and two encodings, 42 pages in all.
// The expected text comes from the same ChapterPage that built the markup, so each pass checks
// that the builder and PageMainText agree rather than checking fixed strings.
TEST(ChapterPagesTest, EachLayoutAndTitleFormGivesTheTitleThenTheParagraphs) {
  const ChapterLayout layouts[] = {ChapterLayout::IdeographicBreaks, ChapterLayout::SpaceBreaks,
                                   ChapterLayout::Paragraphs};
  // None is listed with the other forms so that a page with no title at all is covered as well.
  // Which text such a page must give is set by MakeChapterPage, not here.
  const ChapterTitleForm forms[] = {ChapterTitleForm::Heading,
                                    ChapterTitleForm::OwnBlock,
                                    ChapterTitleForm::BookThenChapter,
                                    ChapterTitleForm::QuotedBook,
                                    ChapterTitleForm::NewestChapters,
                                    ChapterTitleForm::Spaces,
                                    ChapterTitleForm::None};
  // n is incremented before each MakeChapterPage call, so the pages are numbered 1 to 42 in loop
  // order, as layout index times 14, plus form index times 2, plus 1 for the GBK pass, plus 1. For
  // example, the first layout with the second form in GBK is 0 + 2 + 1 + 1 = 4.
  int n = 0;
  for (const ChapterLayout layout : layouts) {
    for (const ChapterTitleForm form : forms) {
      for (const bool gbk : {false, true}) {
        // page.html is UTF-8 text in both passes, because the GBK pass converts it with FromUtf8.
        // Only the encoding name passed in differs between the two passes.
        const ChapterPage page = test::MakeChapterPage(++n, layout, form, gbk ? "gbk" : "utf-8");
        // For the GBK pass only the markup is converted to GBK bytes, while page.text stays UTF-8.
        // PageMainText must therefore decode the bytes and return UTF-8 text from either encoding.
        const std::string bytes = gbk ? CodePage::Gbk().FromUtf8(page.html) : page.html;
        // PageMainText returns an optional, and comparing it with a string fails when it is empty,
        // so a page the extractor gives up on shows here as a failure. The message names the page
        // and the encoding.
        EXPECT_EQ(PageMainText(bytes), page.text) << page.name << (gbk ? ", GBK" : ", UTF-8");
      }
    }
  }
}

// Pages of one kind each, with the text they must give whole.
TEST(ChapterPagesTest, WhatIsNotTheChapterStaysOut) {
  // Each case compares the whole text, so one extra or missing line fails it. Examples are a menu
  // entry let through, or a lost blank line between paragraphs. Paragraphs set with full-width
  // indents keep them in the text. Paragraphs in p elements have none. Each paragraph is followed
  // by a blank line, and the title by a single newline.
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
  // The literal pages declare utf-8 themselves, and no case is converted, so all of these are read
  // as UTF-8.
  for (const auto& c : cases) EXPECT_EQ(PageMainText(c.html), c.text) << c.name;
}

// The page's own heading is the title, not a line further down that starts with a number as a
// chapter's title does, a volume's line, nor the first of a document's numbered sections; and it
// stands once where the text repeats it.
TEST(ChapterPagesTest, ThePagesHeadingIsTheTitle) {
  // a and b are the same two paragraphs twice: as markup here, and as the text they must give in
  // textA and textB. The pages are built from the first pair and the expected texts from the
  // second, so a change to one pair must be made in the other.
  const std::string a = "<p>天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。</p>";
  const std::string b = "<p>他站在人群后面，一句话也没有说。风从河上吹过来，带着水的气味。</p>";
  const std::string textA = "天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。";
  const std::string textB = "他站在人群后面，一句话也没有说。风从河上吹过来，带着水的气味。";
  // Shared head of the chapter cases. The title element holds the chapter's name followed by two
  // more names joined by underscores, and the h1 holds the chapter's name alone, so the expected
  // first line is that shorter name.
  const std::string chapter =
      "<title>第3章 石拱桥_剑来长歌_笔趣阁</title><div class=bookname><h1>第3章 石拱桥</h1></div>";
  // In every expected text the heading is the first line, followed by one newline. A line further
  // down that starts with a number stays where it is as a paragraph of its own, with a blank line
  // on each side. The article cases have no chapter head, so their h1 is the title and their h2
  // lines stay in the body.
  const struct {
    const char* name;
    std::string html;
    std::string text;
  } cases[] = {
      {"a paragraph that starts with a lesson's number",
       chapter + "<div class=txt>" + a + "<p>第二节课是体育课，大家都很兴奋！</p>" + b + "</div>",
       "第3章 石拱桥\n" + textA + "\n\n第二节课是体育课，大家都很兴奋！\n\n" + textB},
      {"a paragraph that starts with a chapter's number",
       chapter + "<div class=txt>" + a + "<p>第二章讲到这里，大家都很兴奋！</p>" + b + "</div>",
       "第3章 石拱桥\n" + textA + "\n\n第二章讲到这里，大家都很兴奋！\n\n" + textB},
      {"a volume's line above the text",
       chapter + "<div class=txt><p>第一卷 风起</p>" + a + b + "</div>",
       "第3章 石拱桥\n第一卷 风起\n\n" + textA + "\n\n" + textB},
      {"an article's numbered sections",
       "<title>城市更新的三个问题 - 观察周刊</title><div class=head><h1>城市更新的三个问题</h1>"
       "</div><div class=article><h2>第一章 背景</h2>" +
           a + "<h2>第二章 建议</h2>" + b + "</div>",
       "城市更新的三个问题\n第一章 背景\n\n" + textA + "\n\n第二章 建议\n\n" + textB},
      {"a chapter whose text repeats its heading as its first line",
       chapter + "<div id=content>　　第3章 石拱桥<br><br>　　" + textA + "<br><br>　　" + textB +
           "<br><br></div>",
       "第3章 石拱桥\n　　" + textA + "\n\n　　" + textB},
      {"an article's parts",
       "<title>城市更新的三个问题 - 观察周刊</title><div class=head><h1>城市更新的三个问题</h1>"
       "</div><div class=article><h2>第一部分 背景</h2>" +
           a + b + "</div>",
       "城市更新的三个问题\n第一部分 背景\n\n" + textA + "\n\n" + textB},
  };
  for (const auto& c : cases) {
    // The same utf-8 declaration is put in front of every page, which is why the cases' markup
    // carries none.
    EXPECT_EQ(PageMainText("<meta charset=utf-8>" + c.html), c.text) << c.name;
  }
}

// Lines of a chapter that name sites, addresses and what readers do there, as stories do: they
// stay first, amid and last in the chapter's text.
TEST(ChapterPagesTest, TheStorysLinesThatNameSitesStay) {
  const char* const lines[] = {
      "他打开手机，在浏览器里输入了www.baidu.com。",
      "我们请到了一位老先生，为大家阅读这封信。",
      "他用手机阅读了一会儿，便去注册了账号。",
      "列车到站了，本站停车三分钟，请旅客记住随身物品。",
      "她在小说网站qidian.com上连载了三年。",
      "他最爱看的那本书，最新章节一直没有更新。",
      "他把那本书收藏了起来，请到屋里的客人随便看看。",
      "他打开手机，登录了自己的账号，才发现本站的密码早就被改了。",
      "他看了一眼手机，上面写着一行字：请访问m.xx.com领取奖品",
  };
  const std::string a = "天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。";
  const std::string b = "他站在人群后面，一句话也没有说。风从河上吹过来，带着水的气味。";
  // line is taken by value as a std::string so that each braced vector below deduces
  // std::vector<std::string>. Nine lines with three placings each give 27 pages.
  for (const std::string line : lines) {
    for (const std::vector<std::string>& story :
         {std::vector{line, a, b}, std::vector{a, line, b}, std::vector{a, b, line}}) {
      // Each paragraph is indented with two full-width spaces and ended by a pair of br, which is
      // the layout the expected text is built to match.
      std::string content = "<div id=content>";
      std::string text = "第3章 石拱桥";
      for (const std::string& paragraph : story) {
        content += "　　" + paragraph + "<br><br>";
        // Only the title line ends in this character, so the first paragraph follows it after a
        // single newline and each later paragraph after a blank line. For the story {line, a, b},
        // the text is the title, then a newline and the indented line, then a blank line and the
        // indented a, then a blank line and the indented b. No paragraph used here ends in that
        // character, which keeps the separators right.
        text += (text.ends_with("桥") ? "\n　　" : "\n\n　　") + paragraph;
      }
      const std::string html = test::ChapterFrame("第3章 石拱桥_剑来长歌_笔趣阁",
                                                  "<h1>第3章 石拱桥</h1>", content + "</div>");
      // The message is the story line alone, which is enough to tell the 27 pages apart together
      // with the placing shown in the diff.
      EXPECT_EQ(PageMainText(html), text) << line;
    }
  }
}

// A page that is no chapter (no chapter's title, no link to the next one) keeps its lines that
// speak as the sites' notices do: a manual's directions to its site.
TEST(ChapterPagesTest, APageThatIsNoChapterKeepsItsLinesThatSpeakAsNoticesDo) {
  // The same paragraph is placed before and after the line under test, so that line sits amid
  // prose. The page has a title and a heading, but no chapter number and no link to a next
  // chapter.
  const std::string intro =
      "<p>Python 可以在大多数操作系统上运行，安装过程通常只需要几分钟。本节介绍几种常见的安装"
      "方法，以及安装完成后如何检查版本。</p>";
  // One line names no address. The other has one with spaces around it. Both must survive.
  for (const std::string line : {"更多信息请访问官方网站，阅读完整的安装说明。",
                                 "手机用户请访问 m.python.org 阅读本手册。"}) {
    const std::string html =
        "<meta charset=utf-8><title>安装指南</title><nav><a href=/>首页</a>"
        "</nav><div class=body><h1>安装指南</h1>" +
        intro + "<p>" + line + "</p>" + intro + "</div>";
    // Only presence is checked, not the whole text. The assertion ends the test when PageMainText
    // gives nothing, so the dereference below runs only on a value.
    const std::optional<std::string> text = PageMainText(html);
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(line), std::string::npos) << *text;
  }
}

}  // namespace
}  // namespace quorvel
