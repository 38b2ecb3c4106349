#include "platform/EventQueue.h"

namespace quorvel {

void LocalEventQueue::Post(std::function<void()> event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void LocalEventQueue::ProcessPendingEvents() {
  std::size_t waiting;
  {
    std::lock_guard lock(mutex_);
    waiting = events_.size();
  }
  // Only what was waiting on entry runs; events posted meanwhile wait for the next call. One
  // at a time, so that an event that raises leaves the others queued.
  for (; waiting > 0; --waiting) {
    std::function<void()> event;
    {
      std::lock_guard lock(mutex_);
      if (events_.empty()) return;
      event = std::move(events_.front());
      events_.pop_front();
    }
    event();
  }
}

}  // namespace quorvel
