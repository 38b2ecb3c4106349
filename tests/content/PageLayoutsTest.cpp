// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Where the main content lies on pages whose article does not stand out by its score: an
// article's cell in a portal's table layout, a thread's posts, a short story among lists of
// links, and the pages that are lists themselves.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "content/MainContent.h"
#include "engine/BuiltinEngine.h"
#include "support/CaseName.h"

namespace quorvel {
namespace {

// A row of a portal's links, as its header, side columns and footer hold them.
std::string LinkCells(const std::string& word, int count) {
  // Each link sits in a row and cell of its own, so a table of count links holds no prose. The
  // index follows the word directly, which is how dropped strings such as 栏目3 are matched.
  std::string cells = "<table>";
  for (int i = 0; i < count; ++i) {
    cells += "<tr><td><a href=/" + std::to_string(i) + ".html>" + word + std::to_string(i) +
             "</a></td></tr>";
  }
  return cells + "</table>";
}

// An old portal: navigation tables above, the article's cell between two columns of links.
std::string Portal(const std::string& article) {
  // Three tables of width 980. The first is a row of 12 channel links. The second has a 580-wide
  // middle cell holding the article, between a 200-wide cell of 15 links and one of 15 related
  // headlines under a bold label. The third is a footer row of 4 links. Only the middle cell's
  // text should come back.
  return "<table width=980><tr><td>" + LinkCells("频道", 12) +
         "</td></tr></table><table width=980><tr><td width=200 valign=top>" +
         LinkCells("栏目", 15) + "</td><td width=580 valign=top>" + article +
         "</td><td width=200 valign=top><b>相关新闻</b>" + LinkCells("相关新闻标题", 15) +
         "</td></tr></table><table width=980><tr><td align=center>" + LinkCells("关于我们", 4) +
         "</td></tr></table>";
}

// A story that scores little on its own: a bold title row, then one cell of two short paragraphs
// split by double line breaks rather than by p elements.
const std::string kShortStory =
    "<table width=100%><tr><td align=center><b>春季植树活动在城东举行</b></td></tr>"
    "<tr><td class=content>　　三月十二日上午，城东社区组织居民在河边植树，"
    "共种下树苗三百多棵。<br><br>　　参加活动的居民说，希望明年春天能看到一片新绿。</td></tr>"
    "</table>";

// A forum thread: each post a table of its own, the poster's cell beside the post's.
std::string Thread(const std::vector<std::string>& posts) {
  // Breadcrumb links and the thread's title come before the posts, and the test expects the
  // breadcrumb to be dropped.
  std::string page =
      "<div class=nav><a href=/>论坛</a> &gt; <a href=/f>灌水区</a></div>"
      "<h1>周末去哪里爬山？</h1><div id=postlist>";
  // n numbers the posts from 1, giving each block an id such as post_2 and each poster a link and
  // name ending in the same number.
  int n = 0;
  for (const std::string& post : posts) {
    ++n;
    // Each post is a table of two cells: the poster's cell of links, counts and message buttons,
    // and the post's cell with its text in t_f followed by a row of reply, quote and report links.
    // The post texts must be kept, and the poster cells and link rows dropped.
    page += "<div id=post_" + std::to_string(n) +
            "><table class=plhin><tr><td class=pls><a href=/u" + std::to_string(n) + ">用户" +
            std::to_string(n) +
            "</a><br>帖子 12 积分 345<br><a href=/m>发消息</a> <a href=/f>加好友</a></td>"
            "<td class=plc><div class=t_f>" +
            post +
            "</div><div class=po><a href=/r>回复</a> <a href=/q>引用</a> <a href=/j>举报</a>"
            "</div></td></tr></table></div>";
  }
  // A footer of two links closes the page after the post list.
  return page + "</div><div class=foot><a href=/a>联系我们</a> <a href=/b>手机版</a></div>";
}

// One page and the strings its main text must and must not contain; name labels the case in
// gtest's output through PrintTo.
struct LayoutCase {
  const char* name;
  std::string body;
  std::vector<std::string> kept;
  std::vector<std::string> dropped;
  bool wholePage = false;  // the page is a list: its whole text is its content
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class PageLayoutsTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(PageLayoutsTest, FindsTheContent) {
  const LayoutCase& c = GetParam();
  // Every case's markup gets the same doctype, charset and open body tag in front, so each body
  // holds only the layout under test.
  const std::string page = "<!doctype html><meta charset=utf-8><body>" + c.body;
  const std::optional<std::string> text = PageMainText(page);
  // An absent result fails the case at once, since the finds below would dereference it.
  ASSERT_TRUE(text);
  // For a list page the main text must equal, character for character, what PageBodyText gives for
  // the same page; kept and dropped are then checked on top of that.
  if (c.wholePage) {
    EXPECT_EQ(*text, PageBodyText(page));
  }
  for (const std::string& kept : c.kept) {
    EXPECT_NE(text->find(kept), std::string::npos) << kept << "\n" << *text;
  }
  for (const std::string& dropped : c.dropped) {
    EXPECT_EQ(text->find(dropped), std::string::npos) << dropped << "\n" << *text;
  }
}

// Two navigation links, then four items, each a link and one sentence with no heading element: a
// page that is itself a list of teasers, expected back whole.
std::string Teasers() {
  std::string list = "<div class=top><a href=/>Home</a> <a href=/n>News</a></div>";
  for (const char* topic : {"Rain", "Snow", "Wind", "Fog"}) {
    list += "<div class=item><a href=/" + std::string(topic) + ">" + topic +
            " expected this week</a><p>Forecasters said on Monday, after a dry month, that " +
            topic + " would come.</p></div>";
  }
  return list;
}

// The long intro begins with the short one and adds two sentences, so the same directory can be
// tried with a larger block above its chapter list.
const char* const kShortIntro =
    "一个少年离开山村，走进了乱世。他在江湖中结识了朋友，也遇到了敌人，终于明白了什么是侠义。";
const char* const kLongIntro =
    "一个少年离开山村，走进了乱世。他在江湖中结识了朋友，也遇到了敌人，终于明白了什么是侠义。"
    "多年以后，他回到山村，村口的老树还在，井边的石头还在，只是当年送他出门的人都已经不在了。"
    "他在树下坐了一整天，把这些年的事从头想了一遍。";

// A novel's chapter directory: the book's title, author and intro in a block (named as the
// site names it) over its chapters.
std::string ChapterDirectory(const std::string& box = "bookinfo",
                             const std::string& intro = kShortIntro, int chapters = 100) {
  // box names the block around the title, author and intro. With maininfo the block's id suggests
  // main content, yet the expectations stay the same: the whole page with every chapter link.
  std::string page =
      "<div class=header><a href=/>小说网</a> <a href=/top>排行</a></div><div id=" + box +
      "><div id=info><h1>山河记</h1><p>作者：李青</p><p>最后更新：2024-05-01</p></div><div "
      "id=intro><p>" +
      intro + "</p></div></div><div id=list><dl><dt>《山河记》正文</dt>";
  // Chapters run from 1 to chapters inclusive, so the first and last kept strings are 第1章 and, for
  // the default of 100, 第100章.
  for (int i = 1; i <= chapters; ++i) {
    page += "<dd><a href=/12/" + std::to_string(i) + ".html>第" + std::to_string(i) +
            "章 山中岁月</a></dd>";
  }
  return page + "</dl></div><div class=footer>本站小说均来自网友上传。</div>";
}

// A chapter's text beside a list of the book's newest chapters.
std::string ChapterBesideNewest() {
  // Six identical paragraphs form the chapter's text.
  std::string page = "<div class=txt>";
  for (int i = 0; i < 6; ++i) {
    page += "<p>天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。他站在人群后面。</p>";
  }
  page += "</div><div class=newest><h3>最新章节</h3><dl>";
  // Twelve chapter links in a side block headed as the newest; unlike on the directory pages,
  // these must be dropped while the paragraphs are kept.
  for (int i = 1; i <= 12; ++i) {
    page += "<dd><a href=/12/" + std::to_string(i) + ".html>第" + std::to_string(i) +
            "章 山中岁月</a></dd>";
  }
  return page + "</dl></div>";
}

// A DocBook book's first page: its title and legal notice over the table of contents.
std::string BookIndex() {
  // A title page with a legal notice in prose, then a table of contents of chapter links; the case
  // expects the whole page, notice and all 39 entries.
  std::string page =
      "<div class=book><div class=titlepage><h1 class=title>The Manual</h1><div "
      "class=legalnotice><p>Copyright 2020 The Authors. Permission is granted to copy, "
      "distribute and modify this document under the terms of the license, version 2 or any "
      "later version.</p></div></div><div class=toc><p><b>Table of Contents</b></p><dl "
      "class=toc>";
  for (int i = 1; i <= 39; ++i) {
    const std::string n = std::to_string(i);
    page += "<dt><span class=chapter><a href=ch" + n + ".html>" + n + ". Chapter " + n +
            " of the manual</a></span></dt>";
  }
  return page + "</dl></div></div>";
}

// A manual's page on a menu: a line of introduction over the menu's entries, each described.
std::string MenuHelp() {
  // Prev and Next links, a heading and one paragraph of introduction, then a definition list of
  // twelve short entries; the case compares the result with PageBodyText of the page.
  std::string page =
      "<div class=navheader><a href=prev.html>Prev</a> <a href=next.html>Next</a></div><div "
      "class=sect1><h2>The Colors menu</h2><div class=para><p>This section describes the "
      "Colors menu, which holds the commands that change the colors of the image. Some of "
      "them open a dialog, others act at once.</p></div><div class=variablelist><dl>";
  for (int i = 1; i <= 12; ++i) {
    const std::string n = std::to_string(i);
    page += "<dt>Entry " + n + "</dt><dd>Opens the dialog of entry " + n +
            " to change the colors of the active layer</dd>";
  }
  return page + "</dl></div></div>";
}

// Five cases expect only part of the page: the portal article, the thread's posts, the library
// notice, the portal brief and the chapter beside its newest list. The other eight set wholePage,
// as each page is itself a list or a short intro over one.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PageLayoutsTest,
    testing::Values(
        LayoutCase{"a portal's short article in a table cell among columns of links",
                   Portal(kShortStory),
                   {"三月十二日上午", "希望明年春天"},
                   {"频道1", "栏目3", "相关新闻标题2", "关于我们"}},
        LayoutCase{
            "a thread's posts, each a table in a block of its own",
            Thread({"这周六天气不错，有人一起去西山吗？早上八点出发，下午回来。",
                    "我去！需要带午饭吗？", "西山人太多了，建议去北边的小山，路好走，风景也不错。",
                    "同去，算我一个。"}),
            {"有人一起去西山吗", "西山人太多了", "需要带午饭吗", "算我一个"},
            {"灌水区", "联系我们", "手机版", "用户2", "发消息", "举报"}},
        LayoutCase{"a few sentences among lists of links",
                   "<div class=menu>" + LinkCells("Section ", 20) +
                       "</div><div class=box><h2>Library hours</h2><p>The library opens at "
                       "nine, and closes at five on weekdays. On Saturdays, it closes at noon. "
                       "It is shut on Sundays.</p></div><div class=side>" +
                       LinkCells("Other page ", 20) + "</div>",
                   {"The library opens at nine", "it closes at noon"},
                   {"Section 3", "Other page 4"}},
        LayoutCase{"a list of teasers without headings", Teasers(), {}, {}, true},
        LayoutCase{"a list of links with a line of welcome",
                   "<p>Welcome, friends.</p>" + LinkCells("Story about the town ", 30),
                   {},
                   {},
                   true},
        LayoutCase{"a brief in a portal's cell between columns of headlines",
                   "<table width=980><tr><td>" + LinkCells("频道", 12) +
                       "</td></tr></table><table width=980><tr><td width=200>" +
                       LinkCells("栏目", 15) +
                       "</td><td width=580><div class=news><b>图书馆延长开放时间</b><br>"
                       "本周起，市图书馆每天开放到晚上九点，周末照常开放。</div></td><td "
                       "width=200>" +
                       LinkCells("今日要闻标题", 15) + "</td></tr></table>",
                   {"图书馆延长开放时间", "每天开放到晚上九点"},
                   {"频道1", "栏目3", "今日要闻标题2"}},
        LayoutCase{"a novel's chapter directory under the book's intro",
                   ChapterDirectory(),
                   {"终于明白了什么是侠义", "第1章 山中岁月", "第100章 山中岁月"},
                   {},
                   true},
        LayoutCase{"a chapter directory whose intro's block is named as main content",
                   ChapterDirectory("maininfo", kShortIntro, 30),
                   {"终于明白了什么是侠义", "第1章 山中岁月", "第30章 山中岁月"},
                   {},
                   true},
        LayoutCase{"a chapter directory of twelve chapters",
                   ChapterDirectory("maininfo", kShortIntro, 12),
                   {"终于明白了什么是侠义", "第1章 山中岁月", "第12章 山中岁月"},
                   {},
                   true},
        LayoutCase{"a chapter directory under a long intro",
                   ChapterDirectory("bookinfo", kLongIntro, 30),
                   {"把这些年的事从头想了一遍", "第1章 山中岁月", "第30章 山中岁月"},
                   {},
                   true},
        LayoutCase{"a chapter beside a list of the newest chapters",
                   ChapterBesideNewest(),
                   {"他站在人群后面"},
                   {"第1章 山中岁月", "第12章 山中岁月"}},
        LayoutCase{
            "a book's table of contents under its legal notice",
            BookIndex(),
            {"Permission is granted", "1. Chapter 1 of the manual", "39. Chapter 39 of the manual"},
            {},
            true},
        LayoutCase{"a line of introduction over a menu's entries, each described",
                   MenuHelp(),
                   {"This section describes", "Opens the dialog of entry 12"},
                   {},
                   true}),
    test::CaseName());

}  // namespace
}  // namespace quorvel
