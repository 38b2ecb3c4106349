// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Error.h"
#include "platform/Path.h"

namespace quorvel {
namespace {

// A pipe made while a standard descriptor is closed takes its number; the child must still get
// it as its standard input and output, not lose it to close-on-exec. Each case closes them in a
// process of its own, which tells by its status whether cat echoed a line through its pipes.
TEST(ChildProcessTest, TheChildGetsItsPipesWhicheverStandardDescriptorsWereClosed) {
  const std::vector<std::vector<int>> cases = {{0}, {0, 1}, {0, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : cases) {
    std::string name;
    for (const int fd : closed) name += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + name);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (const int fd : closed) close(fd);
      bool echoed = false;
      try {
        ChildProcess cat("/bin/cat", {});
        char line[6] = {};
        echoed = WriteAll(cat.input(), "line\n", 5) && ReadAll(cat.output(), line, 5) &&
                 std::string(line) == "line\n";
      } catch (...) {
      }
      _exit(echoed ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no line came back";
  }
}

// A program started by its image in /proc, the running program's or a file held open, is
// named by its file in the error of a start that fails, not by the link. Each case runs in a
// process of its own, with one descriptor left below its limit: too few for the pipes.
TEST(ChildProcessTest, AProgramStartedByItsImageIsNamedByItsFileWhenItCannotStart) {
  const std::string self = path::ExecutablePath();
  const struct {
    std::string executable, named;
  } cases[] = {
      {"/proc/self/exe", self},
      {"/proc/self/fd/3", path::Canonical("/bin/cat")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      const int held = open("/bin/cat", O_PATH | O_CLOEXEC);
      if (held != 3) dup3(held, 3, O_CLOEXEC);
      for (int fd = 4; fd < 1024; ++fd) close(fd);
      rlimit before{};
      getrlimit(RLIMIT_NOFILE, &before);
      const rlimit few{5, before.rlim_max};
      setrlimit(RLIMIT_NOFILE, &few);
      std::string message;
      try {
        ChildProcess child(c.executable, {});
      } catch (const Error& e) {
        // The limit again first: the sanitizers check an object's memory through a pipe.
        setrlimit(RLIMIT_NOFILE, &before);
        message = e.what();
      }
      _exit(message.starts_with("Cannot start \"" + c.named + "\". ") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not named " << c.named;
  }
}

}  // namespace
}  // namespace quorvel
