// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string_view>

#include "engine/Encoding.h"
#include "platform/CodePage.h"

namespace quorvel {

// The encoding of the text a run writes. The locale's code page is the default; the others
// hold whatever the locale, for readers that expect one of them (Windows' older Notepad takes
// a file for UTF-8 only after a byte-order mark). The names of files stay in the locale's code
// page whatever the text's encoding. GBK is code page 936 as Windows and a zh_CN.GBK locale
// write it, two bytes at most, which every GBK reader takes; GB18030 holds all of Unicode, in
// four-byte sequences where GBK has nothing.
enum class TextEncoding { Locale, Utf8, Utf8Bom, Gbk, Gb18030 };

// The encoding a name stands for, without regard to ASCII case, "-" or "_" (utf8, UTF_8):
// locale, utf-8, utf-8-bom, gbk (cp936 and gb2312 name it too: GBK holds all of GB2312) or
// gb18030; nothing for another name.
std::optional<TextEncoding> TextEncodingNamed(std::string_view name);

// The names TextEncodingNamed takes, for messages and help.
inline constexpr std::string_view kTextEncodingNames = "locale, utf-8, utf-8-bom, gbk or gb18030";

// The encoding pages are read in for a name the user gave: a label of the Encoding Standard
// (gbk, gb2312, utf-8, big5, shift_jis, windows-1252, ...), without regard to ASCII case, or a
// name TextEncodingNamed takes for the same encoding (cp936, utf8); nothing for another name,
// nor for one that reads no page (locale, utf-8-bom, the Encoding Standard's "replacement",
// UTF-16, whose pages are told by their byte-order mark).
std::optional<EncodingName> PageEncodingNamed(std::string_view name);

// The code page the text is narrowed to: locale for TextEncoding::Locale. Characters a code
// page lacks become "?" there, as CodePage::FromUtf8 makes them.
CodePage TextCodePage(TextEncoding encoding, const CodePage& locale);

// The bytes that start every text written in the encoding: UTF-8's byte-order mark for
// utf-8-bom, else none.
std::string_view TextStart(TextEncoding encoding);

}  // namespace quorvel
