// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/StringList.h"

#include "platform/FileSystem.h"

namespace quorvel {

void StringList::Insert(std::size_t index, std::string item) {
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void StringList::AddStrings(const StringList& other) {
  items_.insert(items_.end(), other.items_.begin(), other.items_.end());
}

std::string StringList::Text(std::string_view lineEnd) const {
  std::size_t size = 0;
  for (const std::string& item : items_) size += item.size() + lineEnd.size();
  std::string text;
  text.reserve(size);
  for (const std::string& item : items_) {
    text += item;
    text += lineEnd;
  }
  return text;
}

void StringList::SetText(std::string_view text) {
  items_.clear();
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c != '\r' && c != '\n') {
      ++pos;
      continue;
    }
    items_.emplace_back(text.substr(start, pos - start));
    pos += (c == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
    start = pos;
  }
  if (start < text.size()) items_.emplace_back(text.substr(start));
}

std::optional<std::size_t> StringList::IndexOfName(std::string_view name) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const std::string_view item = items_[i];
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos && SameTextAscii(item.substr(0, eq), name)) return i;
  }
  return std::nullopt;
}

void StringList::SaveToFile(FileSystem& fs, const std::string& path, std::string_view start) const {
  if (start.empty()) {
    fs.WriteFile(path, Text());
  } else {
    fs.WriteFile(path, std::string(start) + Text());
  }
}

}  // namespace quorvel
