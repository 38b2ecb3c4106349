// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// What runs when memory runs out inside the parser, where nothing can be thrown; it must not
// return. Without one, the process aborts.
void SetOutOfMemoryHandler(void (*handler)());

// The element's tag name as written (gumbo numbers only the HTML standard's own tags).
std::string_view TagName(const GumboNode* element);

// The value of the element's attribute of that name (ASCII case-insensitive), or nothing when
// the element has no such attribute.
std::optional<std::string_view> AttributeValue(const GumboNode* element, const char* name);

// A page parsed by gumbo, owning its tree and the source text the tree points into.
class ParsedDocument {
 public:
  // Parses UTF-8 text as an HTML document.
  explicit ParsedDocument(std::string utf8);
  ParsedDocument(ParsedDocument&&) noexcept;
  ParsedDocument& operator=(ParsedDocument&&) noexcept;
  ~ParsedDocument();

  const GumboNode* Root() const { return output_->root; }
  // Quirks mode, from the document type: class and id names then match without case.
  bool QuirksMode() const {
    return output_->document->v.document.doc_type_quirks_mode == GUMBO_DOCTYPE_QUIRKS;
  }
  // The html element's body child, or nothing (a frameset document has none).
  const GumboNode* Body() const;
  // The html element's frameset child, or nothing (a document with a body has none).
  const GumboNode* Frameset() const;

 private:
  class Memory;

  std::unique_ptr<const std::string> source_;  // gumbo keeps pointers into it: never moved
  std::unique_ptr<Memory> memory_;             // every block of the tree
  GumboOutput* output_ = nullptr;              // lives in memory_

  const GumboNode* HtmlChild(GumboTag tag) const;
};

}  // namespace quorvel
