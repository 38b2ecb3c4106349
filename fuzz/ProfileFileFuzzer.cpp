// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Any settings file: read without a crash, every byte kept when nothing changes, a value that
// fits on one line is the value read back, and one that does not leaves the text as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzCheck.h"
#include "platform/ProfileFile.h"

namespace {

// A section or key name the settings could use, made of the input's letters and digits.
std::string Name(std::string_view bytes, std::size_t from, std::size_t length) {
  std::string name;
  for (std::size_t i = from; i < bytes.size() && name.size() < length; ++i) {
    const char c = bytes[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name.push_back(c);
    }
  }
  return name.empty() ? "Main" : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quorvel;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ProfileFile file(text);
  fuzz::Check(file.Text() == text, "unchanged text kept byte for byte");

  const std::string section = Name(text, 0, 6);
  const std::string key = Name(text, size / 2, 4);
  (void)file.Get(section, key);
  // Blanks, quotes and line breaks of the input reach the value.
  const std::string value(text.substr(size / 3, 12));
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    fuzz::Check(!file.Set(section, key, value), "value with a line break or NUL refused");
    fuzz::Check(file.Text() == text, "text unchanged by a refused value");
    return 0;
  }
  fuzz::Check(file.Set(section, key, value), "value written");
  fuzz::Check(file.Get(section, key) == value, "value read back");
  // What was written reads the same after the text is read anew.
  fuzz::Check(ProfileFile(file.Text()).Get(section, key) == value, "value read back from text");
  return 0;
}
