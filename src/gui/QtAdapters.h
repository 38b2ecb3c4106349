#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QObject>
#include <QProgressBar>

#include "core/ProgressBar.h"
#include "core/Settings.h"
#include "gui/QtEventQueue.h"

namespace quorvel {

// A QProgressBar with the platform bar's step.
class QtProgressBar final : public ProgressBar {
 public:
  explicit QtProgressBar(QProgressBar* bar) : bar_(bar) {}
  void SetMax(int max) override { bar_->setMaximum(max); }
  void SetPosition(int position) override { bar_->setValue(position); }
  void SetStep(int step) override { step_ = step; }
  void StepIt() override;

 private:
  QProgressBar* bar_;
  int step_ = 10;
};

// A QCheckBox with a Tag; setting its state emits toggled, which runs the click handler.
class QtOptionBox final : public OptionBox {
 public:
  explicit QtOptionBox(QCheckBox* box) : box_(box) {}
  bool Checked() const override { return box_->isChecked(); }
  void SetChecked(bool checked) override { box_->setChecked(checked); }
  std::int32_t Tag() const override { return box_->property("Tag").toInt(); }
  void SetTag(std::int32_t tag) override { box_->setProperty("Tag", tag); }

 private:
  QCheckBox* box_;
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
