// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/CodePage.h"

#include "platform/Ascii.h"
#include "platform/Iconv.h"
#include "platform/Utf8.h"

#include <langinfo.h>

#include <algorithm>

namespace quorvel {
namespace {

// The escape of one undecodable byte: U+DC80..U+DCFF in (otherwise ill-formed) UTF-8.
void AppendEscape(std::string& out, unsigned char b) {
  const unsigned cp = 0xDC00 + b;
  out += static_cast<char>(0xE0 | (cp >> 12));
  out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

// The byte that an escape at pos stands for, or -1.
int EscapedByte(std::string_view s, std::size_t pos) {
  if (pos + 2 >= s.size() || static_cast<unsigned char>(s[pos]) != 0xED) return -1;
  const auto b1 = static_cast<unsigned char>(s[pos + 1]);
  const auto b2 = static_cast<unsigned char>(s[pos + 2]);
  if ((b1 != 0xB2 && b1 != 0xB3) || b2 < 0x80 || b2 > 0xBF) return -1;
  const unsigned cp = 0xD000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
  return static_cast<int>(cp - 0xDC00);
}

// The private-use code points that code page 936 and the Encoding Standard's gb18030 index give
// six GBK codes whose ideographs lie beyond the BMP. glibc maps those codes to the ideographs
// and has nothing for the private-use ones, which the page decoder gives as Chromium does.
constexpr std::pair<char32_t, std::string_view> kGbkPrivateUse[] = {
    {0xE816, "\xFE\x51"}, {0xE817, "\xFE\x52"}, {0xE818, "\xFE\x53"},
    {0xE831, "\xFE\x6C"}, {0xE83B, "\xFE\x76"}, {0xE855, "\xFE\x91"},
};

bool IsNoBreakSpace(std::string_view s, std::size_t pos) {
  return s.substr(pos, 2) == "\xC2\xA0";
}

// The UTF-8 code page's side of both conversions, which have nothing for iconv to do: valid
// sequences stay, and replace stands in for each byte that begins none.
std::string CopyUtf8(std::string_view text, const Iconv::Replace& replace) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    // A run of well-formed sequences goes over in one piece: a page's whole text, mostly.
    const std::size_t end = WellFormedUtf8End(text, pos);
    out.append(text.substr(pos, end - pos));
    pos = end;
    if (pos < text.size()) pos += std::max<std::size_t>(1, replace(text, pos, out));
  }
  return out;
}

}  // namespace

CodePage::CodePage(Kind kind, std::string iconvName, bool fourByte)
    : kind_(kind), iconvName_(std::move(iconvName)), fourByte_(fourByte) {
  ideographicSpace_ = FromUtf8("\xE3\x80\x80");
  if (ideographicSpace_ == "?") ideographicSpace_.clear();
}

CodePage CodePage::Utf8() {
  return CodePage(Kind::Utf8, "UTF-8", false);
}
CodePage CodePage::Gbk() {
  return CodePage(Kind::DoubleByte, "GBK", false);
}
CodePage CodePage::Gb18030() {
  return CodePage(Kind::DoubleByte, "GB18030", true);
}

CodePage CodePage::ForCodeset(std::string_view codeset) {
  std::string name(codeset);
  for (char& c : name) c = AsciiUpper(c);
  if (name.empty() || name == "UTF-8" || name == "UTF8" || name == "ANSI_X3.4-1968" ||
      name == "ASCII" || name == "US-ASCII") {
    return Utf8();
  }
  if (name == "GB18030") return Gb18030();
  if (name == "GBK" || name == "CP936") return Gbk();
  if (!Iconv(name, "UTF-8")) return Utf8();
  static constexpr std::string_view kDoubleByte[] = {"GB2312",    "EUC-CN", "BIG5",   "BIG5-HKSCS",
                                                     "EUC-KR",    "CP949",  "EUC-TW", "SJIS",
                                                     "SHIFT_JIS", "EUC-JP", "CP932"};
  const bool doubleByte =
      std::find(std::begin(kDoubleByte), std::end(kDoubleByte), name) != std::end(kDoubleByte);
  return CodePage(doubleByte ? Kind::DoubleByte : Kind::SingleByte, name, false);
}

const CodePage& CodePage::Ansi() {
  static const CodePage ansi = ForCodeset(nl_langinfo(CODESET));
  return ansi;
}

std::size_t CodePage::CharLength(std::string_view text, std::size_t pos) const {
  if (pos >= text.size()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[pos + i]); };
  const std::size_t left = text.size() - pos;
  switch (kind_) {
    case Kind::SingleByte:
      return 1;
    case Kind::Utf8: {
      const std::size_t n = Utf8SequenceLength(text, pos);
      return n == 0 ? 1 : n;
    }
    case Kind::DoubleByte:
      if (at(0) < 0x81 || at(0) == 0xFF || left < 2) return 1;
      if (fourByte_ && left >= 4 && at(1) >= 0x30 && at(1) <= 0x39 && at(2) >= 0x81 &&
          at(2) <= 0xFE && at(3) >= 0x30 && at(3) <= 0x39) {
        return 4;
      }
      return at(1) >= 0x40 && at(1) != 0x7F && at(1) != 0xFF ? 2 : 1;
  }
  return 1;
}

std::size_t CodePage::LastCharStart(std::string_view text) const {
  if (kind_ == Kind::SingleByte) return text.size() - 1;
  if (kind_ == Kind::Utf8) {
    // UTF-8 synchronises backwards: step over at most three continuation bytes.
    std::size_t start = text.size() - 1;
    for (int i = 0; i < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
         ++i) {
      --start;
    }
    return start + CharLength(text, start) == text.size() ? start : text.size() - 1;
  }
  // A trail byte of a double-byte code page can look like a lead byte: walk from the start.
  std::size_t pos = 0;
  std::size_t last = 0;
  while (pos < text.size()) {
    last = pos;
    pos += CharLength(text, pos);
  }
  return last;
}

std::string CodePage::FromUtf8(std::string_view utf8) const {
  const bool gbk = iconvName_ == "GBK" || iconvName_ == "GB18030";
  const auto replace = [gbk](std::string_view in, std::size_t pos,
                             std::string& out) -> std::size_t {
    if (const int b = EscapedByte(in, pos); b >= 0) {
      out += static_cast<char>(b);
      return 3;
    }
    if (gbk) {
      std::size_t next = pos;
      const char32_t cp = NextCodePoint(in, next);
      for (const auto& [privateUse, bytes] : kGbkPrivateUse) {
        if (cp == privateUse) {
          out += bytes;
          return next - pos;
        }
      }
    }
    out += IsNoBreakSpace(in, pos) ? ' ' : '?';
    const std::size_t n = Utf8SequenceLength(in, pos);
    return n == 0 ? 1 : n;
  };
  if (kind_ == Kind::Utf8) return CopyUtf8(utf8, replace);
  Iconv iconv(iconvName_, "UTF-8");
  if (!iconv) return std::string(utf8);
  return iconv.Convert(utf8, replace);
}

std::string CodePage::TakeFromUtf8(std::string&& utf8) const {
  if (kind_ == Kind::Utf8 && WellFormedUtf8End(utf8, 0) == utf8.size()) return std::move(utf8);
  return FromUtf8(std::string_view(utf8));
}

std::string CodePage::ToUtf8(std::string_view narrow) const {
  const auto escape = [](std::string_view in, std::size_t pos, std::string& out) -> std::size_t {
    AppendEscape(out, static_cast<unsigned char>(in[pos]));
    return 1;
  };
  if (kind_ == Kind::Utf8) return CopyUtf8(narrow, escape);
  Iconv iconv("UTF-8", iconvName_);
  if (!iconv) return std::string(narrow);
  return iconv.Convert(narrow, escape);
}

}  // namespace quorvel
