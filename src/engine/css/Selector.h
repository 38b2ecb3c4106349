#pragma once

#include <gumbo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/css/Parser.h"

namespace quorvel::css {

// Selectors 4, the part that static documents need: type, universal, class, id, attribute
// forms, the four combinators, :not(), :is(), :where(), the structural pseudo-classes, :root
// and :empty. Dynamic pseudo-classes (:hover, :visited...) never match a saved page.
struct SimpleSelector {
  enum class Kind {
    Type,  // value: lower-case name
    Universal,
    Id,
    Class,
    Attribute,  // name, match, value, caseInsensitive
    Root,
    Empty,
    NthChild,  // a, b; ofType; fromEnd
    Not,       // inner
    Is,        // inner (also :where, with no specificity); onePseudoClass
    Never,     // a pseudo-class that never matches here
  };
  enum class Match { Exists, Equals, Includes, DashMatch, Prefix, Suffix, Substring };

  Kind kind = Kind::Universal;
  std::string name;   // attribute name, lower case
  std::string value;  // type name, id, class or attribute value
  Match match = Match::Exists;
  bool caseInsensitive = false;
  int a = 0, b = 0;
  bool ofType = false;
  bool fromEnd = false;
  bool zeroSpecificity = false;  // :where()
  // :only-child and :only-of-type, an :is() of the first and the last that counts as the one
  // pseudo-class it was written as.
  bool onePseudoClass = false;
  std::vector<struct ComplexSelector> inner;
};

enum class Combinator { None, Descendant, Child, NextSibling, SubsequentSibling };

struct CompoundSelector {
  std::vector<SimpleSelector> simple;
  Combinator combinator = Combinator::None;  // between this compound and the one before it
};

// The pseudo-element a selector ends in: the generated boxes before and after an element's
// content, or another (::selection, ::marker, ::first-line...), which this engine does not style.
enum class PseudoElement { None, Before, After, Other };

struct ComplexSelector {
  std::vector<CompoundSelector> compounds;  // left to right; they match the originating element
  std::uint32_t specificity = 0;            // a << 20 | b << 10 | c
  PseudoElement pseudoElement = PseudoElement::None;
};

// A selector list from a rule's prelude; nothing when any selector in it is invalid (then the
// whole rule is dropped, as the standard says). A pseudo-element may end a selector, written
// with two colons, or with one for the four that CSS 2 had; Blink takes any "::-webkit-" name.
std::optional<std::vector<ComplexSelector>> ParseSelectorList(
    const std::vector<ComponentValue>& prelude);

// Whether element matches. In quirks mode, class and id names match without ASCII case.
bool Matches(const ComplexSelector& selector, const GumboNode* element, bool quirks);

}  // namespace quorvel::css
