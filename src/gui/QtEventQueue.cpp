// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "gui/QtEventQueue.h"

#include <QCoreApplication>
#include <QSocketNotifier>

namespace quorvel {

// Notifiers for the descriptors and a timer for the deadline; the first to fire posts the
// event, so that the watch is never destroyed inside its own notifier's signal.
class QtEventQueue::QtWatch final : public Watch {
 public:
  // There is one read notifier per descriptor and, with a deadline, a one-shot timer. Whichever
  // fires first calls Fire.
  QtWatch(QtEventQueue& queue, const std::vector<int>& descriptors,
          std::optional<Deadline> deadline, std::function<void()> ready)
      : queue_(queue), ready_(std::move(ready)), gone_(std::make_shared<bool>(false)) {
    for (const int fd : descriptors) {
      auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
      QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { Fire(); });
      notifiers_.push_back(std::move(notifier));
    }
    if (deadline) {
      timer_.setSingleShot(true);
      QObject::connect(&timer_, &QTimer::timeout, [this] { Fire(); });
      // The time left is rounded up so the timer never fires before the deadline. A deadline
      // already past gives 0, which fires on the loop's next pass.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          *deadline - std::chrono::steady_clock::now());
      timer_.start(std::max(left, std::chrono::milliseconds(0)));
    }
  }
  // A ready that was posted but has not run yet checks this flag, so destroying the watch cancels
  // it even then.
  ~QtWatch() override { *gone_ = true; }

 private:
  void Fire() {
    // Several notifiers and the timer may all fire, but only the first counts. Disabling the
    // notifiers stops a descriptor that stays readable from firing again and again.
    if (fired_) return;
    fired_ = true;
    for (const auto& notifier : notifiers_) notifier->setEnabled(false);
    timer_.stop();
    // The posted event holds its own copies of the flag and the callback, since the watch may be
    // gone by the time it runs.
    queue_.Post([gone = gone_, ready = ready_] {
      if (!*gone) ready();
    });
  }

  QtEventQueue& queue_;
  std::function<void()> ready_;
  std::shared_ptr<bool> gone_;
  std::vector<std::unique_ptr<QSocketNotifier>> notifiers_;
  QTimer timer_;
  bool fired_ = false;
};

QtEventQueue::QtEventQueue() {
  wake_.setSingleShot(true);
}

void QtEventQueue::Post(std::function<void()> event) {
  // The functor runs later, from the event loop of the thread that context_ lives on, never inside
  // this call.
  QMetaObject::invokeMethod(&context_, std::move(event), Qt::QueuedConnection);
}

void QtEventQueue::ProcessPendingEvents() {
  // Runs what is already pending and returns without waiting.
  QCoreApplication::processEvents();
}

void QtEventQueue::Idle(std::chrono::milliseconds limit) {
  // The wait ends at the first event. The timer's timeout is one such event, so the wait returns
  // by limit at the latest.
  wake_.start(limit);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

std::unique_ptr<EventQueue::Watch> QtEventQueue::WatchReadable(std::vector<int> descriptors,
                                                               std::optional<Deadline> deadline,
                                                               std::function<void()> ready) {
  return std::make_unique<QtWatch>(*this, descriptors, deadline, std::move(ready));
}

}  // namespace quorvel
