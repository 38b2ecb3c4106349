#pragma once

#include <optional>
#include <string_view>

#include "platform/CodePage.h"

namespace quorvel {

// The encoding of the text a run writes. The locale's code page is the default; the others
// hold whatever the locale, for readers that expect one of them (Windows' older Notepad takes
// a file for UTF-8 only after a byte-order mark). The names of files stay in the locale's code
// page whatever the text's encoding.
enum class TextEncoding { Locale, Utf8, Utf8Bom, Gb18030 };

// The encoding a name stands for, without regard to ASCII case: locale, utf-8, utf-8-bom,
// gb18030, or gbk for gb18030 (which holds all of GBK); nothing for another name.
std::optional<TextEncoding> TextEncodingNamed(std::string_view name);

// The names TextEncodingNamed takes, for messages and help.
inline constexpr std::string_view kTextEncodingNames = "locale, utf-8, utf-8-bom or gb18030";

// The code page the text is narrowed to: locale for TextEncoding::Locale. Characters a code
// page lacks become "?" there, as CodePage::FromUtf8 makes them.
CodePage TextCodePage(TextEncoding encoding, const CodePage& locale);

// The bytes that start every text written in the encoding: UTF-8's byte-order mark for
// utf-8-bom, else none.
std::string_view TextStart(TextEncoding encoding);

}  // namespace quorvel
