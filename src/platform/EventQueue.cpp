// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/EventQueue.h"

#include <poll.h>

#include <algorithm>

namespace quorvel {

// Shared by the queue's list, the watch handed out and any event it has posted, so the state
// outlives whichever of them goes first; Idle drops it once fired or gone is set.
struct LocalEventQueue::WatchState {
  std::vector<int> descriptors;
  std::optional<Deadline> deadline;
  std::function<void()> ready;
  bool fired = false;
  bool gone = false;  // its watch has gone
};

class LocalEventQueue::LocalWatch final : public Watch {
 public:
  explicit LocalWatch(std::shared_ptr<WatchState> state) : state_(std::move(state)) {}
  // Only marks the state: an event already posted still holds it, and its check of gone keeps
  // ready from running after the watch has gone.
  ~LocalWatch() override { state_->gone = true; }

 private:
  std::shared_ptr<WatchState> state_;
};

LocalEventQueue::LocalEventQueue() = default;
LocalEventQueue::~LocalEventQueue() = default;

void LocalEventQueue::Post(std::function<void()> event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void LocalEventQueue::ProcessPendingEvents() {
  // Counted under the lock, so events that a running event posts wait for the next call.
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

void LocalEventQueue::Idle(std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(mutex_);
    if (!events_.empty()) return;
  }
  // Drops spent watches before polling, so a fired watch never posts twice.
  std::erase_if(watches_, [](const std::shared_ptr<WatchState>& w) { return w->fired || w->gone; });
  const auto now = std::chrono::steady_clock::now();
  auto timeout = limit;
  std::vector<pollfd> fds;
  for (const std::shared_ptr<WatchState>& w : watches_) {
    for (const int fd : w->descriptors) fds.push_back(pollfd{fd, POLLIN, 0});
    if (w->deadline) {
      // Rounded up so poll does not wake just before the deadline: with limit 100 ms and a
      // deadline 30.2 ms away, timeout becomes 31 ms; a passed deadline gives 0.
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*w->deadline - now);
      timeout = std::clamp(left, std::chrono::milliseconds(0), timeout);
    }
  }
  poll(fds.data(), fds.size(), static_cast<int>(timeout.count()));
  // Each watch that is due posts its event once.
  const auto after = std::chrono::steady_clock::now();
  // Indexes fds in the order they were pushed above, watch by watch.
  std::size_t next = 0;
  for (const std::shared_ptr<WatchState>& w : watches_) {
    bool due = w->deadline && after >= *w->deadline;
    // Runs over every descriptor even when due is already true, or next would fall out of step for
    // later watches.
    for (std::size_t i = 0; i < w->descriptors.size(); ++i, ++next) {
      due = due || fds[next].revents != 0;
    }
    if (!due) continue;
    w->fired = true;
    Post([w] {
      if (!w->gone) w->ready();
    });
  }
}

std::unique_ptr<EventQueue::Watch> LocalEventQueue::WatchReadable(std::vector<int> descriptors,
                                                                  std::optional<Deadline> deadline,
                                                                  std::function<void()> ready) {
  auto state =
      std::make_shared<WatchState>(WatchState{std::move(descriptors), deadline, std::move(ready)});
  watches_.push_back(state);
  return std::make_unique<LocalWatch>(std::move(state));
}

}  // namespace quorvel
