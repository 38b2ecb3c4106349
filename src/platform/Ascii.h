#pragma once

#include <string>
#include <string_view>

// ASCII letter case, the only case that names in HTML, CSS, INI files and encodings ignore.
namespace quorvel {

constexpr bool IsAsciiDigit(char32_t c) {
  return c >= U'0' && c <= U'9';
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

}  // namespace quorvel
