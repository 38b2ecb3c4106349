// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/RenderedText.h"

#include <gtest/gtest.h>

#include "engine/BuiltinEngine.h"
#include "support/SmallStack.h"

namespace quorvel {
namespace {

// One table row: name becomes the test's name, html is the whole page given to PageBodyText with
// no file access, and text is the body text expected from it.
struct TextCase {
  std::string name;
  std::string html;
  std::string text;
};

// GoogleTest finds this overload by argument lookup when it prints a parameter; printing only the
// name keeps failure output from holding the whole page.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << c.name;
}

// No state of its own; every row of the table below runs through AsShown.
class RenderedTextTest : public testing::TestWithParam<TextCase> {};

// A page without a body gives no value; it then compares as "<no body>", which no row expects, so
// such a case fails with readable output instead of reading an empty optional.
TEST_P(RenderedTextTest, AsShown) {
  EXPECT_EQ(PageBodyText(GetParam().html).value_or("<no body>"), GetParam().text);
}

// Rows pin the text rules. Runs of white space collapse to one space, a block boundary gives one
// line break and a paragraph two, table cells join with a tab and rows with a line break, and
// hidden or unrendered content vanishes. For "Blocks", "<div>a</div><div>b</div>x" yields
// "a\nb\nx": the text after the last div still gets a line of its own. The name lambda needs each
// name to be unique and made only of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Table, RenderedTextTest,
    testing::Values(
        TextCase{"Empty", "", ""}, TextCase{"EmptyBody", "<body></body>", ""},
        TextCase{"Plain", "hello", "hello"},
        TextCase{"CollapsesWhiteSpace", "<p>  one \n\t two  </p>", "one two"},
        TextCase{"CollapsesAcrossElements", "a <b> b </b> c", "a b c"},
        TextCase{"Paragraphs", "<p>a</p><p>b</p>", "a\n\nb"},
        TextCase{"Blocks", "<div>a</div><div>b</div>x", "a\nb\nx"},
        TextCase{"NestedBlocksGiveOneBreak", "<div><div>a</div></div><div>b</div>", "a\nb"},
        TextCase{"ParagraphAfterBlock", "<div>a</div><p>b</p>", "a\n\nb"},
        TextCase{"Br", "a<br>b<br><br>c", "a\nb\n\nc"},
        TextCase{"SpaceBeforeBrGoes", "a <br> b", "a\nb"},
        TextCase{"Headings", "<h1>Title</h1>text", "Title\ntext"},
        TextCase{"Lists", "<ul><li>one</li><li>two</li></ul>", "one\ntwo"},
        TextCase{"Pre", "<pre>  a\n   b  </pre>", "  a\n   b  "},
        TextCase{"PreDropsItsFirstNewline", "<pre>\nx</pre>", "x"},
        TextCase{"Table",
                 "<table><tr><td>a</td> <td>b</td></tr>\n<tr><td>c</td><td>d</td></tr></table>",
                 "a\tb\nc\td"},
        TextCase{
            "TableWithSections",
            "<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>x</td></tr></tbody></table>",
            "h\nx"},
        TextCase{"CellsTrimTheirText", "<table><tr><td> a </td><td> b </td></tr></table>", "a\tb"},
        TextCase{"NotRendered",
                 "<head><title>t</title><style>p{}</style></head><body>a<script>x()</script>"
                 "<noscript>n</noscript><template>t</template><style>s{}</style>b</body>",
                 "ab"},
        TextCase{"HiddenAttribute", "a<div hidden>x</div><span hidden>y</span>b", "ab"},
        TextCase{"InlineDisplayNone", "a<span style=\"color:red; display: none\">x</span>b", "ab"},
        TextCase{"InlineDisplayBlock", "a<span style=\"display:block\">x</span>b", "a\nx\nb"},
        TextCase{"InputHidden", "a<input type=hidden value=v>b", "ab"},
        TextCase{"ReplacedElementsGiveNoText", "a <img alt=x> b<textarea>t</textarea>", "a  b"},
        TextCase{"SelectShowsItsOptionsOnLinesOfTheirOwn",
                 "a<select><option>o1<optgroup label=g><option>o2</select>b", "a\no1\no2\nb"},
        TextCase{"ClosedDetailsShowOnlyTheSummary",
                 "<details><summary>s</summary>hidden</details><details open><summary>t</summary>"
                 "shown</details>",
                 "s\nt\nshown"},
        TextCase{"VisibilityHidden",
                 "a<span style='visibility:hidden'>x<b style='visibility:visible'>y</b></span>b",
                 "ayb"},
        TextCase{"TextTransform",
                 "<meta charset=utf-8><span style='text-transform:uppercase'>stra\xC3\x9F"
                 "e</span> "
                 "<span style='text-transform:capitalize'>hello world</span>",
                 "STRASSE Hello World"},
        TextCase{
            "FloatsAndFlexItemsAreBlocks",
            "a<span style='float:left'>f</span>b<div style='display:flex'><i>1</i><i>2</i></div>",
            "a\nf\nb\n1\n2"},
        TextCase{"ObjectShowsItsFallback", "a<object>fallback</object>b<embed>c", "afallbackbc"},
        TextCase{"SvgTextOnlyInTextElements",
                 "<svg><text>t</text><defs><text>d</text></defs><g>g</g><title>t</title>"
                 "<text>u</text></svg>",
                 "t\nu"},
        // As Chromium 102 (Qt WebEngine) gives it; current Chromium lays MathML Core out, each
        // token in a line of its own.
        TextCase{"MathShownApartIsABlock",
                 "Euler: <math display=block><mi>e</mi><mo>=</mo><mn>2.718</mn></math> and "
                 "<math><msup><mi>x</mi><mn>2</mn></msup></math> done",
                 "Euler:\ne=2.718\nand x2 done"},
        TextCase{"Entities", "a&nbsp;b &lt;c&gt; &amp;",
                 "a\xC2\xA0"
                 "b <c> &"},
        TextCase{"NoBreakSpaceIsNotCollapsed", "a&nbsp; &nbsp;b",
                 "a\xC2\xA0 \xC2\xA0"
                 "b"},
        TextCase{"IdeographicSpaceIsNotCollapsed",
                 "a\xE3\x80\x80\xE3\x80\x80"
                 "b",
                 "a\xE3\x80\x80\xE3\x80\x80"
                 "b"},
        TextCase{"StylePreLine", "<div style='white-space:pre-line'> a  \n  b </div>", "a\nb"},
        TextCase{"Comments", "a<!-- b -->c", "ac"}),
    [](const auto& info) { return info.param.name; });

// A frameset page has no body element, so PageBodyText returns nullopt, unlike an empty body,
// which gives the empty string.
TEST(RenderedTextTest, AFramesetDocumentHasNoBody) {
  EXPECT_EQ(PageBodyText("<frameset><frame src=a.html></frameset>"), std::nullopt);
}

// 20000 divs are opened and none is closed, so the tree is 20000 levels deep.
TEST(RenderedTextTest, DeepNestingNeedsNoRecursion) {
  std::string html;
  for (int i = 0; i < 20000; ++i) html += "<div>";
  html += "deep";
  std::optional<std::string> text;
  // The page is read inside test::RunOnSmallStack, and the lambda captures text by reference, so
  // the result is set inside the run and checked after it returns.
  test::RunOnSmallStack([&] { text = PageBodyText(html); });
  // Every block opens before the one run of text and none closes, so no line break reaches the
  // output and the text is just "deep".
  EXPECT_EQ(text, "deep");
}

}  // namespace
}  // namespace quorvel
