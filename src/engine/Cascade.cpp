#include "engine/Cascade.h"

#include <algorithm>

#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel {

StyleResolver::StyleResolver(const GumboNode* root, bool quirks, const StyleSheetLoader& load,
                             std::string_view pageLocation)
    : quirks_(quirks) {
  ReadStyleSheets(root, load, pageLocation,
                  [this](const css::QualifiedRule& rule) { AddStyleRule(rule); });
}

std::string StyleResolver::Key(std::string_view name) const {
  return quirks_ ? AsciiLowerCase(name) : std::string(name);
}

void StyleResolver::AddStyleRule(const css::QualifiedRule& rule) {
  std::optional<std::vector<css::ComplexSelector>> selectors = css::ParseSelectorList(rule.prelude);
  if (!selectors) return;
  std::vector<Declaration> block;
  for (const css::Declaration& d : rule.declarations) {
    block.push_back(Declaration{d.name, css::Serialize(d.value), d.important});
  }
  if (block.empty()) return;
  const auto blockIndex = static_cast<std::uint32_t>(blocks_.size());
  blocks_.push_back(std::move(block));
  for (css::ComplexSelector& selector : *selectors) {
    IndexedRule indexed{std::move(selector), blockIndex, order_++};
    const auto find = [&](css::SimpleSelector::Kind kind) -> const css::SimpleSelector* {
      for (const css::SimpleSelector& s : indexed.selector.compounds.back().simple) {
        if (s.kind == kind) return &s;
      }
      return nullptr;
    };
    if (const css::SimpleSelector* id = find(css::SimpleSelector::Kind::Id)) {
      byId_[Key(id->value)].push_back(std::move(indexed));
    } else if (const css::SimpleSelector* cls = find(css::SimpleSelector::Kind::Class)) {
      byClass_[Key(cls->value)].push_back(std::move(indexed));
    } else if (const css::SimpleSelector* type = find(css::SimpleSelector::Kind::Type)) {
      byType_[type->value].push_back(std::move(indexed));
    } else {
      universal_.push_back(std::move(indexed));
    }
  }
}

const std::vector<StyleResolver::IndexedRule>* StyleResolver::Bucket(const RuleIndex& index,
                                                                     std::string_view name) const {
  if (index.empty()) return nullptr;
  const auto it = quirks_ ? index.find(AsciiLowerCase(name)) : index.find(name);
  return it == index.end() ? nullptr : &it->second;
}

ComputedStyle StyleResolver::Compute(const GumboNode* element, const ComputedStyle& parent) const {
  const ComputedStyle defaults = DefaultStyle(element, parent);
  ComputedStyle style = defaults;
  Placement placement;
  // The rules that match, from the buckets the element can be in.
  std::vector<const IndexedRule*> matched;
  const auto consider = [&](const std::vector<IndexedRule>* rules) {
    if (rules == nullptr) return;
    for (const IndexedRule& rule : *rules) {
      if (css::Matches(rule.selector, element, quirks_)) matched.push_back(&rule);
    }
  };
  if (!blocks_.empty()) {
    if (const std::optional<std::string_view> id = AttributeValue(element, "id")) {
      consider(Bucket(byId_, *id));
    }
    if (const std::optional<std::string_view> classes = AttributeValue(element, "class");
        classes && !byClass_.empty()) {
      std::vector<const std::vector<IndexedRule>*> seen;
      AsciiWords words(*classes);
      for (std::string_view word = words.Next(); !word.empty(); word = words.Next()) {
        const std::vector<IndexedRule>* bucket = Bucket(byClass_, word);
        // A class named twice finds its rules once.
        if (bucket != nullptr && std::find(seen.begin(), seen.end(), bucket) == seen.end()) {
          consider(bucket);
          seen.push_back(bucket);
        }
      }
    }
    const std::string_view tag = TagName(element);
    const bool lower =
        std::none_of(tag.begin(), tag.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    if (const auto it = lower ? byType_.find(tag) : byType_.find(AsciiLowerCase(tag));
        it != byType_.end()) {
      consider(&it->second);
    }
    if (!universal_.empty()) consider(&universal_);
    if (matched.size() > 1) {
      std::sort(matched.begin(), matched.end(), [](const IndexedRule* a, const IndexedRule* b) {
        return a->selector.specificity != b->selector.specificity
                   ? a->selector.specificity < b->selector.specificity
                   : a->order < b->order;
      });
    }
  }
  std::vector<css::Declaration> inlineDeclarations;
  if (const std::optional<std::string_view> css = AttributeValue(element, "style")) {
    inlineDeclarations = css::ParseDeclarations(*css);
  }
  // Normal declarations, then important ones; within each, rules before the style attribute.
  for (const bool important : {false, true}) {
    for (const IndexedRule* rule : matched) {
      for (const Declaration& d : blocks_[rule->block]) {
        if (d.important == important) {
          ApplyDeclaration(d.name, d.value, parent, defaults, style, placement);
        }
      }
    }
    for (const css::Declaration& d : inlineDeclarations) {
      if (d.important == important) {
        ApplyDeclaration(d.name, css::Serialize(d.value), parent, defaults, style, placement);
      }
    }
  }
  return FinishStyle(element, parent, style, placement);
}

}  // namespace quorvel
