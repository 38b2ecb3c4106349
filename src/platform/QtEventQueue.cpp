#include "platform/QtEventQueue.h"

#include <QCoreApplication>
#include <QTimer>

namespace quorvel {

void QtEventQueue::Post(std::function<void()> event) {
  QMetaObject::invokeMethod(&context_, std::move(event), Qt::QueuedConnection);
}

void QtEventQueue::ProcessPendingEvents() {
  QCoreApplication::processEvents();
}

void QtEventQueue::Idle() {
  // Sleeps until the next event, which a timer makes come within a few milliseconds.
  QTimer::singleShot(5, &context_, [] {});
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

}  // namespace quorvel
