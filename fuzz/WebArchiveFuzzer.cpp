// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Any bytes as a web archive: read, or refused with a reason; its page rendered to well-formed
// UTF-8, its parts found again by what names them; never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "engine/BuiltinEngine.h"
#include "engine/WebArchive.h"
#include "platform/Error.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  (void)IsWebArchive(bytes);
  std::optional<WebArchive> archive;
  try {
    archive.emplace(bytes);
  } catch (const Error& e) {
    fuzz::Check(std::string_view(e.what()).starts_with("It is a web archive "), "a reason");
    return 0;
  }
  fuzz::Check(archive->Root().IsPage(), "the root is a page");
  for (const ArchivePart& part : archive->Parts()) {
    if (!part.location.empty()) {
      fuzz::Check(archive->Find(part.location, {}) != nullptr, "a part found by its location");
    }
  }
  if (const std::optional<std::string> text = ArchiveBodyText(*archive)) {
    fuzz::Check(fuzz::IsWellFormedUtf8(*text), "text is UTF-8");
  }
  return 0;
}
