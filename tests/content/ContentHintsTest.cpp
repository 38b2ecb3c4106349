// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "content/ContentHints.h"

#include <gtest/gtest.h>

#include "content/PageTitle.h"
#include "engine/Document.h"

namespace quorvel {
namespace {

// A term matches at the start of the names, after a space, hyphen or underscore, or where a
// lower-case letter meets an upper-case one, with case ignored. A match inside a word does not
// count, but the word may run on past the term, as in navbar. A term ending in a hyphen, such as
// ad-, finds ad-slot but not load-more, and input shorter than the term never matches.
TEST(ContentHintsTest, NameWordsStartAWordOfTheName) {
  struct Case {
    const char* names;
    const char* word;
    bool found;
  };
  const Case cases[] = {
      {"nav", "nav", true},
      {"main-nav", "nav", true},
      {"navbar", "nav", true},
      {"mainNav", "nav", true},
      {"canvas", "nav", false},
      {"MAIN NAV", "nav", true},
      {"sidebar_left", "sidebar", true},
      {"newsCaption", "caption", true},
      {"withoutCaption", "caption", true},
      {"uncaptioned", "caption", false},
      {"top ad-slot", "ad-", true},
      {"load-more", "ad-", false},
      {"", "nav", false},
      {"na", "nav", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(content::HasNameWord(c.names, c.word), c.found) << c.names << " / " << c.word;
  }
}

// Words of content count for one article, not for a list of them or a table of contents.
TEST(ContentHintsTest, NamesWeighContainers) {
  // Single content words weigh 25 and furniture words -25, in class or id and whatever their case.
  // itemprop=articleBody weighs 50. Plurals and list-like names weigh 0, and so does a container
  // named both entry and sidebar. A name with no known word, such as the last case, also weighs 0.
  struct Case {
    const char* attributes;
    double weight;
  };
  const Case cases[] = {
      {"class=post-content", 25},   {"class=figure-contents", 0}, {"class=posts", 0},
      {"class='list articles'", 0}, {"id=articleBody", 25},       {"class=site-footer", -25},
      {"class=footnotes", 0},       {"class=comments", -25},      {"class=entry id=sidebar", 0},
      {"itemprop=articleBody", 50}, {"class=textwidget", 0},      {"class=SideBar", -25},
      {"id=MainContent", 25},       {"class='x y-Z 9'", 0},
  };
  for (const Case& c : cases) {
    // Each page is a lone div, so it is the body's first child. The cast is needed because the
    // children vector holds untyped pointers.
    const ParsedDocument page("<div " + std::string(c.attributes) + "></div>");
    const GumboNode* body = page.Body();
    ASSERT_NE(body, nullptr);
    const auto* div = static_cast<const GumboNode*>(body->v.element.children.data[0]);
    EXPECT_EQ(content::NameWeight(div), c.weight) << c.attributes;
  }
}

// The text of the element alone, in document order, without scripts, cut off at the limit.
TEST(ContentHintsTest, ShortTextReadsTheElementsOwnText) {
  // The limit is checked between text pieces, not inside one, and reading stops once it is
  // reached. At limit 5, twelve chars is kept whole. At limit 4, ab then cd make four characters
  // and reading stops there. Block children are joined with nothing between them, and script,
  // style and template text is skipped.
  struct Case {
    const char* markup;  // the body's first element is read
    std::size_t limit;
    const char* text;
  };
  const Case cases[] = {
      {"<div>one <b>two <i>three</i></b> four</div><p>after", 100, "one two three four"},
      {"<div><p><span><b>deep</b></span></p></div><p>after", 100, "deep"},
      {"<div><p>a</p><p>b<i>c</i></p>d</div>e", 100, "abcd"},
      {"<div>x<script>var s;</script><style>p{}</style><template>t</template>y</div>", 100, "xy"},
      {"<div>twelve chars<b> more</b> and more</div>", 5, "twelve chars"},
      {"<div>ab<b>cd</b><i>ef</i>gh</div>", 4, "abcd"},
      {"<div></div><p>after", 100, ""},
      {"<ul><li>1<li>2</ul>3", 100, "12"},
  };
  for (const Case& c : cases) {
    const ParsedDocument page(c.markup);
    const GumboNode* body = page.Body();
    ASSERT_NE(body, nullptr);
    const auto* element = static_cast<const GumboNode*>(body->v.element.children.data[0]);
    EXPECT_EQ(content::ShortText(element, c.limit), c.text) << c.markup;
  }
}

// The title element's text is trimmed, and the run of spaces in og:title becomes one space. A
// heading matches when it equals either title or the title's story segment. Shorter pieces such as
// a leading number, the book's name, two characters or an empty string do not match.
TEST(ContentHintsTest, PageTitlesMatchTheirHeadings) {
  const ParsedDocument page(
      "<title> 第一章 雨后_某书_小说网 </title><meta property=og:title content='Rain  stops'>"
      "<body>");
  const PageTitles titles = FindPageTitles(page.Root());
  EXPECT_EQ(titles.title, "第一章 雨后_某书_小说网");
  EXPECT_EQ(titles.og, "Rain stops");
  struct Case {
    const char* text;
    bool matches;
  };
  const Case cases[] = {
      {"第一章 雨后", true},  // the story's part, beside the book's and the site's names
      {"第一章 雨后_某书_小说网", true},
      {"Rain stops", true},  // og:title
      {"第一章", false},     // the start of a part only
      {"某书", false},
      {"第一", false},  // too short to tell
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchesTitle(c.text, titles), c.matches) << c.text;
}

// The title is split at its separators and the longest piece is kept. A hyphen inside a word, as
// in Covid-19, does not split it, while one between Chinese words with no spaces around it does.
TEST(ContentHintsTest, TheStorysPartOfATitleIsItsLongest) {
  struct Case {
    const char* title;
    const char* story;
  };
  const Case cases[] = {
      {"The Daily Paper - Rain stops at last over the city", "Rain stops at last over the city"},
      {"Rain stops at last | World | The Paper", "Rain stops at last"},
      {"Covid-19 cases rise again", "Covid-19 cases rise again"},
      {"暴雨过后城市恢复正常-新闻中心", "暴雨过后城市恢复正常"},
      {"第一章 雨后_某书_小说网", "第一章 雨后"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StorySegment(c.title), c.story) << c.title;
}

}  // namespace
}  // namespace quorvel
