// The program's own options, asked of the built program as a user would.

#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>

#include "cli/SharedOptions.h"
#include "cli/Usage.h"
#include "support/Program.h"
#include "support/SlowPage.h"
#include "support/TempDir.h"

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

// Every file under folder, by its path there, with its bytes.
std::map<std::string, std::string> Files(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream file(e.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    files[std::filesystem::relative(e.path(), folder).string()] = bytes.str();
  }
  return files;
}

std::vector<std::string> Names(const std::map<std::string, std::string>& files) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : files) names.push_back(name);
  return names;
}

// What a descriptor of a running process names: its file's path, as /proc links it.
std::string LinkOf(pid_t pid, const std::string& fd) {
  char target[4096];
  const ssize_t n =
      readlink(("/proc/" + std::to_string(pid) + "/" + fd).c_str(), target, sizeof target);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// Waits, a step at a time, until done() holds or the time is up; whether it holds.
template <class Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// A standard descriptor closed when the program starts takes nothing of the run: every page
// is read by workers whose pipes may take its number, and neither the progress bar nor a
// page's error goes into a file the run writes. Each run gives what one with all three open
// gives.
TEST(ProgramTest, AStandardDescriptorClosedAtTheStartTakesNothingOfTheRun) {
  const auto run = [](const std::vector<int>& closed) {
    test::TempDir dir;
    for (int i = 0; i < 4; ++i) {
      dir.Write("top/site/p" + std::to_string(i) + ".html", "<p>page " + std::to_string(i));
    }
    dir.Write("top/site/slow.html", test::SlowPage());  // an error on standard error
    test::ProgramResult r =
        test::RunProgram({"convert", dir / "top", "--merge", "--page-timeout", "1"},
                         test::ProgramRun().Closed(closed));
    // The folder's name differs from run to run.
    for (std::size_t at; (at = r.err.find(dir.path())) != std::string::npos;) {
      r.err.replace(at, dir.path().size(), "DIR");
    }
    return std::make_pair(r, Files(dir / "top"));
  };
  const auto [all, allFiles] = run({});
  ASSERT_EQ(all.status, kExitError) << all.err;
  ASSERT_NE(all.err, "");
  ASSERT_EQ(allFiles.size(), 9u);
  for (const std::vector<int>& closed : std::vector<std::vector<int>>{{0}, {1}, {2}, {0, 1, 2}}) {
    std::string name;
    for (const int fd : closed) name += std::to_string(fd) + " ";
    SCOPED_TRACE("closed: " + name);
    const auto [r, files] = run(closed);
    EXPECT_EQ(r.status, all.status) << r.err;
    EXPECT_EQ(Names(files), Names(allFiles));
    for (const auto& [name, bytes] : files) {
      EXPECT_TRUE(allFiles.contains(name) && allFiles.at(name) == bytes) << name << " differs";
    }
    const auto isClosed = [&](int fd) {
      return std::find(closed.begin(), closed.end(), fd) != closed.end();
    };
    if (!isClosed(1)) {
      EXPECT_EQ(r.out.size(), all.out.size());
    }
    if (!isClosed(2)) {
      EXPECT_EQ(r.err, all.err);
    }
  }
}

// A worker is started from the running program, not from the file it was started by: an
// upgrade that replaces the file, or a removal, while the program runs leaves it reading pages.
// The page of standard input waits until the file has gone; only then are workers started.
TEST(ProgramTest, WorkersStartFromTheRunningProgramWhenItsFileIsReplacedOrRemoved) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    test::TempDir dir;
    dir.MakeFolder("bin");
    const std::string program = dir / "bin/quorvel";
    std::filesystem::copy_file(QUORVEL_BINARY, program);
    const test::ProgramResult r =
        test::RunProgram({"text", "--jobs", "2", "-"},
                         test::ProgramRun()
                             .Program(program)
                             .Input("<p>page")
                             .InputWaitsForWhileRunning()
                             .WhileRunning([&](pid_t pid) {
                               ASSERT_TRUE(WaitFor([&] { return LinkOf(pid, "exe") == program; }));
                               if (replaced) {
                                 dir.Write("bin/new", "#!/bin/sh\nexit 3\n");
                                 chmod((dir / "bin/new").c_str(), 0755);
                                 ASSERT_EQ(rename((dir / "bin/new").c_str(), program.c_str()), 0);
                               } else {
                                 ASSERT_EQ(unlink(program.c_str()), 0);
                               }
                             }));
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.out, "page\n");
  }
}

}  // namespace
}  // namespace quorvel
