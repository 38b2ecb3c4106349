#pragma once

#include <QLabel>
#include <QObject>
#include <QProgressBar>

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
