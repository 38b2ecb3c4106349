// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "support/Convert.h"

#include <grp.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "cli/ConvertCommand.h"

namespace quorvel::test {

ConvertResult Convert(const std::vector<std::string>& args) {
  // Standard error goes to a temporary file that the unique_ptr closes; standard output is shared
  // with this process.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> err(std::tmpfile(), std::fclose);
  ConvertResult result;
  result.status = ConvertCommand(args, stdout, err.get(), QUORVEL_BINARY);
  // The stream sits at the end of what ConvertCommand wrote; rewinding it lets the whole of it be
  // read back.
  std::rewind(err.get());
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, err.get()))
    result.err.append(buffer, n);
  return result;
}

ConvertResult ConvertProcess(const std::vector<std::string>& args, ProcessLimits limits) {
  std::vector<std::string> argv = {QUORVEL_BINARY, "convert"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> pointers;
  // The pointers point into argv's strings, so argv must outlive the exec, and the list ends in a
  // null pointer as execv requires.
  for (std::string& arg : argv) pointers.push_back(arg.data());
  pointers.push_back(nullptr);
  std::vector<char*> environment;
  // The environment list is built, and execve used, only when one is given; otherwise the child
  // inherits this process's.
  if (limits.environment) {
    for (std::string& variable : *limits.environment) environment.push_back(variable.data());
    environment.push_back(nullptr);
  }

  int pipeFds[2];
  // Without a pipe the default result is returned, with status -1.
  if (pipe(pipeFds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    if (limits.fileSizeBytes >= 0) {
      std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead of killing
      // Soft and hard limits are equal, so the program cannot raise its own.
      const rlimit limit{static_cast<rlim_t>(limits.fileSizeBytes),
                         static_cast<rlim_t>(limits.fileSizeBytes)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The groups and the group id are set before setuid, because afterwards the process may no
    // longer change them. Exit 126 marks a failed setup and 127 a failed exec.
    if (limits.group >= 0 && setgroups(0, nullptr) != 0) _exit(126);
    if (limits.group >= 0 && setgid(static_cast<gid_t>(limits.group)) != 0) _exit(126);
    // KEEPCAPS must come before setuid so that permitted capabilities survive the change of user.
    if (limits.overridePermissions && prctl(PR_SET_KEEPCAPS, 1L, 0L, 0L, 0L) != 0) _exit(126);
    if (limits.user >= 0 && setuid(static_cast<uid_t>(limits.user)) != 0) _exit(126);
    if (limits.overridePermissions) {
      // Kept through the program's start as an ambient capability.
      const std::uint32_t bit = 1u << CAP_DAC_OVERRIDE;
      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
      // The bit is set as effective, permitted and inheritable in the first word, since raising an
      // ambient capability needs both of the latter two.
      __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {{bit, bit, bit}, {}};
      if (syscall(SYS_capset, &header, data) != 0 ||
          prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_RAISE, CAP_DAC_OVERRIDE, 0L, 0L) != 0) {
        _exit(126);
      }
    }
    if (limits.environment) {
      execve(pointers[0], pointers.data(), environment.data());
    } else {
      execv(pointers[0], pointers.data());
    }
    _exit(127);
  }
  // The parent's write end is closed so that read returns 0 once the child's side is closed;
  // negative returns are read again.
  close(pipeFds[1]);
  ConvertResult result;
  char buffer[4096];
  ssize_t n;
  while ((n = read(pipeFds[0], buffer, sizeof buffer)) != 0) {
    if (n > 0) result.err.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipeFds[0]);
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return result;
  // A normal exit sets status and a signal sets signal, so status stays -1 after a crash.
  if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  // The program's own largest size and that of every worker it reaped (and this process's own
  // size at the fork, which the kernel counts too).
  result.peakMemoryKiB = usage.ru_maxrss;
  return result;
}

}  // namespace quorvel::test
