// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/ProfileFile.h"

#include "platform/StringList.h"

namespace quorvel {
namespace {

// Only spaces and tabs, not all ASCII white space: the text is cut into lines first, and any
// other control byte belongs to the name or value it stands in.
std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The name of a section header line "[name]", or nothing for other lines.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  const std::size_t close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(1, close - 1));
}

// The key of a "key=value" line; comment lines (";") have none.
std::optional<std::string_view> KeyName(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  if (trimmed.empty() || trimmed.front() == ';') return std::nullopt;
  const std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return TrimBlanks(line.substr(0, eq));
}

// What a value's line holds after the "=", as read: without the blanks around it and without
// one pair of quotes around all of it.
std::string_view ValueAsRead(std::string_view afterEquals) {
  std::string_view value = TrimBlanks(afterEquals);
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

bool FitsOnOneLine(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsName(std::string_view name, std::string_view forbidden) {
  return !name.empty() && FitsOnOneLine(name) && TrimBlanks(name) == name && name.front() != ';' &&
         name.find_first_of(forbidden) == std::string_view::npos;
}

}  // namespace

ProfileFile::ProfileFile(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    std::size_t next = end;
    if (next < text.size() && text[next] == '\r') ++next;
    if (next < text.size() && text[next] == '\n') ++next;
    lines_.push_back(Line{std::string(text.substr(start, end - start)),
                          std::string(text.substr(end, next - end))});
    start = next;
  }
}

std::optional<std::size_t> ProfileFile::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    const std::optional<std::string_view> name = SectionName(lines_[i].content);
    if (name && SameTextAscii(*name, section)) return i;
  }
  return std::nullopt;
}

std::optional<std::size_t> ProfileFile::FindKey(std::size_t header, std::string_view key) const {
  for (std::size_t i = header + 1; i < lines_.size() && !SectionName(lines_[i].content); ++i) {
    const std::optional<std::string_view> name = KeyName(lines_[i].content);
    if (name && SameTextAscii(*name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> ProfileFile::Get(std::string_view section, std::string_view key) const {
  const std::optional<std::size_t> header = FindSection(section);
  if (!header) return std::nullopt;
  const std::optional<std::size_t> at = FindKey(*header, key);
  if (!at) return std::nullopt;
  const std::string& line = lines_[*at].content;
  return std::string(ValueAsRead(std::string_view(line).substr(line.find('=') + 1)));
}

bool ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  if (!IsName(section, "[]") || !IsName(key, "=[]") || !FitsOnOneLine(value)) return false;
  const std::string stored =
      ValueAsRead(value) == value ? std::string(value) : "\"" + std::string(value) + "\"";
  const std::string keyLine = std::string(key) + "=" + stored;
  // New lines end as Windows ends them; a last line without a break gets one first.
  const auto endLastLine = [this](std::size_t i) {
    if (lines_[i].lineBreak.empty()) lines_[i].lineBreak = "\r\n";
  };
  const std::optional<std::size_t> header = FindSection(section);
  if (!header) {
    if (!lines_.empty()) endLastLine(lines_.size() - 1);
    lines_.push_back(Line{"[" + std::string(section) + "]", "\r\n"});
    lines_.push_back(Line{keyLine, "\r\n"});
    return true;
  }
  if (const std::optional<std::size_t> at = FindKey(*header, key)) {
    std::string& line = lines_[*at].content;
    line = line.substr(0, line.find('=') + 1) + stored;
    return true;
  }
  // After the last line of the section that is not blank.
  std::size_t last = *header;
  for (std::size_t i = *header + 1; i < lines_.size() && !SectionName(lines_[i].content); ++i) {
    if (!TrimBlanks(lines_[i].content).empty()) last = i;
  }
  endLastLine(last);
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(last) + 1, Line{keyLine, "\r\n"});
  return true;
}

std::string ProfileFile::Text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.content;
    text += line.lineBreak;
  }
  return text;
}

}  // namespace quorvel
