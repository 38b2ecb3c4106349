/*
 * Tests the CSS tokenizer with two tables. In the first, each CSS snippet's tokens, rendered as
 * compact text by Describe, must equal an expected string. In the second, the first token's
 * numeric value and integer flag are checked under the current numeric locale, then again under
 * one whose decimal separator is a comma. PrintTo names each failing case by its CSS text.
 */
#include "engine/css/Tokenizer.h"

#include <gtest/gtest.h>

#include <clocale>
#include <limits>

#include "support/CaseName.h"
#include "support/CommaDecimalLocale.h"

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
        // A hash whose name could start an identifier prints as #id(...), any other as #(...). For
        // example, "#nav" gives #id(nav), but "#1a", starting with a digit, gives #(1a).
        out += std::string(t.isId ? "#id(" : "#(") + t.value + ")";
        break;
      case TokenType::String:
        out += "S(" + t.value + ")";
        break;
      // Bad strings and bad URLs carry no value into the text, only their kind.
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
        // The value keeps the source spelling, sign and exponent included: "+1.5" gives N(+1.5)
        // and "-3e2" gives N(-3e2).
        out += "N(" + t.value + ")";
        break;
      case TokenType::Percentage:
        out += "P(" + t.value + ")";
        break;
      case TokenType::Dimension:
        // The number and unit are joined with nothing between, so "10px" reads DIM(10px) and
        // ".5em" reads DIM(.5em).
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

// One table row: the CSS to tokenize and the exact Describe string it must produce.
struct TokenCase {
  std::string css;
  std::string tokens;
};

// gtest finds this overload by argument lookup and prints a case as its CSS text instead of its
// raw bytes.
void PrintTo(const TokenCase& c, std::ostream* os) {
  *os << c.css;
}

class TokenizerTest : public testing::TestWithParam<TokenCase> {};

TEST_P(TokenizerTest, TokenizesAsTheStandardSays) {
  EXPECT_EQ(Describe(GetParam().css), GetParam().tokens);
}

// The NUL case builds its string with an explicit length of 3, because a plain literal would end
// at the NUL.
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
                  "b)"}),
    test::CaseName());

// The expected number as a double, and whether the token is flagged as an integer.
struct NumberCase {
  std::string css;
  double number;
  bool integer;
};

void PrintTo(const NumberCase& c, std::ostream* os) {
  *os << c.css;
}

// CSS Syntax Level 3, "convert a string to a number": the decimal point is "." whatever the
// locale.
class NumberTest : public testing::TestWithParam<NumberCase> {};

TEST_P(NumberTest, ReadsTheSameInEveryLocale) {
  const auto check = [](std::string_view locale) {
    // Only the first token is read. For "1.5px" and "-0.75%" that is the dimension or percentage,
    // whose number field holds the value.
    const Token t = Tokenize(GetParam().css).front();
    // Doubles are compared exactly, so each expected value is the nearest double: "0.1" must give
    // the same double as the literal 0.1.
    EXPECT_EQ(t.number, GetParam().number) << locale;
    EXPECT_EQ(t.integer, GetParam().integer) << locale;
  };
  // The first pass runs under whatever LC_NUMERIC is current; its name is streamed into any
  // failure message.
  check(std::setlocale(LC_NUMERIC, nullptr));
  // While this object lives, a comma-decimal locale is tried. If none can be set, the first pass
  // still counts and the rest of the test is skipped.
  const test::CommaDecimalLocale comma;
  if (!comma.active()) GTEST_SKIP() << "no locale with a decimal comma here";
  check(std::setlocale(LC_NUMERIC, nullptr));
}

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Integer is true only for digits without a point or exponent. So "1" followed by 400 zeros is an
// integer yet infinite as a double, while "-3e2" is not an integer though its value is whole. "-0"
// equals 0 because negative and positive zero compare equal.
INSTANTIATE_TEST_SUITE_P(
    Table, NumberTest,
    testing::Values(NumberCase{"12", 12, true}, NumberCase{"1.5", 1.5, false},
                    NumberCase{"1.5px", 1.5, false}, NumberCase{"-0.75%", -0.75, false},
                    NumberCase{"+.5", 0.5, false}, NumberCase{"-3e2", -300, false},
                    NumberCase{"1.5E+1", 15, false}, NumberCase{"25e-1", 2.5, false},
                    NumberCase{"0.1", 0.1, false}, NumberCase{"-0", 0, true},
                    NumberCase{"3.14159265358979323846", 3.141592653589793, false},
                    NumberCase{"123456789012345678901234567890", 1.2345678901234568e29, true},
                    // Out of a double's range: as large or as small as it goes.
                    NumberCase{"1e400", kInfinity, false}, NumberCase{"-1e400", -kInfinity, false},
                    NumberCase{"1" + std::string(400, '0'), kInfinity, true},
                    NumberCase{"1e-400", 0, false},
                    NumberCase{"0." + std::string(400, '0') + "1", 0, false},
                    NumberCase{"0.001e99999999999999999999", kInfinity, false},
                    NumberCase{"1000e-99999999999999999999", 0, false},
                    // Exponents that fit 64 bits but not a sum with the digits' magnitude.
                    NumberCase{"1e9223372036854775807", kInfinity, false},
                    NumberCase{"0.001e-9223372036854775807", 0, false}),
    test::CaseName());

}  // namespace
}  // namespace quorvel::css
