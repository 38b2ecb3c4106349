// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Document.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace quorvel {
namespace {

std::atomic<void (*)()> outOfMemory{nullptr};

}  // namespace

void SetOutOfMemoryHandler(void (*handler)()) {
  outOfMemory = handler;
}

// Every block that gumbo allocates for one parse, in a list. gumbo frees a tree recursively,
// one call per level of nesting, which deep pages turn into a stack overflow; releasing the
// blocks of this list instead needs no walk of the tree at all.
class ParsedDocument::Memory {
 public:
  Memory() = default;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory() {
    for (Header* h = head_.next; h != &head_;) {
      Header* next = h->next;
      std::free(h);
      h = next;
    }
  }

  static void* Allocate(void* self, std::size_t size) {
    auto* header = static_cast<Header*>(std::malloc(sizeof(Header) + size));
    if (header == nullptr) {
      // gumbo has no way to fail an allocation, and an exception must not cross its C code.
      if (void (*handler)() = outOfMemory.load()) handler();
      std::fputs("quorvel: out of memory while parsing a page\n", stderr);
      std::abort();
    }
    Memory& memory = *static_cast<Memory*>(self);
    header->prev = &memory.head_;
    header->next = memory.head_.next;
    memory.head_.next->prev = header;
    memory.head_.next = header;
    return header + 1;
  }

  static void Deallocate(void*, void* block) {
    if (block == nullptr) return;
    Header* header = static_cast<Header*>(block) - 1;
    header->prev->next = header->next;
    header->next->prev = header->prev;
    std::free(header);
  }

 private:
  // Keeps the block behind it aligned as malloc aligns.
  struct alignas(alignof(std::max_align_t)) Header {
    Header* prev;
    Header* next;
  };
  Header head_{&head_, &head_};
};

std::string_view TagName(const GumboNode* element) {
  const GumboElement& e = element->v.element;
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  GumboStringPiece name = e.original_tag;
  gumbo_tag_from_original_text(&name);
  return std::string_view(name.data, name.length);
}

std::optional<std::string_view> AttributeValue(const GumboNode* element, const char* name) {
  const GumboAttribute* attribute = gumbo_get_attribute(&element->v.element.attributes, name);
  if (attribute == nullptr) return std::nullopt;
  return attribute->value;
}

ParsedDocument::ParsedDocument(std::string utf8)
    : source_(std::make_unique<const std::string>(std::move(utf8))),
      memory_(std::make_unique<Memory>()) {
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &Memory::Allocate;
  options.deallocator = &Memory::Deallocate;
  options.userdata = memory_.get();
  options.max_errors = 0;  // recording parse errors costs time and nothing here reads them
  output_ = gumbo_parse_with_options(&options, source_->data(), source_->size());
}

ParsedDocument::ParsedDocument(ParsedDocument&&) noexcept = default;
ParsedDocument& ParsedDocument::operator=(ParsedDocument&&) noexcept = default;
ParsedDocument::~ParsedDocument() = default;

const GumboNode* ParsedDocument::Body() const {
  return HtmlChild(GUMBO_TAG_BODY);
}

const GumboNode* ParsedDocument::Frameset() const {
  return HtmlChild(GUMBO_TAG_FRAMESET);
}

const GumboNode* ParsedDocument::HtmlChild(GumboTag tag) const {
  const GumboNode* html = Root();
  if (html == nullptr || html->type != GUMBO_NODE_ELEMENT) return nullptr;
  const GumboVector& children = html->v.element.children;
  for (unsigned i = 0; i < children.length; ++i) {
    const auto* child = static_cast<const GumboNode*>(children.data[i]);
    if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == tag) return child;
  }
  return nullptr;
}

}  // namespace quorvel
