// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

// Generated pages for the benchmarks: reproducible from a seed, shaped like saved portal
// pages (a style sheet, a script, a menu, a table, paragraphs of Chinese text).

#include <random>
#include <string>
#include <vector>

#include "platform/CodePage.h"

namespace quorvel {

// Chinese words for the generated text.
inline const std::vector<std::string> kWords = {"\xE6\x96\xB0\xE9\x97\xBB",
                                         "\xE4\xB8\xAD\xE5\x9B\xBD",
                                         "\xE7\xBB\x8F\xE6\xB5\x8E",
                                         "\xE5\x8F\x91\xE5\xB1\x95",
                                         "\xE5\xB8\x82\xE5\x9C\xBA",
                                         "\xE6\x8A\x80\xE6\x9C\xAF",
                                         "\xE7\xA4\xBE\xE4\xBC\x9A",
                                         "\xE6\x96\x87\xE5\x8C\x96",
                                         "\xE6\x95\x99\xE8\x82\xB2",
                                         "\xE4\xBD\x93\xE8\x82\xB2",
                                         "\xE5\x81\xA5\xE5\xBA\xB7",
                                         "\xE6\x97\x85\xE6\xB8\xB8",
                                         "\xEF\xBC\x8C",
                                         "\xE3\x80\x82",
                                         "2026",
                                         "Quorvel"};

// Every call draws from the one mt19937 seeded in the constructor, so the same seed and the same
// sequence of calls give the same pages; an added Words call shifts every page that follows.
class PageMaker {
 public:
  explicit PageMaker(unsigned seed) : random_(seed) {}

  // Joins n words drawn uniformly from kWords with no separator between them; an n of zero or less
  // gives an empty string.
  std::string Words(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += kWords[Pick(kWords.size())];
    return s;
  }

  // A page of about size bytes of UTF-8, in GBK when gbk is set.
  std::string Page(std::size_t size, bool gbk) {
    // The declared charset follows the gbk flag, while the text itself is built in UTF-8 and
    // converted only at the end.
    std::string p = std::string("<!DOCTYPE html><html><head><meta charset=") +
                    (gbk ? "gb2312" : "utf-8") + "><title>" + Words(4) + "</title><style>";
    // Forty descendant rules of the form .cI .dJ, with J drawn from 0 to 19 as the cells' classes
    // are, so some cells can match; every seventh rule (i = 0, 7, ..., 35) hides what it matches.
    for (int i = 0; i < 40; ++i) {
      p += ".c" + std::to_string(i) + " ." + "d" + std::to_string(Pick(20)) + "{color:#333;" +
           (i % 7 == 0 ? "display:none" : "margin:0") + "}";
    }
    p += "@media print{.menu{display:none}} #nav li{display:inline-block}</style>"
         "<script>var data=[1,2,3];function f(a){return a<3&&a>0;}</script></head><body>"
         "<ul id=nav class=menu>";
    for (int i = 0; i < 12; ++i)
      p += "<li><a href='/c" + std::to_string(i) + "'>" + Words(2) + "</a>";
    // The head and the twenty-row table are always written, so a small size still gives at least
    // this much.
    p += "</ul><table class=c1>";
    for (int r = 0; r < 20; ++r) {
      p += "<tr>";
      for (int c = 0; c < 4; ++c) {
        p += "<td class=d" + std::to_string(Pick(20)) + "><span>" + Words(3) + "</span></td>";
      }
      p += "</tr>\n";
    }
    p += "</table>";
    // Whole div blocks are added until size is reached, so the page exceeds size by up to one
    // block plus the closing tags.
    while (p.size() < size) {
      p += "<div class='c" + std::to_string(Pick(40)) + "'><p>" + Words(12) + " <b>" + Words(2) +
           "</b>&nbsp;" + Words(8) + "<br>" + Words(6) + "</p></div>\n";
    }
    p += "</body></html>";
    // size bounds only the UTF-8 length; the length after conversion to GBK may differ.
    return gbk ? CodePage::Gb18030().FromUtf8(p) : p;
  }

 private:
  // Uniform over 0 to n - 1; n must be at least 1, since n - 1 wraps to the largest size_t when n
  // is 0.
  std::size_t Pick(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
  }
  std::mt19937 random_;
};

}  // namespace quorvel
