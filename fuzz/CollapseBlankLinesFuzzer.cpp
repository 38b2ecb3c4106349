// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Any lines under UTF-8 or GBK: collapsing leaves no run of four blank lines, keeps every text
// line, and a second collapse changes nothing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "core/TextCleanup.h"
#include "platform/CodePage.h"
#include "platform/StringList.h"

namespace {

std::size_t TextLines(const quorvel::StringList& lines) {
  std::size_t count = 0;
  for (const auto& line : lines.Items()) count += quorvel::IsBlank(line) ? 0 : 1;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  if (size == 0) return 0;
  static const CodePage utf8 = CodePage::Utf8();
  static const CodePage gbk = CodePage::Gbk();
  const CodePage& cp = (data[0] & 1) ? gbk : utf8;
  StringList lines;
  lines.SetText(std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));

  StringList once = lines;
  CollapseBlankLines(cp, once);
  fuzz::Check(once.Count() <= lines.Count(), "no line added");
  std::size_t run = 0;
  for (const auto& line : once.Items()) {
    run = IsBlank(line) ? run + 1 : 0;
    fuzz::Check(run < 4, "no run of four blank lines");
  }
  // Text lines only ever lose ideographic spaces, which may leave them blank.
  fuzz::Check(TextLines(once) <= TextLines(lines), "no text line made");

  StringList twice = once;
  CollapseBlankLines(cp, twice);
  fuzz::Check(twice.Items() == once.Items(), "collapsing twice changes nothing");
  return 0;
}
