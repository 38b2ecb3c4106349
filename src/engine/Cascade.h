// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Style.h"
#include "engine/StyleSheets.h"
#include "engine/css/Parser.h"
#include "engine/css/Selector.h"

namespace quorvel {

// The cascade of one document (CSS Cascade 4): the HTML defaults, then the page's author style
// sheets (style elements, linked sheets and their @imports, @media for a 1280-pixel-wide
// screen), then style attributes; specificity, !important and order decide. Rules are indexed
// by the id, class or type of their rightmost compound, so an element meets only the rules
// that may match it.
class StyleResolver {
 public:
  // Without author style sheets.
  StyleResolver() = default;
  // The sheets of the document under root, in tree order. load may be empty (no linked sheets).
  // With scripting off, the document is styled as a browser whose scripts are off styles it:
  // noscript and the sheets inside it count.
  StyleResolver(const GumboNode* root, bool quirks, const StyleSheetLoader& load,
                std::string_view pageLocation, bool scripting = true);

  // The element's style, with the boxes its ::before and ::after rules give it. memo
  // serves every element of the document styled with it.
  ComputedStyle Compute(const GumboNode* element, const ComputedStyle& parent,
                        css::MatchMemo& memo) const;

 private:
  struct Declaration {
    std::string name;
    std::string value;
    bool important;
  };
  struct IndexedRule {
    css::ComplexSelector selector;
    std::uint32_t block;  // index into blocks_
    std::uint32_t order;
  };

  // Rules by name, looked up without making a string of the name.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using RuleBucket =
      std::unordered_map<std::string, std::vector<IndexedRule>, NameHash, std::equal_to<>>;
  // Rules by the id, class or type of their rightmost compound.
  struct RuleIndex {
    RuleBucket byId;
    RuleBucket byClass;
    RuleBucket byType;
    std::vector<IndexedRule> universal;
    bool Empty() const {
      return byId.empty() && byClass.empty() && byType.empty() && universal.empty();
    }
  };

  void AddStyleRule(const css::QualifiedRule& rule);
  std::string Key(std::string_view name) const;
  const std::vector<IndexedRule>* Bucket(const RuleBucket& bucket, std::string_view name) const;
  // The rules of index that match element, in cascade order (specificity, then order).
  std::vector<const IndexedRule*> Matching(const RuleIndex& index, const GumboNode* element,
                                           css::MatchMemo& memo) const;
  // The box of the element's ::before or ::after, from the rules of pseudo that match it, over
  // the content that the HTML standard's style sheet gives it.
  GeneratedBox Generated(const std::vector<const IndexedRule*>& pseudo, css::PseudoElement which,
                         const GumboNode* element, const ComputedStyle& style,
                         std::string_view defaultContent) const;

  bool quirks_ = false;
  bool scripting_ = true;
  std::vector<std::vector<Declaration>> blocks_;
  RuleIndex elements_;  // rules for elements
  RuleIndex pseudo_;    // rules for their ::before and ::after
  std::uint32_t order_ = 0;
};

}  // namespace quorvel
