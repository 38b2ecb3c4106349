// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/TextEncoding.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// TextEncodingNamed matches a whole name once case, hyphens and underscores are dropped, so
// "UTF_8", "utf8" and "Utf-8-BOM" all resolve. Spaces are kept, so " gbk" fails. "-" drops to
// nothing and fails like the empty name, and "utf-8-bomb" fails because the name must match in
// full.
TEST(TextEncodingTest, NamesAreTakenWithoutCaseHyphenOrUnderscore) {
  // Each name is paired with the encoding expected, or with nullopt where it must be refused;
  // cp936 and gb2312 both read as Gbk.
  const std::pair<const char*, std::optional<TextEncoding>> cases[] = {
      {"locale", TextEncoding::Locale},
      {"LOCALE", TextEncoding::Locale},
      {"utf-8", TextEncoding::Utf8},
      {"UTF-8", TextEncoding::Utf8},
      {"utf8", TextEncoding::Utf8},
      {"UTF_8", TextEncoding::Utf8},
      {"utf-8-bom", TextEncoding::Utf8Bom},
      {"Utf-8-BOM", TextEncoding::Utf8Bom},
      {"utf8bom", TextEncoding::Utf8Bom},
      {"utf8-bom", TextEncoding::Utf8Bom},
      {"gbk", TextEncoding::Gbk},
      {"GBK", TextEncoding::Gbk},
      {"cp936", TextEncoding::Gbk},
      {"CP-936", TextEncoding::Gbk},
      {"gb2312", TextEncoding::Gbk},
      {"GB_2312", TextEncoding::Gbk},
      {"gb18030", TextEncoding::Gb18030},
      {"GB-18030", TextEncoding::Gb18030},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"utf-8 ", std::nullopt},
      {" gbk", std::nullopt},
      {"utf-16", std::nullopt},
      {"utf-8-bomb", std::nullopt},
      {"big5", std::nullopt},
      {"cp1252", std::nullopt},
  };
  // Streaming the name into the expectation shows which case failed.
  for (const auto& [name, encoding] : cases) EXPECT_EQ(TextEncodingNamed(name), encoding) << name;
}

// Pages are read in the encodings of the web, by any of their labels, and by the names
// --encoding takes for them.
TEST(TextEncodingTest, PageEncodingsAreTheWebsLabelsAndOurNames) {
  // Unlike TextEncodingNamed, this trims surrounding spaces (" gbk " gives "GBK") and takes the
  // web's labels ("latin1" gives "windows-1252"). It refuses "locale", "utf-8-bom" and
  // "replacement", as well as UTF-16 in either byte order and iso-2022-kr.
  const std::pair<const char*, std::optional<EncodingName>> cases[] = {
      {"gbk", "GBK"},
      {"GB2312", "GBK"},
      {"x-gbk", "GBK"},
      {"cp936", "GBK"},
      {"CP_936", "GBK"},
      {"gb18030", "gb18030"},
      {"GB-18030", "gb18030"},
      {"utf-8", "UTF-8"},
      {"utf8", "UTF-8"},
      {"UTF_8", "UTF-8"},
      {"big5", "Big5"},
      {"shift_jis", "Shift_JIS"},
      {"latin1", "windows-1252"},
      {" gbk ", "GBK"},
      {"", std::nullopt},
      {"locale", std::nullopt},
      {"utf-8-bom", std::nullopt},
      {"replacement", std::nullopt},
      {"utf-16", std::nullopt},
      {"UTF-16BE", std::nullopt},
      {"iso-2022-kr", std::nullopt},
      {"klingon", std::nullopt},
  };
  for (const auto& [name, encoding] : cases) EXPECT_EQ(PageEncodingNamed(name), encoding) << name;
}

// What a GBK reader takes: two bytes at most, a no-break space as a space, "?" for the rest.
TEST(TextEncodingTest, GbkHasNoFourByteSequences) {
  const std::string text = "\xE4\xB8\xAD\xC2\xA0\xE2\x82\xAC\xC2\xA9\xF0\x9F\x98\x80";  // 中 €©😀
  // GBK gives "?" for the two characters it has no two-byte form for, while GB18030 below gives
  // every character a sequence, four bytes long for some.
  EXPECT_EQ(TextCodePage(TextEncoding::Gbk, CodePage::Utf8()).FromUtf8(text), "\xD6\xD0 \x80??");
  EXPECT_EQ(TextCodePage(TextEncoding::Gb18030, CodePage::Utf8()).FromUtf8(text),
            "\xD6\xD0\x81\x30\x84\x32\xA2\xE3\x81\x30\x84\x38\x94\x39\xFC\x36");
}

}  // namespace
}  // namespace quorvel
