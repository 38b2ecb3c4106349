#include "engine/css/Parser.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

namespace quorvel::css {
namespace {

// The rules of a sheet as "prelude{name=value!,...}" and "@name prelude{...}".
std::string Describe(const std::vector<Rule>& rules) {
  std::string out;
  for (const Rule& rule : rules) {
    if (const auto* q = std::get_if<QualifiedRule>(&rule)) {
      out += Serialize(q->prelude) + "{";
      for (const Declaration& d : q->declarations) {
        out += d.name + "=" + Serialize(d.value) + (d.important ? "!" : "") + ";";
      }
      out += "}";
    } else {
      const auto& a = std::get<AtRule>(rule);
      out += "@" + a.name + Serialize(a.prelude);
      if (a.block) out += "{" + Describe(ParseRuleList(*a.block)) + "}";
      out += "|";
    }
  }
  return out;
}

struct SheetCase {
  std::string css;
  std::string rules;
};

void PrintTo(const SheetCase& c, std::ostream* os) {
  *os << c.css;
}

class ParseStyleSheetTest : public testing::TestWithParam<SheetCase> {};

TEST_P(ParseStyleSheetTest, RecoversAsBrowsersDo) {
  EXPECT_EQ(Describe(ParseStyleSheet(GetParam().css)), GetParam().rules);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParseStyleSheetTest,
    testing::Values(
        SheetCase{"a { color: red; display : none }", "a {color=red;display=none;}"},
        SheetCase{"a{display:none !important}", "a{display=none!;}"},
        SheetCase{"a{display:none ! IMPORTANT ;}", "a{display=none!;}"},
        // A declaration without a colon is dropped, the next one kept.
        SheetCase{"a{display none; visibility:hidden}", "a{visibility=hidden;}"},
        // A stray brace or a garbage prelude drops only its own rule.
        SheetCase{"} a{x:1} b{y:2}", "} a{x=1;}b{y=2;}"},
        SheetCase{"a{x:1} @media print {b{y:2}} c{z:3}", "a{x=1;}@media print {b{y=2;}}|c{z=3;}"},
        SheetCase{"@import url(a.css) screen; a{x:1}", "@import url(a.css) screen|a{x=1;}"},
        // A rule cut off by the end of the sheet is dropped; a block left open is closed.
        SheetCase{"a{x:1} b", "a{x=1;}"}, SheetCase{"a{x:1", "a{x=1;}"},
        SheetCase{"<!-- a{x:1} -->", "a{x=1;}"}, SheetCase{"a{x:(1;2);y:2}", "a{x=(1;2);y=2;}"},
        SheetCase{"a{@media x{y:1} z:2}", "a{z=2;}"}, SheetCase{"", ""}),
    test::CaseName());

TEST(ParserTest, StyleAttributesAreDeclarationLists) {
  const std::vector<Declaration> d =
      ParseDeclarations(" color:red;;display: block !important; bad");
  ASSERT_EQ(d.size(), 2u);
  EXPECT_EQ(d[1].name, "display");
  EXPECT_EQ(Serialize(d[1].value), "block");
  EXPECT_TRUE(d[1].important);
}

// A string serialized reads back as the same string: the cascade keeps values as text.
TEST(ParserTest, ASerializedStringReadsBackTheSame) {
  for (const char* value : {R"("\"")", R"('"')", R"("a\\b")", R"("line\Anext")", R"("\9 tab")",
                            R"("\201C quoted\201D")"}) {
    const std::vector<Declaration> once = ParseDeclarations(std::string("content:") + value);
    ASSERT_EQ(once.size(), 1u) << value;
    const std::vector<Declaration> twice = ParseDeclarations("content:" + Serialize(once[0].value));
    ASSERT_EQ(twice.size(), 1u) << value;
    ASSERT_EQ(twice[0].value.size(), 1u) << value;
    EXPECT_EQ(twice[0].value[0].token.type, TokenType::String) << value;
    EXPECT_EQ(twice[0].value[0].token.value, once[0].value[0].token.value) << value;
  }
}

TEST(ParserTest, DeepNestingCostsNoStack) {
  std::string css = "a{x:";
  for (int i = 0; i < 200000; ++i) css += "(";
  css += "} b{y:1}";
  const std::vector<Rule> rules = ParseStyleSheet(css);
  EXPECT_EQ(rules.size(), 1u);  // the unclosed parentheses swallow the rest, as in a browser
}

}  // namespace
}  // namespace quorvel::css
