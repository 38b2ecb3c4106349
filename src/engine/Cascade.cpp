#include "engine/Cascade.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/Document.h"
#include "platform/Ascii.h"

namespace quorvel {
namespace {

using Values = std::vector<css::ComponentValue>;

// The screen the page is laid out for.
constexpr double kViewportWidth = 1280;
constexpr double kViewportHeight = 720;
// Limits against hostile pages: how deep @imports go, and how many sheets a page may have.
constexpr int kMaxImportDepth = 8;
constexpr std::size_t kMaxSheets = 64;

bool IsWs(const css::ComponentValue& v) {
  return v.kind == css::ComponentValue::Kind::Token && v.token.type == css::TokenType::Whitespace;
}

// A length in CSS pixels; nothing for what is no length.
std::optional<double> Pixels(const css::Token& t) {
  if (t.type == css::TokenType::Number && t.number == 0) return 0.0;
  if (t.type != css::TokenType::Dimension) return std::nullopt;
  const std::string unit = AsciiLowerCase(t.unit);
  if (unit == "px") return t.number;
  if (unit == "em" || unit == "rem") return t.number * 16;
  if (unit == "in") return t.number * 96;
  if (unit == "cm") return t.number * 96 / 2.54;
  if (unit == "mm") return t.number * 96 / 25.4;
  if (unit == "pt") return t.number * 96 / 72;
  if (unit == "pc") return t.number * 16;
  if (unit == "vw") return t.number * kViewportWidth / 100;
  if (unit == "vh") return t.number * kViewportHeight / 100;
  return std::nullopt;
}

// One media feature in parentheses, "(name)" or "(name: value)"; unknown ones do not match.
bool FeatureMatches(const Values& contents) {
  Values parts;
  for (const css::ComponentValue& v : contents) {
    if (!IsWs(v)) parts.push_back(v);
  }
  if (parts.empty() || parts[0].token.type != css::TokenType::Ident) return false;
  const std::string name = AsciiLowerCase(parts[0].token.value);
  if (parts.size() == 1) {
    return name == "color" || name == "hover" || name == "pointer" || name == "any-hover" ||
           name == "any-pointer" || name == "width" || name == "height";
  }
  if (parts.size() < 3 || parts[1].token.type != css::TokenType::Colon) return false;
  const css::Token& value = parts[2].token;
  const std::string keyword = AsciiLowerCase(value.value);
  const auto compare = [&](double actual, std::string_view feature) -> std::optional<bool> {
    const std::optional<double> px = Pixels(value);
    if (!px) return std::nullopt;
    if (name == "min-" + std::string(feature)) return actual >= *px;
    if (name == "max-" + std::string(feature)) return actual <= *px;
    if (name == feature) return std::fabs(actual - *px) < 0.5;
    return std::nullopt;
  };
  for (const char* feature : {"width", "device-width"}) {
    if (const std::optional<bool> r = compare(kViewportWidth, feature)) return *r;
  }
  for (const char* feature : {"height", "device-height"}) {
    if (const std::optional<bool> r = compare(kViewportHeight, feature)) return *r;
  }
  if (name == "orientation") return keyword == "landscape";
  if (name == "prefers-color-scheme") return keyword == "light";
  if (name == "prefers-reduced-motion") return keyword == "no-preference";
  if (name == "hover" || name == "any-hover") return keyword == "hover";
  if (name == "pointer" || name == "any-pointer") return keyword == "fine";
  if (name == "color") return value.type == css::TokenType::Number && value.number <= 8;
  if (name == "min-color") return value.type == css::TokenType::Number && value.number <= 8;
  if (name == "-webkit-min-device-pixel-ratio" || name == "min-resolution" ||
      name == "-webkit-device-pixel-ratio") {
    return (value.type == css::TokenType::Number && value.number <= 1) ||
           (value.type == css::TokenType::Dimension &&
            ((AsciiLowerCase(value.unit) == "dppx" && value.number <= 1) ||
             (AsciiLowerCase(value.unit) == "dpi" && value.number <= 96)));
  }
  if (name == "-webkit-max-device-pixel-ratio" || name == "max-resolution") {
    return (value.type == css::TokenType::Number && value.number >= 1) ||
           (value.type == css::TokenType::Dimension &&
            ((AsciiLowerCase(value.unit) == "dppx" && value.number >= 1) ||
             (AsciiLowerCase(value.unit) == "dpi" && value.number >= 96)));
  }
  return false;
}

// A media condition: parenthesised features or conditions joined by "and" or "or", or "not".
bool ConditionMatches(const Values& parts, std::size_t from) {
  if (from >= parts.size()) return true;
  if (parts[from].token.type == css::TokenType::Ident &&
      AsciiLowerCase(parts[from].token.value) == "not") {
    return !ConditionMatches(parts, from + 1);
  }
  bool result = true;
  bool useOr = false;
  bool first = true;
  for (std::size_t i = from; i < parts.size(); ++i) {
    const css::ComponentValue& v = parts[i];
    if (v.kind == css::ComponentValue::Kind::Token && v.token.type == css::TokenType::Ident) {
      const std::string word = AsciiLowerCase(v.token.value);
      if (word == "and") {
        useOr = false;
      } else if (word == "or") {
        useOr = true;
      } else {
        return false;
      }
      continue;
    }
    if (v.kind != css::ComponentValue::Kind::Block || v.token.type != css::TokenType::OpenParen) {
      return false;
    }
    // A nested condition, or a feature.
    Values inner;
    for (const css::ComponentValue& c : v.children) {
      if (!IsWs(c)) inner.push_back(c);
    }
    const bool nested = !inner.empty() && (inner[0].kind == css::ComponentValue::Kind::Block ||
                                           (inner[0].token.type == css::TokenType::Ident &&
                                            AsciiLowerCase(inner[0].token.value) == "not"));
    const bool matched = nested ? ConditionMatches(inner, 0) : FeatureMatches(v.children);
    result = first ? matched : (useOr ? result || matched : result && matched);
    first = false;
  }
  return result;
}

// One media query: [not|only] type [and condition], or a condition.
bool QueryMatches(const Values& query) {
  Values parts;
  for (const css::ComponentValue& v : query) {
    if (!IsWs(v)) parts.push_back(v);
  }
  if (parts.empty()) return false;
  std::size_t i = 0;
  bool negate = false;
  if (parts[0].kind == css::ComponentValue::Kind::Token &&
      parts[0].token.type == css::TokenType::Ident) {
    const std::string first = AsciiLowerCase(parts[0].token.value);
    if (first == "not" && parts.size() > 1 && parts[1].token.type == css::TokenType::Ident) {
      negate = true;
      ++i;
    } else if (first == "only") {
      ++i;
    }
  }
  bool matched;
  if (i < parts.size() && parts[i].kind == css::ComponentValue::Kind::Token &&
      parts[i].token.type == css::TokenType::Ident &&
      AsciiLowerCase(parts[i].token.value) != "not") {
    const std::string type = AsciiLowerCase(parts[i].token.value);
    matched = type == "all" || type == "screen";
    ++i;
    if (i < parts.size()) {
      if (parts[i].token.type != css::TokenType::Ident ||
          AsciiLowerCase(parts[i].token.value) != "and") {
        return false;
      }
      matched = matched && ConditionMatches(parts, i + 1);
    }
  } else {
    matched = ConditionMatches(parts, i);
  }
  return negate ? !matched : matched;
}

// The rules of a style sheet's text. Pages of one site share their sheets, so the last few
// parsed are kept (per thread) and a page that brings the same text again parses nothing.
std::shared_ptr<const std::vector<css::Rule>> ParsedSheet(const std::string& text) {
  struct Entry {
    std::string text;
    std::shared_ptr<const std::vector<css::Rule>> rules;
  };
  constexpr std::size_t kKept = 16;
  thread_local std::vector<Entry> kept;  // most recent last
  for (auto it = kept.begin(); it != kept.end(); ++it) {
    if (it->text == text) {
      std::rotate(it, it + 1, kept.end());
      return kept.back().rules;
    }
  }
  auto rules = std::make_shared<const std::vector<css::Rule>>(css::ParseStyleSheet(text));
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.push_back(Entry{text, rules});
  return rules;
}

}  // namespace

bool StyleResolver::MediaMatches(const Values& queries) {
  bool any = false;
  bool empty = true;
  Values current;
  for (std::size_t i = 0; i <= queries.size(); ++i) {
    if (i == queries.size() || (queries[i].kind == css::ComponentValue::Kind::Token &&
                                queries[i].token.type == css::TokenType::Comma)) {
      const bool blank = std::all_of(current.begin(), current.end(), IsWs);
      if (!blank) {
        empty = false;
        any = any || QueryMatches(current);
      }
      current.clear();
    } else {
      current.push_back(queries[i]);
    }
  }
  return empty || any;
}

bool StyleResolver::MediaMatches(std::string_view queries) {
  // A media attribute is a list of component values; its tokens without blocks suffice.
  const std::vector<css::Rule> wrapped =
      css::ParseStyleSheet("@media " + std::string(queries) + "{}");
  if (wrapped.empty()) return true;
  const auto* rule = std::get_if<css::AtRule>(&wrapped.front());
  return rule == nullptr || MediaMatches(rule->prelude);
}

StyleResolver::StyleResolver(const GumboNode* root, bool quirks, const StyleSheetLoader& load,
                             std::string_view pageLocation)
    : quirks_(quirks) {
  // The style and link elements in tree order; not inside template or noscript, whose
  // contents a browser with scripting on does not have as elements.
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = node->v.element;
    const bool html = e.tag_namespace == GUMBO_NAMESPACE_HTML;
    if (html && e.tag == GUMBO_TAG_NOSCRIPT) continue;
    if (html && e.tag == GUMBO_TAG_STYLE) {
      const std::optional<std::string_view> type = AttributeValue(node, "type");
      const std::optional<std::string_view> media = AttributeValue(node, "media");
      if ((!type || type->empty() || SameTextAscii(*type, "text/css")) &&
          (!media || MediaMatches(*media))) {
        StyleSheetSource sheet{{}, std::string(pageLocation)};
        for (unsigned i = 0; i < e.children.length; ++i) {
          const auto* text = static_cast<const GumboNode*>(e.children.data[i]);
          if (text->type == GUMBO_NODE_TEXT || text->type == GUMBO_NODE_WHITESPACE ||
              text->type == GUMBO_NODE_CDATA) {
            sheet.text += text->v.text.text;
          }
        }
        AddSheet(sheet, load, 0);
      }
      continue;
    }
    if (html && e.tag == GUMBO_TAG_LINK && load) {
      const std::optional<std::string_view> rel = AttributeValue(node, "rel");
      const std::optional<std::string_view> href = AttributeValue(node, "href");
      const std::optional<std::string_view> media = AttributeValue(node, "media");
      if (rel && href && HasAsciiWord(*rel, "stylesheet", true) &&
          !HasAsciiWord(*rel, "alternate", true) && !AttributeValue(node, "disabled") &&
          (!media || MediaMatches(*media)) && loaded_.size() < kMaxSheets) {
        if (std::optional<StyleSheetSource> sheet = load(*href, pageLocation)) {
          AddSheet(*sheet, load, 0);
        }
      }
      continue;
    }
    for (unsigned i = e.children.length; i-- > 0;) {
      stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
  }
}

void StyleResolver::AddSheet(const StyleSheetSource& sheet, const StyleSheetLoader& load,
                             int depth) {
  if (loaded_.size() >= kMaxSheets) return;
  loaded_.push_back(sheet.location);
  AddRules(*ParsedSheet(sheet.text), sheet, load, depth);
}

void StyleResolver::AddRules(const std::vector<css::Rule>& rules, const StyleSheetSource& sheet,
                             const StyleSheetLoader& load, int depth) {
  bool importsAllowed = depth >= 0;
  for (const css::Rule& rule : rules) {
    if (const auto* style = std::get_if<css::QualifiedRule>(&rule)) {
      importsAllowed = false;
      AddStyleRule(*style);
      continue;
    }
    const auto& at = std::get<css::AtRule>(rule);
    if (at.name == "import") {
      // Only before all other rules; the sheet at its URL, if its media match.
      if (!importsAllowed || !load || depth >= kMaxImportDepth) continue;
      std::size_t i = 0;
      while (i < at.prelude.size() && IsWs(at.prelude[i])) ++i;
      if (i == at.prelude.size()) continue;
      const css::ComponentValue& target = at.prelude[i];
      std::string href;
      if (target.token.type == css::TokenType::String || target.token.type == css::TokenType::Url) {
        href = target.token.value;
      } else if (target.kind == css::ComponentValue::Kind::Function &&
                 target.token.value == "url" && !target.children.empty()) {
        for (const css::ComponentValue& c : target.children) {
          if (c.token.type == css::TokenType::String) href = c.token.value;
        }
      } else {
        continue;
      }
      const Values media(at.prelude.begin() + static_cast<std::ptrdiff_t>(i) + 1, at.prelude.end());
      if (!MediaMatches(media)) continue;
      std::optional<StyleSheetSource> imported = load(href, sheet.location);
      if (!imported ||
          std::find(loaded_.begin(), loaded_.end(), imported->location) != loaded_.end()) {
        continue;
      }
      if (loaded_.size() >= kMaxSheets) continue;
      loaded_.push_back(imported->location);
      AddRules(*ParsedSheet(imported->text), *imported, load, depth + 1);
      continue;
    }
    if (at.name == "charset" || at.name == "layer" || at.name == "namespace") {
      if (at.name == "layer" && at.block) AddRules(css::ParseRuleList(*at.block), sheet, load, -1);
      continue;
    }
    importsAllowed = false;
    if (!at.block) continue;
    if (at.name == "media" && MediaMatches(at.prelude)) {
      AddRules(css::ParseRuleList(*at.block), sheet, load, -1);
    } else if (at.name == "supports") {
      // A browser supports what saved pages ask about; "not" asks for its absence.
      std::size_t i = 0;
      while (i < at.prelude.size() && IsWs(at.prelude[i])) ++i;
      const bool negated = i < at.prelude.size() &&
                           at.prelude[i].token.type == css::TokenType::Ident &&
                           AsciiLowerCase(at.prelude[i].token.value) == "not";
      if (!negated) AddRules(css::ParseRuleList(*at.block), sheet, load, -1);
    }
  }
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
