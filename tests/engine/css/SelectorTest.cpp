#include "engine/css/Selector.h"

#include <gtest/gtest.h>

#include "engine/Document.h"
#include "support/CaseName.h"

namespace quorvel::css {
namespace {

std::optional<std::vector<ComplexSelector>> Parse(std::string_view selector) {
  const std::vector<Rule> rules = ParseStyleSheet(std::string(selector) + "{x:1}");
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

constexpr std::uint32_t S(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
  return a << 20 | b << 10 | c;
}

TEST_P(SelectorParseTest, ValidityAndSpecificity) {
  const std::optional<std::vector<ComplexSelector>> list = Parse(GetParam().selector);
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

TEST_P(SelectorMatchTest, MatchesTheElement) {
  const ParsedDocument document(
      "<!DOCTYPE html><body><div class='menu top'><ul><li>1</li><li>2</li>"
      "<li id=t class='Item x' data-kind='nav-main' lang=zh-CN>3</li><li>4</li></ul></div>");
  const GumboNode* t = FindId(document.Root(), "t");
  ASSERT_NE(t, nullptr);
  const std::optional<std::vector<ComplexSelector>> list = Parse(GetParam().selector);
  ASSERT_TRUE(list.has_value()) << GetParam().selector;
  bool any = false;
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

TEST(SelectorTest, QuirksModeMatchesClassesWithoutCase) {
  const ParsedDocument quirks("<body><p id=t class=Menu>x");
  ASSERT_TRUE(quirks.QuirksMode());
  const GumboNode* t = FindId(quirks.Root(), "t");
  EXPECT_TRUE(Matches(Parse(".menu")->front(), t, true));
  EXPECT_TRUE(Matches(Parse("#T")->front(), t, true));
}

TEST(SelectorTest, LongDescendantChainsMatchInLittleTime) {
  std::string html = "<!DOCTYPE html><body>";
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
