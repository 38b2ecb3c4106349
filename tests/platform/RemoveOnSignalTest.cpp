// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/RemoveOnSignal.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include "support/TempDir.h"

namespace quorvel {
namespace {

// A signal that ends the program removes the names held at that moment, whichever thread holds
// them, and the program still ends by that signal. A name let go or held in place of another
// stays; a signal that the program ignores stays ignored and removes nothing. Each case is a
// process of its own, killed by the signal it raises.
TEST(RemoveOnSignalTest, AnEndingSignalRemovesTheNamesHeldThenAndStillEnds) {
  struct Case {
    int signal;
    bool ignored;
  };
  for (const Case c : {Case{SIGTERM, false}, Case{SIGINT, false}, Case{SIGHUP, false},
                       Case{SIGQUIT, false}, Case{SIGHUP, true}}) {
    SCOPED_TRACE(std::string(strsignal(c.signal)) + (c.ignored ? " ignored" : ""));
    test::TempDir dir;
    for (const char* name : {"held", "released", "replaced", "replacing", "thread"}) {
      dir.Write(name, "bytes");
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (c.ignored) std::signal(c.signal, SIG_IGN);
      if (c.signal == SIGQUIT) {
        struct rlimit none {};
        setrlimit(RLIMIT_CORE, &none);
      }
      RemoveOnSignal held, released, replaced;
      held.Hold(dir / "held");
      released.Hold(dir / "released");
      released.Release();
      replaced.Hold(dir / "replaced");
      replaced.Hold(dir / "replacing");
      std::atomic<bool> holding = false;
      std::thread other([&] {
        RemoveOnSignal name;
        name.Hold(dir / "thread");
        holding = true;
        for (;;) pause();
      });
      while (!holding) std::this_thread::yield();
      raise(c.signal);
      _exit(0);  // where the signal is ignored; the thread never ends
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (c.ignored) {
      EXPECT_TRUE(WIFEXITED(status)) << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    EXPECT_EQ(dir.Exists("held"), c.ignored);
    EXPECT_TRUE(dir.Exists("released"));
    EXPECT_TRUE(dir.Exists("replaced"));
    EXPECT_EQ(dir.Exists("replacing"), c.ignored);
    EXPECT_EQ(dir.Exists("thread"), c.ignored);
  }
}

}  // namespace
}  // namespace quorvel
