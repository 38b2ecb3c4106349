// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

namespace quorvel::test {

// A page that gumbo takes quadratic time over: text after many unclosed formatting elements
// (about 15 s here, far over the limits the tests set even on a fast machine).
inline std::string SlowPage() {
  std::string page = "<body>";
  for (int i = 0; i < 2500; ++i) page += "<p><font a" + std::to_string(i) + "=x>x";
  return page;
}

}  // namespace quorvel::test
