#pragma once

#include <QObject>

#include "platform/EventQueue.h"

namespace quorvel {

// The thread's event queue when Qt runs it (the window, the browser engine): posted events run
// in Qt's event loop.
class QtEventQueue final : public EventQueue {
 public:
  void Post(std::function<void()> event) override;
  void ProcessPendingEvents() override;
  void Idle() override;

 private:
  QObject context_;  // lives on the creating thread, so posted events run there
};

}  // namespace quorvel
