// The program's own options, asked of the built program as a user would.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace quorvel {
namespace {

struct Output {
  int status = -1;
  std::string out;  // standard output
};

Output RunProgram(const std::string& arguments) {
  Output result;
  const std::string command = std::string("'") + QUORVEL_BINARY + "' " + arguments + " 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
    result.out.append(buffer, n);
  const int status = pclose(pipe);
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  return result;
}

TEST(ProgramTest, VersionPrintsTheProjectsVersion) {
  const Output r = RunProgram("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string("quorvel ") + QUORVEL_VERSION + "\n");
}

TEST(ProgramTest, HelpListsVersion) {
  const Output r = RunProgram("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  --version "), std::string::npos) << r.out;
}

}  // namespace
}  // namespace quorvel
