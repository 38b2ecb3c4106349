// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quorvel::test {

// The name of a table's case: its index, then the ASCII letters and digits of how the case
// prints, each run of other bytes as one "_", cut to a few words. The index keeps names
// unique; the words help to find the case, while ctest's lines stay short. (Printed values
// themselves make poor names: ctest pads every line to the longest, and some cases hold
// hundreds of digits.)
inline std::string CaseSlug(std::size_t index, std::string_view printed, std::size_t width = 16) {
  const auto isAlnum = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  };
  std::string slug;
  bool cut = false;
  for (const char c : printed) {
    if (isAlnum(c)) {
      if (slug.size() >= width) {
        cut = true;
        break;
      }
      slug += c;
    } else if (!slug.empty() && slug.back() != '_') {
      slug += '_';
    }
  }
  // A word cut in two reads as another word; drop it unless it is most of the slug.
  if (cut) {
    const std::size_t lastBreak = slug.rfind('_');
    if (lastBreak != std::string::npos && lastBreak >= width / 2) slug.resize(lastBreak);
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  std::string name = std::to_string(index);
  if (!slug.empty()) name += "_" + slug;
  return name;
}

// Name generator for INSTANTIATE_TEST_SUITE_P, for cases that print themselves (PrintTo).
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return CaseSlug(info.index, testing::PrintToString(info.param));
  }
};

}  // namespace quorvel::test
