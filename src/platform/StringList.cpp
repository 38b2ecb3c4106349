// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/StringList.h"

#include <algorithm>
#include <cstring>

#include "platform/FileSystem.h"

namespace quorvel {
namespace {

// Calls line with each line of text: CR LF, a lone CR and a lone LF each end a line; a line
// break at the very end starts no line.
template <typename Line>
void ForEachLine(std::string_view text, Line&& line) {
  if (text.empty()) return;
  const char* const end = text.data() + text.size();
  const auto next = [end](const char* from, char c) {
    const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
    return found != nullptr ? static_cast<const char*>(found) : end;
  };
  // Found with memchr, each kind of break is looked for again only once passed: a text of CRs
  // alone (or LFs alone) is not searched to its end at every line.
  const char* start = text.data();
  const char* cr = next(start, '\r');
  const char* lf = next(start, '\n');
  while (start < end) {
    if (cr < start) cr = next(start, '\r');
    if (lf < start) lf = next(start, '\n');
    const char* const lineEnd = std::min(cr, lf);
    line(std::string_view(start, static_cast<std::size_t>(lineEnd - start)));
    if (lineEnd == end) break;
    start = lineEnd + ((*lineEnd == '\r' && lineEnd + 1 < end && lineEnd[1] == '\n') ? 2 : 1);
  }
}

}  // namespace

void StringList::Insert(std::size_t index, std::string item) {
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void StringList::AddStrings(const StringList& other) {
  items_.insert(items_.end(), other.items_.begin(), other.items_.end());
}

std::string StringList::Text(std::string_view lineEnd) const {
  return TextAfter({}, lineEnd);
}

std::string StringList::TextAfter(std::string_view start, std::string_view lineEnd) const {
  std::size_t size = start.size();
  for (const std::string& item : items_) size += item.size() + lineEnd.size();
  std::string text;
  text.reserve(size);
  text += start;
  for (const std::string& item : items_) {
    text += item;
    text += lineEnd;
  }
  return text;
}

void StringList::SetText(std::string_view text) {
  items_.clear();
  ForEachLine(text, [&](std::string_view line) { items_.emplace_back(line); });
}

std::string StringList::TextOf(std::string_view text, std::string_view lineEnd,
                               std::string_view start) {
  // Sized at once, from the lines' ends that memchr finds, not by looking at every byte.
  std::size_t size = start.size();
  ForEachLine(text, [&](std::string_view line) { size += line.size() + lineEnd.size(); });
  std::string out(size, '\0');
  char* to = std::copy(start.begin(), start.end(), out.data());
  ForEachLine(text, [&](std::string_view line) {
    to = std::copy(lineEnd.begin(), lineEnd.end(), std::copy(line.begin(), line.end(), to));
  });
  return out;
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
  fs.WriteFile(path, TextAfter(start, "\r\n"));
}

}  // namespace quorvel
