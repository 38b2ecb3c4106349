// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace quorvel
