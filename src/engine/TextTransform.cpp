// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "engine/TextTransform.h"

#include <algorithm>

#include <QLocale>
#include <QString>
#include <QTextBoundaryFinder>

namespace quorvel {
namespace {

QString Upper(const QString& s, bool turkic) {
  return turkic ? QLocale(QLocale::Turkish).toUpper(s) : s.toUpper();
}

QString Lower(const QString& s, bool turkic) {
  return turkic ? QLocale(QLocale::Turkish).toLower(s) : s.toLower();
}

// The fullwidth form of a character: ASCII's printable characters and the space.
char32_t FullWidth(char32_t c) {
  if (c == U' ') return U'\u3000';
  if (c >= 0x21 && c <= 0x7E) return c - 0x21 + 0xFF01;
  return c;
}

}  // namespace

void WordContext::Add(std::string_view text) {
  if (text.size() >= kBytes) {
    std::copy(text.end() - kBytes, text.end(), bytes.begin());
    size = kBytes;
    return;
  }
  const std::size_t keep = std::min(size, kBytes - text.size());
  std::copy(bytes.begin() + (size - keep), bytes.begin() + size, bytes.begin());
  std::copy(text.begin(), text.end(), bytes.begin() + keep);
  size = keep + text.size();
}

std::string_view WordContext::Text() const {
  std::size_t start = 0;
  while (start < size && (static_cast<unsigned char>(bytes[start]) & 0xC0) == 0x80) ++start;
  return {bytes.data() + start, size - start};
}

std::string ApplyTextTransform(std::string_view text, TextTransform transform, bool turkic,
                               WordContext& before) {
  if (transform == TextTransform::None || text.empty()) {
    before.Add(text);
    return std::string(text);
  }
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  QString out;
  switch (transform) {
    case TextTransform::Uppercase:
      out = Upper(s, turkic);
      break;
    case TextTransform::Lowercase:
      out = Lower(s, turkic);
      break;
    case TextTransform::Capitalize: {
      // The words are found in the line's last characters and this text together.
      const std::string_view context = before.Text();
      QString line = QString::fromUtf8(context.data(), static_cast<qsizetype>(context.size()));
      const qsizetype offset = line.size();
      line += s;
      QTextBoundaryFinder words(QTextBoundaryFinder::Word, line);
      for (qsizetype i = 0; i < s.size();) {
        const char32_t c = QChar::isHighSurrogate(s[i].unicode()) && i + 1 < s.size()
                               ? QChar::surrogateToUcs4(s[i], s[i + 1])
                               : s[i].unicode();
        const qsizetype length = c > 0xFFFF ? 2 : 1;
        const QString one = s.mid(i, length);
        words.setPosition(offset + i);
        // A letter's simple titlecase mapping, one character for one, as Chromium maps it: ß
        // and ﬁ stay, ǆ becomes ǅ; letters beyond the Basic Multilingual Plane stay too.
        if (length == 1 && words.isAtBoundary() && QChar::isLetter(c)) {
          const char32_t title = QChar::toTitleCase(c);  // Chromium: no Turkic rule here
          out += QString::fromUcs4(&title, 1);
        } else {
          out += one;
        }
        i += length;
      }
      break;
    }
    case TextTransform::FullWidth: {
      for (const uint c : s.toUcs4()) {
        const char32_t w = FullWidth(c);
        out += QString::fromUcs4(&w, 1);
      }
      break;
    }
    case TextTransform::None:
      break;
  }
  std::string result = out.toStdString();
  before.Add(result);
  return result;
}

}  // namespace quorvel
