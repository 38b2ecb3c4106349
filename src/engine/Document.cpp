// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Document.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/Sanitizers.h"

namespace quorvel {
namespace {

std::atomic<void (*)()> outOfMemory{nullptr};

}  // namespace

void SetOutOfMemoryHandler(void (*handler)()) {
  outOfMemory = handler;
}

// Every block that gumbo allocates for one parse. gumbo makes thousands of small blocks a page
// (nodes, names, growing buffers) and frees them one by one: small ones are cut in turn from
// large chunks and, once freed, kept for the next block of their size; large ones are the C
// library's, in a list. The whole tree goes with the chunks and the list, without a walk of it:
// gumbo frees a tree recursively, one call per level of nesting, which deep pages turn into a
// stack overflow.
class ParsedDocument::Memory {
 public:
  Memory() = default;
  Memory(const Memory&) = delete;
  Memory& operator=(const Memory&) = delete;
  ~Memory() {
    for (Large* l = large_.next; l != &large_;) {
      Large* next = l->next;
      std::free(l);
      l = next;
    }
    while (chunk_ != nullptr) {
      Chunk* previous = chunk_->previous;
      std::free(chunk_);
      chunk_ = previous;
    }
  }

  static void* Allocate(void* self, std::size_t size) {
    Memory& memory = *static_cast<Memory*>(self);
    return size <= kLargestSmall && kLargestSmall > 0 ? memory.AllocateSmall(size)
                                                      : memory.AllocateLarge(size);
  }

  static void Deallocate(void* self, void* block) {
    if (block == nullptr) return;
    Memory& memory = *static_cast<Memory*>(self);
    const std::size_t kind = static_cast<Small*>(block)[-1].kind;
    if (kind == kLargeKind) {
      Large* large = reinterpret_cast<Large*>(static_cast<Small*>(block) - 1) - 1;
      large->prev->next = large->next;
      large->next->prev = large->prev;
      std::free(large);
      return;
    }
    // Kept for the next block of its size: the first bytes of a free block link to the next.
    *static_cast<void**>(block) = memory.free_[kind];
    memory.free_[kind] = block;
  }

 private:
  // Blocks stay aligned as malloc aligns them, their size in steps of that alignment.
  static constexpr std::size_t kAlign = alignof(std::max_align_t);
#if QUORVEL_ADDRESS_SANITIZER
  // Each block the C library's, where AddressSanitizer watches its bounds.
  static constexpr std::size_t kLargestSmall = 0;
#else
  static constexpr std::size_t kLargestSmall = 512;
#endif
  static constexpr std::size_t kLargeKind = ~std::size_t{0};
  static constexpr std::size_t kFirstChunk = 64 << 10;
  static constexpr std::size_t kLargestChunk = 1 << 20;

  // What precedes every block: its size's step, or kLargeKind.
  struct alignas(kAlign) Small {
    std::size_t kind;
  };
  // What precedes a large block's Small.
  struct alignas(kAlign) Large {
    Large* prev;
    Large* next;
  };

  static void* Checked(void* memory) {
    if (memory == nullptr) {
      // gumbo has no way to fail an allocation, and an exception must not cross its C code.
      if (void (*handler)() = outOfMemory.load()) handler();
      std::fputs("quorvel: out of memory while parsing a page\n", stderr);
      std::abort();
    }
    return memory;
  }

  void* AllocateSmall(std::size_t size) {
    const std::size_t kind = (size + kAlign - 1) / kAlign;
    if (void* block = free_[kind]) {
      free_[kind] = *static_cast<void**>(block);
      return block;
    }
    const std::size_t needed = sizeof(Small) + std::max<std::size_t>(kind, 1) * kAlign;
    if (left_ < needed) {
      // Chunks grow with the page, so that a large page takes few of them.
      const std::size_t bytes = std::min(kLargestChunk, kFirstChunk << std::min(chunks_, 4));
      auto* chunk = static_cast<Chunk*>(Checked(std::malloc(bytes)));
      chunk->previous = chunk_;
      chunk_ = chunk;
      ++chunks_;
      next_ = reinterpret_cast<std::byte*>(chunk + 1);
      left_ = bytes - sizeof(Chunk);
    }
    auto* header = reinterpret_cast<Small*>(next_);
    header->kind = kind;
    next_ += needed;
    left_ -= needed;
    return header + 1;
  }

  void* AllocateLarge(std::size_t size) {
    constexpr std::size_t kHeaders = sizeof(Large) + sizeof(Small);
    auto* large = static_cast<Large*>(
        Checked(size <= SIZE_MAX - kHeaders ? std::malloc(kHeaders + size) : nullptr));
    large->prev = &large_;
    large->next = large_.next;
    large_.next->prev = large;
    large_.next = large;
    auto* header = reinterpret_cast<Small*>(large + 1);
    header->kind = kLargeKind;
    return header + 1;
  }

  // The chunks, each linked to the one before it from its start.
  struct alignas(kAlign) Chunk {
    Chunk* previous;
  };

  void* free_[kLargestSmall / kAlign + 1] = {};
  Chunk* chunk_ = nullptr;
  int chunks_ = 0;
  std::byte* next_ = nullptr;
  std::size_t left_ = 0;
  Large large_{&large_, &large_};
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
