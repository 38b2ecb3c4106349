// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "support/Program.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <locale.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <thread>

#include "support/TempDir.h"

extern char** environ;

namespace quorvel::test {
namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

std::string ReadAll(std::FILE* file) {
  std::rewind(file);
  std::string bytes;
  char buffer[65536];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file)) bytes.append(buffer, n);
  return bytes;
}

// This process's environment with the entries given put over it; a name alone unsets it.
std::vector<std::string> Environment(const std::vector<std::string>& over) {
  std::vector<std::string> entries;
  for (char** e = environ; *e != nullptr; ++e) entries.emplace_back(*e);
  for (const std::string& entry : over) {
    const std::size_t equals = entry.find('=');
    const std::string name = entry.substr(0, equals) + "=";
    std::erase_if(entries, [&](const std::string& e) { return e.starts_with(name); });
    if (equals != std::string::npos) entries.push_back(entry);
  }
  return entries;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& args, const ProgramRun& run) {
  // Everything the child needs is made before the fork: after it, only exec's calls are safe.
  std::vector<std::string> argv = {run.program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> argvPointers;
  for (std::string& arg : argv) argvPointers.push_back(arg.data());
  argvPointers.push_back(nullptr);
  std::vector<std::string> environment = Environment(run.environment);
  std::vector<char*> environmentPointers;
  for (std::string& entry : environment) environmentPointers.push_back(entry.data());
  environmentPointers.push_back(nullptr);

  ProgramResult result;
  const File out(std::tmpfile(), std::fclose);
  const File err(std::tmpfile(), std::fclose);
  int input[2];
  if (!out || !err || pipe(input) != 0) return result;
  // A program that reads no input leaves the writer to fail instead of ending this process.
  std::signal(SIGPIPE, SIG_IGN);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(input[0], STDIN_FILENO);
    dup2(fileno(out.get()), STDOUT_FILENO);
    dup2(fileno(err.get()), STDERR_FILENO);
    close(input[0]);
    close(input[1]);
    for (const int fd : run.closed) close(fd);
    // The signals a test sends end the program as they end one started from a terminal, even
    // where the tests run in the background of a shell, which ignores some of them.
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) std::signal(signal, SIG_DFL);
    if (!run.folder.empty() && chdir(run.folder.c_str()) != 0) _exit(126);
    if (run.group >= 0 && setgroups(0, nullptr) != 0) _exit(126);
    if (run.group >= 0 && setgid(static_cast<gid_t>(run.group)) != 0) _exit(126);
    if (run.user >= 0 && setuid(static_cast<uid_t>(run.user)) != 0) _exit(126);
    execve(argvPointers[0], argvPointers.data(), environmentPointers.data());
    _exit(127);
  }
  close(input[0]);
  std::thread writer([fd = input[1], &run] {
    std::size_t done = 0;
    while (done < run.input.size()) {
      const ssize_t n = write(fd, run.input.data() + done, run.input.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    if (!run.inputWaits) close(fd);
  });
  if (pid > 0 && run.whileRunning) run.whileRunning(pid);
  if (run.inputWaits) {
    writer.join();
    close(input[1]);
  }
  int status = 0;
  struct rusage usage {};
  const bool reaped = pid > 0 && wait4(pid, &status, 0, &usage) == pid;
  if (writer.joinable()) writer.join();
  if (!reaped) return result;
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  result.peakResidentKb = usage.ru_maxrss;
  result.out = ReadAll(out.get());
  result.err = ReadAll(err.get());
  return result;
}

std::vector<std::string> GbkLocaleEnvironment() {
  static const std::vector<std::string> environment = [] {
    constexpr const char* kName = "zh_CN.GBK";
    if (const locale_t installed = newlocale(LC_ALL_MASK, kName, nullptr)) {
      freelocale(installed);
      return std::vector<std::string>{std::string("LC_ALL=") + kName};
    }
    static const TempDir dir;
    const std::string command = "localedef -i zh_CN -f GBK '" + (dir / kName) + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return std::vector<std::string>{};
    return std::vector<std::string>{"LOCPATH=" + dir.path(), std::string("LC_ALL=") + kName};
  }();
  return environment;
}

namespace {

// The fields of a process's /proc stat line from its state on, the third; nothing when it is
// gone. Read whole, by descriptor: a process may end in the middle of the reading. Its name,
// in parentheses, may hold spaces: the fields come after the last ')'.
std::vector<std::string> StatFields(const std::string& pid) {
  const int fd = open(("/proc/" + pid + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[1024];
  const ssize_t n = read(fd, buffer, sizeof buffer - 1);
  close(fd);
  if (n <= 0) return {};
  const std::string stat(buffer, static_cast<std::size_t>(n));
  const std::size_t end = stat.rfind(')');
  if (end == std::string::npos) return {};
  std::istringstream line(stat.substr(end + 1));
  std::vector<std::string> fields;
  for (std::string field; line >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

char ProcessState(pid_t pid) {
  const std::vector<std::string> fields = StatFields(std::to_string(pid));
  return fields.empty() ? '?' : fields[0][0];
}

std::chrono::milliseconds ProcessCpuTime(pid_t pid) {
  const std::vector<std::string> fields = StatFields(std::to_string(pid));
  // utime and stime, the 14th and 15th fields, in clock ticks.
  if (fields.size() < 13) return std::chrono::milliseconds(0);
  const long long ticks = std::atoll(fields[11].c_str()) + std::atoll(fields[12].c_str());
  return std::chrono::milliseconds(ticks * 1000 / sysconf(_SC_CLK_TCK));
}

std::vector<pid_t> ChildrenOf(pid_t pid) {
  std::vector<pid_t> children;
  const std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return children;
  while (const dirent* e = readdir(proc.get())) {
    const std::vector<std::string> fields = StatFields(e->d_name);
    if (fields.size() >= 2 && std::atol(fields[1].c_str()) == pid) {
      children.push_back(std::atoi(e->d_name));
    }
  }
  return children;
}

}  // namespace quorvel::test
