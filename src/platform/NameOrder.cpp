// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/NameOrder.h"

#include <QChar>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

#include "platform/Ascii.h"
#include "platform/Utf8.h"

namespace quorvel {
namespace {

// A digit of a name: ASCII or full-width (as an IME types them), or -1.
int DigitValue(char32_t c) {
  if (IsAsciiDigit(c)) return static_cast<int>(c - U'0');
  if (c >= U'\uFF10' && c <= U'\uFF19') return static_cast<int>(c - U'\uFF10');
  return -1;
}

// What a character of a Chinese numeral stands for: a digit, or a unit (a power of ten).
struct NumeralChar {
  char32_t c;
  int digit;  // -1 for a unit
  int power;  // of the unit
};

// The everyday and the financial forms, and the traditional ones of the same numbers.
constexpr NumeralChar kNumeralChars[] = {
    {U'〇', 0, 0},  {U'零', 0, 0},  {U'一', 1, 0},  {U'壹', 1, 0},  {U'二', 2, 0},  {U'贰', 2, 0},
    {U'貳', 2, 0},  {U'两', 2, 0},  {U'兩', 2, 0},  {U'三', 3, 0},  {U'叁', 3, 0},  {U'參', 3, 0},
    {U'四', 4, 0},  {U'肆', 4, 0},  {U'五', 5, 0},  {U'伍', 5, 0},  {U'六', 6, 0},  {U'陆', 6, 0},
    {U'陸', 6, 0},  {U'七', 7, 0},  {U'柒', 7, 0},  {U'八', 8, 0},  {U'捌', 8, 0},  {U'九', 9, 0},
    {U'玖', 9, 0},  {U'十', -1, 1}, {U'拾', -1, 1}, {U'百', -1, 2}, {U'佰', -1, 2}, {U'千', -1, 3},
    {U'仟', -1, 3}, {U'万', -1, 4}, {U'萬', -1, 4}, {U'亿', -1, 8}, {U'億', -1, 8},
};

// The entry of a numeral character (which c must be).
const NumeralChar& FindNumeral(char32_t c) {
  return *std::find_if(std::begin(kNumeralChars), std::end(kNumeralChars),
                       [c](const NumeralChar& n) { return n.c == c; });
}

enum class RunKind { None, Digits, Numeral };

RunKind KindOf(char32_t c) {
  // Asked of every character compared: one bit each, all numerals lying in the BMP.
  static const std::bitset<0x10000> numerals = [] {
    std::bitset<0x10000> bits;
    for (const NumeralChar& n : kNumeralChars) bits.set(n.c);
    return bits;
  }();
  if (DigitValue(c) >= 0) return RunKind::Digits;
  if (c < numerals.size() && numerals.test(c)) return RunKind::Numeral;
  return RunKind::None;
}

// The end of the run of characters of kind that starts at i.
std::size_t RunEnd(std::u32string_view key, std::size_t i, RunKind kind) {
  while (i < key.size() && KindOf(key[i]) == kind) ++i;
  return i;
}

// Saturating arithmetic: a numeral past 2^64 - 1 stands for that number, never wraps around.
std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}
std::uint64_t Multiply(std::uint64_t a, std::uint64_t b) {
  std::uint64_t r;
  return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}
std::uint64_t PowerOfTen(int power) {
  std::uint64_t r = 1;
  for (int i = 0; i < power; ++i) r *= 10;
  return r;
}

// The value of a Chinese numeral with units (一百零一, 两千, 十一, 一万零五): the digits before
// a unit count it (none: once, as in 十一), 万 and 亿 multiply all that stands before them down
// to the last larger unit (a bare one: what stands before it, as in 万万), and a zero only
// keeps a place.
std::uint64_t NumeralWithUnits(std::u32string_view run) {
  std::uint64_t yi = 0;     // the part counted in 亿
  std::uint64_t wan = 0;    // in 万, below 亿
  std::uint64_t small = 0;  // below 万
  std::uint64_t digits = 0;
  bool hasDigits = false;
  for (const char32_t c : run) {
    const NumeralChar& n = FindNumeral(c);
    if (n.digit >= 0) {
      digits = Add(Multiply(digits, 10), static_cast<std::uint64_t>(n.digit));
      hasDigits = true;
      continue;
    }
    if (n.power < 4) {
      small = Add(small, Multiply(hasDigits ? digits : 1, PowerOfTen(n.power)));
    } else if (n.power == 4) {
      const std::uint64_t below = Add(small, digits);
      wan = below > 0 ? Add(wan, Multiply(below, PowerOfTen(4)))
                      : Multiply(wan > 0 ? wan : 1, PowerOfTen(4));
      small = 0;
    } else {
      const std::uint64_t below = Add(Add(wan, small), digits);
      yi = Multiply(below > 0 ? Add(yi, below) : (yi > 0 ? yi : 1), PowerOfTen(8));
      wan = small = 0;
    }
    digits = 0;
    hasDigits = false;
  }
  return Add(Add(yi, wan), Add(small, digits));
}

// The number a run of digits or of numeral characters stands for, as decimal digits without
// leading zeros ("0" for zero). A numeral without units is read digit by digit (二〇二三).
std::string RunValue(std::u32string_view run, RunKind kind) {
  std::string value;
  bool units = false;
  for (const char32_t c : run) {
    const int digit = kind == RunKind::Digits ? DigitValue(c) : FindNumeral(c).digit;
    if (digit < 0) {
      units = true;
      break;
    }
    if (digit > 0 || !value.empty()) value += static_cast<char>('0' + digit);
  }
  if (units) value = std::to_string(NumeralWithUnits(run));
  return value.empty() ? "0" : value;
}

// Compares two numbers of decimal digits without leading zeros: the longer is the larger,
// then digit by digit. Any length works, no number can overflow.
int CompareValues(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return a.compare(b);
}

// Where a number stands among the other characters: where ASCII digits stand, after spaces and
// most punctuation, before letters and ideographs. One place for every number keeps the order
// total: 二 (U+4E8C) and 10 would otherwise fall on either side of a letter.
constexpr char32_t kNumberPlace = U'0';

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
    const RunKind kindA = natural_ ? KindOf(keyA[i]) : RunKind::None;
    const RunKind kindB = natural_ ? KindOf(keyB[j]) : RunKind::None;
    if (kindA != RunKind::None && kindB != RunKind::None) {
      const std::size_t endA = RunEnd(keyA, i, kindA), endB = RunEnd(keyB, j, kindB);
      if (const int c = CompareValues(RunValue(keyA.substr(i, endA - i), kindA),
                                      RunValue(keyB.substr(j, endB - j), kindB))) {
        return c;
      }
      i = endA;
      j = endB;
      continue;
    }
    const char32_t charA = kindA == RunKind::None ? keyA[i] : kNumberPlace;
    const char32_t charB = kindB == RunKind::None ? keyB[j] : kNumberPlace;
    if (charA != charB) return charA < charB ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < keyA.size()) return 1;
  if (j < keyB.size()) return -1;
  // Names that differ only in case, in leading zeros or in how a number is written keep one
  // order, whatever the listing.
  return a.compare(b);
}

bool NameOrder::Less(std::string_view a, std::string_view b) const {
  return Compare(Key(a), a, Key(b), b) < 0;
}

}  // namespace quorvel
