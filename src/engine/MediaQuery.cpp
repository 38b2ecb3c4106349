// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/MediaQuery.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/Viewport.h"
#include "platform/Ascii.h"

namespace quorvel {
namespace {

using Values = std::vector<css::ComponentValue>;

// A length in CSS pixels; nothing for what is no length.
std::optional<double> Pixels(const css::Token& t) {
  // A unitless zero is a length, but any other bare number is not, so "(min-width: 0)" compares
  // against 0 px while "(min-width: 10)" gives nothing.
  if (t.type == css::TokenType::Number && t.number == 0) return 0.0;
  if (t.type != css::TokenType::Dimension) return std::nullopt;
  const std::string unit = AsciiLowerCase(t.unit);
  if (unit == "px") return t.number;
  // Font-relative units assume a 16 px font, so 2em is 32 px; pc is also 16 because 1pc is 12pt.
  if (unit == "em" || unit == "rem") return t.number * 16;
  if (unit == "in") return t.number * 96;
  if (unit == "cm") return t.number * 96 / 2.54;
  if (unit == "mm") return t.number * 96 / 25.4;
  if (unit == "pt") return t.number * 96 / 72;
  if (unit == "pc") return t.number * 16;
  // Viewport units scale the fixed viewport constants, so 50vw is half of kViewportWidth.
  if (unit == "vw") return t.number * kViewportWidth / 100;
  if (unit == "vh") return t.number * kViewportHeight / 100;
  return std::nullopt;
}

// One media feature in parentheses, "(name)" or "(name: value)"; unknown ones do not match.
bool FeatureMatches(const Values& contents) {
  // With white space dropped, parts[0], parts[1] and parts[2] are the name, the colon and the
  // value however they were spaced.
  Values parts;
  for (const css::ComponentValue& v : contents) {
    if (!css::IsWhitespaceToken(v)) parts.push_back(v);
  }
  if (parts.empty() || parts[0].token.type != css::TokenType::Ident) return false;
  const std::string name = AsciiLowerCase(parts[0].token.value);
  // In the boolean form, only these names match and any other name alone is false.
  if (parts.size() == 1) {
    return name == "color" || name == "hover" || name == "pointer" || name == "any-hover" ||
           name == "any-pointer" || name == "width" || name == "height";
  }
  // Only parts[2] is read, so tokens after the value are ignored.
  if (parts.size() < 3 || parts[1].token.type != css::TokenType::Colon) return false;
  const css::Token& value = parts[2].token;
  const std::string keyword = AsciiLowerCase(value.value);
  // compare gives nothing when the value is no length or the name is not the feature's min-, max-
  // or plain form. The loops below then fall through to the other features. The plain form matches
  // within half a pixel of the actual size.
  const auto compare = [&](double actual, std::string_view feature) -> std::optional<bool> {
    const std::optional<double> px = Pixels(value);
    if (!px) return std::nullopt;
    if (name == "min-" + std::string(feature)) return actual >= *px;
    if (name == "max-" + std::string(feature)) return actual <= *px;
    if (name == feature) return std::fabs(actual - *px) < 0.5;
    return std::nullopt;
  };
  // width and device-width both measure the viewport width, so min-width and min-device-width give
  // the same answer.
  for (const char* feature : {"width", "device-width"}) {
    if (const std::optional<bool> r = compare(kViewportWidth, feature)) return *r;
  }
  for (const char* feature : {"height", "device-height"}) {
    if (const std::optional<bool> r = compare(kViewportHeight, feature)) return *r;
  }
  // The fixed screen answers each of these features with one keyword, and any other keyword is
  // false.
  if (name == "orientation") return keyword == "landscape";
  if (name == "prefers-color-scheme") return keyword == "light";
  if (name == "prefers-reduced-motion") return keyword == "no-preference";
  if (name == "hover" || name == "any-hover") return keyword == "hover";
  if (name == "pointer" || name == "any-pointer") return keyword == "fine";
  // color and min-color match a number of at most 8; a dimension or a keyword does not.
  if (name == "color") return value.type == css::TokenType::Number && value.number <= 8;
  if (name == "min-color") return value.type == css::TokenType::Number && value.number <= 8;
  // The screen has one device pixel per CSS pixel, so minimums up to 1, 1dppx or 96dpi match, and
  // "(min-resolution: 2dppx)" does not.
  if (name == "-webkit-min-device-pixel-ratio" || name == "min-resolution" ||
      name == "-webkit-device-pixel-ratio") {
    return (value.type == css::TokenType::Number && value.number <= 1) ||
           (value.type == css::TokenType::Dimension &&
            ((AsciiLowerCase(value.unit) == "dppx" && value.number <= 1) ||
             (AsciiLowerCase(value.unit) == "dpi" && value.number <= 96)));
  }
  if (name == "-webkit-max-device-pixel-ratio" || name == "max-resolution") {
    return (value.type == css::TokenType::Number && value.number >= 1) ||
           (value.type == css::TokenType::Dimension &&
            ((AsciiLowerCase(value.unit) == "dppx" && value.number >= 1) ||
             (AsciiLowerCase(value.unit) == "dpi" && value.number >= 96)));
  }
  return false;
}

// A media condition: parenthesised features or conditions joined by "and" or "or", or "not".
bool ConditionMatches(const Values& parts, std::size_t from) {
  // An empty condition counts as matched; this includes "not" with nothing after it, which is
  // therefore false.
  if (from >= parts.size()) return true;
  // "not" negates everything from the next part to the end.
  if (parts[from].token.type == css::TokenType::Ident &&
      AsciiLowerCase(parts[from].token.value) == "not") {
    return !ConditionMatches(parts, from + 1);
  }
  // Operands fold left to right with no precedence, each combinator replacing the last one, so
  // "(a) or (b) and (c)" is evaluated as ((a or b) and c).
  bool result = true;
  bool useOr = false;
  bool first = true;
  for (std::size_t i = from; i < parts.size(); ++i) {
    const css::ComponentValue& v = parts[i];
    if (v.kind == css::ComponentValue::Kind::Token && v.token.type == css::TokenType::Ident) {
      const std::string word = AsciiLowerCase(v.token.value);
      if (word == "and") {
        useOr = false;
      } else if (word == "or") {
        useOr = true;
      } else {
        // Any other word, such as a media type inside a condition, fails the whole condition.
        return false;
      }
      continue;
    }
    // Only parenthesized blocks are operands, and any other token fails the condition.
    if (v.kind != css::ComponentValue::Kind::Block || v.token.type != css::TokenType::OpenParen) {
      return false;
    }
    // A nested condition, or a feature.
    Values inner;
    for (const css::ComponentValue& c : v.children) {
      if (!css::IsWhitespaceToken(c)) inner.push_back(c);
    }
    // Contents starting with a block or "not" form a nested condition; anything else is a feature,
    // and FeatureMatches drops white space from the raw children itself.
    const bool nested = !inner.empty() && (inner[0].kind == css::ComponentValue::Kind::Block ||
                                           (inner[0].token.type == css::TokenType::Ident &&
                                            AsciiLowerCase(inner[0].token.value) == "not"));
    const bool matched = nested ? ConditionMatches(inner, 0) : FeatureMatches(v.children);
    result = first ? matched : (useOr ? result || matched : result && matched);
    first = false;
  }
  return result;
}

// One media query: [not|only] type [and condition], or a condition.
bool QueryMatches(const Values& query) {
  Values parts;
  for (const css::ComponentValue& v : query) {
    if (!css::IsWhitespaceToken(v)) parts.push_back(v);
  }
  if (parts.empty()) return false;
  std::size_t i = 0;
  bool negate = false;
  if (parts[0].kind == css::ComponentValue::Kind::Token &&
      parts[0].token.type == css::TokenType::Ident) {
    const std::string first = AsciiLowerCase(parts[0].token.value);
    // "not" counts as a prefix only before an identifier, meaning a media type; "not (color)"
    // leaves i at 0 and ConditionMatches negates it.
    if (first == "not" && parts.size() > 1 && parts[1].token.type == css::TokenType::Ident) {
      negate = true;
      ++i;
    } else if (first == "only") {
      ++i;
    }
  }
  bool matched;
  // An identifier other than "not" here is the media type, and only all and screen match, so
  // "print" is false.
  if (i < parts.size() && parts[i].kind == css::ComponentValue::Kind::Token &&
      parts[i].token.type == css::TokenType::Ident &&
      AsciiLowerCase(parts[i].token.value) != "not") {
    const std::string type = AsciiLowerCase(parts[i].token.value);
    matched = type == "all" || type == "screen";
    ++i;
    // After a type, anything other than "and" followed by a condition makes the query false.
    if (i < parts.size()) {
      if (parts[i].token.type != css::TokenType::Ident ||
          AsciiLowerCase(parts[i].token.value) != "and") {
        return false;
      }
      matched = matched && ConditionMatches(parts, i + 1);
    }
  } else {
    matched = ConditionMatches(parts, i);
  }
  // The negation covers the type and the condition together, so "not print" matches.
  return negate ? !matched : matched;
}

}  // namespace

bool MediaMatches(const Values& queries) {
  // any records whether any query matched, and empty records whether every query was blank.
  bool any = false;
  bool empty = true;
  Values current;
  // The loop runs one step past the end, so the last query, which has no trailing comma, is judged
  // when i equals the size.
  for (std::size_t i = 0; i <= queries.size(); ++i) {
    if (i == queries.size() || (queries[i].kind == css::ComponentValue::Kind::Token &&
                                queries[i].token.type == css::TokenType::Comma)) {
      // Blank entries between commas are skipped instead of failing, so "screen, , print" is
      // judged by its two real queries.
      const bool blank = std::all_of(current.begin(), current.end(), css::IsWhitespaceToken);
      if (!blank) {
        empty = false;
        any = any || QueryMatches(current);
      }
      current.clear();
    } else {
      current.push_back(queries[i]);
    }
  }
  return empty || any;
}

// The attribute text is parsed into component values, so media attributes and @media preludes are
// matched by the same code.
bool MediaMatches(std::string_view queries) {
  return MediaMatches(css::ParsePrelude(queries));
}

}  // namespace quorvel
