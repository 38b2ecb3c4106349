// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Sniff.h"

#include "platform/Ascii.h"
#include "platform/Utf8.h"

#include <uchardet/uchardet.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace quorvel {
namespace {

bool StartsWithNoCase(std::string_view s, std::size_t pos, std::string_view prefix) {
  if (s.size() - pos < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (AsciiLower(s[pos + i]) != prefix[i]) return false;
  }
  return true;
}

struct Attribute {
  std::string name;
  std::string value;
};

// The standard's "get an attribute"; nothing when there is none or the bytes run out.
std::optional<Attribute> GetAttribute(std::string_view s, std::size_t& pos) {
  const auto end = [&] { return pos >= s.size(); };
  // 1. Skip white space and "/".
  while (!end() && (IsAsciiWhitespace(s[pos]) || s[pos] == '/')) ++pos;
  if (end()) return std::nullopt;
  // 2. ">" ends the tag.
  if (s[pos] == '>') return std::nullopt;
  // 3. An attribute starts.
  Attribute attr;
  // 4-5. The name.
  for (;; ++pos) {
    if (end()) return std::nullopt;
    const char c = s[pos];
    if (c == '=' && !attr.name.empty()) {
      ++pos;
      goto value;
    }
    if (IsAsciiWhitespace(c)) break;
    if (c == '/' || c == '>') return attr;
    attr.name += AsciiLower(c);
  }
  // 6. Spaces.
  while (!end() && IsAsciiWhitespace(s[pos])) ++pos;
  if (end()) return std::nullopt;
  // 7. Not "=": an attribute without value.
  if (s[pos] != '=') return attr;
  // 8. Past "=".
  ++pos;
value:
  // 9. White space before the value.
  while (!end() && IsAsciiWhitespace(s[pos])) ++pos;
  if (end()) return std::nullopt;
  // 10. A quoted value, or the first byte of an unquoted one.
  if (const char quote = s[pos]; quote == '"' || quote == '\'') {
    for (++pos; !end(); ++pos) {
      if (s[pos] == quote) {
        ++pos;
        return attr;
      }
      attr.value += AsciiLower(s[pos]);
    }
    return std::nullopt;
  }
  if (s[pos] == '>') return attr;
  attr.value += AsciiLower(s[pos++]);
  // 11-12. The rest of an unquoted value.
  for (; !end(); ++pos) {
    if (IsAsciiWhitespace(s[pos]) || s[pos] == '>') return attr;
    attr.value += AsciiLower(s[pos]);
  }
  return std::nullopt;
}

// HTML standard, "extracting a character encoding from a meta element".
std::optional<EncodingName> EncodingFromContent(std::string_view s) {
  std::size_t pos = 0;
  for (;;) {
    // 2. Find "charset".
    const std::size_t found = [&] {
      for (std::size_t i = pos; i + 7 <= s.size(); ++i) {
        if (StartsWithNoCase(s, i, "charset")) return i;
      }
      return std::string_view::npos;
    }();
    if (found == std::string_view::npos) return std::nullopt;
    pos = found + 7;
    // 3. Skip white space.
    while (pos < s.size() && IsAsciiWhitespace(s[pos])) ++pos;
    // 4. Not "=": search again after "charset".
    if (pos >= s.size() || s[pos] != '=') continue;
    // 5. Past "=" and white space.
    ++pos;
    while (pos < s.size() && IsAsciiWhitespace(s[pos])) ++pos;
    if (pos >= s.size()) return std::nullopt;
    // 6. The value, quoted or up to white space or ";".
    if (const char quote = s[pos]; quote == '"' || quote == '\'') {
      const std::size_t close = s.find(quote, pos + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return GetEncoding(s.substr(pos + 1, close - pos - 1));
    }
    std::size_t stop = pos;
    while (stop < s.size() && !IsAsciiWhitespace(s[stop]) && s[stop] != ';') ++stop;
    return GetEncoding(s.substr(pos, stop - pos));
  }
}

// The meta element's part of the prescan, from the byte after "<meta" and its space or "/".
std::optional<EncodingName> PrescanMeta(std::string_view s, std::size_t& pos) {
  std::vector<std::string> seen;
  bool gotPragma = false;
  std::optional<bool> needPragma;
  std::optional<EncodingName> charset;
  bool charsetFailed = false;
  while (std::optional<Attribute> attr = GetAttribute(s, pos)) {
    if (std::find(seen.begin(), seen.end(), attr->name) != seen.end()) continue;
    seen.push_back(attr->name);
    if (attr->name == "http-equiv") {
      if (attr->value == "content-type") gotPragma = true;
    } else if (attr->name == "content") {
      if (!charset && !charsetFailed) {
        if (std::optional<EncodingName> e = EncodingFromContent(attr->value)) {
          charset = e;
          needPragma = true;
        }
      }
    } else if (attr->name == "charset") {
      charset = GetEncoding(attr->value);
      charsetFailed = !charset;
      needPragma = false;
    }
  }
  // Processing.
  if (!needPragma) return std::nullopt;
  if (*needPragma && !gotPragma) return std::nullopt;
  if (!charset) return std::nullopt;
  if (*charset == "UTF-16BE" || *charset == "UTF-16LE") return "UTF-8";
  if (*charset == "x-user-defined") return "windows-1252";
  return charset;
}

struct DetectorDeleter {
  void operator()(uchardet_t d) const { uchardet_delete(d); }
};

std::optional<EncodingName> Detect(std::string_view bytes) {
  std::unique_ptr<std::remove_pointer_t<uchardet_t>, DetectorDeleter> detector(uchardet_new());
  if (!detector) return std::nullopt;
  if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
  uchardet_data_end(detector.get());
  const char* name = uchardet_get_charset(detector.get());
  if (name == nullptr || *name == '\0') return std::nullopt;
  return GetEncoding(name);
}

// Whether tail, which starts no whole UTF-8 sequence, is one cut short by the end of the bytes:
// filled up with continuation bytes (0xA0 where the lead byte needs it) it would be whole.
bool IsCutUtf8Sequence(std::string_view tail) {
  for (const std::string_view filler : {"\x80\x80\x80", "\xA0\x80\x80"}) {
    const std::string filled = std::string(tail) + std::string(filler);
    if (Utf8SequenceLength(filled, 0) > tail.size()) return true;
  }
  return false;
}

// Elements that belong in a document's head.
bool IsHeadElement(std::string_view name) {
  static constexpr std::string_view kNames[] = {"base",     "head",   "html",  "link",     "meta",
                                                "noscript", "script", "style", "template", "title"};
  return std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
}

}  // namespace

bool IsBinaryResource(std::string_view bytes) {
  // A byte-order mark says text: UTF-16 pages hold NUL bytes.
  if (bytes.starts_with("\xFE\xFF") || bytes.starts_with("\xFF\xFE") ||
      bytes.starts_with("\xEF\xBB\xBF")) {
    return false;
  }
  // Images, archives and programs hold NUL bytes at once. Other binary data bytes count only
  // many together: a page with a stray control character (a form's 0x1A, a pasted 0x0B) still
  // renders in a browser and must still be read. ESC (0x1B) stays text: ISO-2022-JP uses it.
  const std::string_view header = bytes.substr(0, kResourceHeaderSize);
  if (header.find('\0') != std::string_view::npos) return true;
  const auto others = std::count_if(header.begin(), header.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b <= 0x08 || b == 0x0B || (b >= 0x0E && b <= 0x1A) || (b >= 0x1C && b <= 0x1F);
  });
  return others >= 8 && others * 16 >= static_cast<std::ptrdiff_t>(header.size());
}

std::string NotAWebPage(std::string_view page) {
  return "Page \"" + std::string(page) +
         "\" is not a web page: its first bytes are binary data, not text";
}

namespace {

// The characters outside ASCII in bytes that are UTF-8 throughout, a last character cut by the
// end counted; nothing when they are not UTF-8. One pass, stopping at the first bad byte.
std::optional<std::size_t> NonAsciiUtf8Characters(std::string_view bytes) {
  const std::size_t end = WellFormedUtf8End(bytes);
  // Each well-formed sequence beyond ASCII has one lead byte, C2 to F4, and no other byte
  // of the run is over BF.
  const auto characters = static_cast<std::size_t>(
      std::count_if(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end),
                    [](char c) { return static_cast<unsigned char>(c) >= 0xC0; }));
  if (end == bytes.size()) return characters;
  if (characters == 0 || !IsCutUtf8Sequence(bytes.substr(end))) return std::nullopt;
  return characters + 1;
}

}  // namespace

bool IsNonAsciiUtf8(std::string_view bytes) {
  return NonAsciiUtf8Characters(bytes).value_or(0) > 0;
}

bool IsUtf8Text(std::string_view bytes) {
  return NonAsciiUtf8Characters(bytes).value_or(0) >= kUtf8TextCharacters;
}

std::optional<EncodingName> Prescan(std::string_view bytes) {
  // The first 1024 bytes are always scanned. Past them, as Chromium does, the scan goes on
  // while only head elements (and comments) come, so that a long comment before the meta
  // element does not hide it, but a meta element in the body never counts.
  constexpr std::size_t kUnconditional = 1024;
  const std::string_view s = bytes;
  std::size_t pos = 0;
  bool pastHead = false;
  while (pos < s.size()) {
    if (pastHead && pos >= kUnconditional) return std::nullopt;
    if (s.substr(pos, 4) == "<!--") {
      // A comment ends at the first "-->", whose dashes may be those of "<!--".
      const std::size_t close = s.find("-->", pos + 2);
      if (close == std::string_view::npos) return std::nullopt;
      pos = close + 3;
      continue;
    }
    if (StartsWithNoCase(s, pos, "<meta") && pos + 5 < s.size() &&
        (IsAsciiWhitespace(s[pos + 5]) || s[pos + 5] == '/')) {
      pos += 6;
      if (std::optional<EncodingName> e = PrescanMeta(s, pos)) return e;
      ++pos;
      continue;
    }
    if (s[pos] == '<' && pos + 1 < s.size() &&
        (IsAsciiAlpha(s[pos + 1]) ||
         (s[pos + 1] == '/' && pos + 2 < s.size() && IsAsciiAlpha(s[pos + 2])))) {
      // Another tag: skip its name and attributes.
      const std::size_t nameStart = pos + (s[pos + 1] == '/' ? 2 : 1);
      pos = nameStart;
      while (pos < s.size() && !IsAsciiWhitespace(s[pos]) && s[pos] != '>' && s[pos] != '/') ++pos;
      std::string name(s.substr(nameStart, pos - nameStart));
      for (char& c : name) c = AsciiLower(c);
      if (!IsHeadElement(name)) pastHead = true;
      while (pos < s.size() && !IsAsciiWhitespace(s[pos]) && s[pos] != '>') ++pos;
      while (GetAttribute(s, pos)) {
      }
      ++pos;
      continue;
    }
    if (s.substr(pos, 2) == "<!" || s.substr(pos, 2) == "</" || s.substr(pos, 2) == "<?") {
      const std::size_t close = s.find('>', pos + 2);
      if (close == std::string_view::npos) return std::nullopt;
      pos = close + 1;
      continue;
    }
    ++pos;
  }
  return std::nullopt;
}

namespace {

// Encoding Standard, "BOM sniff".
std::optional<SniffResult> BomSniff(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return SniffResult{"UTF-8", 3};
  if (bytes.starts_with("\xFE\xFF")) return SniffResult{"UTF-16BE", 2};
  if (bytes.starts_with("\xFF\xFE")) return SniffResult{"UTF-16LE", 2};
  return std::nullopt;
}

}  // namespace

std::optional<SniffResult> DeclaredEncoding(std::string_view bytes) {
  // 1. A byte-order mark decides.
  if (std::optional<SniffResult> bom = BomSniff(bytes)) return bom;
  // 4. A declaration found by the prescan.
  if (std::optional<EncodingName> declared = Prescan(bytes)) return SniffResult{*declared, 0};
  return std::nullopt;
}

SniffResult OverriddenEncoding(std::string_view bytes, EncodingName encoding) {
  // 1. A byte-order mark decides.
  if (std::optional<SniffResult> bom = BomSniff(bytes)) return *bom;
  // 2. The user's override, with confidence certain.
  return {encoding, 0};
}

SniffResult TransportedPageEncoding(std::string_view bytes, std::string_view charset,
                                    EncodingName fallback) {
  // 1. A byte-order mark decides.
  if (std::optional<SniffResult> bom = BomSniff(bytes)) return *bom;
  // 3. The transport layer's encoding, with confidence certain.
  if (std::optional<EncodingName> transported = GetEncoding(charset)) return {*transported, 0};
  return PageEncoding(bytes, fallback);
}

EncodingName LocaleDefaultEncoding(std::string_view name) {
  const auto starts = [&](std::string_view prefix) { return name.starts_with(prefix); };
  if (starts("zh_CN") || starts("zh_SG") || starts("zh-CN")) return "gb18030";
  if (starts("zh_TW") || starts("zh_HK") || starts("zh_MO") || starts("zh-TW")) return "Big5";
  if (starts("ja")) return "Shift_JIS";
  if (starts("ko")) return "EUC-KR";
  if (starts("ru") || starts("uk") || starts("bg") || starts("sr")) return "windows-1251";
  // A GBK codeset says Chinese whatever the name.
  const std::size_t dot = name.find('.');
  if (dot != std::string_view::npos) {
    const std::optional<EncodingName> codeset =
        GetEncoding(name.substr(dot + 1, name.find('@') - dot - 1));
    if (codeset && (*codeset == "GBK" || *codeset == "gb18030")) return "gb18030";
  }
  return "windows-1252";
}

EncodingName LocaleDefaultEncoding() {
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  return LocaleDefaultEncoding(name == nullptr ? "" : name);
}

SniffResult SniffEncoding(std::string_view bytes, EncodingName fallback) {
  if (std::optional<SniffResult> declared = DeclaredEncoding(bytes)) return *declared;
  // What the user agent knows ahead of guessing: bytes that are UTF-8, and not plain ASCII, are
  // UTF-8, as Chromium and Firefox read local files.
  if (IsNonAsciiUtf8(bytes)) return {"UTF-8", 0};
  // 7. The frequency detector, for pages saved without a declaration.
  if (std::optional<EncodingName> detected = Detect(bytes)) return {*detected, 0};
  // 8. The default.
  return {fallback, 0};
}

bool Utf8OverridesSniffing(const SniffResult& sniffed, std::string_view bytes) {
  return sniffed.bomLength == 0 && sniffed.encoding != "UTF-8" && IsUtf8Text(bytes);
}

SniffResult PageEncoding(std::string_view bytes, EncodingName fallback) {
  const SniffResult sniffed = SniffEncoding(bytes, fallback);
  if (Utf8OverridesSniffing(sniffed, bytes)) return {"UTF-8", 0};
  return sniffed;
}

}  // namespace quorvel
