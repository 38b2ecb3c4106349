// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// The narrow ("ANSI") code page: the byte encoding of every narrow string of the program
// (paths, settings, page texts, output files). Here it is the locale's codeset: UTF-8 on most
// systems, GBK or GB18030 on a Chinese GBK locale. Other code pages are made explicitly, so that
// code-page-sensitive helpers can be tested under each whatever the machine's locale.
class CodePage {
 public:
  enum class Kind { Utf8, DoubleByte, SingleByte };

  static CodePage Utf8();
  static CodePage Gbk();      // Windows code page 936; unmapped characters become "?"
  static CodePage Gb18030();  // maps all of Unicode
  // A code page for a codeset name as nl_langinfo(CODESET) reports it. Unknown names, and the
  // plain ASCII of the C locale, give UTF-8 so that no text is lost.
  static CodePage ForCodeset(std::string_view codeset);
  // The locale's code page, read once (setlocale(LC_ALL, "") must have run before).
  static const CodePage& Ansi();

  Kind kind() const { return kind_; }
  const std::string& name() const { return iconvName_; }

  // Length in bytes of the character that starts at pos (at least 1, never past the end): a
  // double-byte character is never cut. Invalid bytes count as one-byte characters.
  std::size_t CharLength(std::string_view text, std::size_t pos) const;
  // Start of the last character of text (text must not be empty).
  std::size_t LastCharStart(std::string_view text) const;

  // Converts UTF-8 into this code page. A character the code page lacks becomes "?", the
  // code page's default character; a no-break space falls back to a space, as Windows'
  // best-fit tables do.
  std::string FromUtf8(std::string_view utf8) const;
  // The same for a text given up: well-formed UTF-8 into the UTF-8 code page is the text
  // itself, not copied (a page's text, mostly).
  std::string TakeFromUtf8(std::string&& utf8) const;
  // Converts from this code page to UTF-8. Bytes that are no character of the code page are
  // kept as escapes (U+DC80..U+DCFF, as Python's "surrogateescape" does), which FromUtf8 turns
  // back into the same bytes: a path read from the disk survives the round trip.
  std::string ToUtf8(std::string_view narrow) const;

  // The ideographic space U+3000 in this code page, or empty when it has none.
  const std::string& IdeographicSpace() const { return ideographicSpace_; }

 private:
  CodePage(Kind kind, std::string iconvName, bool fourByte);

  Kind kind_;
  std::string iconvName_;
  bool fourByte_;  // GB18030's four-byte sequences
  std::string ideographicSpace_;
};

}  // namespace quorvel
