// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/css/Selector.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <unordered_set>

#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel::css {
namespace {

using Values = std::vector<ComponentValue>;
using ValueSpan = std::span<const ComponentValue>;

// Longer chains of compounds are not kept: matching them could take exponential time.
constexpr std::size_t kMaxCompounds = 32;

// Blocks and functions never count as tokens, whatever their opening token is.
bool IsToken(const ComponentValue& v, TokenType type) {
  return v.kind == ComponentValue::Kind::Token && v.token.type == type;
}

bool IsDelim(const ComponentValue& v, std::string_view d) {
  return IsToken(v, TokenType::Delim) && v.token.value == d;
}

// The An+B microsyntax (CSS Syntax 3, section 6) from a function's values as written.
bool ParseAnPlusB(const Values& values, int& a, int& b) {
  // The tokens' text is joined with white space dropped, then parsed as one string. For example,
  // the tokens of "2n + 1" read as "2n+1". Any block or function makes the formula invalid.
  std::string text;
  for (const ComponentValue& v : values) {
    if (v.kind != ComponentValue::Kind::Token) return false;
    switch (v.token.type) {
      case TokenType::Whitespace:
        break;
      case TokenType::Number:
      case TokenType::Ident:
      case TokenType::Delim:
        text += v.token.value;
        break;
      case TokenType::Dimension:
        text += v.token.value + v.token.unit;
        break;
      default:
        return false;
    }
  }
  // Lower case lets "2N+1" and "ODD" match.
  text = AsciiLowerCase(text);
  if (text == "odd") {
    a = 2, b = 1;
    return true;
  }
  if (text == "even") {
    a = 2, b = 0;
    return true;
  }
  // An optional sign, then at least one digit and nothing else. A bare "+" or "-" fails.
  const auto parseInt = [](std::string_view s, int& out) {
    if (s.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == '+' || s[0] == '-') negative = s[i++] == '-';
    if (i == s.size()) return false;
    long long value = 0;
    for (; i < s.size(); ++i) {
      if (!IsAsciiDigit(s[i])) return false;
      // The value is clamped at 2^30 after each digit, so "99999999999" gives 1073741824 rather
      // than overflowing.
      value = std::min(value * 10 + (s[i] - '0'), 1LL << 30);
    }
    out = static_cast<int>(negative ? -value : value);
    return true;
  };
  // Traced: "-n+3" splits into "-" and "+3", giving a = -1 and b = 3. "3" has no n, giving a = 0
  // and b = 3. "n" gives a = 1 and b = 0.
  const std::size_t n = text.find('n');
  if (n == std::string::npos) {
    a = 0;
    return parseInt(text, b);
  }
  const std::string_view before = std::string_view(text).substr(0, n);
  const std::string_view after = std::string_view(text).substr(n + 1);
  if (before.empty() || before == "+") {
    a = 1;
  } else if (before == "-") {
    a = -1;
  } else if (!parseInt(before, a)) {
    return false;
  }
  b = 0;
  if (after.empty()) return true;
  // The part after n must start with a sign. "2n1" and "nope" both fail here.
  if (after[0] != '+' && after[0] != '-') return false;
  return parseInt(after, b);
}

SimpleSelector Make(SimpleSelector::Kind kind, std::string value = {}) {
  SimpleSelector s;
  s.kind = kind;
  s.value = std::move(value);
  return s;
}

class SelectorParser {
 public:
  // A selector list; nothing when invalid.
  std::optional<std::vector<ComplexSelector>> List(ValueSpan values, int depth = 0) {
    // Splitting on commas at this level is enough, since commas inside blocks and functions sit in
    // their children.
    std::vector<ComplexSelector> list;
    std::size_t start = 0;
    // Running to values.size() inclusive handles the last piece. An empty piece, as in "a,,b" or a
    // trailing comma, fails Complex and so invalidates the whole list.
    for (std::size_t i = 0; i <= values.size(); ++i) {
      if (i == values.size() || IsToken(values[i], TokenType::Comma)) {
        std::optional<ComplexSelector> complex = Complex(values.subspan(start, i - start), depth);
        if (!complex) return std::nullopt;
        list.push_back(std::move(*complex));
        start = i + 1;
      }
    }
    return list;
  }

 private:
  std::optional<ComplexSelector> Complex(ValueSpan values, int depth) {
    ComplexSelector complex;
    std::size_t i = 0;
    // Reports whether any white space was skipped. That alone tells a descendant combinator from
    // none.
    const auto skipSpace = [&] {
      bool any = false;
      while (i < values.size() && IsToken(values[i], TokenType::Whitespace)) ++i, any = true;
      return any;
    };
    skipSpace();
    Combinator pending = Combinator::None;
    while (i < values.size()) {
      // Nothing follows a pseudo-element's compound.
      if (complex.pseudoElement != PseudoElement::None) return std::nullopt;
      CompoundSelector compound;
      compound.combinator = complex.compounds.empty() ? Combinator::None : pending;
      if (!Compound(values, i, compound, depth, complex.pseudoElement)) return std::nullopt;
      complex.compounds.push_back(std::move(compound));
      // The 33rd compound invalidates the whole selector; it is not cut short.
      if (complex.compounds.size() > kMaxCompounds) return std::nullopt;
      const bool space = skipSpace();
      if (i == values.size()) break;
      if (IsDelim(values[i], ">")) {
        pending = Combinator::Child;
      } else if (IsDelim(values[i], "+")) {
        pending = Combinator::NextSibling;
      } else if (IsDelim(values[i], "~")) {
        pending = Combinator::SubsequentSibling;
      } else if (space) {
        pending = Combinator::Descendant;
        continue;
      } else {
        // Anything else right after a compound, such as a "|" in "ns|a", invalidates the selector.
        return std::nullopt;
      }
      ++i;
      skipSpace();
      if (i == values.size()) return std::nullopt;  // a combinator with nothing after it
    }
    // A piece of only white space has no compound and is invalid.
    if (complex.compounds.empty()) return std::nullopt;
    complex.specificity = Specificity(complex);
    return complex;
  }

  // One compound selector starting at values[i]; false when invalid. A pseudo-element ending it
  // goes to pseudo; only pseudo-classes of the user's actions may follow it, which never match.
  bool Compound(ValueSpan values, std::size_t& i, CompoundSelector& compound, int depth,
                PseudoElement& pseudo) {
    bool statesAfter = false;  // pseudo-classes may follow the pseudo-element
    const std::size_t start = i;
    // A type or universal selector comes first.
    if (i < values.size() && IsToken(values[i], TokenType::Ident)) {
      compound.simple.push_back(
          Make(SimpleSelector::Kind::Type, AsciiLowerCase(values[i].token.value)));
      ++i;
    } else if (i < values.size() && IsDelim(values[i], "*")) {
      compound.simple.push_back(Make(SimpleSelector::Kind::Universal));
      ++i;
    }
    while (i < values.size()) {
      const ComponentValue& v = values[i];
      // Ids, classes and attributes after a pseudo-element make the compound invalid. Only
      // pseudo-classes are let through, below.
      const bool simple =
          IsToken(v, TokenType::Hash) || IsDelim(v, ".") ||
          (v.kind == ComponentValue::Kind::Block && v.token.type == TokenType::OpenSquare);
      if (simple && pseudo != PseudoElement::None) return false;
      if (IsToken(v, TokenType::Hash)) {
        // Only an id-type hash counts, so "#1a" is invalid.
        if (!v.token.isId) return false;
        compound.simple.push_back(Make(SimpleSelector::Kind::Id, v.token.value));
        ++i;
      } else if (IsDelim(v, ".")) {
        // The class name must follow the dot at once. ". a" fails because white space is not
        // skipped here.
        if (i + 1 >= values.size() || !IsToken(values[i + 1], TokenType::Ident)) return false;
        compound.simple.push_back(Make(SimpleSelector::Kind::Class, values[i + 1].token.value));
        i += 2;
      } else if (v.kind == ComponentValue::Kind::Block && v.token.type == TokenType::OpenSquare) {
        SimpleSelector attribute;
        if (!Attribute(v.children, attribute)) return false;
        compound.simple.push_back(std::move(attribute));
        ++i;
      } else if (IsToken(v, TokenType::Colon)) {
        ++i;
        if (i >= values.size()) return false;
        const bool twoColons = IsToken(values[i], TokenType::Colon);
        if (twoColons) ++i;
        if (i >= values.size()) return false;
        bool takesStates = false;
        // Pseudo-elements are tried first, so ":before" with one colon is taken as the
        // pseudo-element.
        if (const std::optional<PseudoElement> element =
                PseudoElementNamed(values[i], twoColons, takesStates)) {
          // Not inside :is() or :not(), and one to a selector.
          if (depth > 0 || pseudo != PseudoElement::None) return false;
          pseudo = *element;
          statesAfter = takesStates;
          ++i;
          continue;
        }
        // "::" with a name that is not a known pseudo-element is invalid rather than read as a
        // pseudo-class.
        if (twoColons) return false;
        if (pseudo != PseudoElement::None) {
          // Blink takes states (:hover, a scroll bar's :horizontal...) only after its own
          // prefixed pseudo-elements; none of them is ever in a saved page's text.
          if (!statesAfter || !IsToken(values[i], TokenType::Ident)) return false;
          // Once recorded as Never, the compound can never match. The rule stays valid but does
          // not apply.
          compound.simple.push_back(Make(SimpleSelector::Kind::Never));
          ++i;
          continue;
        }
        SimpleSelector pseudoClass;
        if (!PseudoClass(values[i], pseudoClass, depth)) return false;
        compound.simple.push_back(std::move(pseudoClass));
        ++i;
      } else {
        // The value that ends the compound is left at i for Complex to read as a combinator or
        // reject.
        break;
      }
    }
    return i > start;
  }

  // The pseudo-element that v names after one colon or two; nothing when it names none.
  // statesAfter tells whether Blink takes pseudo-classes after it.
  static std::optional<PseudoElement> PseudoElementNamed(const ComponentValue& v, bool twoColons,
                                                         bool& statesAfter) {
    statesAfter = false;
    if (IsToken(v, TokenType::Ident)) {
      const std::string name = AsciiLowerCase(v.token.value);
      if (name == "before") return PseudoElement::Before;
      if (name == "after") return PseudoElement::After;
      if (name == "first-line" || name == "first-letter") return PseudoElement::Other;
      // Apart from the four legacy names, pseudo-elements need two colons.
      if (!twoColons) return std::nullopt;
      static constexpr std::string_view kOthers[] = {
          "selection",     "placeholder",          "marker",
          "backdrop",      "file-selector-button", "cue",
          "grammar-error", "spelling-error",       "target-text",
          "search-text",   "details-content",      "scroll-marker",
          "column"};
      // Any "-webkit-" name is accepted and takes states after it.
      statesAfter = name.starts_with("-webkit-") || name == "file-selector-button";
      if (statesAfter ||
          std::find(std::begin(kOthers), std::end(kOthers), name) != std::end(kOthers)) {
        return PseudoElement::Other;
      }
      return std::nullopt;
    }
    // Functional pseudo-elements need two colons. Their arguments are not checked.
    if (twoColons && v.kind == ComponentValue::Kind::Function) {
      const std::string name = AsciiLowerCase(v.token.value);
      if (name == "part" || name == "slotted" || name == "highlight" || name == "cue" ||
          name == "picker" || name.starts_with("-webkit-")) {
        statesAfter = name == "part" || name.starts_with("-webkit-");
        return PseudoElement::Other;
      }
    }
    return std::nullopt;
  }

  static bool Attribute(const Values& contents, SimpleSelector& out) {
    std::vector<const ComponentValue*> parts;
    for (const ComponentValue& v : contents) {
      // White space is dropped first, so "[ href = x ]" parses like "[href=x]".
      if (!IsToken(v, TokenType::Whitespace)) parts.push_back(&v);
    }
    out.kind = SimpleSelector::Kind::Attribute;
    // The name must be a single Ident. A namespace form such as "[ns|a]" fails.
    if (parts.empty() || !IsToken(*parts[0], TokenType::Ident)) return false;
    out.name = AsciiLowerCase(parts[0]->token.value);
    // With only a name, match keeps its default.
    if (parts.size() == 1) return true;
    std::size_t k = 1;
    static constexpr std::pair<std::string_view, SimpleSelector::Match> kMatchers[] = {
        {"~", SimpleSelector::Match::Includes},
        {"|", SimpleSelector::Match::DashMatch},
        {"^", SimpleSelector::Match::Prefix},
        {"$", SimpleSelector::Match::Suffix},
        {"*", SimpleSelector::Match::Substring}};
    if (IsDelim(*parts[k], "=")) {
      out.match = SimpleSelector::Match::Equals;
      ++k;
    } else {
      bool found = false;
      for (const auto& [d, m] : kMatchers) {
        // A two-delimiter matcher, such as "~" then "=", is read as one operator. Because white
        // space was dropped earlier, "~ =" is accepted too.
        if (IsDelim(*parts[k], d) && k + 1 < parts.size() && IsDelim(*parts[k + 1], "=")) {
          out.match = m;
          k += 2;
          found = true;
          break;
        }
      }
      if (!found) return false;
    }
    if (k >= parts.size()) return false;
    // The value may be an identifier or a quoted string.
    if (!IsToken(*parts[k], TokenType::Ident) && !IsToken(*parts[k], TokenType::String)) {
      return false;
    }
    out.value = parts[k]->token.value;
    ++k;
    if (k < parts.size()) {
      if (!IsToken(*parts[k], TokenType::Ident)) return false;
      const std::string flag = AsciiLowerCase(parts[k]->token.value);
      // The optional flag is "i" or "s"; only "i" makes the comparison case-insensitive.
      if (flag != "i" && flag != "s") return false;
      out.caseInsensitive = flag == "i";
      ++k;
    }
    // Anything after the flag invalidates the selector.
    return k == parts.size();
  }

  bool PseudoClass(const ComponentValue& v, SimpleSelector& out, int depth) {
    using K = SimpleSelector::Kind;
    if (IsToken(v, TokenType::Ident)) {
      const std::string name = AsciiLowerCase(v.token.value);
      const auto nth = [&](int a, int b, bool ofType, bool fromEnd) {
        out.kind = K::NthChild;
        out.a = a, out.b = b, out.ofType = ofType, out.fromEnd = fromEnd;
        return true;
      };
      if (name == "root") return out.kind = K::Root, true;
      if (name == "empty") return out.kind = K::Empty, true;
      // first-child is "0n+1" counted from the start, and last-child the same counted from the
      // end.
      if (name == "first-child") return nth(0, 1, false, false);
      if (name == "last-child") return nth(0, 1, false, true);
      if (name == "first-of-type") return nth(0, 1, true, false);
      if (name == "last-of-type") return nth(0, 1, true, true);
      // Both first and last, built as an :is() of one compound holding the two nth tests.
      // onePseudoClass makes it count as a single pseudo-class in specificity, not two.
      if (name == "only-child" || name == "only-of-type") {
        // Both first and last: an :is() of one compound holding the two.
        const bool ofType = name == "only-of-type";
        SimpleSelector first = Make(K::NthChild), last = Make(K::NthChild);
        first.b = last.b = 1;
        first.ofType = last.ofType = ofType;
        last.fromEnd = true;
        ComplexSelector both;
        CompoundSelector pair;
        pair.simple = {first, last};
        both.compounds.push_back(std::move(pair));
        out.kind = K::Is;
        out.inner.push_back(std::move(both));
        out.zeroSpecificity = false;
        out.onePseudoClass = true;
        return true;
      }
      if (name == "scope") return out.kind = K::Root, true;  // outside @scope, the root
      static constexpr std::pair<std::string_view, ElementState> kStates[] = {
          {"link", ElementState::Link},
          {"any-link", ElementState::Link},
          {"checked", ElementState::Checked},
          {"default", ElementState::Default},
          {"defined", ElementState::Defined},
          {"disabled", ElementState::Disabled},
          {"enabled", ElementState::Enabled},
          {"indeterminate", ElementState::Indeterminate},
          {"open", ElementState::Open},
          {"optional", ElementState::Optional},
          {"placeholder-shown", ElementState::PlaceholderShown},
          {"read-only", ElementState::ReadOnly},
          {"read-write", ElementState::ReadWrite},
          {"required", ElementState::Required},
      };
      for (const auto& [stateName, state] : kStates) {
        if (name == stateName) {
          out.kind = K::State;
          out.state = state;
          return true;
        }
      }
      // These parse as valid but never match, so a rule that uses them stays valid yet applies to
      // no element.
      static constexpr std::string_view kNever[] = {
          "visited",       "hover",      "active",   "focus",        "focus-within",
          "focus-visible", "target",     "valid",    "invalid",      "autofill",
          "fullscreen",    "modal",      "playing",  "paused",       "target-within",
          "user-invalid",  "user-valid", "in-range", "out-of-range", "popover-open",
          "closed"};
      if (std::find(std::begin(kNever), std::end(kNever), name) != std::end(kNever)) {
        out.kind = K::Never;
        return true;
      }
      // An unknown name invalidates the whole selector list.
      return false;
    }
    // Functions nested deeper than 8 are invalid, which bounds the recursion through List.
    if (v.kind != ComponentValue::Kind::Function || depth > 8) return false;
    // Compared as stored, since ConsumeFunction already lowered the name.
    const std::string& name = v.token.value;
    if (name == "not" || name == "is" || name == "where" || name == "matches" ||
        name == "-webkit-any") {
      std::optional<std::vector<ComplexSelector>> inner = List(v.children, depth + 1);
      if (!inner) return false;
      // where, matches and -webkit-any all match like :is. Only where has zero specificity.
      out.kind = name == "not" ? K::Not : K::Is;
      out.zeroSpecificity = name == "where";
      out.inner = std::move(*inner);
      return true;
    }
    if (name == "nth-child" || name == "nth-last-child" || name == "nth-of-type" ||
        name == "nth-last-of-type") {
      out.kind = K::NthChild;
      out.ofType = name.find("of-type") != std::string::npos;
      out.fromEnd = name.find("last") != std::string::npos;
      Values formula = v.children;
      // "An+B of S" in the child forms.
      for (std::size_t k = 0; k < v.children.size(); ++k) {
        if (IsToken(v.children[k], TokenType::Ident) &&
            SameTextAscii(v.children[k].token.value, "of") && !out.ofType) {
          formula.assign(v.children.begin(), v.children.begin() + static_cast<std::ptrdiff_t>(k));
          std::optional<std::vector<ComplexSelector>> of =
              List(ValueSpan(v.children).subspan(k + 1), depth + 1);
          if (!of) return false;
          out.inner = std::move(*of);
          break;
        }
      }
      return ParseAnPlusB(formula, out.a, out.b);
    }
    // These functional pseudo-classes are accepted, with their arguments unchecked, but never
    // match.
    if (name == "lang" || name == "dir" || name == "has" || name == "host" ||
        name == "host-context" || name == "state") {
      out.kind = K::Never;
      return true;
    }
    return false;
  }

  // Specificity packs ids, classes and types into one number, 10 bits apart. For example, "#a .b
  // c" gives 1048576 + 1024 + 1.
  static std::uint32_t SpecificityOf(const SimpleSelector& s) {
    using K = SimpleSelector::Kind;
    switch (s.kind) {
      case K::Id:
        return 1u << 20;
      case K::Class:
      case K::Attribute:
      case K::Root:
      case K::Empty:
      case K::State:
      case K::Never:
        return 1u << 10;
      // An nth test counts as one pseudo-class, plus the most specific selector in its "of" list.
      case K::NthChild: {
        std::uint32_t most = 0;
        for (const ComplexSelector& c : s.inner) most = std::max(most, c.specificity);
        return (1u << 10) + most;
      }
      case K::Type:
        return 1;
      case K::Universal:
        return 0;
      case K::Not:
      case K::Is: {
        if (s.zeroSpecificity) return 0;
        std::uint32_t most = 0;
        for (const ComplexSelector& c : s.inner) most = std::max(most, c.specificity);
        // :not and :is take their most specific inner selector. The only-child and only-of-type
        // forms count as one pseudo-class.
        return s.onePseudoClass ? (1u << 10) : most;
      }
    }
    return 0;
  }

  static std::uint32_t Specificity(const ComplexSelector& complex) {
    std::uint32_t sum = 0;
    for (const CompoundSelector& compound : complex.compounds) {
      for (const SimpleSelector& s : compound.simple) sum += SpecificityOf(s);
    }
    // A pseudo-element counts as a type.
    if (complex.pseudoElement != PseudoElement::None) ++sum;  // counts as a type
    return sum;
  }
};

// Gives nothing for the root element, whose parent is the document node. This stops ancestor walks
// there.
const GumboNode* ParentElement(const GumboNode* e) {
  const GumboNode* p = e->parent;
  return p != nullptr && p->type == GUMBO_NODE_ELEMENT ? p : nullptr;
}

const GumboVector& Children(const GumboNode* parent) {
  return parent->type == GUMBO_NODE_DOCUMENT ? parent->v.document.children
                                             : parent->v.element.children;
}

// direction is -1 for earlier siblings and +1 for later ones. Text, comment and template nodes are
// passed over because only GUMBO_NODE_ELEMENT counts.
const GumboNode* SiblingElement(const GumboNode* e, int direction) {
  const GumboNode* p = e->parent;
  if (p == nullptr) return nullptr;
  const GumboVector& siblings = Children(p);
  for (long i = static_cast<long>(e->index_within_parent) + direction;
       i >= 0 && i < static_cast<long>(siblings.length); i += direction) {
    const auto* s = static_cast<const GumboNode*>(siblings.data[i]);
    if (s->type == GUMBO_NODE_ELEMENT) return s;
  }
  return nullptr;
}

bool Same(std::string_view a, std::string_view b, bool noCase) {
  return noCase ? SameTextAscii(a, b) : a == b;
}

bool MatchesAttribute(const SimpleSelector& s, const GumboNode* e) {
  // A missing attribute fails every matcher, even a bare [name].
  const std::optional<std::string_view> attribute = AttributeValue(e, s.name.c_str());
  if (!attribute) return false;
  const std::string_view value = *attribute;
  const std::string_view want = s.value;
  const bool noCase = s.caseInsensitive;
  using M = SimpleSelector::Match;
  switch (s.match) {
    case M::Exists:
      return true;
    case M::Equals:
      return Same(value, want, noCase);
    case M::Includes:
      return HasAsciiWord(value, want, noCase);
    case M::DashMatch:
      // Traced: want "en" and value "en-US". The size 5 exceeds 2, value[2] is "-", and the first
      // two characters equal "en", so it matches.
      return Same(value, want, noCase) ||
             (value.size() > want.size() && value[want.size()] == '-' &&
              Same(value.substr(0, want.size()), want, noCase));
    case M::Prefix:
      // An empty value never matches ^=, $= or *=.
      return !want.empty() && value.size() >= want.size() &&
             Same(value.substr(0, want.size()), want, noCase);
    case M::Suffix:
      return !want.empty() && value.size() >= want.size() &&
             Same(value.substr(value.size() - want.size()), want, noCase);
    case M::Substring:
      if (want.empty()) return false;
      if (!noCase) return value.find(want) != std::string_view::npos;
      // Case-insensitive search lowers copies of both strings.
      return AsciiLowerCase(value).find(AsciiLowerCase(want)) != std::string::npos;
  }
  return false;
}

// What a match reads besides the selector and the element.
struct Scope {
  // In quirks mode, ids and classes match without regard to ASCII case.
  bool quirks;
  // One memo serves the whole match, including nested :is() and :not() and the counting for nth
  // tests.
  MatchMemo& memo;
};

// Declared ahead because MatchesAny and MatchesComplex call each other through :is(), :not() and
// "of" lists.
bool MatchesComplex(const ComplexSelector& selector, std::size_t k, const GumboNode* e,
                    const Scope& scope);

bool MatchesAny(const std::vector<ComplexSelector>& list, const GumboNode* e, const Scope& scope) {
  for (const ComplexSelector& c : list) {
    // Each selector is matched from its last compound. The parser never yields one with no
    // compounds.
    if (MatchesComplex(c, c.compounds.size() - 1, e, scope)) return true;
  }
  return false;
}

bool MatchesNth(const SimpleSelector& s, const GumboNode* e, const Scope& scope) {
  // With "of S", the element must match S itself before its place among the S-matching siblings
  // counts.
  if (!s.inner.empty() && !MatchesAny(s.inner, e, scope)) return false;
  const long index = scope.memo.Index(e, s.fromEnd, s.ofType, s.inner, scope.quirks);
  // With a = 0, only the single index b matches.
  if (s.a == 0) return index == s.b;
  const long diff = index - s.b;
  // Matches when index = a*m + b for some m >= 0. Traced: 2n+1 at index 5 gives diff 4, 4 % 2 is 0
  // and 4 / 2 = 2, so it matches. -n+3 at index 4 gives diff 1, and 1 / -1 = -1 fails.
  return diff % s.a == 0 && diff / s.a >= 0;
}

bool MatchesSimple(const SimpleSelector& s, const GumboNode* e, const Scope& scope) {
  using K = SimpleSelector::Kind;
  switch (s.kind) {
    case K::Type:
      // Tag names compare without regard to ASCII case.
      return SameTextAscii(TagName(e), s.value);
    case K::Universal:
      return true;
    case K::Id: {
      const std::optional<std::string_view> id = AttributeValue(e, "id");
      return id && Same(*id, s.value, scope.quirks);
    }
    case K::Class: {
      const std::optional<std::string_view> classes = AttributeValue(e, "class");
      return classes && HasAsciiWord(*classes, s.value, scope.quirks);
    }
    case K::Attribute:
      return MatchesAttribute(s, e);
    case K::Root:
      // The root is the element whose parent is the document node.
      return e->parent != nullptr && e->parent->type == GUMBO_NODE_DOCUMENT;
    case K::Empty: {
      // Only comment children are allowed. Any text node, even white space, makes the element
      // non-empty.
      const GumboVector& children = e->v.element.children;
      for (unsigned i = 0; i < children.length; ++i) {
        const auto* c = static_cast<const GumboNode*>(children.data[i]);
        if (c->type != GUMBO_NODE_COMMENT) return false;
      }
      return true;
    }
    case K::NthChild:
      return MatchesNth(s, e, scope);
    case K::Not:
      return !MatchesAny(s.inner, e, scope);
    case K::Is:
      return MatchesAny(s.inner, e, scope);
    case K::State:
      // States come from the memo's ElementStates, so document-wide work is done once per memo and
      // shared.
      return scope.memo.States().Has(e, s.state);
    case K::Never:
      return false;
  }
  return false;
}

bool MatchesCompound(const CompoundSelector& compound, const GumboNode* e, const Scope& scope) {
  for (const SimpleSelector& s : compound.simple) {
    if (!MatchesSimple(s, e, scope)) return false;
  }
  return true;
}

// One match of a complex selector; remembers where compound k already failed, so that
// descendant and sibling combinators never try the same element twice.
struct MatchContext {
  const ComplexSelector& selector;
  const Scope& scope;
  // One set per compound index. It stays empty, switching the memo off, when at most one searching
  // combinator is present.
  std::vector<std::unordered_set<const GumboNode*>> failed;
};

// Matches right to left: compound k on e, then what its combinator asks of the ones before.
bool MatchesFrom(MatchContext& context, std::size_t k, const GumboNode* e) {
  const bool memo = !context.failed.empty();
  // Whether compound k matches at e and its left side is satisfied does not depend on how e was
  // reached, so a recorded failure can be reused.
  if (memo && context.failed[k].contains(e)) return false;
  const ComplexSelector& selector = context.selector;
  bool result = false;
  if (MatchesCompound(selector.compounds[k], e, context.scope)) {
    // Reaching compound 0 on a matching element completes the match.
    if (k == 0) return true;
    switch (selector.compounds[k].combinator) {
      case Combinator::Descendant:
        // Every ancestor is tried until one satisfies the compounds to the left.
        for (const GumboNode* p = ParentElement(e); p != nullptr && !result; p = ParentElement(p)) {
          result = MatchesFrom(context, k - 1, p);
        }
        break;
      case Combinator::Child: {
        const GumboNode* p = ParentElement(e);
        result = p != nullptr && MatchesFrom(context, k - 1, p);
        break;
      }
      case Combinator::NextSibling: {
        // Only the nearest earlier element sibling is tried.
        const GumboNode* sib = SiblingElement(e, -1);
        result = sib != nullptr && MatchesFrom(context, k - 1, sib);
        break;
      }
      case Combinator::SubsequentSibling:
        // Every earlier element sibling is tried, nearest first.
        for (const GumboNode* sib = SiblingElement(e, -1); sib != nullptr && !result;
             sib = SiblingElement(sib, -1)) {
          result = MatchesFrom(context, k - 1, sib);
        }
        break;
      case Combinator::None:
        // Only compound 0 has no combinator, and k = 0 has already returned above.
        result = true;
        break;
    }
  }
  // Only failures are kept. A success returns straight up the chain.
  if (!result && memo) context.failed[k].insert(e);
  return result;
}

bool MatchesComplex(const ComplexSelector& selector, std::size_t k, const GumboNode* e,
                    const Scope& scope) {
  // A single compound needs neither combinators nor a memo.
  if (k == 0) return MatchesCompound(selector.compounds[0], e, scope);
  // One searching combinator (descendant or subsequent sibling) tries each element once by
  // itself; only more of them can retry one, which the memo prevents.
  int searching = 0;
  for (std::size_t i = 1; i <= k; ++i) {
    const Combinator c = selector.compounds[i].combinator;
    searching += c == Combinator::Descendant || c == Combinator::SubsequentSibling;
  }
  MatchContext context{selector, scope, {}};
  // For example, "div div div" has two descendant combinators. Without the memo, each middle div
  // would retry its ancestors again for every element reached.
  if (searching > 1) context.failed.resize(k + 1);
  return MatchesFrom(context, k, e);
}

}  // namespace

std::optional<std::vector<ComplexSelector>> ParseSelectorList(const Values& prelude) {
  // A fresh parser starts at depth 0, where pseudo-elements are allowed.
  return SelectorParser().List(prelude);
}

// Parent and "of" list pointers are mixed, and the two flags fill the lowest two bits. fromEnd is
// not in the key because each Place holds counts from both ends.
std::size_t MatchMemo::KeyHash::operator()(const Key& k) const {
  const std::size_t h = std::hash<const void*>{}(k.parent) * 31 + std::hash<const void*>{}(k.of);
  return h * 4 + static_cast<std::size_t>(k.ofType) * 2 + static_cast<std::size_t>(k.quirks);
}

std::vector<MatchMemo::Place> MatchMemo::Count(const Key& key) {
  const GumboVector& children = Children(key.parent);
  // One Place per child node, non-elements too, so Index can look places up by
  // index_within_parent.
  std::vector<Place> places(children.length);
  const auto child = [&](std::size_t i) { return static_cast<const GumboNode*>(children.data[i]); };
  // Only element nodes count (gumbo gives a template a node type of its own); each node with a
  // tag, a template too, stands among the elements of its type.
  std::vector<bool> counts(children.length);
  for (std::size_t i = 0; i < children.length; ++i) {
    const GumboNode* c = child(i);
    // Only elements count, and with an "of" list only those that match it. This may call Index for
    // other keys on this same memo.
    counts[i] = c->type == GUMBO_NODE_ELEMENT &&
                (key.of == nullptr || MatchesAny(*key.of, c, Scope{key.quirks, *this}));
  }
  if (!key.ofType) {
    std::uint32_t before = 0;
    for (std::size_t i = 0; i < children.length; ++i) {
      places[i].before = before;
      // Traced: children [p, text, p, div] give before 0, 1, 1, 2 and a total of 3. The div's
      // after is then 3 - 2 - 1 = 0.
      before += counts[i];
    }
    for (std::size_t i = 0; i < children.length; ++i) {
      places[i].after = before - places[i].before - counts[i];
    }
    return places;
  }
  std::unordered_map<std::string, std::uint32_t> seen;  // by lower-case name
  std::vector<std::uint32_t*> ofItsType(children.length);
  for (std::size_t i = 0; i < children.length; ++i) {
    const GumboNode* c = child(i);
    // A template is placed among its tag's elements, but counts[i] is false for it, so it adds
    // nothing to the count.
    if (c->type != GUMBO_NODE_ELEMENT && c->type != GUMBO_NODE_TEMPLATE) continue;
    std::uint32_t& count = seen[AsciiLowerCase(TagName(c))];
    places[i].before = count;
    count += counts[i];
    // References into an unordered_map stay valid as other names are inserted. Read after the
    // loop, each pointer gives the final count of its tag.
    ofItsType[i] = &count;
  }
  for (std::size_t i = 0; i < children.length; ++i) {
    if (ofItsType[i] != nullptr) places[i].after = *ofItsType[i] - places[i].before - counts[i];
  }
  return places;
}

long MatchMemo::Index(const GumboNode* element, bool fromEnd, bool ofType,
                      const std::vector<ComplexSelector>& of, bool quirks) {
  // A parentless element is treated as first and last, index 1.
  if (element->parent == nullptr) return 1;
  // The "of" list is keyed by its address, so places are shared only by nth tests on the same list
  // object.
  const Key key{element->parent, of.empty() ? nullptr : &of, ofType, quirks};
  auto it = places_.find(key);
  // Counted apart and then kept: matching of may ask for the places of other keys meanwhile.
  if (it == places_.end()) it = places_.emplace(key, Count(key)).first;
  const Place& place = it->second[element->index_within_parent];
  // Indices are 1-based; from the end, the count of matching siblings after the element is used.
  return 1 + static_cast<long>(fromEnd ? place.after : place.before);
}

bool Matches(const ComplexSelector& selector, const GumboNode* element, bool quirks,
             MatchMemo& memo) {
  // A selector with no compounds matches nothing.
  return !selector.compounds.empty() &&
         MatchesComplex(selector, selector.compounds.size() - 1, element, Scope{quirks, memo});
}

bool Matches(const ComplexSelector& selector, const GumboNode* element, bool quirks) {
  // The memo lives only for this call. Callers matching many elements pass their own memo, so
  // counts and states are reused across calls.
  MatchMemo memo;
  return Matches(selector, element, quirks, memo);
}

}  // namespace quorvel::css
