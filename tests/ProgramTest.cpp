// The program's own options, asked of the built program as a user would.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "cli/Usage.h"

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
  EXPECT_NE(r.out.find(" --version "), std::string::npos) << r.out;
}

// Whether the manual page names the option: "\-" stands for each of its hyphens, and no other
// letter or hyphen follows (--page is not named by --page-timeout).
bool NamesOption(const std::string& man, const std::string& option) {
  std::string roff;
  for (const char c : option) roff += c == '-' ? std::string("\\-") : std::string(1, c);
  for (std::size_t at = man.find(roff); at != std::string::npos; at = man.find(roff, at + 1)) {
    const std::string after = man.substr(at + roff.size(), 2);
    if (after != "\\-" && !(after[0] >= 'a' && after[0] <= 'z')) return true;
  }
  return false;
}

// The options the usage text lists are documented, so that the two do not drift apart.
TEST(ProgramTest, TheManualPageNamesEveryOptionOfTheUsageText) {
  std::ifstream file(std::string(QUORVEL_SOURCE_DIR) + "/docs/quorvel.1");
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  const std::string man = text.str();
  const std::string usage = UsageText();
  // An option starts a word ("built-in" holds none).
  const std::regex option("(?:^|[ ,|])(--?[a-z][a-z-]*)");
  int options = 0;
  for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option);
       it != std::sregex_iterator(); ++it) {
    EXPECT_TRUE(NamesOption(man, (*it)[1])) << (*it)[1];
    ++options;
  }
  EXPECT_GE(options, 15);
  EXPECT_FALSE(NamesOption(man, "--no-such-option"));
}

}  // namespace
}  // namespace quorvel
