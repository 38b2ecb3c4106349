#include "engine/TextTransform.h"

#include <QLocale>
#include <QString>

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

std::string ApplyTextTransform(std::string_view text, TextTransform transform, bool turkic,
                               bool& atWordStart) {
  if (transform == TextTransform::None || text.empty()) return std::string(text);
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
      // The first letter of each word, words being separated by white space.
      const QList<uint> chars = s.toUcs4();
      for (const uint c : chars) {
        const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
        if (one.at(0).isSpace()) {
          atWordStart = true;
          out += one;
        } else if (atWordStart && one.at(0).isLetter()) {
          // Titlecase: a letter whose capital is two (ß) keeps the second one small.
          const QString upper = Upper(one, turkic);
          out += upper.left(1) + Lower(upper.mid(1), turkic);
          atWordStart = false;
        } else {
          out += one;
          if (one.at(0).isLetterOrNumber()) atWordStart = false;
        }
      }
      return out.toStdString();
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
  if (!out.isEmpty()) atWordStart = out.back().isSpace();
  return out.toStdString();
}

}  // namespace quorvel
