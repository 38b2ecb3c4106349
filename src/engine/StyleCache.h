// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <gumbo.h>

#include <unordered_map>

#include "engine/Cascade.h"
#include "engine/Style.h"

namespace quorvel {

// The computed style of each element asked for, kept: the cascade runs once an element, also
// when several walks of the same page ask (the main content's measure, then its text).
class StyleCache {
 public:
  explicit StyleCache(const StyleResolver& styles) : styles_(styles) {}
  // The element's style; parent is its parent's, the same at every call for one element.
  const ComputedStyle& Compute(const GumboNode* element, const ComputedStyle& parent) {
    auto [it, added] = cache_.try_emplace(element);
    if (added) it->second = styles_.Compute(element, parent, memo_);
    return it->second;
  }
  // The style already computed for an element, if any.
  const ComputedStyle* Find(const GumboNode* element) const {
    const auto it = cache_.find(element);
    return it == cache_.end() ? nullptr : &it->second;
  }

 private:
  const StyleResolver& styles_;
  css::MatchMemo memo_;
  std::unordered_map<const GumboNode*, ComputedStyle> cache_;
};

}  // namespace quorvel
