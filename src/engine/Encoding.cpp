// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/Encoding.h"

#include "platform/Ascii.h"
#include "platform/Iconv.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace quorvel {
namespace {

// Maps one label, as a page or a header might write it, to the encoding's canonical name; that
// name is what GetEncoding hands out and what DecodeToUtf8 dispatches on.
struct Label {
  // Lower-case key. kLabels must stay sorted by it in byte order, or GetEncoding's binary search
  // misses entries.
  std::string_view label;
  // Canonical name. Several labels can share one: "latin1", "ascii" and "us-ascii" all give
  // "windows-1252".
  std::string_view encoding;
};

// Encoding Standard, section 4.2 "Names and labels", sorted by label.
constexpr Label kLabels[] = {
    {"866", "IBM866"},
    {"ansi_x3.4-1968", "windows-1252"},
    {"arabic", "ISO-8859-6"},
    {"ascii", "windows-1252"},
    {"asmo-708", "ISO-8859-6"},
    {"big5", "Big5"},
    {"big5-hkscs", "Big5"},
    {"chinese", "GBK"},
    {"cn-big5", "Big5"},
    {"cp1250", "windows-1250"},
    {"cp1251", "windows-1251"},
    {"cp1252", "windows-1252"},
    {"cp1253", "windows-1253"},
    {"cp1254", "windows-1254"},
    {"cp1255", "windows-1255"},
    {"cp1256", "windows-1256"},
    {"cp1257", "windows-1257"},
    {"cp1258", "windows-1258"},
    {"cp819", "windows-1252"},
    {"cp866", "IBM866"},
    {"csbig5", "Big5"},
    {"cseuckr", "EUC-KR"},
    {"cseucpkdfmtjapanese", "EUC-JP"},
    {"csgb2312", "GBK"},
    {"csibm866", "IBM866"},
    {"csiso2022jp", "ISO-2022-JP"},
    {"csiso2022kr", "replacement"},
    {"csiso58gb231280", "GBK"},
    {"csiso88596e", "ISO-8859-6"},
    {"csiso88596i", "ISO-8859-6"},
    {"csiso88598e", "ISO-8859-8"},
    {"csiso88598i", "ISO-8859-8-I"},
    {"csisolatin1", "windows-1252"},
    {"csisolatin2", "ISO-8859-2"},
    {"csisolatin3", "ISO-8859-3"},
    {"csisolatin4", "ISO-8859-4"},
    {"csisolatin5", "windows-1254"},
    {"csisolatin6", "ISO-8859-10"},
    {"csisolatin9", "ISO-8859-15"},
    {"csisolatinarabic", "ISO-8859-6"},
    {"csisolatincyrillic", "ISO-8859-5"},
    {"csisolatingreek", "ISO-8859-7"},
    {"csisolatinhebrew", "ISO-8859-8"},
    {"cskoi8r", "KOI8-R"},
    {"csksc56011987", "EUC-KR"},
    {"csmacintosh", "macintosh"},
    {"csshiftjis", "Shift_JIS"},
    {"csunicode", "UTF-16LE"},
    {"cyrillic", "ISO-8859-5"},
    {"dos-874", "windows-874"},
    {"ecma-114", "ISO-8859-6"},
    {"ecma-118", "ISO-8859-7"},
    {"elot_928", "ISO-8859-7"},
    {"euc-jp", "EUC-JP"},
    {"euc-kr", "EUC-KR"},
    {"gb18030", "gb18030"},
    {"gb2312", "GBK"},
    {"gb_2312", "GBK"},
    {"gb_2312-80", "GBK"},
    {"gbk", "GBK"},
    {"greek", "ISO-8859-7"},
    {"greek8", "ISO-8859-7"},
    {"hebrew", "ISO-8859-8"},
    {"hz-gb-2312", "replacement"},
    {"ibm819", "windows-1252"},
    {"ibm866", "IBM866"},
    {"iso-10646-ucs-2", "UTF-16LE"},
    {"iso-2022-cn", "replacement"},
    {"iso-2022-cn-ext", "replacement"},
    {"iso-2022-jp", "ISO-2022-JP"},
    {"iso-2022-kr", "replacement"},
    {"iso-8859-1", "windows-1252"},
    {"iso-8859-10", "ISO-8859-10"},
    {"iso-8859-11", "windows-874"},
    {"iso-8859-13", "ISO-8859-13"},
    {"iso-8859-14", "ISO-8859-14"},
    {"iso-8859-15", "ISO-8859-15"},
    {"iso-8859-16", "ISO-8859-16"},
    {"iso-8859-2", "ISO-8859-2"},
    {"iso-8859-3", "ISO-8859-3"},
    {"iso-8859-4", "ISO-8859-4"},
    {"iso-8859-5", "ISO-8859-5"},
    {"iso-8859-6", "ISO-8859-6"},
    {"iso-8859-6-e", "ISO-8859-6"},
    {"iso-8859-6-i", "ISO-8859-6"},
    {"iso-8859-7", "ISO-8859-7"},
    {"iso-8859-8", "ISO-8859-8"},
    {"iso-8859-8-e", "ISO-8859-8"},
    {"iso-8859-8-i", "ISO-8859-8-I"},
    {"iso-8859-9", "windows-1254"},
    {"iso-ir-100", "windows-1252"},
    {"iso-ir-101", "ISO-8859-2"},
    {"iso-ir-109", "ISO-8859-3"},
    {"iso-ir-110", "ISO-8859-4"},
    {"iso-ir-126", "ISO-8859-7"},
    {"iso-ir-127", "ISO-8859-6"},
    {"iso-ir-138", "ISO-8859-8"},
    {"iso-ir-144", "ISO-8859-5"},
    {"iso-ir-148", "windows-1254"},
    {"iso-ir-149", "EUC-KR"},
    {"iso-ir-157", "ISO-8859-10"},
    {"iso-ir-58", "GBK"},
    {"iso8859-1", "windows-1252"},
    {"iso8859-10", "ISO-8859-10"},
    {"iso8859-11", "windows-874"},
    {"iso8859-13", "ISO-8859-13"},
    {"iso8859-14", "ISO-8859-14"},
    {"iso8859-15", "ISO-8859-15"},
    {"iso8859-2", "ISO-8859-2"},
    {"iso8859-3", "ISO-8859-3"},
    {"iso8859-4", "ISO-8859-4"},
    {"iso8859-5", "ISO-8859-5"},
    {"iso8859-6", "ISO-8859-6"},
    {"iso8859-7", "ISO-8859-7"},
    {"iso8859-8", "ISO-8859-8"},
    {"iso8859-9", "windows-1254"},
    {"iso88591", "windows-1252"},
    {"iso885910", "ISO-8859-10"},
    {"iso885911", "windows-874"},
    {"iso885913", "ISO-8859-13"},
    {"iso885914", "ISO-8859-14"},
    {"iso885915", "ISO-8859-15"},
    {"iso88592", "ISO-8859-2"},
    {"iso88593", "ISO-8859-3"},
    {"iso88594", "ISO-8859-4"},
    {"iso88595", "ISO-8859-5"},
    {"iso88596", "ISO-8859-6"},
    {"iso88597", "ISO-8859-7"},
    {"iso88598", "ISO-8859-8"},
    {"iso88599", "windows-1254"},
    {"iso_8859-1", "windows-1252"},
    {"iso_8859-15", "ISO-8859-15"},
    {"iso_8859-1:1987", "windows-1252"},
    {"iso_8859-2", "ISO-8859-2"},
    {"iso_8859-2:1987", "ISO-8859-2"},
    {"iso_8859-3", "ISO-8859-3"},
    {"iso_8859-3:1988", "ISO-8859-3"},
    {"iso_8859-4", "ISO-8859-4"},
    {"iso_8859-4:1988", "ISO-8859-4"},
    {"iso_8859-5", "ISO-8859-5"},
    {"iso_8859-5:1988", "ISO-8859-5"},
    {"iso_8859-6", "ISO-8859-6"},
    {"iso_8859-6:1987", "ISO-8859-6"},
    {"iso_8859-7", "ISO-8859-7"},
    {"iso_8859-7:1987", "ISO-8859-7"},
    {"iso_8859-8", "ISO-8859-8"},
    {"iso_8859-8:1988", "ISO-8859-8"},
    {"iso_8859-9", "windows-1254"},
    {"iso_8859-9:1989", "windows-1254"},
    {"koi", "KOI8-R"},
    {"koi8", "KOI8-R"},
    {"koi8-r", "KOI8-R"},
    {"koi8-ru", "KOI8-U"},
    {"koi8-u", "KOI8-U"},
    {"koi8_r", "KOI8-R"},
    {"korean", "EUC-KR"},
    {"ks_c_5601-1987", "EUC-KR"},
    {"ks_c_5601-1989", "EUC-KR"},
    {"ksc5601", "EUC-KR"},
    {"ksc_5601", "EUC-KR"},
    {"l1", "windows-1252"},
    {"l2", "ISO-8859-2"},
    {"l3", "ISO-8859-3"},
    {"l4", "ISO-8859-4"},
    {"l5", "windows-1254"},
    {"l6", "ISO-8859-10"},
    {"l9", "ISO-8859-15"},
    {"latin1", "windows-1252"},
    {"latin2", "ISO-8859-2"},
    {"latin3", "ISO-8859-3"},
    {"latin4", "ISO-8859-4"},
    {"latin5", "windows-1254"},
    {"latin6", "ISO-8859-10"},
    {"logical", "ISO-8859-8-I"},
    {"mac", "macintosh"},
    {"macintosh", "macintosh"},
    {"ms932", "Shift_JIS"},
    {"ms_kanji", "Shift_JIS"},
    {"replacement", "replacement"},
    {"shift-jis", "Shift_JIS"},
    {"shift_jis", "Shift_JIS"},
    {"sjis", "Shift_JIS"},
    {"sun_eu_greek", "ISO-8859-7"},
    {"tis-620", "windows-874"},
    {"ucs-2", "UTF-16LE"},
    {"unicode", "UTF-16LE"},
    {"unicode-1-1-utf-8", "UTF-8"},
    {"unicode11utf8", "UTF-8"},
    {"unicode20utf8", "UTF-8"},
    {"unicodefeff", "UTF-16LE"},
    {"unicodefffe", "UTF-16BE"},
    {"us-ascii", "windows-1252"},
    {"utf-16", "UTF-16LE"},
    {"utf-16be", "UTF-16BE"},
    {"utf-16le", "UTF-16LE"},
    {"utf-8", "UTF-8"},
    {"utf8", "UTF-8"},
    {"visual", "ISO-8859-8"},
    {"windows-1250", "windows-1250"},
    {"windows-1251", "windows-1251"},
    {"windows-1252", "windows-1252"},
    {"windows-1253", "windows-1253"},
    {"windows-1254", "windows-1254"},
    {"windows-1255", "windows-1255"},
    {"windows-1256", "windows-1256"},
    {"windows-1257", "windows-1257"},
    {"windows-1258", "windows-1258"},
    {"windows-31j", "Shift_JIS"},
    {"windows-874", "windows-874"},
    {"windows-949", "EUC-KR"},
    {"x-cp1250", "windows-1250"},
    {"x-cp1251", "windows-1251"},
    {"x-cp1252", "windows-1252"},
    {"x-cp1253", "windows-1253"},
    {"x-cp1254", "windows-1254"},
    {"x-cp1255", "windows-1255"},
    {"x-cp1256", "windows-1256"},
    {"x-cp1257", "windows-1257"},
    {"x-cp1258", "windows-1258"},
    {"x-euc-jp", "EUC-JP"},
    {"x-gbk", "GBK"},
    {"x-mac-cyrillic", "x-mac-cyrillic"},
    {"x-mac-roman", "macintosh"},
    {"x-mac-ukrainian", "x-mac-cyrillic"},
    {"x-sjis", "Shift_JIS"},
    {"x-unicode20utf8", "UTF-8"},
    {"x-user-defined", "x-user-defined"},
    {"x-x-big5", "Big5"},
};

// U+FFFD as its three UTF-8 bytes, appended once for each decoding error in every decoder below.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// Encoding Standard, "UTF-8 decoder": each maximal ill-formed subpart becomes one U+FFFD.
std::string DecodeUtf8(std::string_view in) {
  // Valid UTF-8 input comes out the same length, and each error costs at most three bytes, so the
  // input size is a close first reserve.
  std::string out;
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    // Well-formed sequences are themselves: a page's whole text, mostly, in one piece.
    const std::size_t end = WellFormedUtf8End(in, i);
    out.append(in.substr(i, end - i));
    i = end;
    // Stopped short of the end, so in[i] starts a sequence that the well-formed run did not take.
    if (i == in.size()) break;
    const auto b0 = static_cast<unsigned char>(in[i]);
    std::size_t needed = 0;
    // This range applies to the first continuation byte only. The leads below narrow it to reject
    // overlong forms, surrogates and code points above U+10FFFF, and it widens back to 80..BF once
    // that byte passes.
    unsigned char lower = 0x80, upper = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      needed = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      needed = 2;
      // E0 followed by 80..9F would spell a code point below U+0800 in three bytes, an overlong
      // form.
      if (b0 == 0xE0) lower = 0xA0;
      // ED followed by A0..BF would encode U+D800..U+DFFF, the surrogates.
      if (b0 == 0xED) upper = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      needed = 3;
      // F0 followed by 80..8F would be an overlong four-byte form of a BMP code point.
      if (b0 == 0xF0) lower = 0x90;
      // F4 followed by 90 or more would pass U+10FFFF.
      if (b0 == 0xF4) upper = 0x8F;
    } else {
      // A byte that cannot lead a sequence: a stray 80..BF, C0, C1 or F5..FF. Each is its own
      // error, so "C0 80" gives two U+FFFD.
      out += kReplacement;
      ++i;
      continue;
    }
    // seen counts the lead plus each continuation byte accepted so far, so it is also the offset
    // of the next byte to test.
    std::size_t seen = 1;
    while (seen <= needed && i + seen < in.size()) {
      const auto b = static_cast<unsigned char>(in[i + seen]);
      // The failing byte is not consumed; it starts the next round of the outer loop.
      if (b < lower || b > upper) break;
      lower = 0x80;
      upper = 0xBF;
      ++seen;
    }
    // Every continuation byte was present and in range.
    if (seen == needed + 1) {
      out.append(in.substr(i, seen));
    } else {
      // The lead and the good continuations before the failure, or before the end, are one maximal
      // subpart. "E2 82 41" gives U+FFFD then "A", and "E2 82" at the very end gives a single
      // U+FFFD.
      out += kReplacement;
    }
    i += seen;
  }
  return out;
}

// windows-1252: Latin-1 but for 0x80..0x9F; the five bytes it leaves unmapped decode to the
// C1 controls of the same number, as the Encoding Standard's index does.
std::string DecodeWindows1252(std::string_view in) {
  // Code points for bytes 0x80..0x9F, indexed by byte minus 0x80: 0x80 gives U+20AC. The five
  // unmapped bytes keep their own value, so 0x81 gives U+0081.
  static constexpr std::array<std::uint16_t, 32> k80 = {
      0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
  std::string out;
  // Bytes above 0x7F grow to two or three bytes in UTF-8. The extra quarter is only an estimate,
  // and the string grows past it when needed.
  out.reserve(in.size() + in.size() / 4);
  for (const char c : in) {
    const auto b = static_cast<unsigned char>(c);
    // A byte outside 0x80..0x9F is its own code point: 0xE9 becomes U+00E9, two bytes of UTF-8.
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? k80[b - 0x80] : b);
  }
  return out;
}

// ASCII bytes stay as they are. Each byte 0x80..0xFF maps to U+F780 plus its offset from 0x80, so
// 0x80 gives U+F780 and 0xFF gives U+F7FF, three UTF-8 bytes each.
std::string DecodeUserDefined(std::string_view in) {
  std::string out;
  for (const char c : in) {
    const auto b = static_cast<unsigned char>(c);
    AppendUtf8(out, b < 0x80 ? b : 0xF780u + b - 0x80u);
  }
  return out;
}

// Encoding Standard, "index gb18030 ranges": the pointers of four-byte sequences where a run of
// consecutive code points starts (the last one for the planes beyond the BMP).
struct Gb18030Range {
  // The four-byte sequence's pointer, as DecodeGb18030 computes it from the four bytes.
  std::uint32_t pointer;
  // The code point of that pointer; each later pointer in the run adds its distance from the
  // range's start.
  char32_t codePoint;
};
// Must stay sorted by pointer and start at pointer 0. The upper_bound lookup relies on that to
// always find a range at or before any pointer it is given.
constexpr Gb18030Range kGb18030Ranges[] = {
    {0, 0x0080},     {36, 0x00A5},      {38, 0x00A9},    {45, 0x00B2},    {50, 0x00B8},
    {81, 0x00D8},    {89, 0x00E2},      {95, 0x00EB},    {96, 0x00EE},    {100, 0x00F4},
    {103, 0x00F8},   {104, 0x00FB},     {105, 0x00FD},   {109, 0x0102},   {126, 0x0114},
    {133, 0x011C},   {148, 0x012C},     {172, 0x0145},   {175, 0x0149},   {179, 0x014E},
    {208, 0x016C},   {306, 0x01CF},     {307, 0x01D1},   {308, 0x01D3},   {309, 0x01D5},
    {310, 0x01D7},   {311, 0x01D9},     {312, 0x01DB},   {313, 0x01DD},   {341, 0x01FA},
    {428, 0x0252},   {443, 0x0262},     {544, 0x02C8},   {545, 0x02CC},   {558, 0x02DA},
    {741, 0x03A2},   {742, 0x03AA},     {749, 0x03C2},   {750, 0x03CA},   {805, 0x0402},
    {819, 0x0450},   {820, 0x0452},     {7922, 0x2011},  {7924, 0x2017},  {7925, 0x201A},
    {7927, 0x201E},  {7934, 0x2027},    {7943, 0x2031},  {7944, 0x2034},  {7945, 0x2036},
    {7950, 0x203C},  {8062, 0x20AD},    {8148, 0x2104},  {8149, 0x2106},  {8152, 0x210A},
    {8164, 0x2117},  {8174, 0x2122},    {8236, 0x216C},  {8240, 0x217A},  {8262, 0x2194},
    {8264, 0x219A},  {8374, 0x2209},    {8380, 0x2210},  {8381, 0x2212},  {8384, 0x2216},
    {8388, 0x221B},  {8390, 0x2221},    {8392, 0x2224},  {8393, 0x2226},  {8394, 0x222C},
    {8396, 0x222F},  {8401, 0x2238},    {8406, 0x223E},  {8416, 0x2249},  {8419, 0x224D},
    {8424, 0x2253},  {8437, 0x2262},    {8439, 0x2268},  {8445, 0x2270},  {8482, 0x2296},
    {8485, 0x229A},  {8496, 0x22A6},    {8521, 0x22C0},  {8603, 0x2313},  {8936, 0x246A},
    {8946, 0x249C},  {9046, 0x254C},    {9050, 0x2574},  {9063, 0x2590},  {9066, 0x2596},
    {9076, 0x25A2},  {9092, 0x25B4},    {9100, 0x25BE},  {9108, 0x25C8},  {9111, 0x25CC},
    {9113, 0x25D0},  {9131, 0x25E6},    {9162, 0x2607},  {9164, 0x260A},  {9218, 0x2641},
    {9219, 0x2643},  {11329, 0x2E82},   {11331, 0x2E85}, {11334, 0x2E89}, {11336, 0x2E8D},
    {11346, 0x2E98}, {11361, 0x2EA8},   {11363, 0x2EAB}, {11366, 0x2EAF}, {11370, 0x2EB4},
    {11372, 0x2EB8}, {11375, 0x2EBC},   {11389, 0x2ECB}, {11682, 0x2FFC}, {11686, 0x3004},
    {11687, 0x3018}, {11692, 0x301F},   {11694, 0x302A}, {11714, 0x303F}, {11716, 0x3094},
    {11723, 0x309F}, {11725, 0x30F7},   {11730, 0x30FF}, {11736, 0x312A}, {11982, 0x322A},
    {11989, 0x3232}, {12102, 0x32A4},   {12336, 0x3390}, {12348, 0x339F}, {12350, 0x33A2},
    {12384, 0x33C5}, {12393, 0x33CF},   {12395, 0x33D3}, {12397, 0x33D6}, {12510, 0x3448},
    {12553, 0x3474}, {12851, 0x359F},   {12962, 0x360F}, {12973, 0x361B}, {13738, 0x3919},
    {13823, 0x396F}, {13919, 0x39D1},   {13933, 0x39E0}, {14080, 0x3A74}, {14298, 0x3B4F},
    {14585, 0x3C6F}, {14698, 0x3CE1},   {15583, 0x4057}, {15847, 0x4160}, {16318, 0x4338},
    {16434, 0x43AD}, {16438, 0x43B2},   {16481, 0x43DE}, {16729, 0x44D7}, {17102, 0x464D},
    {17122, 0x4662}, {17315, 0x4724},   {17320, 0x472A}, {17402, 0x477D}, {17418, 0x478E},
    {17859, 0x4948}, {17909, 0x497B},   {17911, 0x497E}, {17915, 0x4984}, {17916, 0x4987},
    {17936, 0x499C}, {17939, 0x49A0},   {17961, 0x49B8}, {18664, 0x4C78}, {18703, 0x4CA4},
    {18814, 0x4D1A}, {18962, 0x4DAF},   {19043, 0x9FA6}, {33469, 0xE76C}, {33470, 0xE7C8},
    {33471, 0xE7E7}, {33484, 0xE815},   {33485, 0xE819}, {33490, 0xE81F}, {33497, 0xE827},
    {33501, 0xE82D}, {33505, 0xE833},   {33513, 0xE83C}, {33520, 0xE844}, {33536, 0xE856},
    {33550, 0xE865}, {37845, 0xF92D},   {37921, 0xF97A}, {37948, 0xF996}, {38029, 0xF9E8},
    {38038, 0xF9F2}, {38064, 0xFA10},   {38065, 0xFA12}, {38066, 0xFA15}, {38069, 0xFA19},
    {38075, 0xFA22}, {38076, 0xFA25},   {38078, 0xFA2A}, {39108, 0xFE32}, {39109, 0xFE45},
    {39113, 0xFE53}, {39114, 0xFE58},   {39115, 0xFE67}, {39116, 0xFE6C}, {39265, 0xFF5F},
    {39394, 0xFFE6}, {189000, 0x10000},
};

// Encoding Standard, "index gb18030 ranges code point"; 0 for none.
char32_t Gb18030RangesCodePoint(std::uint32_t pointer) {
  // Pointers between the BMP ranges and the first supplementary pointer map to nothing, and so do
  // those past the last one. 189000 plus 0xFFFFF is 1237575, which gives U+10FFFF.
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;  // GB18030-2005 gave its old character to 0xA8BC
  // upper_bound finds the first range starting after the pointer, so the range before it holds the
  // pointer. Pointer 37 falls in the range at 36 and gives U+00A5 plus 1, which is U+00A6.
  const auto next =
      std::upper_bound(std::begin(kGb18030Ranges), std::end(kGb18030Ranges), pointer,
                       [](std::uint32_t p, const Gb18030Range& r) { return p < r.pointer; });
  const Gb18030Range& range = *std::prev(next);
  return range.codePoint + (pointer - range.pointer);
}

// Codes where GB18030's editions, and the iconv tables made from them, disagree: the index
// decides, as Chromium does.
constexpr std::pair<std::uint16_t, char32_t> kGb18030IndexChoices[] = {
    // Deployed pages mean the full-width space, not GB18030's private-use U+E5E5.
    {0xA3A0, 0x3000},
    // GB18030-2022 moved these from private use to vertical forms and ideographs.
    {0xA6D9, 0xFE10},
    {0xA6DA, 0xFE12},
    {0xA6DB, 0xFE11},
    {0xA6DC, 0xFE13},
    {0xA6DD, 0xFE14},
    {0xA6DE, 0xFE15},
    {0xA6DF, 0xFE16},
    {0xA6EC, 0xFE17},
    {0xA6ED, 0xFE18},
    {0xA6F3, 0xFE19},
    {0xFE59, 0x9FB4},
    {0xFE61, 0x9FB5},
    {0xFE66, 0x9FB6},
    {0xFE67, 0x9FB7},
    {0xFE6D, 0x9FB8},
    {0xFE7E, 0x9FB9},
    {0xFE90, 0x9FBA},
    {0xFEA0, 0x9FBB},
    // Their ideographs lie beyond the BMP; the index keeps the private-use code points.
    {0xFE51, 0xE816},
    {0xFE52, 0xE817},
    {0xFE53, 0xE818},
    {0xFE6C, 0xE831},
    {0xFE76, 0xE83B},
    {0xFE91, 0xE855},
};

// 126 lead bytes (0x81..0xFE) by 190 trail bytes (0x40..0x7E and 0x80..0xFE, skipping 0x7F).
constexpr std::size_t kGb18030IndexSize = 126 * 190;

// Encoding Standard, "index gb18030": the code point of each two-byte code by pointer, 0 for
// none. glibc's GB18030 table gives it, but for the codes above.
const std::array<char32_t, kGb18030IndexSize>& Gb18030Index() {
  // A static local, so the table is built once, on the first call, and every later call reuses it.
  static const auto index = [] {
    std::array<char32_t, kGb18030IndexSize> table{};
    // If iconv cannot open GB18030, the table keeps only the choices applied below, and every
    // other two-byte code decodes as an error.
    if (Iconv iconv{"UTF-8", "GB18030"}) {
      for (std::size_t pointer = 0; pointer < table.size(); ++pointer) {
        // Trail index 0..62 stands for byte 0x40..0x7E and 63..189 for 0x80..0xFE, the inverse of
        // the pointer formula used in the decoder.
        const std::size_t trail = pointer % 190;
        const char code[2] = {static_cast<char>(0x81 + pointer / 190),
                              static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41))};
        // A code that glibc lacks stays 0, as the index has it.
        if (const std::optional<std::string> utf8 =
                iconv.ConvertAll(std::string_view(code, sizeof code))) {
          std::size_t pos = 0;
          // The code point at the start of the converted text becomes the entry for this pointer.
          table[pointer] = NextCodePoint(*utf8, pos);
        }
      }
    }
    // Applied after the iconv entries, so these codes overwrite whatever glibc gave them.
    for (const auto& [code, codePoint] : kGb18030IndexChoices) {
      // Same pointer formula as the decoder. For 0xA3A0: (0xA3 - 0x81) * 190 = 6460, plus trail
      // 0xA0 - 0x41 = 95, gives pointer 6555.
      table[((code >> 8) - 0x81) * 190 + (code & 0xFF) - ((code & 0xFF) < 0x7F ? 0x40 : 0x41)] =
          codePoint;
    }
    return table;
  }();
  return index;
}

// 0x80 and 0xFF are excluded: 0x80 decodes alone as U+20AC, and 0xFF is always an error.
constexpr bool IsGb18030Lead(unsigned char b) {
  return b >= 0x81 && b <= 0xFE;
}

// Encoding Standard, "gb18030 decoder", which GBK shares. Where it would prepend bytes to the
// stream, the next round starts at them again.
std::string DecodeGb18030(std::string_view in) {
  const std::array<char32_t, kGb18030IndexSize>& index = Gb18030Index();
  std::string out;
  // Two-byte codes become three UTF-8 bytes, so half as much again is a guess that fits mostly-CJK
  // text.
  out.reserve(in.size() * 3 / 2);
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };
  std::size_t i = 0;
  while (i < in.size()) {
    const unsigned char first = byte(i);
    if (first < 0x80) {
      // ASCII bytes decode to themselves, so the whole run starting here is copied in one append.
      const std::size_t end = AsciiRunEnd(in, i + 1);
      out.append(in.substr(i, end - i));
      i = end;
      continue;
    }
    if (first == 0x80) {
      // A lone 0x80 is U+20AC, the euro sign.
      AppendUtf8(out, 0x20AC);
      ++i;
      continue;
    }
    if (!IsGb18030Lead(first)) {
      out += kReplacement;
      ++i;
      continue;
    }
    // A sequence cut by the end of the input is one error, after the loop.
    if (i + 1 == in.size()) break;
    const unsigned char second = byte(i + 1);
    // A digit as second byte makes a four-byte sequence: lead, digit, lead, digit.
    if (IsAsciiDigit(second)) {
      if (i + 2 == in.size()) break;
      if (!IsGb18030Lead(byte(i + 2))) {
        out += kReplacement;
        // The third byte is not a lead. Only the first byte is consumed, so the digit is decoded
        // again as ASCII, followed by the third byte.
        ++i;
        continue;
      }
      if (i + 3 == in.size()) break;
      if (!IsAsciiDigit(byte(i + 3))) {
        out += kReplacement;
        // The fourth byte is not a digit. Only the first byte is consumed, so the second, third
        // and fourth bytes are decoded again.
        ++i;
        continue;
      }
      // The four bytes are digits of a mixed-radix number with sizes 126, 10, 126 and 10. Bytes 81
      // 30 81 30 give pointer 0, which is U+0080; 90 30 81 30 give 15 * 12600 = 189000, which is
      // U+10000.
      const std::uint32_t pointer = (first - 0x81u) * (10 * 126 * 10) +
                                    (second - 0x30u) * (10 * 126) + (byte(i + 2) - 0x81u) * 10 +
                                    byte(i + 3) - 0x30u;
      const char32_t codePoint = Gb18030RangesCodePoint(pointer);
      // 0 means the pointer maps to no code point, so all four bytes are one error.
      if (codePoint == 0) {
        out += kReplacement;
      } else {
        AppendUtf8(out, codePoint);
      }
      i += 4;
      continue;
    }
    char32_t codePoint = 0;
    // A trail byte outside 0x40..0x7E and 0x80..0xFE, or a code the index lacks, leaves codePoint
    // at 0.
    if ((second >= 0x40 && second <= 0x7E) || (second >= 0x80 && second <= 0xFE)) {
      codePoint = index[(first - 0x81u) * 190 + second - (second < 0x7F ? 0x40u : 0x41u)];
    }
    if (codePoint != 0) {
      AppendUtf8(out, codePoint);
      i += 2;
    } else {
      // An ASCII second byte is itself again.
      out += kReplacement;
      // A non-ASCII second byte, including 0xFF, is consumed with the lead as one error.
      i += second < 0x80 ? 1 : 2;
    }
  }
  // Reached only through a break on a sequence cut by the end: all of its bytes together give one
  // U+FFFD.
  if (i < in.size()) out += kReplacement;
  return out;
}

// Encoding Standard, "shared UTF-16 decoder": it steps by code units, so that a bad one costs
// one U+FFFD and the rest of the page stays in step.
std::string DecodeUtf16(std::string_view in, bool bigEndian) {
  // Reads the code unit at byte i in the stream's byte order. Every caller first checks that byte
  // i + 1 exists.
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto b0 = static_cast<unsigned char>(in[i]);
    const auto b1 = static_cast<unsigned char>(in[i + 1]);
    return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  // Trailing (low) surrogates; the leading ones are 0xD800..0xDBFF.
  const auto isLow = [](char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; };
  std::string out;
  out.reserve(in.size() * 3 / 2);
  std::size_t i = 0;
  // Stops with at most one odd byte left over.
  while (i + 1 < in.size()) {
    const char32_t u = unit(i);
    i += 2;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // A leading surrogate cut by the end, with or without an odd byte: one error.
      if (i + 1 >= in.size()) {
        out += kReplacement;
        // Returning here means an odd byte after the lead is not reported a second time.
        return out;
      }
      const char32_t next = unit(i);
      if (isLow(next)) {
        // Combines the pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200, which is U+1F600.
        AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
        i += 2;
      } else {
        out += kReplacement;  // the next code unit is read again
      }
    } else if (isLow(u)) {
      // A trailing surrogate with no leading one before it.
      out += kReplacement;
    } else {
      // Any other unit is its own code point.
      AppendUtf8(out, u);
    }
  }
  // A single odd byte left at the end is one error.
  if (i < in.size()) out += kReplacement;
  return out;
}

// Gives the name iconv knows an encoding by, where it differs from the canonical one.
std::string IconvName(EncodingName encoding) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"Big5", "BIG5-HKSCS"},  // the Encoding Standard's Big5 index has the HKSCS characters
      {"Shift_JIS", "CP932"},
      {"EUC-KR", "CP949"},
      {"ISO-8859-8-I", "ISO-8859-8"},
      {"windows-874", "CP874"},
      {"x-mac-cyrillic", "MAC-CYRILLIC"},
      {"macintosh", "MACINTOSH"},
  };
  for (const auto& [name, iconvName] : kNames) {
    if (name == encoding) return std::string(iconvName);
  }
  // Other windows-N names become CPN, so windows-1251 asks iconv for CP1251.
  if (encoding.starts_with("windows-")) return "CP" + std::string(encoding.substr(8));
  // Names such as ISO-8859-2, KOI8-R or EUC-JP are passed to iconv unchanged.
  return std::string(encoding);
}

std::string DecodeWithIconv(std::string_view in, EncodingName encoding) {
  Iconv iconv("UTF-8", IconvName(encoding));
  // An encoding that iconv cannot open decodes as windows-1252 rather than failing.
  if (!iconv) return DecodeWindows1252(in);
  // A malformed or truncated sequence: one U+FFFD, then resynchronise on the next byte.
  return iconv.Convert(in, [](std::string_view, std::size_t, std::string& out) -> std::size_t {
    // Each call of the error handler appends exactly one U+FFFD.
    out += kReplacement;
    return 1;
  });
}

}  // namespace

// Trims ASCII white space and lower-cases the label before looking it up, so " UTF8 " gives UTF-8.
// An unknown label gives nothing.
std::optional<EncodingName> GetEncoding(std::string_view label) {
  const std::string lower = AsciiLowerCase(TrimAsciiWhitespace(label));
  // A binary search, which works only while kLabels is sorted in byte order. "gb18030" comes
  // before "gb2312", which comes before "gb_2312", because '1' < '2' < '_'.
  const auto it =
      std::lower_bound(std::begin(kLabels), std::end(kLabels), lower,
                       [](const Label& l, const std::string& s) { return l.label < s; });
  // lower_bound gives the first label not below the key, so only an exact match counts.
  if (it == std::end(kLabels) || it->label != lower) return std::nullopt;
  // The returned view points into the static table, so it outlives every caller.
  return it->encoding;
}

// Dispatches on the canonical name: encodings with a decoder in this file are handled here, and
// any other name goes to iconv.
std::string DecodeToUtf8(std::string_view bytes, EncodingName encoding) {
  // Each comparison must match a name in kLabels' second column exactly, or that encoding falls
  // through to iconv.
  if (encoding == "UTF-8") return DecodeUtf8(bytes);
  if (encoding == "windows-1252") return DecodeWindows1252(bytes);
  if (encoding == "GBK" || encoding == "gb18030") return DecodeGb18030(bytes);
  if (encoding == "UTF-16LE" || encoding == "UTF-16BE") {
    return DecodeUtf16(bytes, encoding == "UTF-16BE");
  }
  if (encoding == "x-user-defined") return DecodeUserDefined(bytes);
  // The replacement encoding turns any non-empty input into one U+FFFD, and empty input into empty
  // output.
  if (encoding == "replacement") return bytes.empty() ? std::string() : std::string(kReplacement);
  return DecodeWithIconv(bytes, encoding);
}

}  // namespace quorvel
