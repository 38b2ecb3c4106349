// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/Iconv.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Each byte iconv cannot take becomes "?".
std::size_t Question(std::string_view, std::size_t, std::string& out) {
  out += '?';
  return 1;
}

TEST(IconvTest, ReplacesWhatCannotBeConvertedAndRefusesWithoutReplacement) {
  struct Case {
    const char* to;
    const char* from;
    std::string input;
    std::string replaced;
    std::optional<std::string> all;
  };
  const Case cases[] = {
      {"UTF-8", "GB18030", "\xd6\xd0", "\xe4\xb8\xad", "\xe4\xb8\xad"},
      {"UTF-8", "UTF-8", "a\xffz", "a?z", std::nullopt},
      {"ISO-8859-1", "UTF-8", "a\xe4\xb8\xad", "a???", std::nullopt},  // lacked: byte by byte
      {"UTF-8", "UTF-8", "a\xe4\xb8", "a??", std::nullopt},            // cut by the end
      // A conversion iconv does not know converts nothing, and never reaches iconv.
      {"UTF-8", "NO-SUCH-ENCODING", "ab", "??", std::nullopt},
  };
  for (const Case& c : cases) {
    Iconv conversion(c.to, c.from);
    EXPECT_EQ(conversion.Convert(c.input, Question), c.replaced) << c.from << " " << c.input;
    EXPECT_EQ(conversion.ConvertAll(c.input), c.all) << c.from << " " << c.input;
  }
}

}  // namespace
}  // namespace quorvel
