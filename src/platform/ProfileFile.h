// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The text of an INI file, read and changed as the Windows profile functions do: section and
// key names match without regard to ASCII case, a write replaces the value in place or adds
// the key at the end of its section, a missing section is added at the end, and every other
// byte of the file stays as it was.
class ProfileFile {
 public:
  explicit ProfileFile(std::string_view text);

  // The value of the first matching key of the first matching section, without the blanks
  // around it and without one pair of quotes around all of it.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  // Writes the value so that Get gives it back: inside double quotes when reading would change
  // it, as it is otherwise. A value with a line break or a NUL cannot stay on its line, nor can
  // a name that is empty, has blanks around it, starts with ";" or holds "[", "]" (or "=" in a
  // key): then the text stays as it was and the answer is false.
  bool Set(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;

 private:
  struct Line {
    std::string content;  // without its line break
    std::string lineBreak;
  };
  // Index of the section's header line, or nothing.
  std::optional<std::size_t> FindSection(std::string_view section) const;
  // Index of the key's line inside the section whose header is at index header.
  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;

  std::vector<Line> lines_;
};

}  // namespace quorvel
