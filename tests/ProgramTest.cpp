// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The program's own options, asked of the built program as a user would.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
#include "platform/Sanitizers.h"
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

// The version on the first line, as scripts read it, then the copyright and the licence.
TEST(ProgramTest, VersionPrintsTheProjectsVersionAndLicence) {
  const Output r = RunProgram("--version");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(std::string("quorvel ") + QUORVEL_VERSION + "\n")) << r.out;
  EXPECT_NE(r.out.find("\nCopyright 2026 The Quorvel developers\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Apache License, Version 2.0"), std::string::npos) << r.out;
}

TEST(ProgramTest, HelpListsVersion) {
  const Output r = RunProgram("--help");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find(" --version "), std::string::npos) << r.out;
}

// A wrong argument gets one line that says what is wrong and one that says where the help is,
// status 2 and nothing else: no help poured out, and no window for a word the program does not
// know (the window without a display would end the program by abort()).
TEST(ProgramTest, AWrongArgumentGetsItsLineAndWhereTheHelpIs) {
  test::TempDir dir;
  dir.Write("site/f/p.html", "<p>page");
  const struct {
    std::vector<std::string> args;
    std::string line;
  } cases[] = {
      {{"-v"}, "quorvel: unknown option -v"},
      {{"--verison"}, "quorvel: unknown option --verison"},
      {{"-platform", "offscreen"}, "quorvel: unknown option -platform"},
      {{"convrt", dir / "site"}, "quorvel: unknown command convrt"},
      {{"convert"}, "quorvel convert: no folder given"},
      {{"convert", dir / "site", "--jobs", "0"},
       "quorvel convert: --jobs takes a number from 1 to 256"},
      {{"convert", dir / "site", "-v"}, "quorvel convert: unknown option -v"},
      {{"convert", dir / "site", "--header"}, "quorvel convert: --header needs a value"},
      {{"text", "--jobs=x", dir / "site/f/p.html"},
       "quorvel text: --jobs takes a number from 1 to 256"},
      {{"text", "--verbos", dir / "site/f/p.html"}, "quorvel text: unknown option --verbos"},
  };
  for (const auto& c : cases) {
    const test::ProgramResult r = test::RunProgram(c.args);
    const std::string command =
        c.args[0] == "convert" || c.args[0] == "text" ? c.args[0] + " " : "";
    EXPECT_EQ(r.status, kExitBadInput) << c.line;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, c.line + "\nTry 'quorvel " + command + "--help'.\n");
  }
  EXPECT_FALSE(dir.Exists("site/f/p.txt"));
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
// is read by workers whose pipes may take its number, and the summary on standard error goes
// into no file the run writes. Each run gives what one with all three open gives.
TEST(ProgramTest, AStandardDescriptorClosedAtTheStartTakesNothingOfTheRun) {
  const auto run = [](const std::vector<int>& closed) {
    test::TempDir dir;
    for (int i = 0; i < 4; ++i) {
      dir.Write("top/site/p" + std::to_string(i) + ".html", "<p>page " + std::to_string(i));
    }
    test::ProgramResult r =
        test::RunProgram({"convert", dir / "top", "--merge"}, test::ProgramRun().Closed(closed));
    // The time the run took, at the end, differs from run to run.
    r.err.erase(std::min(r.err.size(), r.err.rfind(", ") + 2));
    return std::make_pair(r, Files(dir / "top"));
  };
  const auto [all, allFiles] = run({});
  ASSERT_EQ(all.status, kExitOk) << all.err;
  ASSERT_EQ(all.err, "4 pages converted, 0 skipped, 5 files written, ");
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
    if (std::find(closed.begin(), closed.end(), STDERR_FILENO) == closed.end()) {
      EXPECT_EQ(r.err, all.err);
    }
  }
}

// Whether the process has the file open.
bool HasOpen(pid_t pid, const std::string& file) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  bool open = false;
  if (DIR* dir = opendir(fds.c_str())) {
    while (const dirent* e = readdir(dir))
      open |= LinkOf(pid, std::string("fd/") + e->d_name) == file;
    closedir(dir);
  }
  return open;
}

// A worker is started from the program it belongs to, not from the file it was started by: an
// upgrade that replaces the files, or a removal, while the program runs leaves it reading pages,
// whether its workers are the program itself (alone in its folder) or the worker program beside
// it. The page of standard input waits until the files have gone; only then are workers started.
TEST(ProgramTest, WorkersStartFromTheRunningProgramWhenItsFileIsReplacedOrRemoved) {
  for (const bool withWorker : {false, true}) {
    for (const bool replaced : {true, false}) {
      SCOPED_TRACE(std::string(withWorker ? "with its worker program, " : "alone, ") +
                   (replaced ? "replaced" : "removed"));
      test::TempDir dir;
      dir.MakeFolder("bin");
      const std::string program = dir / "bin/quorvel";
      const std::string worker = dir / "bin/quorvel-page-worker";
      std::filesystem::copy_file(QUORVEL_BINARY, program);
      if (withWorker) std::filesystem::copy_file(QUORVEL_PAGE_WORKER, worker);
      const auto replace = [&](const std::string& file) {
        if (replaced) {
          dir.Write("bin/new", "#!/bin/sh\nexit 3\n");
          chmod((dir / "bin/new").c_str(), 0755);
          ASSERT_EQ(rename((dir / "bin/new").c_str(), file.c_str()), 0);
        } else {
          ASSERT_EQ(unlink(file.c_str()), 0);
        }
      };
      const test::ProgramResult r = test::RunProgram(
          {"text", "--jobs", "2", "-"}, test::ProgramRun()
                                            .Program(program)
                                            .Input("<p>page")
                                            .InputWaitsForWhileRunning()
                                            .WhileRunning([&](pid_t pid) {
                                              // Started, and holding its worker program.
                                              ASSERT_TRUE(WaitFor([&] {
                                                return LinkOf(pid, "exe") == program &&
                                                       (!withWorker || HasOpen(pid, worker));
                                              }));
                                              replace(program);
                                              if (withWorker) replace(worker);
                                            }));
      EXPECT_EQ(r.status, kExitOk) << r.err;
      EXPECT_EQ(r.out, "page\n");
    }
  }
}

// The command line of a running process, its arguments joined by spaces.
std::string CommandLineOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::replace(line.begin(), line.end(), '\0', ' ');
  return line;
}

// Whether a running process has a library of this name mapped.
bool Maps(pid_t pid, const std::string& library) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/maps");
  std::stringstream text;
  text << file.rdbuf();
  return text.str().find("/" + library) != std::string::npos;
}

// A run's workers are the small worker program beside the program; a program alone in its
// folder (a copy of it) reads its pages with workers of its own file, as before there was a
// worker program. Neither the program nor its workers load a library of the window or the
// browser. Each worker is listed under its file's name.
TEST(ProgramTest, TheWorkersAreTheWorkerProgramBesideTheProgramElseTheProgramItself) {
  test::TempDir dir;
  dir.MakeFolder("alone");
  std::filesystem::copy_file(QUORVEL_BINARY, dir / "alone/quorvel");
  dir.Write("a.html", test::SlowPage());
  dir.Write("b.html", test::SlowPage());
  const struct {
    std::string program, worker;
  } cases[] = {
      {QUORVEL_BINARY, std::filesystem::canonical(QUORVEL_PAGE_WORKER).string()},
      {dir / "alone/quorvel", dir / "alone/quorvel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    std::vector<pid_t> workers;
    const test::ProgramResult r = test::RunProgram(
        {"text", "--jobs", "2", dir / "a.html", dir / "b.html"},
        test::ProgramRun().Program(c.program).WhileRunning([&](pid_t pid) {
          // A worker has loaded its program once it has a worker's arguments (from its exec
          // on) and goes by its file's name, which it takes as it starts reading (before, it
          // goes by "exe" or a descriptor's number).
          const std::string name = c.worker.substr(c.worker.rfind('/') + 1, 15) + "\n";
          const bool started = WaitFor([&] {
            workers = test::ChildrenOf(pid);
            return workers.size() == 2 &&
                   std::all_of(workers.begin(), workers.end(), [&](pid_t worker) {
                     std::ifstream comm("/proc/" + std::to_string(worker) + "/comm");
                     return CommandLineOf(worker).find(" --page-worker ") != std::string::npos &&
                            std::string(std::istreambuf_iterator<char>(comm), {}) == name;
                   });
          });
          EXPECT_TRUE(started) << "no two workers";
          for (const pid_t worker : workers) {
            EXPECT_EQ(LinkOf(worker, "exe"), c.worker);
            EXPECT_TRUE(CommandLineOf(worker).starts_with(c.worker + " --page-worker "))
                << CommandLineOf(worker);
            EXPECT_TRUE(Maps(worker, "libQt6Core.so.6"));
            // The program's hold on its worker program goes no further than the exec.
            EXPECT_FALSE(HasOpen(worker, c.worker));
            for (const pid_t process : {pid, worker}) {
              for (const char* library :
                   {"libQt6Gui.so.6", "libQt6Widgets.so.6", "libQt6WebEngineCore.so.6"}) {
                EXPECT_FALSE(Maps(process, library)) << library;
              }
            }
          }
          kill(pid, SIGTERM);
        }));
    EXPECT_EQ(r.signal, SIGTERM) << r.err;
  }
}

// The window and the browser engine are the desktop program's: a call without arguments, or
// one that chooses the browser engine, runs there, in the program's own process, with its
// arguments and its standard input still unread. A program without one beside it names the
// program it misses, starts nothing and writes nothing.
TEST(ProgramTest, TheWindowAndTheBrowserEngineAreHandedToTheDesktopProgram) {
  test::TempDir dir;
  dir.Write("site/a/p.html", "<p>page");
  std::string ran;
  test::ProgramResult r = test::RunProgram(
      {"text", "--engine", "browser", "-"},
      test::ProgramRun().Input("<p>from standard input").WhileRunning([&](pid_t pid) {
        WaitFor([&] { return LinkOf(pid, "exe").ends_with("/quorvel-desktop"); });
        ran = LinkOf(pid, "exe");
      }));
#if QUORVEL_HAVE_BROWSER
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(r.out, "from standard input\n");
  EXPECT_EQ(ran, std::filesystem::canonical(QUORVEL_BINARY).parent_path() / "quorvel-desktop");
#else
  // A build without Qt WebEngine: its desktop program says so, the moment it has the call.
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_EQ(r.err, std::string("quorvel text: ") + kNoBrowserEngine + "\n");
#endif

  dir.MakeFolder("alone");
  std::filesystem::copy_file(QUORVEL_BINARY, dir / "alone/quorvel");
  const std::string missing = "quorvel: cannot run \"" + dir / "alone/quorvel-desktop" +
                              "\", the program of the window and of the browser engine: No such "
                              "file or directory\n";
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {},
           {"convert", dir / "site", "--engine", "browser"},
           {"text", "--engine=browser", dir / "site/a/p.html"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(args));
    r = test::RunProgram(args, test::ProgramRun().Program(dir / "alone/quorvel"));
    EXPECT_EQ(r.status, kExitError);
    EXPECT_EQ(r.err, missing);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(dir / "site/a/p.txt"));
  }
  // The built-in engine needs none.
  r = test::RunProgram({"convert", dir / "site"},
                       test::ProgramRun().Program(dir / "alone/quorvel"));
  EXPECT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(dir.Read("site/a/p.txt"), "page\r\n");
}

// A desktop program beside the program that is the program itself (a link to it, or a copy
// under the desktop program's name) would be handed the call for ever, exec after exec: the
// call ends with a line that names it instead.
TEST(ProgramTest, ADesktopProgramThatIsTheProgramItselfIsAnErrorNotALoop) {
  test::TempDir dir;
  dir.Write("p.html", "<p>page");
  for (const bool link : {true, false}) {
    SCOPED_TRACE(link ? "a link" : "a copy");
    const std::string folder = dir / (link ? "link" : "copy");
    dir.MakeFolder(link ? "link" : "copy");
    std::filesystem::copy_file(QUORVEL_BINARY, folder + "/quorvel");
    if (link) {
      ASSERT_EQ(symlink("quorvel", (folder + "/quorvel-desktop").c_str()), 0);
    } else {
      std::filesystem::copy_file(QUORVEL_BINARY, folder + "/quorvel-desktop");
    }
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {},
             {"text", "--engine=browser", dir / "p.html"},
         }) {
      SCOPED_TRACE(::testing::PrintToString(args));
      const test::ProgramResult r = test::RunProgram(
          args, test::ProgramRun().Program(folder + "/quorvel").WhileRunning([](pid_t pid) {
            // The loop never ends of itself.
            if (!WaitFor([&] { return test::ProcessState(pid) == 'Z'; }, std::chrono::seconds(20)))
              kill(pid, SIGKILL);
          }));
      EXPECT_EQ(r.status, kExitError) << r.signal;
      EXPECT_EQ(r.err, "quorvel: \"" + folder +
                           "/quorvel-desktop\" is this program, not the program of the window "
                           "and of the browser engine\n");
      EXPECT_EQ(r.out, "");
    }
  }
}

// A worker program beside the program that cannot read pages (a file that is no program, or
// one of another version that ends at the arguments it is given) ends the run with one line
// that names it and why, even one that goes on past pages that cannot be read: not an error
// for every page, as if each of them had ended a reader.
TEST(ProgramTest, AWorkerProgramThatCannotReadEndsTheRunNamingIt) {
  test::TempDir dir;
  for (const char* name : {"a", "b", "c"})
    dir.Write(std::string("site/sub/") + name + ".html", std::string("<p>") + name);
  const std::string program = dir / "bin/quorvel", worker = dir / "bin/quorvel-page-worker";
  dir.MakeFolder("bin");
  std::filesystem::copy_file(QUORVEL_BINARY, program);
  const struct {
    std::string file, reason;
  } cases[] = {
      {"not a program", "Exec format error"},
      {"#!/bin/sh\necho 'usage: other arguments' >&2\nexit 2\n", "(exit status 2)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    dir.Write("bin/quorvel-page-worker", c.file);
    chmod(worker.c_str(), 0755);
    const test::ProgramResult r =
        test::RunProgram({"convert", dir / "site", "--keep-going", "--jobs", "2"},
                         test::ProgramRun().Program(program));
    EXPECT_EQ(r.status, kExitError) << r.err;
    const std::string last = r.err.substr(r.err.rfind("quorvel convert: "));
    EXPECT_NE(last.find("\"" + worker + "\""), std::string::npos) << r.err;
    EXPECT_NE(last.find(c.reason), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("could not be read"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "site/sub/a.txt"));
  }
}

// Without a display the window is refused by a line and status 2, before Qt would abort; a
// platform that needs none (offscreen) still opens it, and one that cannot start is an error
// too, not a crash.
TEST(ProgramTest, TheWindowWithoutADisplayIsAnErrorNotACrash) {
  test::TempDir dir;
  const std::vector<std::string> home = {"HOME=" + dir.path(), "XDG_CONFIG_HOME=" + dir / "config"};
  const struct {
    std::vector<std::string> environment;
    std::string err;  // its last line
  } cases[] = {
      {{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
       "quorvel: cannot open the window: no display\n"},
      {{"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="},
       "quorvel: cannot open the window: no display\n"},
      {{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=xcb"},
       "quorvel: cannot open the window: no display\n"},
      {{"DISPLAY", "WAYLAND_DISPLAY=quorvel-none", "QT_QPA_PLATFORM=xcb"},
       "quorvel: cannot open the window: Qt's platform plugin could not start "
       "(QT_QPA_PLATFORM=xcb)\n"},
      {{"DISPLAY=:99", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=no-such-platform"},
       "quorvel: cannot open the window: Qt's platform plugin could not start "
       "(QT_QPA_PLATFORM=no-such-platform)\n"},
      {{"DISPLAY=:99", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
       "quorvel: cannot open the window: Qt's platform plugin could not start\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> environment = home;
    environment.insert(environment.end(), c.environment.begin(), c.environment.end());
    const test::ProgramResult r = test::RunProgram({}, test::ProgramRun().Environment(environment));
    EXPECT_EQ(r.status, kExitBadInput) << ::testing::PrintToString(c.environment) << r.signal;
    EXPECT_TRUE(r.err.ends_with(c.err)) << r.err;
  }
  // The offscreen platform: the window opens, and stays until it is ended.
  std::vector<std::string> environment = home;
  environment.insert(environment.end(),
                     {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM=offscreen"});
  bool opened = false;
  const test::ProgramResult r =
      test::RunProgram({}, test::ProgramRun().Environment(environment).WhileRunning([&](pid_t pid) {
        const std::string maps = "/proc/" + std::to_string(pid) + "/maps";
        opened = WaitFor([&] {
          std::ifstream file(maps);
          std::stringstream text;
          text << file.rdbuf();
          return text.str().find("libqoffscreen") != std::string::npos;
        });
        kill(pid, SIGTERM);
      }));
  EXPECT_TRUE(opened) << r.err;
  EXPECT_EQ(r.signal, SIGTERM) << r.status << r.err;
}

// The program started with standard output into a pipe, standard error into a file; SIGPIPE
// ignored from the start or not, as a parent may leave it. Returns its pid.
pid_t StartWithOutput(const std::vector<std::string>& args, int out, int err, int in,
                      bool pipeSignalIgnored, const std::vector<std::string>& environment = {}) {
  std::vector<std::string> argv = {QUORVEL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  std::vector<std::string> entries = environment;
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, STDIN_FILENO);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    for (const std::string& entry : entries) putenv(const_cast<char*>(entry.c_str()));
    std::signal(SIGPIPE, pipeSignalIgnored ? SIG_IGN : SIG_DFL);
    execv(pointers[0], pointers.data());
    _exit(127);
  }
  return pid;
}

// An output closed by its reader (quorvel text | head -1) ends the program quietly as it ends
// cat, by SIGPIPE: no message, no more pages read, and the page of standard input spooled for
// it removed. Whether the reader went before the program wrote or after its first line, and
// whether SIGPIPE was ignored when the program started or not.
TEST(ProgramTest, AnOutputClosedByItsReaderEndsTheProgramQuietlyBySigpipe) {
  test::TempDir dir;
  dir.MakeFolder("tmp");
  std::string page = "<p>first line";
  for (int i = 0; i < 20000; ++i) page += "<p>a line of a page long enough to fill any pipe";
  dir.Write("page.html", page);
  const struct {
    std::vector<std::string> args;
    bool readsFirstLine;  // else the reader has gone before the program starts
  } cases[] = {
      {{"--help"}, false},
      {{"--version"}, false},
      {{"text", "--help"}, false},
      {{"convert", "--help"}, false},
      {{"text", dir / "page.html", dir / "page.html", dir / "page.html"}, true},
      {{"text", dir / "page.html", dir / "page.html"}, false},
      {{"text", "--jobs", "1", "-"}, true},
  };
  for (const auto& c : cases) {
    for (const bool ignored : {false, true}) {
      SCOPED_TRACE(::testing::PrintToString(c.args) + (ignored ? " SIGPIPE ignored" : ""));
      int pipeFds[2];
      ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
      std::FILE* err = std::tmpfile();
      const int in = open((dir / "page.html").c_str(), O_RDONLY);
      ASSERT_TRUE(err != nullptr && in >= 0);
      if (!c.readsFirstLine) close(pipeFds[0]);
      const pid_t pid =
          StartWithOutput(c.args, pipeFds[1], fileno(err), in, ignored, {"TMPDIR=" + dir / "tmp"});
      close(pipeFds[1]);
      close(in);
      if (c.readsFirstLine) {
        std::string first;
        char ch = 0;
        while (read(pipeFds[0], &ch, 1) == 1 && ch != '\n') first += ch;
        EXPECT_EQ(first, "first line");
        close(pipeFds[0]);
      }
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
      std::rewind(err);
      char message[256] = {};
      EXPECT_EQ(std::fread(message, 1, sizeof message - 1, err), 0u) << message;
      std::fclose(err);
      EXPECT_EQ(Names(Files(dir / "tmp")), std::vector<std::string>{});
    }
  }
}

// Ctrl-C (or SIGTERM) during a run ends the progress bar's line on the terminal before the
// program ends, so that the shell's prompt starts a line of its own. The second page takes
// far longer than the wait for the bar of the first.
TEST(ProgramTest, ASignalDuringAConversionEndsTheProgressLine) {
  test::TempDir dir;
  dir.Write("top/site/a.html", "<p>fast");
  dir.Write("top/site/b.html", test::SlowPage());
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    ASSERT_EQ(grantpt(terminal), 0);
    ASSERT_EQ(unlockpt(terminal), 0);
    const int side = open(ptsname(terminal), O_RDWR | O_NOCTTY);
    ASSERT_GE(side, 0);
    const int in = open("/dev/null", O_RDWR);
    const pid_t pid = StartWithOutput({"convert", dir / "top", "--jobs", "1"}, in, side, in, false);
    close(side);
    close(in);
    std::string shown;
    const auto readShown = [&](int timeoutMs) {
      pollfd fd{terminal, POLLIN, 0};
      char buffer[256];
      while (poll(&fd, 1, timeoutMs) == 1 && (fd.revents & POLLIN) != 0) {
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        shown.append(buffer, static_cast<std::size_t>(n));
        if (timeoutMs > 0) return;
      }
    };
    EXPECT_TRUE(WaitFor([&] {
      readShown(10);
      return shown.find("1/2 pages  50%") != std::string::npos;
    })) << shown;
    kill(pid, signal);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    readShown(0);
    close(terminal);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_TRUE(shown.ends_with("50%\r\n")) << ::testing::PrintToString(shown);
  }
}

// Whether a process has stopped, as SIGSTOP stops it.
bool Stopped(pid_t pid) {
  const char state = test::ProcessState(pid);
  return state == 'T' || state == 't' || state == 'Z' || state == '?';
}

// The size of a file without a name yet that the process has open in folder for writing, none
// when it has none. A page's file that a worker reads is never the program's own. Once named,
// the file is renamed into place at once: a kill in those microseconds leaves a whole file
// under a temporary name, which a later run in the folder clears once it is an hour old.
std::optional<off_t> WrittenIn(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::optional<off_t> size;
  if (DIR* dir = opendir(fds.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string fd = std::string("fd/") + e->d_name;
      const std::string link = LinkOf(pid, fd);
      struct stat st {};
      if (link.starts_with(folder + "/") && link.ends_with(" (deleted)") &&
          stat((fds + "/" + e->d_name).c_str(), &st) == 0) {
        size = st.st_size;
      }
    }
    closedir(dir);
  }
  return size;
}

// Whether folder holds a file under the temporary name of a new file.
bool HasNewFileName(const std::string& folder) {
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    if (e.path().filename().string().starts_with(".quorvel-")) return true;
  }
  return false;
}

// A signal that ends the program, or a kill, while it writes a merged file of 16 MB leaves
// neither a part of it nor a new file beside it: the old merged file stays as it was. The
// program is stopped again and again until it is caught with the new file written and not yet
// in place (a write to a file is not stopped halfway), and the signal comes then.
TEST(ProgramTest, ASignalOrAKillDuringAWriteLeavesNoPartOfItBehind) {
  test::TempDir dir;
  std::string page = "<pre>";
  for (int line = 0; line < 30000; ++line) {
    page += "line " + std::to_string(line) + " of a page long enough to make a merged book\n";
  }
  for (int i = 0; i < 8; ++i) dir.Write("top/book/p" + std::to_string(i) + ".html", page);
  for (const int signal : {SIGTERM, SIGINT, SIGHUP, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    bool caught = false;
    // The write takes a few milliseconds of the whole run: on a busy machine a few attempts in
    // a row may miss it.
    for (int attempt = 0; attempt < 20 && !caught; ++attempt) {
      // An attempt that missed the write put the whole merged file in place.
      dir.Write("top/book/book.txt", "old text");
      const test::ProgramResult r = test::RunProgram(
          {"convert", dir / "top", "--merge", "--no-per-page"},
          test::ProgramRun().WhileRunning([&](pid_t pid) {
            while (!caught && test::ProcessState(pid) != 'Z' && test::ProcessState(pid) != '?') {
              kill(pid, SIGSTOP);
              WaitFor([&] { return Stopped(pid); });
              const std::optional<off_t> size = WrittenIn(pid, dir / "top/book");
              // Stopped in the microseconds between naming the file and renaming it, a kill
              // leaves its temporary name for a later run to clear: not the moment sought here.
              const bool named = signal == SIGKILL && HasNewFileName(dir / "top/book");
              caught = Stopped(pid) && size && *size >= (off_t{8} << 20) && !named;
              if (caught) kill(pid, signal);
              kill(pid, SIGCONT);
              std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
          }));
      if (!caught) continue;
      EXPECT_EQ(r.signal, signal) << r.status << r.err;
      const std::vector<std::string> names = Names(Files(dir / "top"));
      EXPECT_EQ(names.size(), 9u) << ::testing::PrintToString(names);
      EXPECT_EQ(dir.Read("top/book/book.txt"), "old text");
    }
    EXPECT_TRUE(caught) << "the program was never caught writing its merged file";
  }
}

// The size of the spool that the process keeps merged texts in, directly in folder and
// without a name (its link in /proc ends in "(deleted)"); none when it has none.
std::optional<off_t> SpoolIn(pid_t pid, const std::string& folder) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  std::optional<off_t> size;
  if (DIR* dir = opendir(fds.c_str())) {
    while (const dirent* e = readdir(dir)) {
      const std::string link = LinkOf(pid, std::string("fd/") + e->d_name);
      struct stat st {};
      if (link.starts_with(folder + "/") &&
          link.find('/', folder.size() + 1) == std::string::npos && link.ends_with(" (deleted)") &&
          stat((fds + "/" + e->d_name).c_str(), &st) == 0) {
        size = st.st_size;
      }
    }
    closedir(dir);
  }
  return size;
}

// A signal that ends the program, or a kill, while a run with --merge keeps the texts of a
// large tree in its spool leaves nothing behind: the spool has no name from the start, and no
// merged file is written, the old one staying as it was.
TEST(ProgramTest, ASignalOrAKillWhileMergedTextsAreSpooledLeavesNothingBehind) {
  test::TempDir dir;
  std::string page = "<pre>";
  for (int line = 0; line < 4000; ++line) {
    page += "line " + std::to_string(line) + " of a chapter that waits for its merged book\n";
  }
  for (int i = 0; i < 40; ++i) dir.Write("top/book/p" + std::to_string(i) + ".html", page);
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(strsignal(signal));
    dir.Write("top/book/book.txt", "old text");
    bool caught = false;
    const test::ProgramResult r =
        test::RunProgram({"convert", dir / "top", "--merge", "--no-per-page"},
                         test::ProgramRun().WhileRunning([&](pid_t pid) {
                           WaitFor([&] {
                             const std::optional<off_t> size = SpoolIn(pid, dir / "top");
                             caught = size && *size >= (off_t{1} << 20);
                             return caught || test::ProcessState(pid) == 'Z';
                           });
                           kill(pid, signal);
                         }));
    ASSERT_TRUE(caught) << "the program was never caught with its spool: " << r.err;
    EXPECT_EQ(r.signal, signal) << r.status << r.err;
    const std::map<std::string, std::string> files = Files(dir / "top");
    EXPECT_EQ(files.size(), 41u) << ::testing::PrintToString(Names(files));
    EXPECT_EQ(dir.Read("top/book/book.txt"), "old text");
  }
}

// A run with --merge takes no more memory for a tree ten times larger: the merged texts wait on
// the disk, not in memory (50,000 pages took 990 MB when they waited in memory).
TEST(ProgramTest, AMergedRunsMemoryDoesNotGrowWithItsTree) {
  std::string page = "<pre>";
  for (int line = 0; line < 400; ++line) {
    page += "line " + std::to_string(line) + " of a page that goes into its folder's book\n";
  }
  long peakKb[2] = {};
  for (const int pages : {200, 2000}) {
    test::TempDir dir;
    // Written by a child, which takes its buffers with it: the peak counts this process too.
    const pid_t writer = fork();
    if (writer == 0) {
      for (int i = 0; i < pages; ++i) {
        dir.Write("top/f" + std::to_string(i % 10) + "/p" + std::to_string(i) + ".html", page);
      }
      _exit(0);
    }
    int written = -1;
    ASSERT_EQ(waitpid(writer, &written, 0), writer);
    ASSERT_EQ(written, 0);
    test::ProgramRun run;
#if QUORVEL_ADDRESS_SANITIZER
    // AddressSanitizer keeps up to 256 MB of freed memory in quarantine; that is not the program's.
    const char* options = std::getenv("ASAN_OPTIONS");
    run.Environment(
        {std::string("ASAN_OPTIONS=") + (options ? options : "") + ":quarantine_size_mb=0"});
#endif
    const test::ProgramResult r =
        test::RunProgram({"convert", dir / "top", "--merge", "--no-per-page"}, run);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string book = dir.Read("top/f3/f3.txt");
    std::size_t ends = 0;
    for (std::size_t at = 0; (at = book.find("line 399 ", at)) != std::string::npos; ++at) ++ends;
    EXPECT_EQ(ends, static_cast<std::size_t>(pages / 10));
    peakKb[pages == 2000] = r.peakResidentKb;
  }
  EXPECT_GT(peakKb[0], 0);
  EXPECT_LT(peakKb[1], peakKb[0] * 3 / 2) << peakKb[0] << " kB for 200 pages";
}

// A new file that a run killed before its rename left behind goes with the next write in its
// folder, where its process has gone; one of a process that runs, and every other name, stays.
TEST(ProgramTest, TheNextWriteInAFolderRemovesTheNewFilesOfEndedRunsOnly) {
  const pid_t ended = fork();
  if (ended == 0) _exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  const std::string dead = std::to_string(ended), live = std::to_string(getpid());
  test::TempDir dir;
  dir.Write("top/site/p.html", "<p>page");
  const std::vector<std::string> kept = {
      ".quorvel-" + live + "-0.new", ".quorvel-" + dead + "-x.new",
      ".quorvel-" + dead + "-.new",  ".quorvel--" + dead + "-0.new",
      "quorvel-" + dead + "-0.new",  ".quorvel-" + dead + "-0.new.txt",
  };
  for (const std::string& name : kept) dir.Write("top/site/" + name, "kept");
  // Left two hours ago; one of the last minutes may be another machine's write on its way.
  for (const std::string& name : {".quorvel-" + dead + "-0.new", ".quorvel-" + dead + "-17.new"}) {
    dir.Write("top/site/" + name, "left by a killed run");
    const timespec old[2] = {{time(nullptr) - 7200, 0}, {time(nullptr) - 7200, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir / "top/site/" + name).c_str(), old, 0), 0);
  }
  dir.Write("top/site/.quorvel-" + dead + "-5.new", "recent");
  const test::ProgramResult r = test::RunProgram({"convert", dir / "top"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_FALSE(dir.Exists("top/site/.quorvel-" + dead + "-0.new"));
  EXPECT_FALSE(dir.Exists("top/site/.quorvel-" + dead + "-17.new"));
  for (const std::string& name : kept) EXPECT_EQ(dir.Read("top/site/" + name), "kept") << name;
  EXPECT_EQ(dir.Read("top/site/.quorvel-" + dead + "-5.new"), "recent");
  EXPECT_EQ(dir.Read("top/site/p.txt").substr(0, 4), "page");
}

}  // namespace
}  // namespace quorvel
