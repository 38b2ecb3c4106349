#include "core/TextEncoding.h"

#include "platform/Ascii.h"

namespace quorvel {

std::optional<TextEncoding> TextEncodingNamed(std::string_view name) {
  if (SameTextAscii(name, "locale")) return TextEncoding::Locale;
  if (SameTextAscii(name, "utf-8")) return TextEncoding::Utf8;
  if (SameTextAscii(name, "utf-8-bom")) return TextEncoding::Utf8Bom;
  if (SameTextAscii(name, "gb18030") || SameTextAscii(name, "gbk")) return TextEncoding::Gb18030;
  return std::nullopt;
}

CodePage TextCodePage(TextEncoding encoding, const CodePage& locale) {
  switch (encoding) {
    case TextEncoding::Locale:
      break;
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
      return CodePage::Utf8();
    case TextEncoding::Gb18030:
      return CodePage::Gb18030();
  }
  return locale;
}

std::string_view TextStart(TextEncoding encoding) {
  return encoding == TextEncoding::Utf8Bom ? "\xEF\xBB\xBF" : "";
}

}  // namespace quorvel
