// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// What is left out of an article's container and what is not: boilerplate told by its words
// (credits, bios, calls to subscribe, forum footers), and class words that name blocks, not
// the spans inside prose or code.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "content/ArticleBoilerplate.h"
#include "content/MainContent.h"
#include "support/CaseName.h"

namespace quorvel {
namespace {

// Three paragraphs of an article; between: what stands between the first and the second.
std::string Paragraphs(const std::string& topic, const std::string& between = "") {
  // With topic "The parade" each paragraph is at least 179 characters: 3 for the tag, 10 for the
  // topic, 1 space, 11 for "began early" and 154 for the fixed sentence and closing tag. So after
  // the first paragraph the text is under 200 and `between` is appended there. After the second it
  // is over 200, so `between` lands only between the first and second paragraphs.
  std::string text;
  for (const char* part : {"began early", "went on at noon", "ended late"}) {
    text += "<p>" + topic + " " + part +
            ", when the rain had stopped and the streets were still wet. Everyone who had "
            "waited, for days or for weeks, came out to see it, and nobody left early.</p>";
    if (text.size() < 200) text += between;
  }
  return text;
}

// Wraps the story in a page whose navigation div of two links comes before the story's container.
// The test then reads PageMainText's result, which may be empty.
std::optional<std::string> StoryText(const std::string& story) {
  return PageMainText(
      "<!doctype html><meta charset=utf-8><body><div class=top><a href=/>Home</a> <a href=/n>"
      "News</a></div><div class=story>" +
      story + "</div>");
}

// One case of the parameterised test. `name` is all that PrintTo shows of it.
struct BoilerplateCase {
  const char* name;
  std::string article;  // inside the article's container, after its paragraphs
  // Substrings that must each appear in the extracted text.
  std::vector<std::string> kept;
  // Substrings that must each be absent from the extracted text.
  std::vector<std::string> dropped;
};

// gtest prints the parameter through this overload, so a failure shows the case's name rather than
// its whole HTML.
void PrintTo(const BoilerplateCase& c, std::ostream* os) {
  *os << c.name;
}

class ArticleBoilerplateTest : public testing::TestWithParam<BoilerplateCase> {};

// The case's HTML follows the three paragraphs inside the story container, so every block stands
// after enough prose to count as part of the article.
TEST_P(ArticleBoilerplateTest, LeavesOutWhatIsNotTheArticle) {
  const BoilerplateCase& c = GetParam();
  const std::optional<std::string> text = StoryText(Paragraphs("The parade") + c.article);
  ASSERT_TRUE(text);
  // The last paragraph must survive, so the absence checks below cannot pass just because the
  // whole article was lost.
  EXPECT_NE(text->find("The parade ended late"), std::string::npos) << *text;
  for (const std::string& kept : c.kept) {
    // On failure the missing substring is printed first, then the full text for comparison.
    EXPECT_NE(text->find(kept), std::string::npos) << kept << "\n" << *text;
  }
  for (const std::string& dropped : c.dropped) {
    // Checks the extracted text itself, so a dropped string that occurs in kept prose would fail
    // even if its block was removed.
    EXPECT_EQ(text->find(dropped), std::string::npos) << dropped << "\n" << *text;
  }
}

// Kept strings match the text as extracted, with inline markup gone. For example, the
// menuselection span reads "File ‣ Save As from the menu" and the footnote reference joins its
// word as "largest yet1".
INSTANTIATE_TEST_SUITE_P(
    Boilerplate, ArticleBoilerplateTest,
    testing::Values(
        BoilerplateCase{"credits and captions",
                        "<div><img src=a.jpg><p>Foto: Anna Berg, dpa</p></div><div><img src=b.jpg>"
                        "<div>Bild: picture alliance</div></div><div>Quelle: Statistisches Amt"
                        "</div><p>The crowd at noon (Image: AGENCY)</p><div><img src=c.jpg>"
                        "<span>图片来源：网络</span></div><div class=image-credit>Jane Roe | Agency"
                        "</div>",
                        {},
                        {"Anna Berg", "picture alliance", "Statistisches", "(Image: AGENCY)",
                         "图片来源", "Jane Roe"}},
        BoilerplateCase{"a caption-like sentence in prose stays",
                        "<p>Source: the ministry said on Monday that exports rose by five "
                        "percent, the most in a decade.</p><p>Photo: the team, as it stood after "
                        "the final whistle. It had won, and they all knew it.</p>",
                        {"Source: the ministry said", "Photo: the team, as it stood"},
                        {}},
        BoilerplateCase{"an author's bio and byline",
                        "<p><em>Eric Roe is the site's deal curator and spends his pay on what he "
                        "posts.</em></p><p>You can keep up with me on <a href=/tw>Twitter</a>.</p>",
                        {},
                        {"deal curator", "keep up with me"}},
        BoilerplateCase{"calls to subscribe, share and comment, and a rating widget",
                        "<p>Get <a href=/m>The Monthly</a> delivered through your letterbox every "
                        "month. 12 issues for £11.99. <a href=/m>Click here</a> for more "
                        "information.</p><p><strong>Like this story? Share it with a friend!"
                        "</strong></p><h3>Tell us what YOU think...</h3><div>Rate this article: "
                        "★★★★☆ (12 votes)</div><p>Jetzt abonnieren und <a href=/abo>weiterlesen"
                        "</a></p>",
                        {},
                        {"letterbox", "Share it", "Tell us", "12 votes", "abonnieren"}},
        BoilerplateCase{"a call to comment within the writer's own paragraph stays",
                        "<p>Surely we left some of your favourite days off this list. Leave a "
                        "comment and let us know which one it was.</p>",
                        {"Leave a comment and let us know"},
                        {}},
        BoilerplateCase{"a teaser of another page and a forum's footer",
                        "<p>Also on <a href=/o>the site</a>: the march that went wrong</p>"
                        "<div>Forum software by Someone Ltd. <a href=/t>Terms and rules</a> "
                        "<a href=/p>Privacy policy</a></div>",
                        {},
                        {"the march that went wrong", "Forum software", "Terms and rules"}},
        BoilerplateCase{"an advertisement's label over its script",
                        "<div><center><span>Advert</span><br><script>var slot = 1;</script>"
                        "</center></div>",
                        {},
                        {"Advert"}},
        BoilerplateCase{
            "class words on spans inside prose and code stay",
            "<p>Choose <span class=menuselection>File ‣ Save As</span> from the menu, "
            "then name the file.</p><pre><code>frob --version  <span "
            "class=hljs-comment># prints 1.2</span>\nfrob --help <span class='token "
            "comment'>// lists the options</span></code></pre><p>Run <code>frob "
            "<span class=hljs-comment># once</span></code> first.</p>",
            {"File ‣ Save As from the menu", "# prints 1.2", "// lists the options", "# once"},
            {}},
        BoilerplateCase{"blocks named so are still left out",
                        "<div class=share-bar><a href=/f>Facebook</a> <a href=/t>Twitter</a></div>"
                        "<div class=menu><span>Sections</span></div><p><span class=caption>"
                        "The old square, seen from the tower</span></p>",
                        {},
                        {"Facebook", "Sections", "The old square"}},
        BoilerplateCase{"footnotes in asides, as docutils sets them",
                        "<p>The parade was the largest yet<a class='footnote-reference brackets' "
                        "href=#f1>1</a>.</p><aside class='footnote-list brackets'><aside "
                        "class='footnote brackets' id=f1 role=note><span class=label>1</span><p>By "
                        "the count of the city's own office.</p></aside></aside>",
                        {"largest yet1", "By the count of the city"},
                        {}}),
    test::CaseName());

// A short paragraph inside an article, whose words boilerplate says too.
struct ProseCase {
  // HTML placed, via Paragraphs, between the first and second paragraphs, so prose stands on both
  // sides of it.
  std::string paragraph;
  // A substring of the paragraph's text that must be present in the result.
  std::string kept;
};

// Prints the kept words, which name the case more briefly than its HTML.
void PrintTo(const ProseCase& c, std::ostream* os) {
  *os << c.kept;
}

class ProseInTheArticleTest : public testing::TestWithParam<ProseCase> {};

TEST_P(ProseInTheArticleTest, KeepsIt) {
  const ProseCase& c = GetParam();
  // The paragraph is passed as `between`, not appended, so it is judged amid the article rather
  // than after it.
  const std::optional<std::string> text = StoryText(Paragraphs("The parade", c.paragraph));
  ASSERT_TRUE(text);
  EXPECT_NE(text->find(c.kept), std::string::npos) << *text;
}

// Each paragraph opens with or holds words that the dropped cases above also use, such as "Also
// on", "follow me on", "Read more:", a vote count in parentheses or the Chinese words for
// following and subscribing. Each must still be kept.
INSTANTIATE_TEST_SUITE_P(
    Prose, ProseInTheArticleTest,
    testing::Values(
        ProseCase{"<p>Also on Tuesday, the mayor said the bridge would open in May.</p>",
                  "Also on Tuesday, the mayor said"},
        ProseCase{"<p>The default is to use the editor named in the EDITOR variable.</p>",
                  "The default is to use the editor"},
        ProseCase{"<p>This is required for authorization to work.</p>",
                  "This is required for authorization"},
        ProseCase{"<p>Ms. Li is the author of three novels, all set in her home town.</p>",
                  "Ms. Li is the author of three novels"},
        ProseCase{"<p>The motion passed narrowly (212 to 210 votes).</p>",
                  "The motion passed narrowly (212 to 210 votes)."},
        ProseCase{"<p>If you follow me on this point, the rest is easy.</p>",
                  "If you follow me on this point"},
        ProseCase{"<p>Read more: that is what the teacher told us every week.</p>",
                  "Read more: that is what the teacher told us"},
        ProseCase{"<p>The car is powered by a small engine, as the <a href=/r>review</a> says.</p>",
                  "The car is powered by a small engine, as the review says."},
        ProseCase{"<p>老人不会扫码关注公众号，只好请孙子帮忙。</p>", "老人不会扫码关注公众号"},
        ProseCase{"<p>很多读者点击订阅以后，又很快退订了。</p>", "很多读者点击订阅以后"},
        // A landmark the page shows, named by its class, is no label for screen readers.
        ProseCase{"<p>We walked to the <span class=landmark>Golden Gate Bridge</span> at dawn.</p>",
                  "We walked to the Golden Gate Bridge at dawn."},
        ProseCase{"<h3 class=landmark>Alcatraz Island</h3>", "Alcatraz Island"}),
    test::CaseName());

// A news brief of short paragraphs, the block between the second and the third: whether it is
// amid the article's text does not wait for a paragraph of a hundred characters.
TEST(ArticleBoilerplateTest, AmidShortParagraphsABlockIsWithinTheArticle) {
  // Each block goes after the second of four paragraphs that are all under a hundred characters,
  // under a heading.
  const struct {
    const char* block;
    // A substring of the block whose presence in the result is compared with `kept`.
    const char* words;
    bool kept;
  } cases[] = {
      {"<p>Also on Monday, the council named a new fire chief.</p>", "Also on Monday", true},
      {"<p>Follow me on the bus route, the mayor joked, as he left.</p>", "Follow me on", true},
      {"<div><span>Share this article</span> <button>Facebook</button> <button>Email</button>"
       "</div>",
       "Share this article", false},
      {"<div><img src=a.jpg><div>Foto: Anna Berg, dpa</div></div>", "Anna Berg", false},
      {"<p>Follow me on Twitter, @anna_b</p>", "Follow me on", false},
  };
  for (const auto& c : cases) {
    const std::optional<std::string> text = StoryText(
        std::string("<h1>Council votes on budget</h1><p>The town council approved the new budget "
                    "on Monday night.</p><p>The vote was five to two, after a debate of three "
                    "hours.</p>") +
        c.block +
        "<p>The budget takes effect on July 1, and runs for a year.</p><p>Most residents said "
        "they were glad, and the mayor thanked them.</p>");
    ASSERT_TRUE(text);
    // The paragraph just before the block must always survive, whatever happens to the block.
    EXPECT_NE(text->find("The vote was five to two"), std::string::npos) << *text;
    // Compares presence with the expectation in both directions, so a wrongly kept block fails as
    // surely as a wrongly dropped one.
    EXPECT_EQ(text->find(c.words) != std::string::npos, c.kept) << *text;
  }
}

// A block's place among its siblings is found once for each parent: an article of a hundred
// thousand short lines between its paragraphs, each asked whether it stands at an edge, stays
// linear (quadratic, it took minutes; its ctest has a timeout of a minute).
TEST(LargePagesTest, AHundredThousandCallsToFollowAmidTheArticleAreKept) {
  // Each copy is 28 characters, so the block between the paragraphs is about 2.8 million
  // characters of 100000 sibling paragraphs.
  constexpr int kLines = 100000;
  std::string between;
  for (int i = 0; i < kLines; ++i) between += "<p>Follow me on Mastodon</p>";
  const std::optional<std::string> text = StoryText(Paragraphs("The parade", between));
  ASSERT_TRUE(text);
  // Counts occurrences rather than testing for one, so dropping even a single line fails the test.
  int kept = 0;
  // Searching again from one past each match visits every occurrence once. The phrase cannot
  // overlap itself, so none is counted twice.
  for (std::size_t at = text->find("Follow me on Mastodon"); at != std::string::npos;
       at = text->find("Follow me on Mastodon", at + 1)) {
    ++kept;
  }
  // Every copy must be kept, not only answered in time.
  EXPECT_EQ(kept, kLines);
  // The paragraph after the long run must also come through, so the run does not end the article
  // early.
  EXPECT_NE(text->find("The parade ended late"), std::string::npos);
}

// Between paragraphs of prose a block without a link is read for what is boilerplate anywhere
// only, with a first glance that must never pass over one: the answer is the whole judgement's.
TEST(ArticleBoilerplateTest, WithinProseOnlyWhatIsBoilerplateAnywhereCounts) {
  const struct {
    const char* text;
    // The expected answer both of the quick check and of the full block judgement.
    bool boilerplate;
  } cases[] = {
      {"Foto: Anna Berg, dpa", true},
      {"  \n FOTO:  Anna Berg", true},
      {"图片来源：网络", true},
      {"Illustration: Jo Lee", true},
      {"The crowd at noon (Image: AGENCY)", true},
      {"Rate this article: ★★★★☆ (12 votes)", true},
      {"Follow me on Twitter, @anna_b", true},
      {"Keep up with me on (@anna)", true},
      {"@anna wrote it, and we agree.", false},
      {"Follow me on Twitter for more.", false},
      {"Eric Roe is the site's deal curator.", false},
      {"Photo: the team, as it stood after the final whistle. It had won.", false},
      {"The vote was five to two (after a debate).", false},
      {"Write to anna@example.org to follow me on it.", false},
      {"", false},
      {"   ", false},
  };
  for (const auto& c : cases) {
    // Labels each failure with the text under test, since the loop itself gives no case name.
    SCOPED_TRACE(c.text);
    EXPECT_EQ(content::BoilerplateWithinProse(c.text), c.boilerplate);
    // Ties the quick answer to the full judgement of BoilerplateBlockWords with its second
    // argument false. On every case here the two must agree, so the first glance neither adds nor
    // misses a block.
    EXPECT_EQ(content::BoilerplateWithinProse(c.text),
              content::BoilerplateBlockWords(c.text, false) == content::BlockWords::Boilerplate);
  }
}

}  // namespace
}  // namespace quorvel
