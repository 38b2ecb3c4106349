#include "platform/NameOrder.h"

#include <QChar>

#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace quorvel {
namespace {

// The end of the run of ASCII digits that starts at i.
std::size_t DigitRunEnd(std::u32string_view key, std::size_t i) {
  while (i < key.size() && IsAsciiDigit(key[i])) ++i;
  return i;
}

// Compares two runs of digits by their value: leading zeros do not count, then the longer
// run is the larger number, then digit by digit. Any length works, no number can overflow.
int CompareDigitRuns(std::u32string_view a, std::u32string_view b) {
  while (a.size() > 1 && a.front() == U'0') a.remove_prefix(1);
  while (b.size() > 1 && b.front() == U'0') b.remove_prefix(1);
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

}  // namespace

std::u32string NameOrder::Key(std::string_view name) const {
  // Bytes that are no character of the code page come back as escapes (ill-formed UTF-8,
  // each byte of which gets a unit of its own below), so that each name keeps a key of its own
  // in the order of its bytes.
  const std::string utf8 = cp_.kind() == CodePage::Kind::Utf8 ? std::string() : cp_.ToUtf8(name);
  const std::string_view text = cp_.kind() == CodePage::Kind::Utf8 ? name : utf8;
  std::u32string key;
  key.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    char32_t c = NextCodePoint(text, pos);
    // An invalid byte gets a unit of the surrogate range, which no character takes.
    if (c == 0xFFFD && Utf8SequenceLength(text, start) == 0) {
      c = 0xDC00 + static_cast<unsigned char>(text[start]);
    }
    key.push_back(QChar::toUpper(c));
  }
  return key;
}

int NameOrder::Compare(std::u32string_view keyA, std::string_view a, std::u32string_view keyB,
                       std::string_view b) const {
  std::size_t i = 0, j = 0;
  while (i < keyA.size() && j < keyB.size()) {
    if (natural_ && IsAsciiDigit(keyA[i]) && IsAsciiDigit(keyB[j])) {
      const std::size_t endA = DigitRunEnd(keyA, i), endB = DigitRunEnd(keyB, j);
      if (const int c = CompareDigitRuns(keyA.substr(i, endA - i), keyB.substr(j, endB - j))) {
        return c;
      }
      i = endA;
      j = endB;
      continue;
    }
    if (keyA[i] != keyB[j]) return keyA[i] < keyB[j] ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < keyA.size()) return 1;
  if (j < keyB.size()) return -1;
  // Names that differ only in case (or in leading zeros) keep one order, whatever the listing.
  return a.compare(b);
}

bool NameOrder::Less(std::string_view a, std::string_view b) const {
  return Compare(Key(a), a, Key(b), b) < 0;
}

}  // namespace quorvel
