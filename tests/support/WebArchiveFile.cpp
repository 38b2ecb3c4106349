// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "support/WebArchiveFile.h"

namespace quorvel::test {
namespace {

// Every '=' in a body is encoded as "=3D" or ends a soft break, so this boundary, which holds
// "=_", cannot turn up inside an encoded part.
constexpr std::string_view kBoundary = "----=_NextPart_000_0000_01DA0000.00000000";

// RFC 2045 quoted-printable, lines of 76 characters at most with soft breaks, CR LF ends.
std::string QuotedPrintable(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  std::size_t line = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    // A newline in the body becomes a hard CR LF break and restarts the line count instead of
    // being encoded.
    if (c == '\n') {
      out += "\r\n";
      line = 0;
      continue;
    }
    std::string one;
    // Encoded: '=', DEL and every byte above it, control bytes other than tab, and a space or tab
    // just before a line end or at the body's end, where trailing white space could be lost.
    if (c == '=' || c >= 127 || (c < 32 && c != '\t') ||
        ((c == ' ' || c == '\t') && (i + 1 == bytes.size() || bytes[i + 1] == '\n'))) {
      // The high nibble and then the low one, so the UTF-8 bytes 0xC3 0xA9 become "=C3=A9".
      one = {'=', kHex[c >> 4], kHex[c & 15]};
    } else {
      one = static_cast<char>(c);
    }
    // Breaking at 75 leaves room for the soft break's '=', so no line passes 76. An escape is
    // never split: a line at 74 breaks before "=3D".
    if (line + one.size() > 75) {
      out += "=\r\n";
      line = 0;
    }
    out += one;
    line += one.size();
  }
  return out;
}

std::string Part(std::string_view type, std::string_view location, std::string_view body) {
  return "--" + std::string(kBoundary) + "\r\nContent-Type: " + std::string(type) +
         "\r\nContent-Transfer-Encoding: quoted-printable\r\nContent-Location: " +
         std::string(location) + "\r\n\r\n" + QuotedPrintable(body) + "\r\n";
}

}  // namespace

std::string WebArchiveOf(std::string_view page, std::string_view charset,
                         const std::vector<ArchiveResource>& resources) {
  std::string archive =
      "From: <Saved by Windows Internet Explorer 8>\r\nSubject: page\r\n"
      "Date: Sat, 12 May 2012 10:20:31 +0800\r\nMIME-Version: 1.0\r\n"
      "Content-Type: multipart/related;\r\n\ttype=\"text/html\";\r\n\tboundary=\"" +
      std::string(kBoundary) +
      "\"\r\nX-MimeOLE: Produced By Microsoft MimeOLE V6.1.7601.17609\r\n\r\n"
      "This is a multi-part message in MIME format.\r\n\r\n";
  // The page is the first part, the root of the multipart/related message whose type is text/html.
  archive += Part("text/html; charset=\"" + std::string(charset) + "\"",
                  "http://example.com/page.html", page);
  for (const ArchiveResource& resource : resources) {
    archive += Part(resource.type, resource.location, resource.body);
  }
  // The boundary followed by "--" closes the message after the last part.
  return archive + "--" + std::string(kBoundary) + "--\r\n";
}

}  // namespace quorvel::test
