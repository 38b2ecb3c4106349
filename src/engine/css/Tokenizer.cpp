// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/css/Tokenizer.h"

#include "platform/Ascii.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>

namespace quorvel::css {
namespace {

constexpr char32_t kEof = 0xFFFFFFFF;
constexpr char32_t kReplacement = 0xFFFD;

// Section 3.3, preprocessing: code points, newlines normalised, NUL and surrogates replaced.
std::u32string Preprocess(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    char32_t cp = NextCodePoint(s, i);
    if (cp == '\r') {
      if (i < s.size() && s[i] == '\n') ++i;
      cp = '\n';
    } else if (cp == '\f') {
      cp = '\n';
    } else if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) {
      cp = kReplacement;
    }
    out += cp;
  }
  return out;
}

bool IsNameStart(char32_t c) {
  return IsAsciiAlpha(c) || (c >= 0x80 && c != kEof) || c == '_';
}
bool IsName(char32_t c) {
  return IsNameStart(c) || IsAsciiDigit(c) || c == '-';
}
bool IsNonPrintable(char32_t c) {
  return c <= 0x08 || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// One more than the power of ten of a number's first significant digit: 1 for "1.5", 0 for
// "0.5", -1 for "5e-2". What tells a number too large for a double from one too small.
std::int64_t DecimalMagnitude(std::string_view digits) {
  // e is the index of the exponent marker, or digits.size() when there is none, so the mantissa is
  // then the whole string.
  const std::size_t e = std::min(digits.find_first_of("eE"), digits.size());
  const std::string_view mantissa = digits.substr(0, e);
  std::int64_t exponent = 0;
  if (e < digits.size()) {
    std::string_view written = digits.substr(e + 1);
    const bool negative = written.starts_with('-');
    if (negative || written.starts_with('+')) written.remove_prefix(1);
    // More than any double needs, and small enough that adding the magnitude cannot overflow.
    constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
    // An exponent with more digits than an int64_t holds fails to parse and is taken as kLimit, so
    // "1e-99999999999999999999" still becomes -kLimit after the sign is applied.
    if (std::from_chars(written.data(), written.data() + written.size(), exponent).ec !=
        std::errc()) {
      exponent = kLimit;
    }
    exponent = std::min(exponent, kLimit);
    if (negative) exponent = -exponent;
  }
  // Worked cases: "1.5" has point 1 and first 0, giving 1; "0.05" has point 1 and first 3, giving
  // -(3-1-1) = -1; "5e-2" has no point, so point is 1, giving 1 - 2 = -1.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_not_of("0.");
  // A mantissa of only zeros and points has no significant digit, so the lowest magnitude is
  // returned and the number counts as too small.
  if (first == std::string_view::npos) return std::numeric_limits<std::int32_t>::min();
  const auto magnitude = first < point ? static_cast<std::int64_t>(point - first)
                                       : -static_cast<std::int64_t>(first - point - 1);
  return magnitude + exponent;
}

// CSS Syntax Level 3, "convert a string to a number", for the digits ConsumeNumber gathered.
// std::from_chars reads "." in every locale, where strtod follows LC_NUMERIC and stops at the
// "." of "1.5" under de_DE. Beyond a double's range the number is infinite or zero.
double ConvertToNumber(std::string_view repr) {
  const bool negative = repr.starts_with('-');
  // The sign is stripped before parsing because std::from_chars for double does not accept a
  // leading '+'; DecimalMagnitude also expects unsigned digits.
  if (negative || repr.starts_with('+')) repr.remove_prefix(1);
  double value = 0;
  if (std::from_chars(repr.data(), repr.data() + repr.size(), value).ec ==
      std::errc::result_out_of_range) {
    // A magnitude above zero means the number overflowed: "1e400" gives 401 and becomes infinity.
    // "1e-400" gives -399 and becomes 0.0; the sign is put back below.
    value = DecimalMagnitude(repr) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
  }
  return negative ? -value : value;
}

class Tokenizer {
 public:
  // Preprocessing once turns the input into code points, so Peek and Consume can index by code
  // point rather than decode UTF-8 at each step.
  explicit Tokenizer(std::string_view text) : in_(Preprocess(text)) {}

  std::vector<Token> Run() {
    std::vector<Token> tokens;
    tokens.reserve(in_.size() / 4 + 8);
    for (;;) {
      Token t = Next();
      // The Eof token is pushed before returning, so the list always ends with one Eof token.
      const bool end = t.type == TokenType::Eof;
      tokens.push_back(std::move(t));
      if (end) return tokens;
    }
  }

 private:
  char32_t Peek(std::size_t k = 0) const { return pos_ + k < in_.size() ? in_[pos_ + k] : kEof; }
  // Past the end, Consume still advances pos_, so a following Reconsume steps back to the end and
  // not onto the last real code point.
  char32_t Consume() { return pos_ < in_.size() ? in_[pos_++] : (++pos_, kEof); }
  void Reconsume() { --pos_; }

  static Token Make(TokenType type) {
    Token t;
    t.type = type;
    return t;
  }
  static Token Simple(TokenType type) { return Make(type); }

  // 4.3.8: two code points that start a valid escape.
  static bool ValidEscape(char32_t a, char32_t b) { return a == '\\' && b != '\n'; }
  // 4.3.9: three code points that would start an ident sequence.
  static bool StartsIdent(char32_t a, char32_t b, char32_t c) {
    // After '-', a second '-' also starts an ident, which is how custom property names such as
    // "--x" tokenize as idents.
    if (a == '-') return IsNameStart(b) || b == '-' || ValidEscape(b, c);
    if (IsNameStart(a)) return true;
    if (a == '\\') return ValidEscape(a, b);
    return false;
  }
  // 4.3.10: three code points that would start a number.
  static bool StartsNumber(char32_t a, char32_t b, char32_t c) {
    // "+.5" starts a number, but "+." followed by a letter does not, and falls through to Delim.
    if (a == '+' || a == '-') return IsAsciiDigit(b) || (b == '.' && IsAsciiDigit(c));
    if (a == '.') return IsAsciiDigit(b);
    return IsAsciiDigit(a);
  }

  // 4.3.1: consume a token.
  Token Next() {
    ConsumeComments();
    const char32_t c = Consume();
    if (IsCssWhitespace(c)) {
      while (IsCssWhitespace(Peek())) Consume();
      return Simple(TokenType::Whitespace);
    }
    switch (c) {
      case '"':
      case '\'':
        return ConsumeString(c);
      case '#':
        if (IsName(Peek()) || ValidEscape(Peek(), Peek(1))) {
          Token t = Make(TokenType::Hash);
          // isId records whether the name would start an ident: "#foo" is an id hash, "#1a" is
          // still a hash but not an id one.
          t.isId = StartsIdent(Peek(), Peek(1), Peek(2));
          t.value = ConsumeIdentSequence();
          return t;
        }
        return Delim(c);
      case '(':
        return Simple(TokenType::OpenParen);
      case ')':
        return Simple(TokenType::CloseParen);
      case '+':
      case '.':
        if (StartsNumber(c, Peek(), Peek(1))) {
          // Stepping back lets ConsumeNumber see the sign or point itself, so it lands in the
          // number's repr.
          Reconsume();
          return ConsumeNumeric();
        }
        return Delim(c);
      case ',':
        return Simple(TokenType::Comma);
      case '-':
        if (StartsNumber(c, Peek(), Peek(1))) {
          Reconsume();
          return ConsumeNumeric();
        }
        // This must come before the ident test, since "-->" also satisfies StartsIdent through its
        // second '-'.
        if (Peek() == '-' && Peek(1) == '>') {
          pos_ += 2;
          return Simple(TokenType::Cdc);
        }
        if (StartsIdent(c, Peek(), Peek(1))) {
          Reconsume();
          return ConsumeIdentLike();
        }
        return Delim(c);
      case ':':
        return Simple(TokenType::Colon);
      case ';':
        return Simple(TokenType::Semicolon);
      case '<':
        if (Peek() == '!' && Peek(1) == '-' && Peek(2) == '-') {
          pos_ += 3;
          return Simple(TokenType::Cdo);
        }
        return Delim(c);
      case '@':
        if (StartsIdent(Peek(), Peek(1), Peek(2))) {
          Token t = Make(TokenType::AtKeyword);
          t.value = ConsumeIdentSequence();
          return t;
        }
        return Delim(c);
      case '[':
        return Simple(TokenType::OpenSquare);
      case '\\':
        // A backslash followed by a newline is not an escape and becomes a Delim.
        if (ValidEscape(c, Peek())) {
          Reconsume();
          return ConsumeIdentLike();
        }
        return Delim(c);
      case ']':
        return Simple(TokenType::CloseSquare);
      case '{':
        return Simple(TokenType::OpenCurly);
      case '}':
        return Simple(TokenType::CloseCurly);
      case kEof:
        return Simple(TokenType::Eof);
      default:
        if (IsAsciiDigit(c)) {
          Reconsume();
          return ConsumeNumeric();
        }
        if (IsNameStart(c)) {
          Reconsume();
          return ConsumeIdentLike();
        }
        return Delim(c);
    }
  }

  static Token Delim(char32_t c) {
    Token t = Make(TokenType::Delim);
    // A Delim's value holds the single code point encoded as UTF-8.
    AppendUtf8(t.value, c);
    return t;
  }

  // 4.3.2.
  void ConsumeComments() {
    while (Peek() == '/' && Peek(1) == '*') {
      pos_ += 2;
      while (Peek() != kEof && !(Peek() == '*' && Peek(1) == '/')) ++pos_;
      // An unclosed comment runs to the end of input; pos_ is left at the end, so the next Consume
      // yields Eof.
      if (Peek() == kEof) return;
      pos_ += 2;
    }
  }

  // 4.3.7: consume an escaped code point (the backslash is consumed).
  char32_t ConsumeEscape() {
    const char32_t c = Consume();
    if (IsAsciiHexDigit(c)) {
      auto value = static_cast<char32_t>(AsciiHexValue(c));
      // The first digit plus up to five more gives at most six hex digits, so value stays at or
      // below 0xFFFFFF and cannot wrap.
      for (int i = 0; i < 5 && IsAsciiHexDigit(Peek()); ++i) {
        value = value * 16 + static_cast<char32_t>(AsciiHexValue(Consume()));
      }
      // One whitespace after a hex escape ends it and is dropped: "\41 B" reads as "AB".
      if (IsCssWhitespace(Peek())) Consume();
      if (value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF)
        return kReplacement;
      return value;
    }
    // A backslash at the very end of input yields U+FFFD.
    if (c == kEof) return kReplacement;
    return c;
  }

  // 4.3.11.
  std::string ConsumeIdentSequence() {
    std::string result;
    for (;;) {
      const char32_t c = Consume();
      if (IsName(c)) {
        AppendUtf8(result, c);
      } else if (ValidEscape(c, Peek())) {
        AppendUtf8(result, ConsumeEscape());
      } else {
        // The code point that ended the sequence is left for the caller, including Eof, because
        // Consume advanced past the end.
        Reconsume();
        return result;
      }
    }
  }

  // 4.3.12.
  double ConsumeNumber(bool& integer, std::string& repr) {
    integer = true;
    // repr gathers the number exactly as written; ConsumeNumeric passes the token's value here, so
    // numeric tokens keep their source text.
    if (Peek() == '+' || Peek() == '-') repr += static_cast<char>(Consume());
    while (IsAsciiDigit(Peek())) repr += static_cast<char>(Consume());
    // A point counts only when a digit follows: in "1.x" the number is "1" and '.' is left for the
    // next token.
    if (Peek() == '.' && IsAsciiDigit(Peek(1))) {
      integer = false;
      repr += static_cast<char>(Consume());
      while (IsAsciiDigit(Peek())) repr += static_cast<char>(Consume());
    }
    // The marker is taken only when a digit follows, possibly after a sign: "1e3" is a number,
    // while "1em" is the number 1 with unit "em".
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsAsciiDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsAsciiDigit(Peek(2))))) {
      integer = false;
      repr += static_cast<char>(Consume());
      if (!IsAsciiDigit(Peek())) repr += static_cast<char>(Consume());
      while (IsAsciiDigit(Peek())) repr += static_cast<char>(Consume());
    }
    return ConvertToNumber(repr);
  }

  // 4.3.3.
  Token ConsumeNumeric() {
    Token t;
    t.number = ConsumeNumber(t.integer, t.value);
    // Any ident start after the digits makes a Dimension: "10px" gives number 10 with unit "px".
    if (StartsIdent(Peek(), Peek(1), Peek(2))) {
      t.type = TokenType::Dimension;
      t.unit = ConsumeIdentSequence();
    } else if (Peek() == '%') {
      Consume();
      t.type = TokenType::Percentage;
    } else {
      t.type = TokenType::Number;
    }
    return t;
  }

  // 4.3.4.
  Token ConsumeIdentLike() {
    std::string name = ConsumeIdentSequence();
    // "url(" is matched without ASCII case, so "URL(" is handled the same way.
    if (SameTextAscii(name, "url") && Peek() == '(') {
      Consume();
      while (IsCssWhitespace(Peek()) && IsCssWhitespace(Peek(1))) Consume();
      const char32_t next = IsCssWhitespace(Peek()) ? Peek(1) : Peek();
      // A quoted url is returned as a plain Function token, and its string is read by the usual
      // string path.
      if (next == '"' || next == '\'') {
        Token t = Make(TokenType::Function);
        t.value = std::move(name);
        return t;
      }
      return ConsumeUrl();
    }
    if (Peek() == '(') {
      Consume();
      Token t = Make(TokenType::Function);
      t.value = std::move(name);
      return t;
    }
    Token t = Make(TokenType::Ident);
    t.value = std::move(name);
    return t;
  }

  // 4.3.5.
  Token ConsumeString(char32_t ending) {
    Token t = Make(TokenType::String);
    for (;;) {
      const char32_t c = Consume();
      // Eof ends the string without error; the text gathered so far is kept.
      if (c == ending || c == kEof) return t;
      if (c == '\n') {
        // An unescaped newline ends the string as BadString; the newline is left to become a
        // whitespace token.
        Reconsume();
        t.type = TokenType::BadString;
        return t;
      }
      if (c == '\\') {
        if (Peek() == kEof) continue;
        // A backslash before a newline continues the string onto the next line and adds nothing to
        // the value.
        if (Peek() == '\n') {
          Consume();
          continue;
        }
        AppendUtf8(t.value, ConsumeEscape());
        continue;
      }
      AppendUtf8(t.value, c);
    }
  }

  // 4.3.6.
  Token ConsumeUrl() {
    Token t = Make(TokenType::Url);
    while (IsCssWhitespace(Peek())) Consume();
    for (;;) {
      const char32_t c = Consume();
      if (c == ')' || c == kEof) return t;
      if (IsCssWhitespace(c)) {
        while (IsCssWhitespace(Peek())) Consume();
        // Whitespace followed by ')' or Eof still closes the url. Consume at Eof only moves pos_
        // past the end.
        if (Peek() == ')' || Peek() == kEof) {
          Consume();
          return t;
        }
        ConsumeBadUrlRemnants();
        // BadUrl tokens carry no value; anything gathered so far is dropped.
        return Simple(TokenType::BadUrl);
      }
      // Quotes, '(' and non-printable code points are not allowed in an unquoted url.
      if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) {
        ConsumeBadUrlRemnants();
        return Simple(TokenType::BadUrl);
      }
      if (c == '\\') {
        if (ValidEscape(c, Peek())) {
          AppendUtf8(t.value, ConsumeEscape());
        } else {
          ConsumeBadUrlRemnants();
          return Simple(TokenType::BadUrl);
        }
        continue;
      }
      AppendUtf8(t.value, c);
    }
  }

  // 4.3.14.
  void ConsumeBadUrlRemnants() {
    for (;;) {
      const char32_t c = Consume();
      if (c == ')' || c == kEof) return;
      // Escapes are consumed whole, so an escaped ')' does not end the remnants.
      if (ValidEscape(c, Peek())) ConsumeEscape();
    }
  }

  std::u32string in_;
  // pos_ can exceed in_.size() after Consume at the end; Peek treats any such position as Eof.
  std::size_t pos_ = 0;
};

}  // namespace

std::vector<Token> Tokenize(std::string_view text) {
  // Each call builds a fresh Tokenizer, so no state carries over between texts.
  return Tokenizer(text).Run();
}

}  // namespace quorvel::css
