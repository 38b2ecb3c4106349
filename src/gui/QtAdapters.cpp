#include "gui/QtAdapters.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMouseEvent>

namespace quorvel {

void QtProgressBar::StepIt() {
  bar_->setValue(SteppedPosition(std::max(bar_->value(), 0), step_, bar_->maximum()));
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit clicked();
  }
  QLabel::mouseReleaseEvent(event);
}

}  // namespace quorvel
