// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Cascade.h"

#include <gtest/gtest.h>

#include "engine/BuiltinEngine.h"
#include "engine/MediaQuery.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// Checks how style sheets decide which body text a page shows, mostly through PageBodyText. A
// table of PageCase pages, each run in standards mode, covers specificity, importance,
// inheritance, media rules, recovery from malformed sheets and structural selectors. Separate
// tests cover quirks-mode class matching, MediaMatches on bare queries, ResolveLocalLink against a
// fixed page path, and linked sheets with their imports read through SheetFiles. The last test
// reads the same kind of linked sheet through BuiltinEngine after navigation.
struct PageCase {
  std::string name;
  std::string html;
  std::string text;
};

// Lets gtest print a case by its name alone, so a failure report names the page instead of dumping
// its markup.
void PrintTo(const PageCase& c, std::ostream* os) {
  *os << c.name;
}

class CascadeTest : public testing::TestWithParam<PageCase> {};

// The doctype prefix puts every table page in standards mode, which
// StandardsModeClassesAreCaseSensitive relies on. A missing result becomes "?", and no expected
// text in the table is "?".
TEST_P(CascadeTest, StylesDecide) {
  EXPECT_EQ(PageBodyText("<!DOCTYPE html><meta charset=utf-8>" + GetParam().html).value_or("?"),
            GetParam().text);
}

// Each case is named after its name field. For example, in IdBeatsClass the id rule sets the span
// to block, so it gets its own line and gives "x\ny\nz". In ScreenWidthIs1280, max-width:600px
// fails at width 1280 while min-width:1000px matches, so only "desktop" is hidden.
INSTANTIATE_TEST_SUITE_P(
    Table, CascadeTest,
    testing::Values(
        PageCase{"ClassHidesAMenu",
                 "<style>.menu{display:none}</style><ul class=menu><li>Home</ul><p>Text", "Text"},
        PageCase{"IdBeatsClass",
                 "<style>#a{display:block} .b{display:none}</style>x<span id=a class=b>y</span>z",
                 "x\ny\nz"},
        PageCase{"LaterRuleOfEqualWeightWins",
                 "<style>.b{display:none} .b{display:inline}</style>x<span class=b>y</span>", "xy"},
        PageCase{
            "ImportantBeatsSpecificity",
            "<style>.b{display:none!important} #a{display:inline}</style>x<b id=a class=b>y</b>",
            "x"},
        PageCase{"StyleAttributeBeatsRules",
                 "<style>#a{display:none}</style>x<b id=a style='display:inline'>y</b>", "xy"},
        PageCase{"ImportantRuleBeatsStyleAttribute",
                 "<style>b{display:none!important}</style>x<b style='display:inline'>y</b>", "x"},
        PageCase{"VisibilityInheritsThroughAClass",
                 "<style>.h{visibility:hidden}.v{visibility:visible}</style>"
                 "<div class=h>a<span class=v>b</span></div>",
                 "b"},
        PageCase{"TextTransformFromARule",
                 "<style>h1{text-transform:uppercase}</style><h1>title</h1>", "TITLE"},
        PageCase{"PrintRulesDoNotApply",
                 "<style>@media print{.p{display:none}} .q{display:none}</style>"
                 "<p class=p>a<p class=q>b",
                 "a"},
        PageCase{"ScreenWidthIs1280",
                 "<style>@media (max-width:600px){.m{display:none}}"
                 "@media screen and (min-width:1000px){.d{display:none}}</style>"
                 "<p class=m>mobile<p class=d>desktop",
                 "mobile"},
        PageCase{"StyleElementForPrint",
                 "<style media=print>p{display:none}</style><style media='screen'>b{display:none}"
                 "</style><p>a<b>b</b>",
                 "a"},
        PageCase{"MalformedSheetsRecover",
                 "<style>.x{display:none;color:} .y{;;display:none} .z{display:none</style>"
                 "<p class=x>x<p class=y>y<p class=z>z<p>w",
                 "w"},
        // A stray brace starts a rule of its own, which goes with the selector after it.
        PageCase{"AStrayBraceDropsTheNextRule",
                 "<style>} .a{display:none} .b{display:none}</style><p class=a>a<p class=b>b", "a"},
        PageCase{"UnknownValuesAreIgnored",
                 "<style>.a{display:none} .a{display:flox}</style>x<b class=a>y</b>", "x"},
        PageCase{"InheritKeyword",
                 "<style>span{white-space:pre} b{white-space:normal} i{white-space:inherit}"
                 "</style><span>a  <i>b  c</i><b>d  e</b></span>",
                 "a  b  cd e"},
        PageCase{"StructuralSelectors",
                 "<style>li:nth-child(2n){display:none} li:last-child{display:list-item}</style>"
                 "<ul><li>1<li>2<li>3<li>4</ul>",
                 "1\n3\n4"},
        // Counted once per parent while the cascade walks in and out of nested tables.
        PageCase{"StripedRowsOfNestedTables",
                 "<style>tr:nth-child(even){display:none} td:last-of-type{text-transform:uppercase}"
                 "</style><table><tr><td>a<td>b</tr>\n<!-- c --><tr><td>c</tr>\n<tr><td>"
                 "<table><tr><td>e<td>f<tr><td>g<tr><td>h<td>i</table><td>d</tr></table>",
                 "a\tB\n\ne\tF\nh\tI\n\tD"},
        PageCase{"TablesLaidOutByClasses",
                 "<style>.t{display:table}.r{display:table-row}.c{display:table-cell}</style>"
                 "<div class=t><div class=r><span class=c>a</span><span class=c>b</span></div>"
                 "<div class=r><span class=c>c</span></div></div>",
                 "a\tb\nc"},
        PageCase{"StandardsModeClassesAreCaseSensitive",
                 "<style>.Menu{display:none}</style><p class=menu>shown", "shown"},
        PageCase{"ChineseClassNames",
                 "<style>.\xE8\x8F\x9C\xE5\x8D\x95{display:none}</style>"
                 "<p class=\xE8\x8F\x9C\xE5\x8D\x95>menu<p>\xE6\xAD\xA3\xE6\x96\x87",
                 "\xE6\xAD\xA3\xE6\x96\x87"}),
    [](const auto& info) { return info.param.name; });

// Without a doctype the page is in quirks mode. There .Menu matches class=menu, so "hidden" drops
// out and only "shown" is left.
TEST(CascadeTest, QuirksModeClassesIgnoreCase) {
  EXPECT_EQ(PageBodyText("<style>.Menu{display:none}</style><p class=menu>hidden<p>shown"),
            "shown");
}

// Queries are matched against a screen 1280 wide. "(min-width: 600px) and (max-width: 1300px)"
// holds because 1280 lies between the two. "screen and (max-device-width: 480px), print" fails on
// both of its comma branches. An empty query matches, and an unknown feature does not.
TEST(CascadeTest, MediaQueries) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"all", true},
      {"screen", true},
      {"print", false},
      {"screen, print", true},
      {"not print", true},
      {"not screen", false},
      {"only screen and (min-width: 768px)", true},
      {"(max-width: 480px)", false},
      {"(min-width: 64em)", true},
      {"(orientation: portrait)", false},
      {"screen and (max-device-width: 480px), print", false},
      {"(min-width: 600px) and (max-width: 1300px)", true},
      {"(prefers-color-scheme: dark)", false},
      {"(unknown-feature)", false},
      // An attribute that ends inside a parenthesis has it closed there, and a backslash at
      // its end stands for U+FFFD, as a browser reads it.
      {"screen and (color", true},
      {"not all\\", true},
  };
  // Streams the query into any failure so the failing row can be found.
  for (const auto& [query, matches] : cases) {
    EXPECT_EQ(MediaMatches(query), matches) << query;
  }
}

// Hrefs are resolved against "/site/a/page.html". Query and fragment are dropped, dot segments are
// collapsed and percent escapes are decoded. file URLs with no host or localhost become paths.
// Remote, protocol-relative, other-host, data and empty hrefs give nullopt.
TEST(CascadeTest, LocalLinksResolveAgainstTheirBase) {
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"style.css", "/site/a/style.css"},
      {"../css/x.css?v=3#top", "/site/css/x.css"},
      {"./b/../c.css", "/site/a/c.css"},
      {"/abs/y.css", "/abs/y.css"},
      {"%E4%B8%AD.css", "/site/a/\xE4\xB8\xAD.css"},
      {"file:///etc/z.css", "/etc/z.css"},
      {"file://localhost/z.css", "/z.css"},
      {"http://example.com/a.css", std::nullopt},
      {"https://example.com/a.css", std::nullopt},
      {"//cdn.example.com/a.css", std::nullopt},
      {"file://otherhost/a.css", std::nullopt},
      {"data:text/css,p{}", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [href, path] : cases) {
    EXPECT_EQ(ResolveLocalLink(href, "/site/a/page.html"), path) << href;
  }
}

// site.css imports menu.css, which imports site.css back, so the import loop has to stop.
// print.css applies neither through its print-only import nor through the alternate link. The
// missing and remote links add nothing. gbk.css hides its class only when read as GBK, the page's
// charset. That leaves "text" as the only visible div.
TEST(CascadeTest, LinkedSheetsAndTheirImportsApply) {
  test::TempDir dir;
  dir.Write("site/page_files/site.css",
            "@import url(\"menu.css\");\n@import 'print.css' print;\n.ad{display:none}");
  dir.Write("site/page_files/menu.css", "@import 'site.css'; .menu{display:none}");
  dir.Write("site/page_files/print.css", ".body{display:none}");
  // A GBK sheet without a declaration is read in the page's encoding.
  dir.Write("site/gbk.css", ".\xB2\xCB\xB5\xA5{display:none}");
  const std::string page =
      "<!DOCTYPE html><html><head><meta charset=gbk>"
      "<link rel=stylesheet href='page_files/site.css'>"
      "<link rel='alternate stylesheet' href='page_files/print.css'>"
      "<link rel=stylesheet href='missing.css'>"
      "<link rel=stylesheet href='http://example.com/remote.css'>"
      "<link rel=stylesheet href='gbk.css'></head><body>"
      "<div class=menu>menu</div><div class=ad>ad</div><div class=\xB2\xCB\xB5\xA5>gbk</div>"
      "<div class=body>text</div></body></html>";
  dir.Write("site/page.html", page);
  // The page's own path is the base its links resolve against.
  const SheetFiles files{RealFileSystem(), CodePage::Utf8(), dir / "site/page.html"};
  EXPECT_EQ(PageBodyText(page, &files), "text");
  // Without the files, only the page's own style elements count.
  EXPECT_EQ(PageBodyText(page), "menu\nad\ngbk\ntext");
}

// The engine's document is read only after the queued events from Navigate have been processed.
TEST(CascadeTest, TheEngineReadsLinkedSheetsBesideThePage) {
  test::TempDir dir;
  dir.Write("site/a/page_files/s.css", "#nav{display:none}");
  dir.Write("site/a/page.html",
            "<link rel=stylesheet href=page_files/s.css><div id=nav>nav</div><p>body");
  LocalEventQueue events;
  BuiltinEngine engine(events, RealFileSystem(), CodePage::Utf8());
  engine.Navigate(dir / "site/a/page.html");
  events.ProcessPendingEvents();
  ASSERT_NE(engine.Document(), nullptr);
  EXPECT_EQ(engine.Document()->Body()->RenderedText(), "body");
}

}  // namespace
}  // namespace quorvel
