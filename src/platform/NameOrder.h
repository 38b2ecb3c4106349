// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"

namespace quorvel {

// The order in which a folder's entries are taken. By name is how Windows lists a folder on
// NTFS: letters compared without case, so a tree converts in the same order on every file
// system (ext4 lists in hash order). Natural order is how file managers show names: numbers
// compare by their value, so ch2 comes before ch10 and 第2章 before 第10章. A number is a run of
// digits (ASCII or full-width) or of Chinese numeral characters (第十一章 is 11, 第一百零一章 101,
// 二〇二三 without units 2023), so 第九章 comes before 第十章 and 第2章 before 第十章.
class NameOrder {
 public:
  static NameOrder ByName(CodePage cp) { return NameOrder(std::move(cp), false); }
  static NameOrder Natural(CodePage cp) { return NameOrder(std::move(cp), true); }

  bool natural() const { return natural_; }

  // Whether name a comes before name b: code point by code point after simple upper-casing
  // (numbers by value in natural order, placed among the other characters where the digits
  // are), ties by bytes. Names are narrow strings.
  bool Less(std::string_view a, std::string_view b) const;

  // Sorts items by the name that name(item) gives.
  template <typename Item, typename Name>
  void Sort(std::vector<Item>& items, Name name) const;

  // What names are compared by: the code points of a name, upper-cased.
  std::u32string Key(std::string_view name) const;
  // Compares two names with their keys: below, equal to or above zero.
  int Compare(std::u32string_view keyA, std::string_view a, std::u32string_view keyB,
              std::string_view b) const;

 private:
  NameOrder(CodePage cp, bool natural) : cp_(std::move(cp)), natural_(natural) {}

  CodePage cp_;
  bool natural_;
};

template <typename Item, typename Name>
void NameOrder::Sort(std::vector<Item>& items, Name name) const {
  // Keys once per item, not once per comparison: decoding a name costs more than comparing.
  struct Keyed {
    std::u32string key;
    Item item;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (Item& item : items) {
    std::u32string key = Key(name(item));
    keyed.push_back(Keyed{std::move(key), std::move(item)});
  }
  std::sort(keyed.begin(), keyed.end(), [&](const Keyed& x, const Keyed& y) {
    return Compare(x.key, name(x.item), y.key, name(y.item)) < 0;
  });
  items.clear();
  for (Keyed& k : keyed) items.push_back(std::move(k.item));
}

}  // namespace quorvel
