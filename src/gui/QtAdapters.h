// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QObject>
#include <QProgressBar>
#include <QString>
#include <QTranslator>
#include <string>
#include <string_view>

namespace quorvel {

// A QProgressBar that steps as the platform's bar does: a step that would pass the maximum
// starts the bar again from its beginning, so that a long wait still shows movement.
class QtProgressBar final {
 public:
  explicit QtProgressBar(QProgressBar* bar) : bar_(bar) {}
  void SetMax(int max) { bar_->setMaximum(max); }
  void SetPosition(int position) { bar_->setValue(position); }
  void SetStep(int step) { step_ = step; }
  void StepIt();

  // Where StepIt takes a bar.
  static int SteppedPosition(int position, int step, int max) {
    const int next = position + step;
    return next > max ? 0 : next;
  }

 private:
  QProgressBar* bar_;
  int step_ = 10;
};

// The program's UTF-8, where a byte of a narrow string that its code page cannot decode is
// escaped as U+DC80..U+DCFF (CodePage::ToUtf8), to Qt's text and back. An escape stays a lone
// surrogate in the QString, so that a path holding such bytes (a GBK name under a UTF-8
// locale) survives a control and the settings byte for byte; Qt's own UTF-8 would make it
// U+FFFD.
QString QStringFromEscapedUtf8(std::string_view utf8);
std::string EscapedUtf8FromQString(const QString& text);

// Qt's own texts (the buttons and labels of its dialogs) in the language of a locale, from
// the translations installed with Qt, while this lives.
class QtTranslation final {
 public:
  explicit QtTranslation(const QLocale& locale);
  ~QtTranslation();
  QtTranslation(const QtTranslation&) = delete;
  QtTranslation& operator=(const QtTranslation&) = delete;
  // False where Qt has no translation for the locale: its texts stay English.
  bool Installed() const { return installed_; }

 private:
  QTranslator translator_;
  bool installed_ = false;
};

// A message box of the window's, modal over parent, with its buttons worded in the window's
// language whatever language Qt's own texts are in; the button the user answered with.
QMessageBox::StandardButton ShowMessageBox(
    QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, const QString& details = {});
// A question with 是 (the default) and 否: true for 是.
bool AskYesNo(QWidget* parent, const QString& title, const QString& text);

// A label that reports clicks.
class ClickLabel final : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace quorvel
