// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Document.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Sanitizers.h"
#include "platform/Utf8.h"

namespace quorvel {
namespace {

std::atomic<void (*)()> outOfMemory{nullptr};

// Control characters other than white space and NUL (C0, DEL, C1). The HTML standard keeps
// them in the text as parse errors, and so do browsers; gumbo still turns them into U+FFFD, as
// the standard once did. They reach it as private-use characters of plane 15 (U+F0000 plus the
// control's code), which it keeps, and come back once it is done.
constexpr char32_t kControlStandIn = 0xF0000;

// The control character at pos in UTF-8 text, and its length there.
std::optional<std::pair<char32_t, std::size_t>> ControlAt(std::string_view s, std::size_t pos) {
  const auto b = static_cast<unsigned char>(s[pos]);
  if ((b >= 0x01 && b <= 0x08) || b == 0x0B || (b >= 0x0E && b <= 0x1F) || b == 0x7F) {
    return std::pair<char32_t, std::size_t>{b, 1};
  }
  if (b == 0xC2 && pos + 1 < s.size()) {
    const auto c = static_cast<unsigned char>(s[pos + 1]);
    if (c >= 0x80 && c <= 0x9F) return std::pair<char32_t, std::size_t>{c, 2};
  }
  return std::nullopt;
}

// Whether text holds a stand-in already, as a character or a character reference (icon fonts
// use plane 15): then the controls are left to gumbo.
bool HoldsStandIns(std::string_view s) {
  for (std::size_t pos = s.find("\xF3\xB0"); pos != std::string_view::npos;
       pos = s.find("\xF3\xB0", pos + 1)) {
    if (pos + 2 < s.size() && static_cast<unsigned char>(s[pos + 2]) <= 0x82) return true;
  }
  for (std::size_t pos = s.find("&#"); pos != std::string_view::npos; pos = s.find("&#", pos + 2)) {
    std::size_t i = pos + 2;
    const bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
    if (hex) ++i;
    std::uint32_t value = 0;
    for (; i < s.size() && value <= 0x10FFFF; ++i) {
      const char c = s[i];
      if (c >= '0' && c <= '9') {
        value = value * (hex ? 16 : 10) + static_cast<std::uint32_t>(c - '0');
      } else if (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
        value = value * 16 + static_cast<std::uint32_t>((c | 0x20) - 'a' + 10);
      } else {
        break;
      }
    }
    if (value >= kControlStandIn && value < kControlStandIn + 0xA0) return true;
  }
  return false;
}

// The text with each control character replaced by its stand-in; nothing when it has none.
std::optional<std::string> WithStandIns(std::string_view s) {
  // The bytes that may start one, looked for eight at a time: most pages have none.
  static constexpr auto kMayStart = [] {
    std::array<bool, 256> may{};
    for (int b = 0x01; b < 0x20; ++b) may[b] = b != '\t' && b != '\n' && b != '\f' && b != '\r';
    may[0x7F] = may[0xC2] = true;
    return may;
  }();
  constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
  const auto anyBelow = [](std::uint64_t w, std::uint64_t n) {
    return (w - kOnes * n) & ~w & kHighs;
  };
  const auto anyEqual = [anyBelow](std::uint64_t w, std::uint64_t b) {
    return anyBelow(w ^ (kOnes * b), 1);
  };
  std::size_t pos = 0;
  for (;;) {
    while (pos + 8 <= s.size()) {
      std::uint64_t w;
      std::memcpy(&w, s.data() + pos, 8);
      if (anyBelow(w, 0x20) | anyEqual(w, 0x7F) | anyEqual(w, 0xC2)) break;
      pos += 8;
    }
    const std::size_t end = std::min(pos + 8, s.size());
    while (pos < end && !(kMayStart[static_cast<unsigned char>(s[pos])] && ControlAt(s, pos))) {
      ++pos;
    }
    if (pos < end || pos == s.size()) break;
  }
  if (pos == s.size() || HoldsStandIns(s)) return std::nullopt;
  std::string out(s.substr(0, pos));
  while (pos < s.size()) {
    if (const auto control = ControlAt(s, pos)) {
      AppendUtf8(out, kControlStandIn + control->first);
      pos += control->second;
    } else {
      out += s[pos++];
    }
  }
  return out;
}

// Puts the control characters back in place of their stand-ins, in place: each is shorter.
void RestoreControls(char* text) {
  if (text == nullptr || std::strstr(text, "\xF3\xB0") == nullptr) return;
  const char* from = text;
  char* to = text;
  while (*from != '\0') {
    const auto* b = reinterpret_cast<const unsigned char*>(from);
    if (b[0] == 0xF3 && b[1] == 0xB0 && b[2] >= 0x80 && b[2] <= 0x82 && b[3] >= 0x80 &&
        b[3] <= 0xBF) {
      const char32_t control = ((b[2] & 0x3Fu) << 6) | (b[3] & 0x3Fu);
      const char bytes[2] = {static_cast<char>(control < 0x80 ? control : 0xC2),
                             static_cast<char>(control)};
      if (control < 0xA0 && ControlAt(std::string_view(bytes, control < 0x80 ? 1 : 2), 0)) {
        if (control < 0x80) {
          *to++ = static_cast<char>(control);
        } else {
          *to++ = '\xC2';
          *to++ = static_cast<char>(control);
        }
        from += 4;
        continue;
      }
    }
    *to++ = *from++;
  }
  *to = '\0';
}

// Every text and attribute value of the tree, with its controls back.
void RestoreControls(GumboNode* root) {
  std::vector<GumboNode*> stack{root};
  while (!stack.empty()) {
    GumboNode* node = stack.back();
    stack.pop_back();
    switch (node->type) {
      case GUMBO_NODE_TEXT:
      case GUMBO_NODE_WHITESPACE:
      case GUMBO_NODE_CDATA:
      case GUMBO_NODE_COMMENT:
        // gumbo's own blocks, handed out as const to readers of the tree.
        RestoreControls(const_cast<char*>(node->v.text.text));
        break;
      case GUMBO_NODE_DOCUMENT:
      case GUMBO_NODE_ELEMENT:
      case GUMBO_NODE_TEMPLATE: {
        const GumboVector& children = node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                                                        : node->v.element.children;
        for (unsigned i = 0; i < children.length; ++i) {
          stack.push_back(static_cast<GumboNode*>(children.data[i]));
        }
        if (node->type == GUMBO_NODE_DOCUMENT) break;
        const GumboVector& attributes = node->v.element.attributes;
        for (unsigned i = 0; i < attributes.length; ++i) {
          RestoreControls(
              const_cast<char*>(static_cast<GumboAttribute*>(attributes.data[i])->value));
        }
        break;
      }
    }
  }
}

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

ParsedDocument::ParsedDocument(std::string utf8) : memory_(std::make_unique<Memory>()) {
  std::optional<std::string> standIns = WithStandIns(utf8);
  source_ = std::make_unique<const std::string>(standIns ? std::move(*standIns) : std::move(utf8));
  GumboOptions options = kGumboDefaultOptions;
  options.allocator = &Memory::Allocate;
  options.deallocator = &Memory::Deallocate;
  options.userdata = memory_.get();
  options.max_errors = 0;  // recording parse errors costs time and nothing here reads them
  output_ = gumbo_parse_with_options(&options, source_->data(), source_->size());
  if (standIns) RestoreControls(output_->document);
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
