#include "engine/css/Tokenizer.h"

#include <gtest/gtest.h>

namespace quorvel::css {
namespace {

// Tokens as short text: type letter and value, for table comparisons.
std::string Describe(std::string_view css) {
  std::string out;
  for (const Token& t : Tokenize(css)) {
    switch (t.type) {
      case TokenType::Ident:
        out += "I(" + t.value + ")";
        break;
      case TokenType::Function:
        out += "F(" + t.value + ")";
        break;
      case TokenType::AtKeyword:
        out += "@(" + t.value + ")";
        break;
      case TokenType::Hash:
        out += std::string(t.isId ? "#id(" : "#(") + t.value + ")";
        break;
      case TokenType::String:
        out += "S(" + t.value + ")";
        break;
      case TokenType::BadString:
        out += "BADSTR";
        break;
      case TokenType::Url:
        out += "U(" + t.value + ")";
        break;
      case TokenType::BadUrl:
        out += "BADURL";
        break;
      case TokenType::Delim:
        out += "D(" + t.value + ")";
        break;
      case TokenType::Number:
        out += "N(" + t.value + ")";
        break;
      case TokenType::Percentage:
        out += "P(" + t.value + ")";
        break;
      case TokenType::Dimension:
        out += "DIM(" + t.value + t.unit + ")";
        break;
      case TokenType::Whitespace:
        out += "_";
        break;
      case TokenType::Cdo:
        out += "<!--";
        break;
      case TokenType::Cdc:
        out += "-->";
        break;
      case TokenType::Colon:
        out += ":";
        break;
      case TokenType::Semicolon:
        out += ";";
        break;
      case TokenType::Comma:
        out += ",";
        break;
      case TokenType::OpenSquare:
        out += "[";
        break;
      case TokenType::CloseSquare:
        out += "]";
        break;
      case TokenType::OpenParen:
        out += "(";
        break;
      case TokenType::CloseParen:
        out += ")";
        break;
      case TokenType::OpenCurly:
        out += "{";
        break;
      case TokenType::CloseCurly:
        out += "}";
        break;
      case TokenType::Eof:
        break;
    }
  }
  return out;
}

struct TokenCase {
  std::string css;
  std::string tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << c.css;
}

class TokenizerTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, TokenizesAsTheStandardSays) {
  EXPECT_EQ(Describe(GetParam().css), GetParam().tokens);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TokenizerTest,
    testing::Values(
        TokenCase{".menu{display:none}", "D(.)I(menu){I(display):I(none)}"},
        TokenCase{"#nav > li + a ~ b", "#id(nav)_D(>)_I(li)_D(+)_I(a)_D(~)_I(b)"},
        TokenCase{"#1a", "#(1a)"}, TokenCase{"/* comment */a/**/b", "I(a)I(b)"},
        TokenCase{"/* unterminated", ""}, TokenCase{"'str' \"x\\\"y\"", "S(str)_S(x\"y)"},
        TokenCase{"'broken\nnext", "BADSTR_I(next)"},
        TokenCase{"url( a.css ) url(b c) url(\"q.css\")", "U(a.css)_BADURL_F(url)S(q.css))"},
        TokenCase{"12 +1.5 -3e2 50% 10px .5em", "N(12)_N(+1.5)_N(-3e2)_P(50)_DIM(10px)_DIM(.5em)"},
        TokenCase{"\\41 b \\31 23", "I(Ab)_I(123)"}, TokenCase{"<!-- a -->", "<!--_I(a)_-->"},
        TokenCase{"@media screen", "@(media)_I(screen)"},
        TokenCase{"-webkit-box --var", "I(-webkit-box)_I(--var)"},
        TokenCase{"\xE8\x8F\x9C\xE5\x8D\x95{}", "I(\xE8\x8F\x9C\xE5\x8D\x95){}"},
        TokenCase{"a\r\nb\fc", "I(a)_I(b)_I(c)"},
        TokenCase{std::string("a\0b", 3),
                  "I(a\xEF\xBF\xBD"
                  "b)"},
        TokenCase{"!important", "D(!)I(important)"},
        // A byte that starts no well-formed sequence is one U+FFFD; the next byte stays.
        TokenCase{"a\xE4"
                  "b",
                  "I(a\xEF\xBF\xBD"
                  "b)"}));

}  // namespace
}  // namespace quorvel::css
