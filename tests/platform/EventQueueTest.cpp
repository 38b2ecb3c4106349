// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/EventQueue.h"

#include <unistd.h>

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// A pipe whose ends close when it goes.
struct Pipe {
  int fds[2] = {-1, -1};
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() {
    close(fds[0]);
    close(fds[1]);
  }
  int read() const { return fds[0]; }
  void Write() const { EXPECT_EQ(write(fds[1], "x", 1), 1); }
};

constexpr auto kLong = std::chrono::seconds(30);  // a sleep that only a fault would wait out

TEST(LocalEventQueueTest, AWatchPostsOnceWhenItsDescriptorCanBeRead) {
  LocalEventQueue queue;
  Pipe pipe;
  int ready = 0;
  const auto watch = queue.WatchReadable({pipe.read()}, std::nullopt, [&] { ++ready; });
  // A zero wait only polls: the pipe is still empty, so the watch must post nothing yet.
  queue.Idle(std::chrono::milliseconds(0));
  queue.ProcessPendingEvents();
  EXPECT_EQ(ready, 0);
  pipe.Write();
  // The byte just written makes the read end ready, so Idle returns long before kLong; the
  // callback runs only in ProcessPendingEvents, not in Idle.
  queue.Idle(kLong);
  queue.ProcessPendingEvents();
  EXPECT_EQ(ready, 1);
  // Once: still readable, but the watch has done its work.
  queue.Idle(std::chrono::milliseconds(0));
  queue.ProcessPendingEvents();
  EXPECT_EQ(ready, 1);
}

TEST(LocalEventQueueTest, AWatchPostsAtItsDeadline) {
  LocalEventQueue queue;
  Pipe pipe;
  int ready = 0;
  // No byte is ever written, so only the deadline 20 milliseconds away can make this watch post.
  const auto watch = queue.WatchReadable(
      {pipe.read()}, std::chrono::steady_clock::now() + std::chrono::milliseconds(20),
      [&] { ++ready; });
  // The loop allows Idle to return before the deadline has passed.
  while (ready == 0) {
    queue.Idle(kLong);
    queue.ProcessPendingEvents();
  }
  EXPECT_EQ(ready, 1);
}

TEST(LocalEventQueueTest, AWatchThatHasGoneNeverRuns) {
  LocalEventQueue queue;
  Pipe pipe;
  int ready = 0;
  pipe.Write();
  auto fired = queue.WatchReadable({pipe.read()}, std::nullopt, [&] { ++ready; });
  queue.Idle(kLong);  // posts its event
  // Its event is already posted, but the watch is dropped before ProcessPendingEvents, so that
  // event must not run.
  fired.reset();
  // This watch is dropped before any Idle, so it never gets to post at all.
  auto never = queue.WatchReadable({pipe.read()}, std::nullopt, [&] { ++ready; });
  never.reset();
  queue.Idle(std::chrono::milliseconds(0));
  queue.ProcessPendingEvents();
  EXPECT_EQ(ready, 0);
}

TEST(LocalEventQueueTest, IdleReturnsAtOnceWhileEventsWait) {
  LocalEventQueue queue;
  bool ran = false;
  queue.Post([&] { ran = true; });
  // The event already waiting lets Idle return at once instead of sleeping kLong.
  queue.Idle(kLong);
  queue.ProcessPendingEvents();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace quorvel
