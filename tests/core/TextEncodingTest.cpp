#include "core/TextEncoding.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

TEST(TextEncodingTest, NamesAreTakenWithoutCase) {
  const std::pair<const char*, std::optional<TextEncoding>> cases[] = {
      {"locale", TextEncoding::Locale},
      {"LOCALE", TextEncoding::Locale},
      {"utf-8", TextEncoding::Utf8},
      {"UTF-8", TextEncoding::Utf8},
      {"utf-8-bom", TextEncoding::Utf8Bom},
      {"Utf-8-BOM", TextEncoding::Utf8Bom},
      {"gb18030", TextEncoding::Gb18030},
      {"GB18030", TextEncoding::Gb18030},
      {"gbk", TextEncoding::Gb18030},
      {"GBK", TextEncoding::Gb18030},
      {"", std::nullopt},
      {"utf8", std::nullopt},
      {"utf-8 ", std::nullopt},
      {"gb2312", std::nullopt},
      {"utf-16", std::nullopt},
      {"utf-8-bomb", std::nullopt},
  };
  for (const auto& [name, encoding] : cases) EXPECT_EQ(TextEncodingNamed(name), encoding) << name;
}

}  // namespace
}  // namespace quorvel
