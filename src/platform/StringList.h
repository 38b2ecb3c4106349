// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Ascii.h"

namespace quorvel {

class FileSystem;

// An ordered list of narrow strings, with the text form of the platform's string list: every
// item followed by CR LF.
class StringList {
 public:
  StringList() = default;

  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const std::string& operator[](std::size_t i) const { return items_[i]; }
  std::string& operator[](std::size_t i) { return items_[i]; }
  const std::vector<std::string>& Items() const { return items_; }

  void Add(std::string item) { items_.push_back(std::move(item)); }
  void Insert(std::size_t index, std::string item);
  void AddStrings(const StringList& other);
  void Clear() { items_.clear(); }

  // Every item followed by lineEnd (CR LF unless given), the last one included.
  std::string Text(std::string_view lineEnd = "\r\n") const;
  // Replaces the items with the lines of text: CR LF, a lone CR and a lone LF each end a line;
  // a line break at the very end adds no empty item.
  void SetText(std::string_view text);
  // The text form, after start, of the list that SetText(text) makes, without making it: each
  // line break becomes lineEnd, and a last line without one gets one.
  static std::string TextOf(std::string_view text, std::string_view lineEnd = "\r\n",
                            std::string_view start = {});

  // Index of the first item whose name part (text before the first "=") equals name, without
  // regard to ASCII letter case.
  std::optional<std::size_t> IndexOfName(std::string_view name) const;

  // Writes the text form after start (a byte-order mark, or nothing), replacing a file of that
  // name. Raises Error when the file cannot be created or written.
  void SaveToFile(FileSystem& fs, const std::string& path, std::string_view start = {}) const;

 private:
  // Text after start, in one string.
  std::string TextAfter(std::string_view start, std::string_view lineEnd) const;

  std::vector<std::string> items_;
};

}  // namespace quorvel
