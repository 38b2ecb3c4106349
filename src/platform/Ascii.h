// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

// ASCII classes and letter case, the only case that names in HTML, CSS, INI files and
// encodings ignore. The tests take code points, so that bytes and decoded text share them.
namespace quorvel {

constexpr bool IsAsciiDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
}
constexpr bool IsAsciiLower(char32_t c) {
  return c >= U'a' && c <= U'z';
}
constexpr bool IsAsciiUpper(char32_t c) {
  return c >= U'A' && c <= U'Z';
}
constexpr bool IsAsciiAlpha(char32_t c) {
  return IsAsciiLower(c) || IsAsciiUpper(c);
}
constexpr bool IsAsciiHexDigit(char32_t c) {
  return IsAsciiDigit(c) || (c >= U'a' && c <= U'f') || (c >= U'A' && c <= U'F');
}
// The value of a hexadecimal digit; -1 for what is none.
constexpr int AsciiHexValue(char32_t c) {
  if (IsAsciiDigit(c)) return static_cast<int>(c - U'0');
  if (c >= U'a' && c <= U'f') return static_cast<int>(c - U'a' + 10);
  if (c >= U'A' && c <= U'F') return static_cast<int>(c - U'A' + 10);
  return -1;
}

// ASCII white space as the HTML and Encoding standards define it: TAB, LF, FF, CR and SPACE.
// Not CSS's, which its tokenizer reads after turning CR and FF into LF.
constexpr bool IsAsciiWhitespace(char32_t c) {
  return c == U'\t' || c == U'\n' || c == U'\f' || c == U'\r' || c == U' ';
}

constexpr std::string_view TrimAsciiWhitespace(std::string_view s) {
  while (!s.empty() && IsAsciiWhitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiWhitespace(s.back())) s.remove_suffix(1);
  return s;
}

constexpr char AsciiLower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}
constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

inline std::string AsciiLowerCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = AsciiLower(c);
  return r;
}

// The same text but for the case of ASCII letters; other bytes compare exactly.
constexpr bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The words of a list separated by ASCII white space (an HTML class or rel attribute), one at a
// time.
class AsciiWords {
 public:
  constexpr explicit AsciiWords(std::string_view list) : rest_(list) {}

  // The next word; empty after the last.
  constexpr std::string_view Next() {
    std::size_t start = 0;
    while (start < rest_.size() && IsAsciiWhitespace(rest_[start])) ++start;
    std::size_t end = start;
    while (end < rest_.size() && !IsAsciiWhitespace(rest_[end])) ++end;
    const std::string_view word = rest_.substr(start, end - start);
    rest_.remove_prefix(end);
    return word;
  }

 private:
  std::string_view rest_;
};

// Whether such a list holds word; ignoreCase compares ASCII letters without case.
constexpr bool HasAsciiWord(std::string_view list, std::string_view word, bool ignoreCase) {
  AsciiWords words(list);
  for (std::string_view w = words.Next(); !w.empty(); w = words.Next()) {
    if (ignoreCase ? SameTextAscii(w, word) : w == word) return true;
  }
  return false;
}

}  // namespace quorvel
