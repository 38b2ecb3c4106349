// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::css {

// CSS Syntax 3, section 4: the tokens.
enum class TokenType {
  Ident,
  Function,
  AtKeyword,
  Hash,
  String,
  BadString,
  Url,
  BadUrl,
  Delim,
  Number,
  Percentage,
  Dimension,
  Whitespace,
  Cdo,
  Cdc,
  Colon,
  Semicolon,
  Comma,
  OpenSquare,
  CloseSquare,
  OpenParen,
  CloseParen,
  OpenCurly,
  CloseCurly,
  Eof,
};

struct Token {
  TokenType type = TokenType::Eof;
  std::string value;  // name, string, URL, a number as written, or a delimiter, in UTF-8
  double number = 0;
  std::string unit;     // of a dimension
  bool isId = false;    // a hash token of type "id"
  bool integer = true;  // a number of type "integer"
};

// CSS Syntax 3's white space: LF, TAB and SPACE. Narrower than ASCII white space on purpose:
// the tokenizer has turned CR and FF into LF before it asks, and a value serialized from tokens
// can still hold an escaped CR or FF, which is no separator there.
constexpr bool IsCssWhitespace(char32_t c) {
  return c == U'\n' || c == U'\t' || c == U' ';
}

// CSS Syntax 3, "tokenize": UTF-8 text to tokens, the last one EOF. Never fails: bad input
// becomes bad-string, bad-url or delimiter tokens as the standard says.
std::vector<Token> Tokenize(std::string_view text);

}  // namespace quorvel::css
