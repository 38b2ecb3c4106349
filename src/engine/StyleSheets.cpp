// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/StyleSheets.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Document.h"
#include "engine/MediaQuery.h"
#include "platform/Ascii.h"

namespace quorvel {
namespace {

using Values = std::vector<css::ComponentValue>;

// Limits against hostile pages: how deep @imports go, and how many sheets a page may have.
constexpr int kMaxImportDepth = 8;
constexpr std::size_t kMaxSheets = 64;

// The index of the first value that is not white space.
std::size_t SkipWhitespace(const Values& values) {
  std::size_t i = 0;
  while (i < values.size() && css::IsWhitespaceToken(values[i])) ++i;
  return i;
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

// The sheets of one page, read one after the other.
class SheetReader {
 public:
  SheetReader(const StyleSheetLoader& load, const StyleRuleSink& add) : load_(load), add_(add) {}

  void ReadDocument(const GumboNode* root, std::string_view pageLocation, bool scripting);

 private:
  // A sheet of the page, or one that a sheet imports (depth is how many imports deep).
  void AddSheet(const StyleSheetSource& sheet, int depth);
  // Rules of sheet; depth is negative inside blocks, where no @import counts.
  void AddRules(const std::vector<css::Rule>& rules, const StyleSheetSource& sheet, int depth);
  void AddImport(const css::AtRule& import, const StyleSheetSource& sheet, int depth);

  const StyleSheetLoader& load_;
  const StyleRuleSink& add_;
  std::vector<std::string> loaded_;  // locations of sheets taken, against import loops
};

void SheetReader::ReadDocument(const GumboNode* root, std::string_view pageLocation,
                               bool scripting) {
  // The style and link elements in tree order; not inside template (a node of its own type)
  // or, with scripting on, noscript, whose contents such a browser does not have as elements.
  std::vector<const GumboNode*> stack{root};
  while (!stack.empty()) {
    const GumboNode* node = stack.back();
    stack.pop_back();
    if (node->type != GUMBO_NODE_ELEMENT) continue;
    const GumboElement& e = node->v.element;
    const bool html = e.tag_namespace == GUMBO_NAMESPACE_HTML;
    if (html && e.tag == GUMBO_TAG_NOSCRIPT && scripting) continue;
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
        AddSheet(sheet, 0);
      }
      continue;
    }
    if (html && e.tag == GUMBO_TAG_LINK && load_) {
      const std::optional<std::string_view> rel = AttributeValue(node, "rel");
      const std::optional<std::string_view> href = AttributeValue(node, "href");
      const std::optional<std::string_view> media = AttributeValue(node, "media");
      if (rel && href && HasAsciiWord(*rel, "stylesheet", true) &&
          !HasAsciiWord(*rel, "alternate", true) && !AttributeValue(node, "disabled") &&
          (!media || MediaMatches(*media)) && loaded_.size() < kMaxSheets) {
        if (std::optional<StyleSheetSource> sheet = load_(*href, pageLocation)) {
          AddSheet(*sheet, 0);
        }
      }
      continue;
    }
    for (unsigned i = e.children.length; i-- > 0;) {
      stack.push_back(static_cast<const GumboNode*>(e.children.data[i]));
    }
  }
}

void SheetReader::AddSheet(const StyleSheetSource& sheet, int depth) {
  if (loaded_.size() >= kMaxSheets) return;
  loaded_.push_back(sheet.location);
  AddRules(*ParsedSheet(sheet.text), sheet, depth);
}

void SheetReader::AddRules(const std::vector<css::Rule>& rules, const StyleSheetSource& sheet,
                           int depth) {
  bool importsAllowed = depth >= 0;
  for (const css::Rule& rule : rules) {
    if (const auto* style = std::get_if<css::QualifiedRule>(&rule)) {
      importsAllowed = false;
      add_(*style);
      continue;
    }
    const auto& at = std::get<css::AtRule>(rule);
    if (at.name == "import") {
      // Only before all other rules.
      if (importsAllowed && load_ && depth < kMaxImportDepth) AddImport(at, sheet, depth);
      continue;
    }
    if (at.name == "charset" || at.name == "layer" || at.name == "namespace") {
      if (at.name == "layer" && at.block) AddRules(css::ParseRuleList(*at.block), sheet, -1);
      continue;
    }
    importsAllowed = false;
    if (!at.block) continue;
    if (at.name == "media" && MediaMatches(at.prelude)) {
      AddRules(css::ParseRuleList(*at.block), sheet, -1);
    } else if (at.name == "supports") {
      // A browser supports what saved pages ask about; "not" asks for its absence.
      const std::size_t i = SkipWhitespace(at.prelude);
      const bool negated = i < at.prelude.size() &&
                           at.prelude[i].token.type == css::TokenType::Ident &&
                           AsciiLowerCase(at.prelude[i].token.value) == "not";
      if (!negated) AddRules(css::ParseRuleList(*at.block), sheet, -1);
    }
  }
}

// The sheet at the import's URL, if its media match and it is not taken yet.
void SheetReader::AddImport(const css::AtRule& import, const StyleSheetSource& sheet, int depth) {
  const std::size_t i = SkipWhitespace(import.prelude);
  if (i == import.prelude.size()) return;
  const css::ComponentValue& target = import.prelude[i];
  std::string href;
  if (target.token.type == css::TokenType::String || target.token.type == css::TokenType::Url) {
    href = target.token.value;
  } else if (target.kind == css::ComponentValue::Kind::Function && target.token.value == "url" &&
             !target.children.empty()) {
    for (const css::ComponentValue& c : target.children) {
      if (c.token.type == css::TokenType::String) href = c.token.value;
    }
  } else {
    return;
  }
  const Values media(import.prelude.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                     import.prelude.end());
  if (!MediaMatches(media)) return;
  const std::optional<StyleSheetSource> imported = load_(href, sheet.location);
  if (!imported || std::find(loaded_.begin(), loaded_.end(), imported->location) != loaded_.end()) {
    return;
  }
  AddSheet(*imported, depth + 1);
}

}  // namespace

void ReadStyleSheets(const GumboNode* root, const StyleSheetLoader& load,
                     std::string_view pageLocation, const StyleRuleSink& add, bool scripting) {
  SheetReader(load, add).ReadDocument(root, pageLocation, scripting);
}

}  // namespace quorvel
