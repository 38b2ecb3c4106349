#include "platform/NameOrder.h"

#include <gtest/gtest.h>

#include "support/CaseName.h"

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
        OrderCase{"x007", "x8", true}),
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
