// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "gui/QtAdapters.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QMetaObject>
#include <QMouseEvent>

#include "gui/WindowTexts.h"

namespace quorvel {

namespace {

// The escape range; a unit outside it, or one that completes a surrogate pair, converts through Qt
// as usual.
constexpr char16_t kFirstEscape = 0xDC80;
constexpr char16_t kLastEscape = 0xDCFF;

}  // namespace

// Each ED B2..B3 80..BF sequence (the three-byte form of a lone low surrogate, which fromUtf8
// refuses) is decoded by hand, and the bytes between escapes go through fromUtf8 in runs. Example:
// ED B2 80 gives 0xD000 | (0x32 << 6) | 0 = U+DC80, and ED B3 BF gives U+DCFF. Fewer than three
// trailing bytes go out with the last run.
QString QStringFromEscapedUtf8(std::string_view utf8) {
  QString text;
  std::size_t run = 0;  // start of the text not yet taken
  const auto takeRun = [&](std::size_t end) {
    text += QString::fromUtf8(utf8.data() + run, static_cast<qsizetype>(end - run));
  };
  for (std::size_t pos = 0; pos + 2 < utf8.size(); ++pos) {
    const auto b0 = static_cast<unsigned char>(utf8[pos]);
    const auto b1 = static_cast<unsigned char>(utf8[pos + 1]);
    const auto b2 = static_cast<unsigned char>(utf8[pos + 2]);
    if (b0 != 0xED || (b1 != 0xB2 && b1 != 0xB3) || b2 < 0x80 || b2 > 0xBF) continue;
    takeRun(pos);
    text += QChar(static_cast<char16_t>(0xD000 | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu)));
    pos += 2;
    run = pos + 1;
  }
  takeRun(utf8.size());
  return text;
}

// A unit in the escape range that does not follow a high surrogate becomes ED, 0x80 | bits 6..11,
// 0x80 | bits 0..5, so U+DC80 gives ED B2 80 again. Everything else, surrogate pairs included,
// goes through toStdString in runs.
std::string EscapedUtf8FromQString(const QString& text) {
  std::string utf8;
  qsizetype run = 0;
  const auto takeRun = [&](qsizetype end) { utf8 += text.mid(run, end - run).toStdString(); };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    const bool paired = i > 0 && text[i - 1].isHighSurrogate();
    if (c < kFirstEscape || c > kLastEscape || paired) continue;
    takeRun(i);
    utf8 += static_cast<char>(0xED);
    utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    utf8 += static_cast<char>(0x80 | (c & 0x3F));
    run = i + 1;
  }
  takeRun(text.size());
  return utf8;
}

void QtProgressBar::StepIt() {
  // A reset or never-set bar reports a value below its minimum (-1 with minimum 0), so stepping
  // then counts from 0. With maximum 100 and step 10, 90 goes to 100, while 95 would reach 105 and
  // so goes to 0.
  bar_->setValue(SteppedPosition(std::max(bar_->value(), 0), step_, bar_->maximum()));
}

QtTranslation::QtTranslation(const QLocale& locale) {
  // The file looked for is qtbase_ plus the locale's names, in Qt's translation folder. Installing
  // is tried only after a successful load, and the destructor removes the translator only when
  // both worked.
  installed_ = translator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
               QCoreApplication::installTranslator(&translator_);
}

QtTranslation::~QtTranslation() {
  if (installed_) QCoreApplication::removeTranslator(&translator_);
}

QMessageBox::StandardButton ShowMessageBox(QWidget* parent, QMessageBox::Icon icon,
                                           const QString& title, const QString& text,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton,
                                           const QString& details) {
  QMessageBox box(icon, title, text, buttons, parent);
  box.setInformativeText(details);
  const std::pair<QMessageBox::StandardButton, const char*> words[] = {
      {QMessageBox::Ok, texts::kButtonOk},
      {QMessageBox::Yes, texts::kButtonYes},
      {QMessageBox::No, texts::kButtonNo},
      {QMessageBox::Cancel, texts::kButtonCancel},
  };
  for (const auto& [button, word] : words) {
    // button() is null for a button the box was not given, so only the shown buttons are reworded.
    if (QAbstractButton* shown = box.button(button)) shown->setText(QString::fromUtf8(word));
  }
  if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
  box.exec();
  return box.standardButton(box.clickedButton());
}

bool AskYesNo(QWidget* parent, const QString& title, const QString& text) {
  // Any answer other than Yes gives false.
  return ShowMessageBox(parent, QMessageBox::Question, title, text,
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  // Only a left-button release still inside the label counts, so a press dragged off the label is
  // no click. The base handler runs either way.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace quorvel
