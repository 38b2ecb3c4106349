// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Cascade.h"

#include <algorithm>

#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel {

// Style sheets are read in tree order and each qualified rule goes to AddStyleRule as it is met,
// so order_ numbers the rules in document order and later rules win ties in the cascade.
StyleResolver::StyleResolver(const GumboNode* root, bool quirks, const StyleSheetLoader& load,
                             std::string_view pageLocation, bool scripting)
    : quirks_(quirks), scripting_(scripting) {
  ReadStyleSheets(
      root, load, pageLocation, [this](const css::QualifiedRule& rule) { AddStyleRule(rule); },
      scripting);
}

std::string StyleResolver::Key(std::string_view name) const {
  // In quirks mode ids and classes are keyed in ASCII lower case, so "Note" and "note" share one
  // bucket; Bucket lowercases lookups the same way, so both sides agree.
  return quirks_ ? AsciiLowerCase(name) : std::string(name);
}

void StyleResolver::AddStyleRule(const css::QualifiedRule& rule) {
  std::optional<std::vector<css::ComplexSelector>> selectors = css::ParseSelectorList(rule.prelude);
  // A selector list that does not parse drops the whole rule, with every selector in it.
  if (!selectors) return;
  std::vector<Declaration> block;
  for (const css::Declaration& d : rule.declarations) {
    block.push_back(Declaration{d.name, css::Serialize(d.value), d.important});
  }
  // A rule with no declarations changes nothing, so it is neither stored nor indexed.
  if (block.empty()) return;
  // Every selector of the list points at one shared block: "h1, .x { color: red }" stores one
  // block and two indexed rules naming it.
  const auto blockIndex = static_cast<std::uint32_t>(blocks_.size());
  blocks_.push_back(std::move(block));
  for (css::ComplexSelector& selector : *selectors) {
    // Other pseudo-elements are not styled here: most change nothing in the text, and
    // ::first-line and ::first-letter would need the lines that layout makes.
    if (selector.pseudoElement == css::PseudoElement::Other) continue;
    RuleIndex& index = selector.pseudoElement == css::PseudoElement::None ? elements_ : pseudo_;
    // order_ rises once per selector, not once per rule, so each indexed rule has its own order
    // and ties in specificity always resolve.
    IndexedRule indexed{std::move(selector), blockIndex, order_++};
    // Only the rightmost compound is searched, since that is the part that must match the element
    // itself; the first simple selector of the kind is used.
    const auto find = [&](css::SimpleSelector::Kind kind) -> const css::SimpleSelector* {
      for (const css::SimpleSelector& s : indexed.selector.compounds.back().simple) {
        if (s.kind == kind) return &s;
      }
      return nullptr;
    };
    // Each rule goes into exactly one bucket, the most selective one its compound offers:
    // "div.note#a" is filed under id "a" only. Matching looks in every bucket an element could
    // hit, so filing it once is enough.
    if (const css::SimpleSelector* id = find(css::SimpleSelector::Kind::Id)) {
      index.byId[Key(id->value)].push_back(std::move(indexed));
    } else if (const css::SimpleSelector* cls = find(css::SimpleSelector::Kind::Class)) {
      index.byClass[Key(cls->value)].push_back(std::move(indexed));
    } else if (const css::SimpleSelector* type = find(css::SimpleSelector::Kind::Type)) {
      // Type names are not passed through Key; Matching lowercases the element's tag instead when
      // it has upper-case letters.
      index.byType[type->value].push_back(std::move(indexed));
    } else {
      index.universal.push_back(std::move(indexed));
    }
  }
}

const std::vector<StyleResolver::IndexedRule>* StyleResolver::Bucket(const RuleBucket& bucket,
                                                                     std::string_view name) const {
  // An empty map is answered at once, without lowercasing the name in quirks mode.
  if (bucket.empty()) return nullptr;
  // NameHash and std::equal_to<> let a string_view be looked up directly; only quirks mode builds
  // a string.
  const auto it = quirks_ ? bucket.find(AsciiLowerCase(name)) : bucket.find(name);
  return it == bucket.end() ? nullptr : &it->second;
}

std::vector<const StyleResolver::IndexedRule*> StyleResolver::Matching(const RuleIndex& index,
                                                                       const GumboNode* element,
                                                                       css::MatchMemo& memo) const {
  std::vector<const IndexedRule*> matched;
  if (index.Empty()) return matched;
  const auto consider = [&](const std::vector<IndexedRule>* rules) {
    if (rules == nullptr) return;
    for (const IndexedRule& rule : *rules) {
      // A bucket only narrows the candidates; css::Matches still checks the full selector against
      // the element.
      if (css::Matches(rule.selector, element, quirks_, memo)) matched.push_back(&rule);
    }
  };
  if (const std::optional<std::string_view> id = AttributeValue(element, "id")) {
    consider(Bucket(index.byId, *id));
  }
  if (const std::optional<std::string_view> classes = AttributeValue(element, "class");
      classes && !index.byClass.empty()) {
    // With class="a a" the bucket for "a" is considered once; without this its rules would be
    // matched and applied twice.
    std::vector<const std::vector<IndexedRule>*> seen;
    AsciiWords words(*classes);
    for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
      const std::vector<IndexedRule>* bucket = Bucket(index.byClass, word);
      // A class named twice finds its rules once.
      if (bucket != nullptr && std::find(seen.begin(), seen.end(), bucket) == seen.end()) {
        consider(bucket);
        seen.push_back(bucket);
      }
    }
  }
  if (!index.byType.empty()) {
    const std::string_view tag = TagName(element);
    // The tag is lowercased only when it has an upper-case letter, so the common all-lower tag
    // needs no new string.
    const bool lower =
        std::none_of(tag.begin(), tag.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (const auto it = lower ? index.byType.find(tag) : index.byType.find(AsciiLowerCase(tag));
        it != index.byType.end()) {
      consider(&it->second);
    }
  }
  // Universal rules are candidates for every element.
  if (!index.universal.empty()) consider(&index.universal);
  if (matched.size() > 1) {
    // The order is ascending, so when the list is applied front to back the most specific, then
    // the latest, rule is applied last and wins: a (0,1,0) rule overrides a (0,0,1) one.
    std::sort(matched.begin(), matched.end(), [](const IndexedRule* a, const IndexedRule* b) {
      return a->selector.specificity != b->selector.specificity
                 ? a->selector.specificity < b->selector.specificity
                 : a->order < b->order;
    });
  }
  return matched;
}

ComputedStyle StyleResolver::Compute(const GumboNode* element, const ComputedStyle& parent,
                                     css::MatchMemo& memo) const {
  // defaults is kept apart from style, since every ApplyDeclaration call is given it alongside the
  // style being built.
  const ComputedStyle defaults = DefaultStyle(element, parent);
  ComputedStyle style = defaults;
  Placement placement = Placement::Default(element);
  const std::vector<const IndexedRule*> matched = Matching(elements_, element, memo);
  std::vector<css::Declaration> inlineDeclarations;
  if (const std::optional<std::string_view> css = AttributeValue(element, "style")) {
    inlineDeclarations = css::ParseDeclarations(*css);
  }
  // Normal declarations, then important ones; within each, rules before the style attribute.
  for (const bool important : {false, true}) {
    // The important pass runs after the normal one, so any important declaration beats any normal
    // one, and inline declarations, applied after rules in each pass, beat rules of the same
    // importance.
    for (const IndexedRule* rule : matched) {
      for (const Declaration& d : blocks_[rule->block]) {
        if (d.important == important) {
          ApplyDeclaration(d.name, d.value, parent, defaults, style, placement);
        }
      }
    }
    for (const css::Declaration& d : inlineDeclarations) {
      if (d.important == important) {
        // Inline values are serialized to text, the form that stored blocks hold.
        ApplyDeclaration(d.name, css::Serialize(d.value), parent, defaults, style, placement);
      }
    }
  }
  style = FinishStyle(element, parent, style, placement, scripting_);
  // ::before and ::after are matched only for an element that is displayed and can have generated
  // boxes.
  if (style.display != Display::None && HasGeneratedBoxes(element)) {
    const std::vector<const IndexedRule*> pseudo = Matching(pseudo_, element, memo);
    // The HTML standard's style sheet quotes a q element.
    const bool quotation = element->v.element.tag == GUMBO_TAG_Q;
    // With no pseudo rule and no q element, before and after stay as FinishStyle left them.
    if (!pseudo.empty() || quotation) {
      style.before = Generated(pseudo, css::PseudoElement::Before, element, style,
                               quotation ? "open-quote" : "");
      style.after = Generated(pseudo, css::PseudoElement::After, element, style,
                              quotation ? "close-quote" : "");
    }
  }
  return style;
}

GeneratedBox StyleResolver::Generated(const std::vector<const IndexedRule*>& pseudo,
                                      css::PseudoElement which, const GumboNode* element,
                                      const ComputedStyle& style,
                                      std::string_view defaultContent) const {
  // The pseudo-element's own cascade, of the properties its box depends on; it inherits from
  // its element, and is inline until its rules say otherwise.
  ComputedStyle defaults;
  // Only white-space is inherited into the pseudo-element's defaults; its display starts at the
  // default.
  defaults.whiteSpace = style.whiteSpace;
  ComputedStyle box = defaults;
  Placement placement;
  std::string_view content = defaultContent;
  for (const bool important : {false, true}) {
    for (const IndexedRule* rule : pseudo) {
      // pseudo holds both ::before and ::after rules, so those of the other pseudo-element are
      // skipped here.
      if (rule->selector.pseudoElement != which) continue;
      for (const Declaration& d : blocks_[rule->block]) {
        if (d.important != important) continue;
        // content is taken as its raw text: the last one in cascade order replaces the default, so
        // a rule can override a q element's quotes.
        if (d.name == "content") {
          content = d.value;
        } else if (d.name == "display" || d.name == "float" || d.name == "position" ||
                   d.name == "white-space") {
          // The element's own style is the parent here, so inherited values come from the element.
          ApplyDeclaration(d.name, d.value, style, defaults, box, placement);
        }
      }
    }
  }
  return GeneratedBoxOf(element, style, box.display, placement, box.whiteSpace, content);
}

}  // namespace quorvel
