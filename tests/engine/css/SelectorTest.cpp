/*
 * Tests selector parsing, specificity and matching against documents parsed into Gumbo trees. A
 * selector is parsed by wrapping it into a one-rule sheet and handing that rule's prelude to
 * ParseSelectorList, and an empty optional stands for an invalid selector. Matching runs either
 * for one element alone or through a MatchMemo shared across elements. The position tables check
 * that a shared memo gives the same ids whether elements ask in tree order or backwards. Large
 * documents exercise forms, wide sibling lists and deep descendant chains.
 */
#include "engine/css/Selector.h"

#include <gtest/gtest.h>

#include "engine/Document.h"
#include "support/CaseName.h"

namespace quorvel::css {
namespace {

// Appending "{x:1}" turns the selector into the prelude of a qualified rule. The selector must not
// begin with an at-keyword, since std::get on rules[0] throws when the first rule is an AtRule.
std::optional<std::vector<ComplexSelector>> Parse(std::string_view selector) {
  const std::vector<Rule> rules = ParseStyleSheet(std::string(selector) + "{x:1}");
  // The sheet parser drops a rule whose prelude it cannot take, for example one opening with "}".
  // Such a selector is treated as invalid, the same as a ParseSelectorList failure.
  if (rules.empty()) return std::nullopt;
  return ParseSelectorList(std::get<QualifiedRule>(rules[0]).prelude);
}

struct SpecificityCase {
  std::string selector;
  std::optional<std::uint32_t> specificity;  // nothing: invalid
};

void PrintTo(const SpecificityCase& c, std::ostream* os) {
  *os << c.selector;
}

class SelectorParseTest : public testing::TestWithParam<SpecificityCase> {};

// Packs specificity (a, b, c) into one number so that ordering compares a first, then b, then c.
// Each component keeps 10 bits, so counts up to 1023 stay apart. Example: S(0, 1, 3) = 1 << 10 | 3
// = 1027.
constexpr std::uint32_t S(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return a << 20 | b << 10 | c;
}

// Only the first complex selector's specificity is checked. In "a:not(#x, .y)" the comma sits
// inside :not, which takes its most specific argument: #x (1,0,0) plus a (0,0,1) gives S(1,0,1).
// :where adds nothing, so "a:where(#x)" is S(0,0,1).
TEST_P(SelectorParseTest, ValidityAndSpecificity) {
  const std::optional<std::vector<ComplexSelector>> list = Parse(GetParam().selector);
  // An expected value of nullopt means the selector must be rejected, so the test stops after
  // checking that.
  if (!GetParam().specificity) {
    EXPECT_FALSE(list.has_value());
    return;
  }
  ASSERT_TRUE(list.has_value());
  EXPECT_EQ(list->front().specificity, *GetParam().specificity);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectorParseTest,
    testing::Values(
        SpecificityCase{"div", S(0, 0, 1)}, SpecificityCase{"*", S(0, 0, 0)},
        SpecificityCase{".a.b", S(0, 2, 0)}, SpecificityCase{"#x", S(1, 0, 0)},
        SpecificityCase{"ul li a:first-child", S(0, 1, 3)},
        SpecificityCase{"div > p + span ~ em", S(0, 0, 4)},
        SpecificityCase{"[type=hidden]", S(0, 1, 0)}, SpecificityCase{"a:not(#x, .y)", S(1, 0, 1)},
        SpecificityCase{"a:where(#x)", S(0, 0, 1)},
        SpecificityCase{"li:nth-child(2n+1)", S(0, 1, 1)}, SpecificityCase{"a:hover", S(0, 1, 1)},
        SpecificityCase{"a >", std::nullopt},
        // A pseudo-element ends a selector and counts as a type.
        SpecificityCase{"p::before", S(0, 0, 2)}, SpecificityCase{".a:after", S(0, 1, 1)},
        SpecificityCase{"::selection", S(0, 0, 1)},
        SpecificityCase{"p::-webkit-scrollbar", S(0, 0, 2)},
        // States only after Blink's own pseudo-elements, as Blink takes them.
        SpecificityCase{"p::before:hover", std::nullopt},
        SpecificityCase{"::placeholder:focus", std::nullopt},
        SpecificityCase{"::-webkit-scrollbar-thumb:horizontal", S(0, 1, 1)},
        SpecificityCase{"p::before .x", std::nullopt}, SpecificityCase{"p::before.x", std::nullopt},
        SpecificityCase{"p::before::after", std::nullopt},
        SpecificityCase{":is(p::before)", std::nullopt},
        SpecificityCase{"p::nonsense", std::nullopt}, SpecificityCase{"p:selection", std::nullopt},
        SpecificityCase{"p:unknown-thing", std::nullopt}, SpecificityCase{"div..a", std::nullopt},
        SpecificityCase{"#1x", std::nullopt}, SpecificityCase{"[=x]", std::nullopt}),
    test::CaseName());

struct MatchCase {
  std::string selector;
  bool matches;  // against the element with id "t"
};

void PrintTo(const MatchCase& c, std::ostream* os) {
  *os << c.selector;
}

class SelectorMatchTest : public testing::TestWithParam<MatchCase> {};

// Iterative depth-first search with an explicit stack, so deep trees use no call stack. Text and
// comment nodes are skipped. It returns the first element whose id equals the argument exactly, or
// nullptr. Children are popped last-first, so the search is not in tree order; that is harmless
// while ids are unique.
const GumboNode* FindId(const GumboNode* node, std::string_view id) {
  std::vector<const GumboNode*> stack{node};
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    if (n->type != GUMBO_NODE_ELEMENT) continue;
    if (AttributeValue(n, "id") == id) return n;
    for (unsigned i = 0; i < n->v.element.children.length; ++i) {
      stack.push_back(static_cast<const GumboNode*>(n->v.element.children.data[i]));
    }
  }
  return nullptr;
}

// The DOCTYPE puts the document in no-quirks mode, which is why "#T" and ".item" fail against id
// "t" and class "Item". The target t is the third of four li elements, inside ul inside
// div.menu.top.
TEST_P(SelectorMatchTest, MatchesTheElement) {
  const ParsedDocument document(
      "<!DOCTYPE html><body><div class='menu top'><ul><li>1</li><li>2</li>"
      "<li id=t class='Item x' data-kind='nav-main' lang=zh-CN>3</li><li>4</li></ul></div>");
  const GumboNode* t = FindId(document.Root(), "t");
  ASSERT_NE(t, nullptr);
  const std::optional<std::vector<ComplexSelector>> list = Parse(GetParam().selector);
  ASSERT_TRUE(list.has_value()) << GetParam().selector;
  bool any = false;
  // Any selector of the list matching counts as a match, as for a comma list. The ||
  // short-circuits, so Matches is not called again once one has matched.
  for (const ComplexSelector& c : *list) any = any || Matches(c, t, document.QuirksMode());
  EXPECT_EQ(any, GetParam().matches) << GetParam().selector;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SelectorMatchTest,
    testing::Values(MatchCase{"li", true}, MatchCase{"LI", true}, MatchCase{"#t", true},
                    MatchCase{"#T", false}, MatchCase{".Item", true}, MatchCase{".item", false},
                    MatchCase{".menu li", true}, MatchCase{".menu > li", false},
                    MatchCase{"div.menu.top ul > li.x", true}, MatchCase{"li + li + li", true},
                    MatchCase{"li + li + li + li", false}, MatchCase{"ul ~ li", false},
                    MatchCase{"li:nth-child(3)", true}, MatchCase{"li:nth-child(2n+1)", true},
                    MatchCase{"li:nth-child(even)", false}, MatchCase{"li:nth-last-child(2)", true},
                    MatchCase{"li:first-child", false}, MatchCase{"li:not(:first-child)", true},
                    MatchCase{"li:is(.nope, #t)", true}, MatchCase{"[data-kind]", true},
                    MatchCase{"[data-kind=nav-main]", true}, MatchCase{"[data-kind^=nav]", true},
                    MatchCase{"[data-kind$=main]", true}, MatchCase{"[data-kind*=v-m]", true},
                    MatchCase{"[class~=x]", true}, MatchCase{"[lang|=zh]", true},
                    MatchCase{"[data-kind=NAV-MAIN i]", true},
                    MatchCase{"[data-kind=NAV-MAIN]", false}, MatchCase{"li:hover", false},
                    MatchCase{"body li", true}, MatchCase{":root li", true},
                    MatchCase{"li:empty", false}, MatchCase{"li:only-child", false}),
    test::CaseName());

// Every element of a document, in tree order.
std::vector<const GumboNode*> Elements(const GumboNode* root) {
  // Children are pushed in reverse, so the first child is popped next and the walk is preorder,
  // that is, tree order. Example: children c1 c2 c3 are pushed as c3, c2, c1, and c1 comes off
  // first.
  std::vector<const GumboNode*> elements;
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* n = stack.back();
    stack.pop_back();
    if (n->type != GUMBO_NODE_ELEMENT) continue;
    elements.push_back(n);
    for (unsigned i = n->v.element.children.length; i-- > 0;) {
      stack.push_back(static_cast<const GumboNode*>(n->v.element.children.data[i]));
    }
  }
  return elements;
}

// The ids, joined by spaces, of the elements that a selector of list matches, in the order
// given; one memo serves them all (each element counts its own when it is null).
std::string MatchedIds(const std::vector<ComplexSelector>& list,
                       const std::vector<const GumboNode*>& elements, bool quirks,
                       MatchMemo* memo) {
  // Elements without an id are never matched at all, so with a shared memo only id-bearing
  // elements fill it.
  std::string ids;
  for (const GumboNode* e : elements) {
    const std::optional<std::string_view> id = AttributeValue(e, "id");
    if (!id) continue;
    bool any = false;
    for (const ComplexSelector& c : list) {
      // A null memo selects the three-argument overload, so each element computes its own
      // positions. Otherwise every element shares the one memo.
      any = any || (memo != nullptr ? Matches(c, e, quirks, *memo) : Matches(c, e, quirks));
    }
    // A space goes only between ids, never before the first.
    if (any) ids += (ids.empty() ? "" : " ") + std::string(*id);
  }
  return ids;
}

struct PositionCase {
  std::string html;
  std::string selector;
  std::string ids;  // of the matching elements, in tree order
};

void PrintTo(const PositionCase& c, std::ostream* os) {
  *os << c.selector;
}

class SiblingPositionTest : public testing::TestWithParam<PositionCase> {};

// Positions kept from element to element give what each element's own count gives, whichever
// child of a parent asks first.
TEST_P(SiblingPositionTest, KeptPositionsMatchAsCountedOnes) {
  // Each case is checked three ways: without a memo, with one memo in tree order, and with a memo
  // first filled by the elements asking singly from last to first.
  const ParsedDocument document(GetParam().html);
  const std::optional<std::vector<ComplexSelector>> list = Parse(GetParam().selector);
  ASSERT_TRUE(list.has_value());
  const std::vector<const GumboNode*> elements = Elements(document.Root());
  const bool quirks = document.QuirksMode();
  EXPECT_EQ(MatchedIds(*list, elements, quirks, nullptr), GetParam().ids) << "counted alone";
  MatchMemo inTreeOrder;
  EXPECT_EQ(MatchedIds(*list, elements, quirks, &inTreeOrder), GetParam().ids) << "tree order";
  // Backwards, the last children ask first; each element then alone, in tree order.
  MatchMemo backwards;
  // The results of this pass are discarded. Its only purpose is to leave the memo filled by the
  // last siblings first, so the next full pass catches cached positions that depend on which child
  // asked first.
  for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
    MatchedIds(*list, {*e}, quirks, &backwards);
  }
  EXPECT_EQ(MatchedIds(*list, elements, quirks, &backwards), GetParam().ids) << "backwards";
}

// Text and comments between the li elements must not shift positions: b is still the second child
// and c the last.
const std::string kBetween =
    "<!DOCTYPE html><body><ul><li id=a>1</li> text <!-- c --> <li id=b>2</li>\n<!-- c -->"
    "<li id=c>3</li></ul>";
const std::string kMixed =
    "<!DOCTYPE html><body><div id=d><p id=p1></p><span id=s1></span>x<p id=p2></p><!-- c -->"
    "<span id=s2></span><p id=p3></p></div>";
const std::string kUnknownTypes =
    "<!DOCTYPE html><body><div><x-a id=a></x-a><X-A id=b></X-A> <x-b id=c></x-b></div>";
const std::string kOnly =
    "<!DOCTYPE html><body><p id=p><b id=b>x</b> text <!-- c --></p><p id=q><i id=i></i>"
    "<i id=j></i></p>";
// The closing li tags are omitted, so each new li closes the previous one. The nested ol sits
// inside b3, and b4 is the outer ol's fourth li.
const std::string kParents =
    "<!DOCTYPE html><body><ul><li id=a1><li id=a2></ul><ol><li id=b1><li id=b2><li id=b3>"
    "<ol><li id=n1><li id=n2></ol><li id=b4></ol><ul><li id=c1></ul>";
const std::string kOf =
    "<!DOCTYPE html><body><ul><li id=l1 class=a><li id=l2><li id=l3 class=a> <li id=l4 class=a>"
    "</ul>";
// The comment before html is a child of the document, and html is its only element child. So h is
// both :only-child and the first of its type. Among html's children, body b is the last child and
// the first body.
const std::string kRoot = "<!DOCTYPE html><!-- c --><html id=h><head></head><body id=b>";

INSTANTIATE_TEST_SUITE_P(
    Table, SiblingPositionTest,
    testing::Values(
        // Text and comments between elements are no siblings.
        PositionCase{kBetween, "li:nth-child(2)", "b"},
        PositionCase{kBetween, "li:nth-child(odd)", "a c"},
        PositionCase{kBetween, "li:nth-last-child(1)", "c"},
        PositionCase{kBetween, "li:nth-last-child(-n+2)", "b c"},
        PositionCase{kBetween, "li:first-child, li:last-child", "a c"},
        // Of a type: each type counts apart.
        PositionCase{kMixed, "p:nth-of-type(2)", "p2"},
        PositionCase{kMixed, "span:last-of-type", "s2"},
        PositionCase{kMixed, ":nth-last-of-type(2)", "s1 p2"},
        PositionCase{kMixed, ":first-of-type", "d p1 s1"},
        PositionCase{kMixed, ":only-of-type", "d"}, PositionCase{kMixed, ":nth-child(3)", "p2"},
        PositionCase{kMixed, ":nth-last-child(3)", "p2"},
        // Names the parser does not know keep their case; types compare without it.
        PositionCase{kUnknownTypes, "x-a:nth-of-type(2)", "b"},
        PositionCase{kUnknownTypes, ":last-of-type", "b c"},
        PositionCase{kUnknownTypes, ":first-of-type", "a c"},
        PositionCase{kOnly, ":only-child", "b"}, PositionCase{kOnly, ":only-of-type", "b"},
        PositionCase{kOnly, "i:last-child", "j"},
        // Several parents, nested ones among them, each counted for itself.
        PositionCase{kParents, "li:nth-child(2)", "a2 b2 n2"},
        PositionCase{kParents, "li:nth-last-child(1)", "a2 n2 b4 c1"},
        PositionCase{kParents, "ol li:nth-of-type(4)", "b4"},
        PositionCase{kParents, "ul:nth-of-type(2) li", "c1"},
        PositionCase{kParents, "li:only-child", "c1"},
        PositionCase{kParents, "li:first-child + li", "a2 b2 n2"},
        PositionCase{kParents, "li:nth-child(3) ~ li:last-child", "b4"},
        // An+B of S: only the siblings that match S count.
        PositionCase{kOf, ":nth-child(2 of .a)", "l3"},
        PositionCase{kOf, ":nth-last-child(1 of .a)", "l4"},
        PositionCase{kOf, "li:nth-child(odd of .a)", "l1 l4"},
        PositionCase{kOf, "li:nth-child(1 of :not(.a))", "l2"},
        PositionCase{kOf, "li:nth-child(1 of :nth-child(even))", "l2"},
        PositionCase{kOf, "li:nth-last-child(2 of :nth-child(2 of .a), #l1)", "l1"},
        PositionCase{kOf, "li:nth-child(2 of .a, #l2)", "l2"},
        // The root stands among the document's children.
        PositionCase{kRoot, ":root:only-child", "h"}, PositionCase{kRoot, ":last-child", "h b"},
        PositionCase{kRoot, ":nth-of-type(1)", "h b"}),
    test::CaseName());

class ElementStateTest : public testing::TestWithParam<PositionCase> {};

// The states that are not seen in a page's text (a select shows all its options whichever is
// selected; an SVG or MathML element's markers would not be rendered), which
// tests/engine/chromium/element-states.html cannot show.
TEST_P(ElementStateTest, MatchesTheElementsInTheState) {
  // One memo serves the whole walk, so any per-form or per-select state computed for the first
  // option is reused by its siblings.
  const ParsedDocument document(GetParam().html);
  const std::optional<std::vector<ComplexSelector>> list = Parse(GetParam().selector);
  ASSERT_TRUE(list.has_value());
  MatchMemo memo;
  EXPECT_EQ(MatchedIds(*list, Elements(document.Root()), document.QuirksMode(), &memo),
            GetParam().ids);
}

// The last option, h1, stands outside any select but still counts as :checked and :default through
// its selected attribute. The second select's b2 is disabled through its optgroup. In the multiple
// select, d1 and d3 keep their own selection, and size=3 makes a list box that selects none by
// itself.
const std::string kSelects =
    "<!DOCTYPE html><body><select><option id=a1>1<option id=a2>2</select>"
    "<select><option id=b1 disabled>1<optgroup disabled><option id=b2>2</optgroup>"
    "<option id=b3>3</select>"
    "<select><option id=c1 selected>1<option id=c2 selected>2</select>"
    "<select multiple><option id=d1 selected><option id=d2><option id=d3 selected></select>"
    "<select multiple><option id=e1></select><select size=3><option id=f1></select>"
    "<select disabled><option id=g1></select><option id=h1 selected>";
// Inside svg, only the a elements with href or xlink:href are :link. The custom element names x-c
// and is=x-d count as not :defined, while font-face, although hyphenated, is not among them.
// :scope with no scoping element matches the root h.
const std::string kForeign =
    "<!DOCTYPE html><html id=h><body><svg><a id=s1 href=#x></a><a id=s2 xlink:href=#x></a>"
    "<a id=s3></a><x-a id=s4></x-a></svg><math><x-b id=m1></x-b></math><x-c id=x1></x-c>"
    "<div id=x2 is=x-d></div><font-face id=x3></font-face>";

INSTANTIATE_TEST_SUITE_P(
    Table, ElementStateTest,
    testing::Values(
        // One option of a drop-down list is selected: the last with the attribute, else the
        // first one not disabled (a disabled select too); a list box selects none by itself.
        PositionCase{kSelects, ":checked", "a1 b3 c2 d1 d3 g1 h1"},
        PositionCase{kSelects, ":default", "c1 c2 d1 d3 h1"},
        PositionCase{kSelects, "option:disabled", "b1 b2 g1"},
        PositionCase{kSelects, "option:enabled", "a1 a2 b3 c1 c2 d1 d2 d3 e1 f1 h1"},
        PositionCase{kForeign, ":link", "s1 s2"}, PositionCase{kForeign, ":not(:defined)", "x1 x2"},
        PositionCase{kForeign, ":scope", "h"}),
    test::CaseName());

TEST(SelectorTest, LargeFormsAreWorkedOutOnce) {
  std::string html = "<!DOCTYPE html><body><form>";
  // The one checked radio sits at index 7 among 50,000 radios sharing the name r.
  for (int i = 0; i < 50000; ++i)
    html += i == 7 ? "<input type=radio name=r checked>" : "<input type=radio name=r>";
  html += "<button>go</button><button>again</button></form><select>";
  for (int i = 0; i < 50000; ++i) html += "<option>x";
  html += "</select><div contenteditable>";
  for (int i = 0; i < 2000; ++i) html += "<div>";
  const ParsedDocument document(html);
  const std::vector<const GumboNode*> elements = Elements(document.Root());
  const struct {
    const char* selector;
    int matches;
  } cases[] = {{":checked", 2}, {":indeterminate", 0}, {":default", 2}, {":read-write", 2001}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    const ComplexSelector selector = Parse(c.selector)->front();
    // Each selector gets a fresh memo, so no state carries over between cases.
    MatchMemo memo;
    int matches = 0;
    for (const GumboNode* e : elements) matches += Matches(selector, e, false, memo);
    EXPECT_EQ(matches, c.matches);
  }
}

TEST(SelectorTest, WideSiblingListsAreCountedOncePerParent) {
  std::string html = "<!DOCTYPE html><body><ul>";
  // Every third li, starting with the first, has class a. Newlines and comments between them are
  // not siblings, so the li positions run 1 to 100,000.
  for (int i = 0; i < 100000; ++i) html += i % 3 == 0 ? "<li class=a>x\n" : "<li>x<!-- c -->";
  const ParsedDocument document(html);
  const std::vector<const GumboNode*> elements = Elements(document.Root());
  const struct {
    const char* selector;
    int matches;
  } cases[] = {{"li:nth-child(even)", 50000},
               {"li:nth-last-of-type(3n)", 33333},
               {"li:nth-child(odd of .a)", 16667},
               {"li:only-child, li:last-child", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    const std::vector<ComplexSelector> list = *Parse(c.selector);
    MatchMemo positions;
    int matches = 0;
    for (const GumboNode* e : elements) {
      for (const ComplexSelector& selector : list) {
        // Stopping at the first matching selector counts each element once, even when it matches
        // more than one selector of the list.
        if (Matches(selector, e, false, positions)) {
          ++matches;
          break;
        }
      }
    }
    EXPECT_EQ(matches, c.matches);
  }
}

TEST(SelectorTest, QuirksModeMatchesClassesWithoutCase) {
  // Without a DOCTYPE the parser chooses quirks mode. In that mode class and id compare without
  // case, the opposite of the no-quirks "#T" and ".item" cases above.
  const ParsedDocument quirks("<body><p id=t class=Menu>x");
  ASSERT_TRUE(quirks.QuirksMode());
  const GumboNode* t = FindId(quirks.Root(), "t");
  EXPECT_TRUE(Matches(Parse(".menu")->front(), t, true));
  EXPECT_TRUE(Matches(Parse("#T")->front(), t, true));
}

TEST(SelectorTest, LongDescendantChainsMatchInLittleTime) {
  std::string html = "<!DOCTYPE html><body>";
  // The span's ancestors hold 300 divs and no p, so the descendant step from span to p can never
  // succeed. The match is false however the 30 div compounds are placed among those 300.
  for (int i = 0; i < 300; ++i) html += "<div>";
  html += "<span id=t>x</span>";
  const ParsedDocument document(html);
  std::string selector;
  for (int i = 0; i < 30; ++i) selector += "div ";
  selector += "p span";  // no p: every way up must fail, each only once
  EXPECT_FALSE(Matches(Parse(selector)->front(), FindId(document.Root(), "t"), false));
}

}  // namespace
}  // namespace quorvel::css
