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
  StyleResolver(const GumboNode* root, bool quirks, const StyleSheetLoader& load,
                std::string_view pageLocation);

  ComputedStyle Compute(const GumboNode* element, const ComputedStyle& parent) const;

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

  void AddStyleRule(const css::QualifiedRule& rule);
  std::string Key(std::string_view name) const;

  // Rules by name, looked up without making a string of the name.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using RuleIndex =
      std::unordered_map<std::string, std::vector<IndexedRule>, NameHash, std::equal_to<>>;
  const std::vector<IndexedRule>* Bucket(const RuleIndex& index, std::string_view name) const;

  bool quirks_ = false;
  std::vector<std::vector<Declaration>> blocks_;
  RuleIndex byId_;
  RuleIndex byClass_;
  RuleIndex byType_;
  std::vector<IndexedRule> universal_;
  std::uint32_t order_ = 0;
};

}  // namespace quorvel
