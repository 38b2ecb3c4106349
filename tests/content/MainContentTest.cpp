// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/MainContent.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/BuiltinEngine.h"
#include "platform/CodePage.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// Three sentences of prose: enough to be told from a menu.
std::string Prose(const std::string& topic) {
  // The topic opens the paragraph and is followed by the word began, so a search for a topic plus
  // began finds exactly one Prose paragraph. The rest is the same in every paragraph, which is why
  // the tests never search for those shared sentences.
  return "<p>" + topic +
         " began early in the morning, when the rain had just stopped, and the streets were "
         "still wet. Everyone who had waited, for days or for weeks, came out to see it. By "
         "noon, the square was full, and nobody could remember a day like it.</p>";
}

// A story of many parts, each a paragraph with its own emphasis, a line of links to other
// pages after every fiftieth.
std::string LongStory(int parts) {
  // i % 50 == 0 holds for i = 0, 50, 100 and so on, so a line of links follows part 0 and every
  // fiftieth part after it: 40 lines for 2000 parts. The em around each part's name means a search
  // for Part N began must find text that crosses an element's edge.
  std::string story;
  for (int i = 0; i < parts; ++i) {
    story += Prose("<em>Part " + std::to_string(i) + "</em>");
    if (i % 50 == 0) story += "<div><a href=/n>Next page</a> <a href=/p>Previous page</a></div>";
  }
  return story;
}

// Forty lines of code, each with dots and commas.
std::string Listing() {
  // Forty identical lines separated by newlines. The one case that uses them puts them in a pre.
  std::string code;
  for (int i = 0; i < 40; ++i)
    code += "result = os.path.join(base, name, suffix); log.info(a, b)\n";
  return code;
}

// A manual's section: a heading over a list of terms, each defined in a paragraph.
std::string Definitions(const std::string& topic, int paragraphs = 1) {
  // The first term's definition holds the prose the given number of times, and the second only one
  // short sentence. With the default of 1 no section is long on its own.
  std::string first;
  for (int i = 0; i < paragraphs; ++i) first += Prose(topic);
  return "<div class=section><h2>" + topic +
         "</h2><div class=variablelist><dl><dt>Radius</dt><dd>" + first +
         "</dd><dt>Mode</dt><dd><p>" + topic +
         " works on the whole image, or on a part of it.</p></dd></dl></div></div>";
}

// Another story's linked title over its first lines.
std::string Teaser(const std::string& topic) {
  // The title is a link inside an h4, and Prose repeats the topic, so a dropped teaser's topic
  // must be absent from both its title and its paragraph.
  return "<div><h4><a href=/s>" + topic + "</a></h4>" + Prose(topic) + "</div>";
}

// Two paragraphs of Chinese prose with no indents, used where a chapter's block sits among a
// site's links.
std::string Chapter() {
  return "<p>天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。到了中午，广场上已经站满了人，"
         "谁也想不起来有过这样的日子。</p><p>他站在人群后面，一句话也没有说。风从河上吹过来，"
         "带着水的气味，他把衣领竖起来，慢慢地往前走。</p>";
}

// kept and dropped are substrings sought anywhere in the result. An empty dropped list only checks
// what stays.
struct Case {
  const char* name;
  std::string page;
  std::vector<std::string> kept;
  std::vector<std::string> dropped;
};

// A case passes only if every kept string is found and no dropped string is. Order is checked only
// where a kept string carries a separator, as the newlines in \n\nThe second part and Bravo\n do.
TEST(MainContentTest, KeepsTheArticleAndDropsWhatSurroundsIt) {
  // Three links that several cases put in a header, a bar or a side cell. Home in a dropped list
  // checks that the block holding them is left out.
  const std::string links = "<a href=/1>Home</a> <a href=/2>World</a> <a href=/3>Sports</a>";
  // The cases drop blocks named or marked as navigation, footer, related links, comments, aside,
  // sidebar role, advertisement, captions and teasers, and a block hidden by a style rule. They
  // also keep the parts of an article split across look-alike containers, a lead paragraph outside
  // the main block, a nested section, and a heading that links to its own page. The 2000-part
  // story is the largest case. In the table case, a dropped tab shows that cells are not joined
  // with tabs.
  const Case cases[] = {
      {"chapter with its navigation",
       "<div class=nav><a href=/>首页</a> &gt; <a href=/b>小说</a> &gt; 第一章</div>"
       "<div class=bar><a href=0.html>上一章</a> <a href=index.html>目录</a> "
       "<a href=2.html>下一章</a></div><h1>第一章 雨后</h1><div id=content>" +
           Chapter() +
           "</div><div class=bar><a href=0.html>上一章</a> <a href=index.html>目录</a> "
           "<a href=2.html>下一章</a></div><div class=footer>Copyright 2020 小说网</div>",
       {"第一章 雨后", "天刚亮，雨停了", "他站在人群后面"},
       {"上一章", "目录", "首页", "Copyright"}},
      {"news with related links and comments",
       "<header><nav>" + links + "</nav></header><article><h1>Rain</h1>" + Prose("The parade") +
           Prose("The march") +
           "</article><div class=related><ul><li><a href=/a>Another story about the "
           "weather today</a><li><a href=/b>More rain is on the way this week</a></ul></div>"
           "<div id=comments><p>I was there too, and it was wonderful, thank you for the "
           "story. My children loved it, and so did I.</p></div><footer>(c) The Paper</footer>",
       {"The parade began", "The march began"},
       {"Home", "Another story", "I was there", "(c) The Paper"}},
      {"a menu hidden by a style sheet",
       "<style>.menu{display:none}</style><div class=menu>" + Prose("The hidden menu") +
           Prose("The hidden list") + Prose("The hidden links") + "</div><div class=story>" +
           Prose("The parade") + Prose("The march") + "</div>",
       {"The parade began"},
       {"hidden"}},
      {"siblings of the article, an aside among them",
       "<div><div class=story>" + Prose("The parade") + Prose("The march") + Prose("The race") +
           "</div><aside>" + Prose("The advert") + Prose("The offer") +
           "</aside>Sponsored words<p>The second part of the story went on after the pictures, "
           "and it told, at length, what happened next.</p></div>",
       {"The parade began", "The race began", "\n\nThe second part"},
       {"The advert", "The offer", "Sponsored"}},
      {"an article split by an advertisement into containers named alike",
       "<div class=page><div class=row><div class=post-body>" + Prose("The parade") +
           Prose("The march") + Prose("The race") +
           "</div></div><div class=row><div class=ad>Advertisement</div></div><div class=row>"
           "<div class=post-body>" +
           Prose("The fair") + Prose("The show") + "</div></div><div class=row>" + links +
           "</div></div>",
       {"The parade began", "The race began", "The fair began", "The show began"},
       {"Advertisement", "Home"}},
      {"prose set with line breaks between blocks, beside a list of headlines",
       "<div class=top>" + links +
           "</div><div class=row><div class=story><div class=share><a href=/s>Share</a></div>"
           "The son of the former mayor was honoured on Wednesday, in a ceremony at the old "
           "town hall, where he had worked for years.<div class=gap></div>The ceremony ended "
           "at noon. Friends, colleagues and neighbours stayed until the evening.<br></div></div>"
           "<div class=row><div class=latest><a href=/n1>Rain expected all week</a> By STAFF "
           "<a href=/n2>Council meets on Friday</a> By STAFF <a href=/n3>New bridge opens</a> "
           "By STAFF</div></div>",
       {"The son of the former mayor", "The ceremony ended"},
       {"Home", "Share", "Rain expected"}},
      {"an article split into cards, each scoring near the top",
       "<div class=top>" + links + "</div><div class=cards><div class=card><div class=card-text>" +
           Prose("The parade") + "</div></div><div class=card><div class=card-text>" +
           Prose("The march") + "</div></div><div class=card><div class=card-text>" +
           Prose("The race") + "</div></div><div class=card><div class=card-text>" +
           Prose("The fair") + "</div></div></div>",
       {"The parade began", "The march began", "The race began", "The fair began"},
       {"Home"}},
      {"the caption of a photo",
       "<div class=story>" + Prose("The parade") + Prose("The march") +
           "<div class=photo><img src=a.jpg><span class=newsCaption>The square at noon "
           "(Image: AGENCY)</span></div>" +
           Prose("The race") +
           "<figure><img src=b.jpg><div>The crowd, seen from above. Credit: AGENCY</div>"
           "</figure><figure><blockquote>We had waited for years.</blockquote><figcaption>The "
           "mayor</figcaption></figure></div>",
       {"The parade began", "The race began", "We had waited for years."},
       {"(Image: AGENCY)", "Credit:", "The mayor"}},
      {"teasers of other stories under their heading, scoring above the article",
       "<div>" + Prose("The parade") + Prose("The march") +
           "</div><div class=box><h3>You may like</h3>" + Teaser("The fair") + Teaser("The show") +
           Teaser("The game") + Teaser("The film") + Teaser("The play") + Teaser("The dance") +
           "</div>",
       {"The parade began", "The march began"},
       {"You may like", "The fair", "The show", "The film", "The dance"}},
      {"a chapter followed by what the site recommends",
       "<div id=content>" + Chapter() +
           "</div><div class=box><h3>相关阅读</h3><p><a href=/b1>另一本书：天刚亮，雨停了</a>，"
           "<a href=/b2>等了很多天的人，都出来看</a>，<a href=/b3>广场上已经站满了人</a>。</p>"
           "</div>",
       {"天刚亮，雨停了", "他站在人群后面"},
       {"相关阅读", "另一本书"}},
      {"a lead paragraph beside the block that holds the rest",
       "<div class=top>" + links +
           "</div><div><div>The lead: photos released "
           "online, and shared widely since the morning, show the old square at noon, full of "
           "people.</div><div>" +
           Prose("The parade") + Prose("The march") + "</div></div>",
       {"The lead: photos", "The parade began", "The march began"},
       {"Home"}},
      {"the first paragraph in a block of its own, named otherwise",
       "<div class=top>" + links +
           "</div><div itemprop=articleBody><div class=block><div class='text first'>" +
           Prose("The parade") + "</div></div><div class=block><div class=text>" +
           Prose("The march") + Prose("The race") + Prose("The fair") + "</div></div></div>",
       {"The parade began", "The march began", "The fair began"},
       {"Home"}},
      {"a section of the article whose heading reads like a list's",
       "<article><h1>Rain</h1>" + Prose("The parade") + Prose("The march") +
           "<section><h2>Related work</h2>" + Prose("The study") + "</section></article>",
       {"The parade began", "Related work", "The study began"},
       {}},
      {"a listing whose dots and commas are code, not prose",
       "<div class=top>" + links + "</div><div>" + Prose("The parade") + Prose("The march") +
           "</div><div><pre>" + Listing() + "</pre></div>",
       {"The parade began", "The march began"},
       {"Home"}},
      {"a manual's chapter: sections of definitions, none long on its own",
       "<div class=navheader>" + links + "</div><div class=chapter><h1>Filters</h1>" +
           Definitions("Blur", 2) + Definitions("Noise") + Definitions("Light") +
           Definitions("Edges") + "</div><div class=navfooter>" + links + "</div>",
       {"Filters", "Blur", "Blur began", "Edges began", "Noise works on the whole"},
       {"Home"}},
      {"a short Chinese paragraph after the chapter's block weighs as much as its words",
       "<div class=nav><a href=/>首页</a> <a href=/b>小说</a></div><div><div class=box>" +
           Chapter() +
           "</div><p>傍晚的时候，雨又下了起来，他站在窗前，听着雨声，很久没有睡。</p></div>",
       {"天刚亮，雨停了", "傍晚的时候"},
       {"首页"}},
      {"sections named alike, one inside another",
       "<div class=navheader>" + links + "</div><div class=section><h2>Alpha</h2>" +
           Prose("The alpha") + Prose("The first") + Prose("The second") +
           "</div><div class=section><h2>Bravo</h2>" + Prose("The bravo") +
           "<div class=section><h3>Bravo one</h3>" + Prose("The inner") + Prose("The last") +
           "</div></div>",
       {"Alpha", "Bravo\n", "The bravo began", "Bravo one", "The inner began"},
       {"Home"}},
      {"a sidebar marked by its role, not its tag",
       "<article><h1>Rain</h1>" + Prose("The parade") + Prose("The march") +
           "</article><div role=complementary>" + Prose("The note") + Prose("The tip") +
           Prose("The hint") + Prose("The aside") + Prose("The extra") + "</div>",
       {"The parade began"},
       {"The note", "The extra"}},
      {"the word ad in a sentence, and a table without its side columns",
       "<table><tr><td class=side>" + links + "</td><td class=main>" + Prose("The parade") +
           Prose("The march") +
           "<p>The Latin prefix <i>ad</i> means toward, and so it did on that day.</p></td>"
           "<td class=side><a href=/buy>Buy now</a></td></tr></table>",
       {"The Latin prefix ad means toward"},
       {"Buy now", "\t"}},
      {"a long article: thousands of elements, each one measured and found again",
       "<nav>" + links + "</nav><div class=story>" + LongStory(2000) +
           "</div><div class=related><a href=/r>Rain again next week</a></div>",
       {"Part 0 began", "Part 1000 began", "Part 1999 began"},
       {"Home", "Rain again", "Previous page"}},
      {"a title that links to its own page",
       "<div class=content><h1><a href=c1.html>Chapter One Title</a></h1>" + Prose("The parade") +
           Prose("The march") + Prose("The race") + "</div>",
       {"Chapter One Title", "The race began"},
       {}},
  };
  for (const Case& c : cases) {
    // Every page gets a doctype, a utf-8 declaration and an open body in front, so the cases hold
    // only the body's content.
    const std::string page = "<!doctype html><meta charset=utf-8><body>" + c.page;
    const std::optional<std::string> text = PageMainText(page);
    // The assertion ends the test at the first case that gives no text, so the dereferences below
    // never run on an empty optional.
    ASSERT_TRUE(text) << c.name;
    for (const std::string& kept : c.kept) {
      // The message carries the case, the missing string and the whole text, so a failure shows
      // what was extracted.
      EXPECT_NE(text->find(kept), std::string::npos) << c.name << ": " << kept << "\n" << *text;
    }
    for (const std::string& dropped : c.dropped) {
      // The same message for a string that should have been left out.
      EXPECT_EQ(text->find(dropped), std::string::npos) << c.name << ": " << dropped << "\n"
                                                        << *text;
    }
  }
}

// Each page here has no single article, and PageMainText must then give exactly what PageBodyText
// gives, compared as optionals. The pages are a list of 30 links followed by a table, a front page
// of five teasers between a nav and a footer, and a body hidden by its own style.
TEST(MainContentTest, APageWithoutAnArticleKeepsItsWholeText) {
  std::string list = "<!doctype html><meta charset=utf-8><body><h1>Stories</h1><ul>";
  for (int i = 0; i < 30; ++i) {
    list += "<li><a href=/s" + std::to_string(i) + ">Story number " + std::to_string(i) +
            " of the day</a>";
  }
  list += "</ul><table><tr><td>1</td><td>2</td></tr><tr><td>3</td><td>4</td></tr></table>";
  EXPECT_EQ(PageMainText(list), PageBodyText(list));
  // A blog's front page: each story a linked title over its first lines.
  std::string front = "<!doctype html><body><nav><a href=/>Home</a></nav><div class=posts>";
  // Five posts, each a linked title over a Prose paragraph and a Read more link. Together with the
  // nav and the footer, the whole body must still come back.
  for (const char* topic : {"The parade", "The march", "The race", "The fair", "The show"}) {
    front += "<div class=post><h2><a href=/p>" + std::string(topic) + "</a></h2>" + Prose(topic) +
             "<a href=/p>Read more</a></div>";
  }
  front += "</div><footer>(c) The Blog</footer>";
  EXPECT_EQ(PageMainText(front), PageBodyText(front));
  // Nor does a body that is not rendered: its text is its text content, all of it.
  const std::string hidden = "<body style=display:none><nav>Home</nav><div>" + Prose("The parade") +
                             Prose("The march") + Prose("The race") + "</div>";
  // Unlike the hidden menu case above, the style here is on the body itself, and the nav's Home
  // stays in the expected text.
  EXPECT_EQ(PageMainText(hidden), PageBodyText(hidden));
}

// A novel site's chapter, its title set among the chapter's links; the title comes first.
TEST(MainContentTest, AGbkChapterKeepsItsTitleAndText) {
  // The whole page, its charset declaration included, is built in UTF-8 and then converted to GBK
  // bytes. PageMainText has to decode those bytes itself, and the checks compare against UTF-8
  // literals.
  const CodePage gbk = CodePage::Gbk();
  const std::string page = gbk.FromUtf8(
      "<html><head><meta charset=gbk><title>第一章 雨后_某书_小说网</title></head><body>"
      "<div class=box><div class=con_top><a href=/>小说网</a> &gt; <a href=/b/>某书</a> &gt; "
      "第一章 雨后</div><div class=bookname><h1>第一章 雨后</h1><div><a href=0>上一章</a> "
      "<a href=i>目录</a> <a href=2>下一章</a></div></div><div id=content>"
      "&nbsp;&nbsp;天刚亮，雨停了，街上还是湿的。等了很多天的人，都出来看。<br><br>"
      "&nbsp;&nbsp;他站在人群后面，一句话也没有说。风从河上吹过来，带着水的气味。<br><br>"
      "&nbsp;&nbsp;到了中午，广场上已经站满了人，谁也想不起来有过这样的日子。<br><br></div>"
      "<div><a href=0>上一章</a> <a href=i>目录</a> <a href=2>下一章</a></div></div>"
      "</body></html>");
  const std::optional<std::string> text = PageMainText(page);
  ASSERT_TRUE(text);
  // The title must come first with a single newline after it. The breadcrumb trail above ends in
  // the same words, and the page title holds them too.
  EXPECT_TRUE(text->starts_with("第一章 雨后\n")) << *text;
  EXPECT_NE(text->find("天刚亮，雨停了"), std::string::npos) << *text;
  EXPECT_NE(text->find("这样的日子。"), std::string::npos) << *text;
  // These words appear in the title element, the breadcrumb trail and the link bars. Their absence
  // shows that none of that text comes along with the chapter's title.
  for (const char* dropped : {"下一章", "小说网", "某书"}) {
    EXPECT_EQ(text->find(dropped), std::string::npos) << dropped << "\n" << *text;
  }
}

// A news page's headline, named by its og:title, stands in a block of its own before the story.
TEST(MainContentTest, TheHeadlineNamedByThePageComesFirst) {
  // The visible headline is a div, not a heading element, and only og:title, which is shorter than
  // the title element's text, ties it to the page. A kicker sits above it in the same box, and a
  // share link sits between it and the story.
  const std::string page =
      "<!doctype html><head><title>Rain stops at last | The Paper</title>"
      "<meta property=og:title content='Rain stops at last'></head><body><div class=wrap>"
      "<div class=headline-box><div class=kicker>Weather</div><div class=main-title>Rain stops "
      "at last</div></div><div class=share><a href=/t>Tweet</a></div><div class=body>" +
      Prose("The parade") + Prose("The march") + "</div></div><p>Most read: <a href=/x>Other</a>";
  const std::optional<std::string> text = PageMainText(page);
  ASSERT_TRUE(text);
  // The headline must be followed by the story's first words after one newline, so neither the
  // share link nor the kicker comes between them.
  EXPECT_TRUE(text->starts_with("Rain stops at last\nThe parade began")) << *text;
  EXPECT_EQ(text->find("Weather"), std::string::npos) << *text;
}

// A headline that mentions a chapter (of a law, a book, a bankruptcy) stays the headline: the
// page is no novel's chapter.
TEST(MainContentTest, AHeadlineThatMentionsAChapterStaysTheHeadline) {
  // Each page title holds a chapter's or a part's number the way a novel's might. Each headline is
  // that title without the site's name after the last dash.
  const struct {
    const char* pageTitle;
    const char* headline;
  } cases[] = {
      {"Acme files for Chapter 11 bankruptcy protection - Reuters",
       "Acme files for Chapter 11 bankruptcy protection"},
      {"《三体》第三部电视剧定档 - 新浪娱乐", "《三体》第三部电视剧定档"},
      {"《民法典》第三章解读 - 法制日报", "《民法典》第三章解读"},
  };
  for (const auto& c : cases) {
    // The std::string wrapper starts the concatenation, because the case fields are plain
    // character pointers.
    const std::string page =
        std::string("<!doctype html><meta charset=utf-8><title>") + c.pageTitle +
        "</title><nav><a href=/>Home</a></nav><div "
        "class=headline><h1>" +
        c.headline + "</h1><div class=byline>By Jane Roe</div></div><div class=story>" +
        Prose("The parade") + Prose("The march") + "</div>";
    const std::optional<std::string> text = PageMainText(page);
    ASSERT_TRUE(text);
    // The byline sits between the h1 and the story in the markup, yet the text must run headline,
    // newline, story, so it may not appear there.
    EXPECT_TRUE(text->starts_with(c.headline + std::string("\nThe parade began"))) << *text;
  }
}

// The main content of a frameset is that of its frame with the most text: the menu and the
// banner frames are left out, as the menu and banner of a page are.
TEST(FramesetMainContentTest, TheMainContentIsThatOfTheFrameWithTheMostText) {
  test::TempDir dir;
  // The outer frameset splits a banner frame from an inner frameset whose two frames are the menu
  // and the story. All four files are written in the same directory, as the src values name them.
  dir.Write("frameset.html",
            "<frameset rows='80,*'><frame src=top.html><frameset cols='180,*'>"
            "<frame src=menu.html><frame src=story.html></frameset></frameset>");
  dir.Write("top.html", "<h1>The School</h1>");
  std::string menu = "<ul>";
  // Thirty links that all read Page, enough text to be counted, but all of it links.
  for (int i = 0; i < 30; ++i) menu += "<li><a href=p" + std::to_string(i) + ".html>Page</a>";
  dir.Write("menu.html", menu + "</ul>");
  std::string story = "<div class=nav><a href=/>Home</a> <a href=/news>News</a></div><article>";
  // Six copies of one paragraph, which is more text than the banner and the menu frames hold.
  for (int i = 0; i < 6; ++i) {
    story +=
        "<p>The students built a rainwater collector over half a year, testing it after "
        "class until it worked. Their teacher said they tried every idea, twice.</p>";
  }
  dir.Write("story.html", story + "</article>");
  const std::string page = dir / "frameset.html";
  // SheetFiles carries the file system, a default code page and the frameset's path. The story's
  // text exists only in the frame files, and this is the argument passed alongside the frameset's
  // raw markup.
  const SheetFiles files{RealFileSystem(), CodePage::Utf8(), page};
  const std::optional<std::string> text = PageMainText(RealFileSystem().ReadFile(page), &files);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->find("The School"), std::string::npos) << *text;
  EXPECT_EQ(text->find("Page"), std::string::npos) << *text;
  EXPECT_EQ(text->find("Home"), std::string::npos) << *text;
  // rfind from position 0 can only match at the very start, so this checks that the text begins
  // with the story. The story frame's own navigation, Home, is dropped too.
  EXPECT_EQ(text->rfind("The students built", 0), 0u) << *text;
}

}  // namespace
}  // namespace quorvel
