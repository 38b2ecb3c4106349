// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <QObject>
#include <QTimer>

#include "platform/EventQueue.h"

namespace quorvel {

// The thread's event queue when Qt runs it (the window, the browser engine): posted events run
// in Qt's event loop, and watched descriptors wake it through socket notifiers.
class QtEventQueue final : public EventQueue {
 public:
  QtEventQueue();

  void Post(std::function<void()> event) override;
  void ProcessPendingEvents() override;
  void Idle(std::chrono::milliseconds limit) override;
  std::unique_ptr<Watch> WatchReadable(std::vector<int> descriptors,
                                       std::optional<Deadline> deadline,
                                       std::function<void()> ready) override;

 private:
  class QtWatch;

  QObject context_;  // lives on the creating thread, so posted events run there
  QTimer wake_;      // ends an idle wait at its limit
};

}  // namespace quorvel
