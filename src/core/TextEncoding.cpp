// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/TextEncoding.h"

#include <string>
#include <utility>

#include "platform/Ascii.h"

namespace quorvel {

std::optional<TextEncoding> TextEncodingNamed(std::string_view name) {
  static constexpr std::pair<std::string_view, TextEncoding> kNames[] = {
      {"locale", TextEncoding::Locale},   {"utf8", TextEncoding::Utf8},
      {"utf8bom", TextEncoding::Utf8Bom}, {"gbk", TextEncoding::Gbk},
      {"cp936", TextEncoding::Gbk},       {"gb2312", TextEncoding::Gbk},
      {"gb18030", TextEncoding::Gb18030},
  };
  std::string bare;
  for (const char c : name) {
    if (c != '-' && c != '_') bare += AsciiLower(c);
  }
  for (const auto& [known, encoding] : kNames) {
    if (bare == known) return encoding;
  }
  return std::nullopt;
}

std::optional<EncodingName> PageEncodingNamed(std::string_view name) {
  std::optional<EncodingName> encoding = GetEncoding(name);
  if (!encoding) {
    switch (TextEncodingNamed(name).value_or(TextEncoding::Locale)) {
      case TextEncoding::Utf8:
        encoding = "UTF-8";
        break;
      case TextEncoding::Gbk:
        encoding = "GBK";
        break;
      case TextEncoding::Gb18030:
        encoding = "gb18030";
        break;
      case TextEncoding::Locale:
      case TextEncoding::Utf8Bom:
        break;
    }
  }
  // "replacement" decodes every page into one U+FFFD. A UTF-16 page without its byte-order mark
  // holds NUL bytes and is no web page; one with it is read as the mark says: naming UTF-16
  // could never change how a page is read.
  if (encoding == "replacement" || encoding == "UTF-16LE" || encoding == "UTF-16BE") {
    return std::nullopt;
  }
  return encoding;
}

CodePage TextCodePage(TextEncoding encoding, const CodePage& locale) {
  switch (encoding) {
    case TextEncoding::Locale:
      break;
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
      return CodePage::Utf8();
    case TextEncoding::Gbk:
      return CodePage::Gbk();
    case TextEncoding::Gb18030:
      return CodePage::Gb18030();
  }
  return locale;
}

std::string_view TextStart(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8Bom ? "\xEF\xBB\xBF" : "";
}

}  // namespace quorvel
