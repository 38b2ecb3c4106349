// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/Error.h"
#include "platform/Path.h"

namespace quorvel {
namespace {

// Puts fd in target's place for the program that exec starts. dup2 makes a copy without
// close-on-exec, but makes none of a descriptor that is the target already: a pipe that took
// a standard descriptor closed before it.
void ToDescriptor(int fd, int target) {
  if (fd == target) {
    fcntl(fd, F_SETFD, 0);
  } else {
    dup2(fd, target);
  }
}

}  // namespace

ChildProcess::ChildProcess(const std::string& executable, const std::vector<std::string>& args) {
  // A program started by its image in /proc (the running program, or a program file held
  // open) goes by its file's name, in lists of processes and in errors.
  const std::string linked =
      executable.starts_with("/proc/") ? path::LinkedFile(executable) : std::string();
  name_ = linked.empty() ? executable : linked;
  const std::string& name = name_;
  // The third pipe tells a failed exec from a start: it closes at a successful exec, and takes
  // the child's errno where the exec fails (a file that is no program, or cannot be run).
  int in[2], out[2], failed[2];
  if (pipe2(in, O_CLOEXEC) != 0)
    throw Error("Cannot start \"" + name + "\". " + SystemReason(errno));
  if (pipe2(out, O_CLOEXEC) != 0) {
    const int err = errno;
    close(in[0]);
    close(in[1]);
    throw Error("Cannot start \"" + name + "\". " + SystemReason(err));
  }
  if (pipe2(failed, O_CLOEXEC) != 0) {
    const int err = errno;
    close(in[0]), close(in[1]), close(out[0]), close(out[1]);
    throw Error("Cannot start \"" + name + "\". " + SystemReason(err));
  }
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<std::string> owned{name};
  owned.insert(owned.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : owned) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  pid_ = fork();
  if (pid_ < 0) {
    const int err = errno;
    close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(failed[0]), close(failed[1]);
    throw Error("Cannot start \"" + name + "\". " + SystemReason(err));
  }
  if (pid_ == 0) {
    // The child ends with us, also when a signal ends us without a word to it; one that came
    // before this point has left it with another parent already. The setting outlives exec.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    ToDescriptor(in[0], STDIN_FILENO);
    ToDescriptor(out[1], STDOUT_FILENO);
    execv(executable.c_str(), argv.data());
    const int err = errno;
    while (write(failed[1], &err, sizeof err) < 0 && errno == EINTR) {
    }
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(failed[1]);
  toChild_ = in[1];
  fromChild_ = out[0];
  // A child that has gone must not end us with SIGPIPE when we write to it.
  signal(SIGPIPE, SIG_IGN);
  int err = 0;
  ssize_t n;
  do {
    n = read(failed[0], &err, sizeof err);
  } while (n < 0 && errno == EINTR);
  close(failed[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    Reap(true);
    close(toChild_);
    close(fromChild_);
    throw Error("Cannot start \"" + name + "\". " + SystemReason(err));
  }
}

ChildProcess::~ChildProcess() {
  if (toChild_ >= 0) close(toChild_);
  if (fromChild_ >= 0) close(fromChild_);
  Kill();
}

void ChildProcess::Kill() {
  if (pid_ <= 0 || status_) return;
  kill(pid_, SIGKILL);
  Reap(true);
}

std::optional<int> ChildProcess::Reap(bool wait) {
  if (status_ || pid_ <= 0) return status_;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, wait ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) status_ = status;
  return status_;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace quorvel
