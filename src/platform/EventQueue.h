// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvel {

// The thread's queue of pending events, in place of the window's message queue: an engine
// posts its completion report here, and a wait handles what is already waiting, then sleeps
// until something new comes, so that it leaves the processor to the work it waits for.
class EventQueue {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // A watch of descriptors; it ends when it goes.
  class Watch {
   public:
    virtual ~Watch() = default;
  };

  virtual ~EventQueue() = default;
  // Queues an event for the owning thread; may be called from any thread.
  virtual void Post(std::function<void()> event) = 0;
  // Runs every event that is already waiting and returns as soon as none is left; never
  // waits for a new one.
  virtual void ProcessPendingEvents() = 0;
  // Between two passes of a wait: sleeps until an event comes (posted, or from a watch) or
  // limit has passed.
  virtual void Idle(std::chrono::milliseconds limit) = 0;
  // Posts ready once, when one of the descriptors can be read (or has reached its end) or at
  // the deadline, whichever is first; never after the watch has gone.
  virtual std::unique_ptr<Watch> WatchReadable(std::vector<int> descriptors,
                                               std::optional<Deadline> deadline,
                                               std::function<void()> ready) = 0;
};

// A queue of our own, for runs without a window. Events posted from another thread while Idle
// sleeps are seen when its limit has passed.
class LocalEventQueue final : public EventQueue {
 public:
  LocalEventQueue();
  ~LocalEventQueue() override;

  void Post(std::function<void()> event) override;
  void ProcessPendingEvents() override;
  void Idle(std::chrono::milliseconds limit) override;
  std::unique_ptr<Watch> WatchReadable(std::vector<int> descriptors,
                                       std::optional<Deadline> deadline,
                                       std::function<void()> ready) override;

 private:
  struct WatchState;
  class LocalWatch;

  std::mutex mutex_;
  std::deque<std::function<void()>> events_;
  std::vector<std::shared_ptr<WatchState>> watches_;  // on the owning thread only
};

}  // namespace quorvel
