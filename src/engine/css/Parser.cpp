// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/css/Parser.h"

#include <iterator>

#include "platform/Ascii.h"

namespace quorvel::css {
namespace {

TokenType MirrorOf(TokenType open) {
  switch (open) {
    case TokenType::OpenCurly:
      return TokenType::CloseCurly;
    case TokenType::OpenSquare:
      return TokenType::CloseSquare;
    default:
      return TokenType::CloseParen;
  }
}

// A stream of component values: tokens straight from the tokenizer, or values already built.
class Stream {
 public:
  // Tokens too are moved out as they are consumed.
  explicit Stream(std::vector<Token>& tokens) : tokens_(&tokens) {}
  // Values are moved out as they are consumed.
  explicit Stream(std::vector<ComponentValue>& values) : values_(&values) {}

  // Indexes tokens_ without a bound check, so a token vector must end with an Eof token. Every
  // loop checks AtEnd or Eof before consuming, so pos_ never passes that token.
  bool AtEnd() const {
    return tokens_ ? (*tokens_)[pos_].type == TokenType::Eof : pos_ >= values_->size();
  }
  // The next token type, or the opening token's for a built block or function.
  TokenType PeekType() const {
    if (AtEnd()) return TokenType::Eof;
    if (tokens_) return (*tokens_)[pos_].type;
    const ComponentValue& v = (*values_)[pos_];
    if (v.kind == ComponentValue::Kind::Token) return v.token.type;
    // A block is reported by its opening token's type. So a built {} block peeks as OpenCurly,
    // which is what the rule and declaration loops look for.
    return v.kind == ComponentValue::Kind::Function ? TokenType::Function : v.token.type;
  }

  // 5.4.7: consume a component value.
  ComponentValue ConsumeComponentValue(int depth = 0) {
    // Built values are moved out whole, already nested. The depth limit was applied when they were
    // first built and is not applied again here.
    if (values_) return std::move((*values_)[pos_++]);
    Token& t = (*tokens_)[pos_++];
    const bool opens = t.type == TokenType::OpenCurly || t.type == TokenType::OpenSquare ||
                       t.type == TokenType::OpenParen || t.type == TokenType::Function;
    // depth counts the blocks around this value. With kMaxNesting at 64, an opener met at depth 64
    // (the 65th level) is not descended into.
    if (opens && depth >= kMaxNesting) {
      // Too deep to keep: skip to the matching end without recursing further.
      SkipBalanced();
      // The cut-off block keeps only its opening token and no children, even when that token is a
      // Function.
      return ComponentValue{ComponentValue::Kind::Block, t, {}};
    }
    if (t.type == TokenType::OpenCurly || t.type == TokenType::OpenSquare ||
        t.type == TokenType::OpenParen) {
      return ConsumeBlock(t, depth);
    }
    if (t.type == TokenType::Function) return ConsumeFunction(t, depth);
    // The plain token is moved out. The slot left behind is never read again because pos_ has
    // already passed it.
    return ComponentValue{ComponentValue::Kind::Token, std::move(t), {}};
  }

  // Callers use this only after PeekType showed the type, to drop a token or the closing token of
  // a block without building a value.
  void Skip() { ++pos_; }

 private:
  // Skips the rest of an opened block or function, counting nesting instead of recursing.
  void SkipBalanced() {
    // Runs only on token streams, from the token branch of ConsumeComponentValue. open starts at 1
    // because the opener was already consumed, and a Function token counts as an opener closed by
    // ")". For example, after "(" the tokens "(a))" end the skip at the second ")". Eof stops it
    // early.
    for (int open = 1; open > 0 && !AtEnd();) {
      switch ((*tokens_)[pos_++].type) {
        case TokenType::OpenCurly:
        case TokenType::OpenSquare:
        case TokenType::OpenParen:
        case TokenType::Function:
          ++open;
          break;
        case TokenType::CloseCurly:
        case TokenType::CloseSquare:
        case TokenType::CloseParen:
          --open;
          break;
        default:
          break;
      }
    }
  }

  // 5.4.8: consume a simple block.
  ComponentValue ConsumeBlock(const Token& open, int depth) {
    ComponentValue block{ComponentValue::Kind::Block, open, {}};
    // A Function is closed by ")", like a "(" block.
    const TokenType close = MirrorOf(open.type);
    for (;;) {
      const TokenType next = PeekType();
      if (next == close) {
        Skip();
        return block;
      }
      // An unclosed block keeps what it has when the input ends, rather than being dropped.
      if (next == TokenType::Eof) return block;
      block.children.push_back(ConsumeComponentValue(depth + 1));
    }
  }

  // 5.4.9: consume a function.
  ComponentValue ConsumeFunction(const Token& name, int depth) {
    ComponentValue function{ComponentValue::Kind::Function, name, {}};
    // Lowering the name here lets Selector.cpp compare function names such as "not" or "nth-child"
    // directly, without lowering them again.
    function.token.value = AsciiLowerCase(function.token.value);
    for (;;) {
      const TokenType next = PeekType();
      if (next == TokenType::CloseParen) {
        Skip();
        return function;
      }
      if (next == TokenType::Eof) return function;
      function.children.push_back(ConsumeComponentValue(depth + 1));
    }
  }

  std::vector<Token>* tokens_ = nullptr;
  std::vector<ComponentValue>* values_ = nullptr;
  std::size_t pos_ = 0;
};

// Trailing white space is popped first, then all leading white space is erased in one step. Values
// made only of white space end up empty.
void TrimWhitespace(std::vector<ComponentValue>& values) {
  while (!values.empty() && IsWhitespaceToken(values.back())) values.pop_back();
  std::size_t first = 0;
  while (first < values.size() && IsWhitespaceToken(values[first])) ++first;
  values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(first));
}

// 5.4.6: consume a declaration, from values that begin with its name.
std::optional<Declaration> ConsumeDeclaration(std::vector<ComponentValue> values) {
  // Precondition: values is not empty and values[0] is the name's Ident token.
  // ConsumeDeclarationList ensures this through its named check.
  Declaration d;
  d.name = AsciiLowerCase(std::move(values[0].token.value));
  std::size_t i = 1;
  while (i < values.size() && IsWhitespaceToken(values[i])) ++i;
  // After the name and any white space, a colon must follow. "color red" gives nothing, and the
  // declaration is dropped.
  if (i >= values.size() || values[i].kind != ComponentValue::Kind::Token ||
      values[i].token.type != TokenType::Colon) {
    return std::nullopt;
  }
  d.value.assign(std::make_move_iterator(values.begin() + static_cast<std::ptrdiff_t>(i) + 1),
                 std::make_move_iterator(values.end()));
  TrimWhitespace(d.value);
  // "!important" at the end.
  const std::size_t n = d.value.size();
  // Traced: "red ! important" trims to [red, ws, !, ws, important]. bang starts at 3 (white space)
  // and steps back to 2, the "!". resize(2) then trimming leaves [red]. A value of only "!
  // important" becomes empty and important.
  if (n >= 2) {
    const ComponentValue& last = d.value[n - 1];
    std::size_t bang = n - 2;
    while (bang > 0 && IsWhitespaceToken(d.value[bang])) --bang;
    const ComponentValue& mark = d.value[bang];
    // The keyword is compared in lower case, so "!IMPORTANT" counts too.
    if (last.kind == ComponentValue::Kind::Token && last.token.type == TokenType::Ident &&
        AsciiLowerCase(last.token.value) == "important" &&
        mark.kind == ComponentValue::Kind::Token && mark.token.type == TokenType::Delim &&
        mark.token.value == "!") {
      d.important = true;
      d.value.resize(bang);
      TrimWhitespace(d.value);
    }
  }
  return d;
}

// 5.4.5: consume a list of declarations (at-rules inside are dropped).
std::vector<Declaration> ConsumeDeclarationList(Stream& in) {
  std::vector<Declaration> declarations;
  while (!in.AtEnd()) {
    const TokenType type = in.PeekType();
    // Empty declarations, such as ";;" or white space between declarations, are skipped.
    if (type == TokenType::Whitespace || type == TokenType::Semicolon) {
      in.Skip();
      continue;
    }
    std::vector<ComponentValue> values;
    const bool named = type == TokenType::Ident;
    // The at-keyword itself is the first value the loop below consumes. A following ";" is left in
    // place and skipped on the next pass.
    if (type == TokenType::AtKeyword) {
      // An at-rule: up to its block or semicolon, then dropped.
      while (!in.AtEnd() && in.PeekType() != TokenType::Semicolon) {
        const ComponentValue v = in.ConsumeComponentValue();
        if (v.kind == ComponentValue::Kind::Block && v.token.type == TokenType::OpenCurly) break;
      }
      continue;
    }
    // Blocks and functions are consumed whole, so a ";" inside "()" or "{}" does not end the
    // declaration.
    while (!in.AtEnd() && in.PeekType() != TokenType::Semicolon) {
      values.push_back(in.ConsumeComponentValue());
    }
    if (!named) continue;  // a parse error: the values are dropped
    if (std::optional<Declaration> d = ConsumeDeclaration(std::move(values))) {
      declarations.push_back(std::move(*d));
    }
  }
  return declarations;
}

// An at-rule's prelude, into prelude, up to a ";" or a {} block; gives the block's contents.
std::optional<std::vector<ComponentValue>> ConsumePrelude(Stream& in,
                                                          std::vector<ComponentValue>& prelude) {
  // Fills prelude in every case. It gives the {} block's contents only when the block ends the
  // prelude; it gives nothing after a ";" or at the end of input.
  while (!in.AtEnd()) {
    if (in.PeekType() == TokenType::Semicolon) {
      in.Skip();
      break;
    }
    ComponentValue v = in.ConsumeComponentValue();
    if (v.kind == ComponentValue::Kind::Block && v.token.type == TokenType::OpenCurly) {
      return std::move(v.children);
    }
    prelude.push_back(std::move(v));
  }
  return std::nullopt;
}

// The block is taken by value so the Stream can move its values out.
std::vector<Declaration> DeclarationsOf(std::vector<ComponentValue> block) {
  Stream in(block);
  return ConsumeDeclarationList(in);
}

// 5.4.1: consume a list of rules.
std::vector<Rule> ConsumeRuleList(Stream& in, bool topLevel) {
  std::vector<Rule> rules;
  while (!in.AtEnd()) {
    const TokenType type = in.PeekType();
    if (type == TokenType::Whitespace) {
      in.Skip();
      continue;
    }
    // "<!--" and "-->" are skipped only at top level. Nested, they fall through and begin a
    // qualified rule's prelude.
    if (type == TokenType::Cdo || type == TokenType::Cdc) {
      if (topLevel) {
        in.Skip();
        continue;
      }
    }
    if (type == TokenType::AtKeyword) {
      // 5.4.2: consume an at-rule.
      AtRule rule;
      // This consumes the at-keyword token itself; the prelude starts after it.
      rule.name = AsciiLowerCase(in.ConsumeComponentValue().token.value);
      // The block stays empty for a statement such as "@import ...;" and for an at-rule cut off by
      // the end of input.
      rule.block = ConsumePrelude(in, rule.prelude);
      rules.push_back(std::move(rule));
      continue;
    }
    // 5.4.3: consume a qualified rule; one that meets the end before its block is dropped.
    QualifiedRule rule;
    bool complete = false;
    while (!in.AtEnd()) {
      ComponentValue v = in.ConsumeComponentValue();
      if (v.kind == ComponentValue::Kind::Block && v.token.type == TokenType::OpenCurly) {
        // The block is read as declarations at once. Any at-rules nested in it are dropped by
        // ConsumeDeclarationList.
        rule.declarations = DeclarationsOf(std::move(v.children));
        complete = true;
        break;
      }
      rule.prelude.push_back(std::move(v));
    }
    // A prelude with no {} block before the end of input is dropped.
    if (complete) rules.push_back(std::move(rule));
  }
  return rules;
}

}  // namespace

// The token vector lives only for this call, so the Stream may move tokens out of it.
std::vector<Rule> ParseStyleSheet(std::string_view text) {
  std::vector<Token> tokens = Tokenize(text);
  Stream in(tokens);
  return ConsumeRuleList(in, true);
}

// Parsing a nested list means "<!--" and "-->" are not skipped here.
std::vector<Rule> ParseRuleList(std::vector<ComponentValue> contents) {
  Stream in(contents);
  return ConsumeRuleList(in, false);
}

std::vector<ComponentValue> ParsePrelude(std::string_view text) {
  std::vector<Token> tokens = Tokenize(text);
  Stream in(tokens);
  std::vector<ComponentValue> prelude;
  // Any block after the prelude and anything after a ";" are dropped.
  ConsumePrelude(in, prelude);
  return prelude;
}

std::vector<Declaration> ParseDeclarations(std::string_view text) {
  std::vector<Token> tokens = Tokenize(text);
  Stream in(tokens);
  return ConsumeDeclarationList(in);
}

namespace {

// CSSOM, "serialize a string": in double quotes, with what would end or break it escaped, so that
// the text reads back as the same string.
void SerializeString(std::string_view value, std::string& out) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    // Quotes and backslashes get a backslash so they neither end the string nor start an escape.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte == 0x7F) {
      out += '\\';
      if (byte >= 0x10) out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
      out += ' ';
    } else {
      out += c;
    }
  }
  out += '"';
}

}  // namespace

// Children are serialized recursively, and each block or function is closed again even when its
// source was not.
std::string Serialize(const std::vector<ComponentValue>& values) {
  std::string out;
  for (const ComponentValue& v : values) {
    const Token& t = v.token;
    if (v.kind == ComponentValue::Kind::Function) {
      // A function's name is already in lower case, so "RGB(" comes out as "rgb(".
      out += t.value + "(" + Serialize(v.children) + ")";
      continue;
    }
    if (v.kind == ComponentValue::Kind::Block) {
      const char* pair = t.type == TokenType::OpenCurly    ? "{}"
                         : t.type == TokenType::OpenSquare ? "[]"
                                                           : "()";
      out += pair[0] + Serialize(v.children) + pair[1];
      continue;
    }
    switch (t.type) {
      case TokenType::Whitespace:
        out += ' ';
        break;
      case TokenType::Dimension:
        out += t.value + t.unit;
        break;
      case TokenType::Percentage:
        out += t.value + "%";
        break;
      case TokenType::Hash:
        out += "#" + t.value;
        break;
      case TokenType::AtKeyword:
        out += "@" + t.value;
        break;
      case TokenType::String:
        SerializeString(t.value, out);
        break;
      case TokenType::Url:
        out += "url(" + t.value + ")";
        break;
      case TokenType::Colon:
        out += ':';
        break;
      case TokenType::Semicolon:
        out += ';';
        break;
      case TokenType::Comma:
        out += ',';
        break;
      case TokenType::CloseCurly:
        out += '}';
        break;
      case TokenType::CloseSquare:
        out += ']';
        break;
      case TokenType::CloseParen:
        out += ')';
        break;
      // Idents, numbers and delimiters go out as their stored value.
      default:
        out += t.value;
        break;
    }
  }
  return out;
}

}  // namespace quorvel::css
