// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Any page file: sniffed, decoded, parsed, styled and rendered to text, and to its main
// content, always well-formed UTF-8 and then narrow text, never a crash.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "content/MainContent.h"
#include "engine/BuiltinEngine.h"
#include "platform/CodePage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> text = PageBodyText(bytes);
  if (!text) return 0;
  fuzz::Check(fuzz::IsWellFormedUtf8(*text), "text is UTF-8");
  static const CodePage gbk = CodePage::Gbk();
  (void)gbk.FromUtf8(*text);
  // The main content is a choice among the same page's parts.
  const std::optional<std::string> main = PageMainText(bytes);
  fuzz::Check(main.has_value(), "a page with a body has main content");
  fuzz::Check(fuzz::IsWellFormedUtf8(*main), "main content is UTF-8");
  return 0;
}
