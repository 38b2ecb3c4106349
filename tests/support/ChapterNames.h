// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

namespace quorvel::test {

// How a book names chapter n (1 to 199) in Chinese numerals: 九, 十, 十一, 二十, 一百, 一百零一.
inline std::string ChineseNumber(int n) {
  static const char* const kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
  std::string text;
  if (n >= 100) {
    text = "一百";
    n -= 100;
    if (n > 0 && n < 10) return text + "零" + kDigits[n];
    if (n >= 10 && n < 20) text += "一";  // 一百一十, not 一百十
  }
  if (n >= 20) text += kDigits[n / 10];
  if (n >= 10) text += "十";
  return text + kDigits[n % 10];
}

}  // namespace quorvel::test
