// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/css/ElementStates.h"
#include "engine/css/Parser.h"

namespace quorvel::css {

// Selectors 4, the part that static documents need: type, universal, class, id, attribute
// forms, the four combinators, :not(), :is(), :where(), the structural pseudo-classes, :root,
// :empty and the states that the markup gives form controls, links and custom elements.
// Pseudo-classes of the user's actions (:hover, :visited...) never match a saved page.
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
    State,     // state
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
  ElementState state = ElementState::Link;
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

// What matching works out once for a document and then reads, kept for the matches of one
// document while it and the selectors matched live. Where elements stand among their element
// siblings is counted for all children of a parent the first time a structural pseudo-class asks
// of one: a long list of siblings costs each of them no walk along the others.
class MatchMemo {
 public:
  // The element's place among its parent's element children (1 for the first), counted from
  // the end when fromEnd is set, among those of its type (names compared without ASCII case)
  // when ofType is set, and among those that match of when it is not empty.
  long Index(const GumboNode* element, bool fromEnd, bool ofType,
             const std::vector<ComplexSelector>& of, bool quirks);
  ElementStates& States() { return states_; }

 private:
  struct Key {
    const GumboNode* parent;
    const std::vector<ComplexSelector>* of;  // null when every element counts
    bool ofType;
    bool quirks;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const;
  };
  // For each child of the parent, by its index within the parent: the elements before it and
  // after it that count.
  struct Place {
    std::uint32_t before = 0;
    std::uint32_t after = 0;
  };
  std::vector<Place> Count(const Key& key);

  std::unordered_map<Key, std::vector<Place>, KeyHash> places_;
  ElementStates states_;
};

// Whether element matches. In quirks mode, class and id names match without ASCII case.
// memo keeps what one match of the document works out for the next.
bool Matches(const ComplexSelector& selector, const GumboNode* element, bool quirks,
             MatchMemo& memo);
// The same for one match alone.
bool Matches(const ComplexSelector& selector, const GumboNode* element, bool quirks);

}  // namespace quorvel::css
