#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace quorvel {

// The thread's queue of pending events, in place of the window's message queue: an engine
// posts its completion report here, and a wait handles what is already waiting.
class EventQueue {
 public:
  virtual ~EventQueue() = default;
  // Queues an event for the owning thread; may be called from any thread.
  virtual void Post(std::function<void()> event) = 0;
  // Runs every event that is already waiting and returns as soon as none is left; never
  // waits for a new one.
  virtual void ProcessPendingEvents() = 0;
  // Between two rounds of a wait: may sleep until an event comes, for a few milliseconds at
  // most, so that the wait leaves the processor to the work it waits for.
  virtual void Idle() {}
};

// A queue of our own, for runs without a window.
class LocalEventQueue final : public EventQueue {
 public:
  void Post(std::function<void()> event) override;
  void ProcessPendingEvents() override;

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> events_;
};

}  // namespace quorvel
