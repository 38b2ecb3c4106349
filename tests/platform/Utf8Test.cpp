// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace quorvel {
namespace {

// The run's end found one sequence at a time, as the table of well-formed sequences reads.
std::size_t StepwiseEnd(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    const std::size_t n = Utf8SequenceLength(s, pos);
    if (n == 0) break;
    pos += n;
  }
  return pos;
}

TEST(WellFormedUtf8EndTest, StopsAtTheFirstByteThatStartsNoSequence) {
  struct Case {
    std::string text;
    std::size_t end;
  };
  const Case cases[] = {
      {"", 0},
      {"plain ascii text, longer than a word", 36},
      {"\xE4\xB8\xAD\xE6\x96\x87", 6},  // 中文
      {"abcdefgh\xE4\xB8\xAD", 11},     // CJK after a whole word
      {"abcdefg\xE4\xB8\xAD"
       "abcdefgh",
       18},             // across the word boundary
      {"\xE4\xB8", 0},  // cut by the end
      {"abc\xE4\xB8", 3},
      {"\xE4\xB8\x41", 0},  // not a continuation byte
      {"\xED\x9F\xBF", 3},  // last before the surrogates
      {"\xED\xA0\x80", 0},  // a surrogate
      {"\xE0\x9F\xBF", 0},  // overlong
      {"\xE0\xA0\x80", 3},
      {"\xEF\xBF\xBF", 3},
      {"\xC2\xA0", 2},
      {"\xC1\xBF", 0},  // overlong
      {"\xF0\x9F\x98\x80", 4},
      {"\xF4\x90\x80\x80", 0},  // beyond U+10FFFF
      {"\xF5\x80\x80\x80", 0},
      {"\x80", 0},
      {"ok\xFF", 2},
      {std::string("a\0b", 3), 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WellFormedUtf8End(c.text), c.end) << testing::PrintToString(c.text);
  }
  EXPECT_EQ(WellFormedUtf8End("\x80"
                              "abc",
                              1),
            4u);
}

// Random text of the bytes that matter (ASCII, leads, continuations, bytes never in UTF-8) and
// of whole sequences, well-formed or just not (CJK text, surrogates, overlongs), read from every
// start: the fast paths must agree with the table everywhere.
TEST(WellFormedUtf8EndTest, AgreesWithSteppingOneSequenceAtATime) {
  const std::string_view pieces[] = {"x",
                                     "x",
                                     "x",
                                     " ",
                                     "\x7F",
                                     "\x80",
                                     "\x8F",
                                     "\x90",
                                     "\x9F",
                                     "\xA0",
                                     "\xBF",
                                     "\xC0",
                                     "\xC2",
                                     "\xDF",
                                     "\xE0",
                                     "\xE4",
                                     "\xED",
                                     "\xEF",
                                     "\xF0",
                                     "\xF3",
                                     "\xF4",
                                     "\xF5",
                                     "\xFF",
                                     "\xE4\xB8\xAD",
                                     "\xE4\xB8\xAD",
                                     "\xE4\xB8\xAD",
                                     "\xEF\xBC\x8C",
                                     "\xE3\x80\x82",
                                     "\xE0\xA0\x80",
                                     "\xE0\x9F\xBF",
                                     "\xED\x9F\xBF",
                                     "\xED\xA0\x80",
                                     "\xEF\xBF\xBF",
                                     "\xE4\xB8",
                                     "\xC2\xA0",
                                     "\xF0\x9F\x98\x80",
                                     "\xF4\x90\x80\x80"};
  std::mt19937 random(25);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int length = static_cast<int>(random() % 120);
    // Mostly one kind a text, so that the runs the fast paths take are long enough: any
    // bytes, sequences, or well-formed CJK text with a rare fault, over blocks of 64 bytes.
    const int kind = static_cast<int>(random() % 3);
    const std::size_t from = kind == 0 ? 0 : 23;
    const std::size_t count = kind == 2 ? 5 : std::size(pieces) - from;
    for (int i = 0; i < length; ++i) {
      text += kind == 2 && random() % 200 == 0 ? pieces[random() % std::size(pieces)]
                                               : pieces[from + random() % count];
    }
    for (std::size_t pos = 0; pos <= text.size(); ++pos) {
      ASSERT_EQ(WellFormedUtf8End(text, pos), StepwiseEnd(text, pos))
          << testing::PrintToString(text) << " from " << pos;
    }
  }
}

}  // namespace
}  // namespace quorvel
