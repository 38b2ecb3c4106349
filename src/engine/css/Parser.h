// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/css/Tokenizer.h"

namespace quorvel::css {

// CSS Syntax 3, section 5: component values, declarations and rules.
struct ComponentValue {
  enum class Kind { Token, Block, Function };
  Kind kind = Kind::Token;
  Token token;  // the token; for a block its opening token; for a function its name
  std::vector<ComponentValue> children;  // a block's or function's contents
};

struct Declaration {
  std::string name;                   // ASCII lower case
  std::vector<ComponentValue> value;  // without white space at either end and without !important
  bool important = false;
};

struct QualifiedRule {
  std::vector<ComponentValue> prelude;
  std::vector<Declaration> declarations;
};

struct AtRule {
  std::string name;  // ASCII lower case
  std::vector<ComponentValue> prelude;
  std::optional<std::vector<ComponentValue>> block;
};

using Rule = std::variant<QualifiedRule, AtRule>;

// A white-space token (never a block or function).
inline bool IsWhitespaceToken(const ComponentValue& v) {
  return v.kind == ComponentValue::Kind::Token && v.token.type == TokenType::Whitespace;
}

// "Parse a stylesheet": the top-level rules. Malformed parts are dropped as the standard's
// error recovery drops them; the rest stays.
std::vector<Rule> ParseStyleSheet(std::string_view text);

// "Parse a list of rules" from the contents of an at-rule's block (such as @media's).
std::vector<Rule> ParseRuleList(std::vector<ComponentValue> contents);

// The component values of text as an at-rule's prelude takes them: up to a ";" or a {} block.
// A media attribute is read so, as the prelude of @media is.
std::vector<ComponentValue> ParsePrelude(std::string_view text);

// "Parse a list of declarations", as in a style attribute.
std::vector<Declaration> ParseDeclarations(std::string_view text);

// The values as text, enough to read keywords and numbers back: white space as one space.
std::string Serialize(const std::vector<ComponentValue>& values);

// Nesting deeper than this (blocks in blocks) is cut off, so hostile style sheets cost little.
inline constexpr int kMaxNesting = 64;

}  // namespace quorvel::css
