// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/NameOrder.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "support/ChapterNames.h"

namespace quorvel {
namespace {

struct OrderCase {
  std::string first;
  std::string second;
  bool natural;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.first << " before " << c.second << (c.natural ? " (natural)" : " (by name)");
}

class NameOrderTest : public testing::TestWithParam<OrderCase> {};

TEST_P(NameOrderTest, TheFirstNameComesFirst) {
  const OrderCase& c = GetParam();
  const NameOrder order =
      c.natural ? NameOrder::Natural(CodePage::Utf8()) : NameOrder::ByName(CodePage::Utf8());
  EXPECT_TRUE(order.Less(c.first, c.second));
  EXPECT_FALSE(order.Less(c.second, c.first));
}

INSTANTIATE_TEST_SUITE_P(
    Table, NameOrderTest,
    testing::Values(
        // Letters compare without case, after upper-casing: "_" (5F) comes after "A" (41).
        OrderCase{"Apple.html", "banana.html", false}, OrderCase{"apple", "Banana", false},
        OrderCase{"a.htm", "_a.htm", false}, OrderCase{"Z.htm", "_a.htm", false},
        // Beyond ASCII too, then ties by bytes.
        OrderCase{"é1", "É2", false}, OrderCase{"A.htm", "a.htm", false},
        OrderCase{"É", "é", false},
        // Digits by character in name order, by value in natural order.
        OrderCase{"ch10", "ch2", false}, OrderCase{"ch2", "ch10", true},
        OrderCase{"第2章", "第10章", true}, OrderCase{"Apple", "banana", true},
        OrderCase{"ch2a", "ch2b", true}, OrderCase{"ch2", "ch2a", true},
        OrderCase{"v1.9", "v1.10", true}, OrderCase{"9", "a", true},
        // Equal values keep one order by their bytes; no run of digits is too long.
        OrderCase{"ch01", "ch1", true},
        OrderCase{"x99999999999999999999999", "x100000000000000000000000", true},
        OrderCase{"x007", "x8", true},
        // Chinese numerals by value, with units or digit by digit, against digits too.
        OrderCase{"第九章", "第十章", true}, OrderCase{"第十章", "第十一章", true},
        OrderCase{"第十一章", "第一百零一章", true}, OrderCase{"第一百章", "第一百零一章", true},
        OrderCase{"第十章", "第一百章", true}, OrderCase{"第一百章", "第十章", false},
        OrderCase{"第2章", "第十章", true}, OrderCase{"第十章", "第11章", true},
        OrderCase{"第九十九章", "第100章", true}, OrderCase{"二〇〇九年", "二〇二三年", true},
        OrderCase{"二〇二三年", "2024年", true}, OrderCase{"第两千章", "第2001章", true},
        OrderCase{"第一万章", "第一万零五章", true}, OrderCase{"第壹佰章", "第一百零一章", true},
        OrderCase{"第三亿章", "第三亿零一章", true}, OrderCase{"第九千九百万章", "第一亿章", true},
        // Full-width digits as an IME types them.
        OrderCase{"第２章", "第１０章", true}, OrderCase{"第９章", "第10章", true},
        // One numeral character in a word is a number all the same.
        OrderCase{"一个人", "两个人", true}, OrderCase{"三个人", "十个人", true},
        // Numbers stand where the digits do: after a space, before letters and ideographs.
        OrderCase{"第 章", "第一章", true}, OrderCase{"第二章", "第A章", true},
        OrderCase{"第10章", "第A章", true}, OrderCase{"第十章", "第章", true},
        OrderCase{"第十章", "第十节", true},
        // The same number written otherwise keeps one order by the bytes.
        OrderCase{"第2章", "第二章", true}, OrderCase{"第02章", "第2章", true},
        OrderCase{"第2章", "第２章", true}, OrderCase{"第一百零一章", "第壹佰零壹章", true}),
    test::CaseName());

// Every order a sort may ask for is one total order: were numbers placed by their first
// character, 第二章 < 第10章 by value, 第10章 < 第A章 by "1" and 第A章 < 第二章 by code point
// would go round in a circle.
TEST(NameOrderTest, NamesWithNumbersOfEveryKindFormOneTotalOrder) {
  const std::vector<std::string> names = {"第二章",
                                          "第10章",
                                          "第A章",
                                          "第 章",
                                          "第章",
                                          "第2章",
                                          "第０２章",
                                          "一个人",
                                          "两个人",
                                          "abc",
                                          "1",
                                          "十",
                                          "零",
                                          "〇",
                                          "亿亿亿亿",
                                          "亿亿亿",
                                          "99999999999999999999999",
                                          "一九八四",
                                          "第十一章",
                                          "第一百零一章",
                                          "章",
                                          "第",
                                          "第1",
                                          "第一"};
  const NameOrder order = NameOrder::Natural(CodePage::Utf8());
  for (const std::string& a : names) {
    EXPECT_FALSE(order.Less(a, a)) << a;
    for (const std::string& b : names) {
      if (a != b) {
        EXPECT_NE(order.Less(a, b), order.Less(b, a)) << a << " " << b;
      }
      for (const std::string& c : names) {
        if (order.Less(a, b) && order.Less(b, c)) {
          EXPECT_TRUE(order.Less(a, c)) << a << " " << b << " " << c;
        }
      }
    }
  }
}

struct NumeralCase {
  std::string numeral;
  std::string digits;
};

void PrintTo(const NumeralCase& c, std::ostream* os) {
  *os << c.numeral << " = " << c.digits;
}

class NumeralValueTest : public testing::TestWithParam<NumeralCase> {};

// Without bytes to break the tie, a numeral and its digits are the same name.
TEST_P(NumeralValueTest, ANumeralIsWorthItsDigits) {
  const NumeralCase& c = GetParam();
  const NameOrder order = NameOrder::Natural(CodePage::Utf8());
  EXPECT_EQ(order.Compare(order.Key(c.numeral), "", order.Key(c.digits), ""), 0);
  EXPECT_LT(order.Compare(order.Key(c.numeral), "", order.Key(c.digits + "1"), ""), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NumeralValueTest,
    testing::Values(NumeralCase{"一百零一", "101"}, NumeralCase{"十一", "11"},
                    NumeralCase{"十", "10"}, NumeralCase{"二十", "20"},
                    NumeralCase{"一百一十", "110"}, NumeralCase{"两千", "2000"},
                    NumeralCase{"一千〇五", "1005"}, NumeralCase{"二〇二三", "2023"},
                    NumeralCase{"零五", "5"}, NumeralCase{"〇", "0"}, NumeralCase{"百", "100"},
                    NumeralCase{"一万零五", "10005"}, NumeralCase{"十万", "100000"},
                    NumeralCase{"一百万", "1000000"}, NumeralCase{"三亿五千万", "350000000"},
                    NumeralCase{"一万亿", "1000000000000"}, NumeralCase{"万万", "100000000"},
                    NumeralCase{"亿亿", "10000000000000000"}, NumeralCase{"壹仟贰佰叁拾肆", "1234"},
                    NumeralCase{"柒万捌仟", "78000"}, NumeralCase{"２０２３", "2023"},
                    // Past 2^64 - 1 a numeral stands for that number; digits never overflow.
                    NumeralCase{"亿亿亿", "18446744073709551615"},
                    NumeralCase{"一二三四五六七八九〇一二三四五六七八九〇一二三",
                                "12345678901234567890123"}),
    test::CaseName());

TEST(NameOrderTest, GbkNamesCompareByTheirCharacters) {
  // 第 is D7 DA in GBK and 章 D5 C2: by bytes 章 would come first, by code point (U+7B2C,
  // U+7AE0) too; a Latin letter after a digit tells the code page's reading apart.
  const CodePage gbk = CodePage::Gbk();
  const std::string di = gbk.FromUtf8("第"), zhang = gbk.FromUtf8("章");
  const NameOrder order = NameOrder::Natural(gbk);
  EXPECT_TRUE(order.Less(di + "2" + zhang, di + "10" + zhang));
  EXPECT_EQ(order.Key(di + "a"), (std::u32string{U'\u7B2C', U'A'}));
}

// Names read from the disk come in the locale's code page: GBK names sort as their UTF-8 forms.
TEST(NameOrderTest, ChaptersInChineseNumeralsSortAlikeInGbkAndUtf8) {
  std::vector<std::string> sorted;
  for (int n = 1; n <= 101; ++n) sorted.push_back("第" + test::ChineseNumber(n) + "章.html");
  for (const CodePage& cp : {CodePage::Utf8(), CodePage::Gbk(), CodePage::Gb18030()}) {
    std::vector<std::string> names;
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) names.push_back(cp.FromUtf8(*it));
    NameOrder::Natural(cp).Sort(names, [](const std::string& n) -> std::string_view { return n; });
    std::vector<std::string> back;
    for (const std::string& name : names) back.push_back(cp.ToUtf8(name));
    EXPECT_EQ(back, sorted) << cp.name();
  }
}

TEST(NameOrderTest, SortsEveryNameIntoOneOrderWhateverItStartsFrom) {
  const std::vector<std::string> sorted = {"A.htm", "a.htm", "b", "ch1",
                                           "ch2",   "ch10",  "ÿ", std::string("\xff")};
  std::vector<std::string> names(sorted.rbegin(), sorted.rend());
  NameOrder::Natural(CodePage::Utf8()).Sort(names, [](const std::string& n) -> std::string_view {
    return n;
  });
  EXPECT_EQ(names, sorted);
}

}  // namespace
}  // namespace quorvel
