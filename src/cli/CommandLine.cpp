// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "cli/CommandLine.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>

#include "cli/ConvertCommand.h"
#include "cli/TextCommand.h"
#include "cli/Usage.h"
#include "core/PagePool.h"

namespace quorvel {

std::optional<int> StartProgram(const std::vector<std::string>& args) {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    // F_GETFD fails with EBADF only when the descriptor is not open; an open descriptor, or any
    // other error, leaves it as it is.
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open takes the lowest free descriptor, so a closed fd is usually filled directly (null ==
    // fd) and needs no dup2; otherwise the copy puts /dev/null in place and the spare is closed.
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
  std::setlocale(LC_ALL, "");
  // Only a page worker's call ends here with a status; nullopt tells the caller to go on as a
  // normal program.
  if (IsPageWorkerCall(args)) return RunPageWorker(args);
  return std::nullopt;
}

int RunCommandLine(const std::vector<std::string>& args, const std::string& workerProgram,
                   const BrowserPagesFactory& browser, const BrowserHandOver& handOver) {
  // at(0) throws std::out_of_range on an empty list, so callers must pass at least one argument.
  const std::string& first = args.at(0);
  if (first == "convert") {
    return ConvertCommand({args.begin() + 1, args.end()}, stdout, stderr, workerProgram, browser,
                          handOver);
  }
  if (first == "text") {
    return TextCommand({args.begin() + 1, args.end()}, STDIN_FILENO, stdout, stderr, workerProgram,
                       browser, handOver);
  }
  if (first == "--help" || first == "-h") return WriteHelp(UsageText(), stdout, stderr);
  if (first == "--version") return WriteHelp(VersionText(QUORVEL_VERSION), stdout, stderr);
  // "-x" is reported as an unknown option, "frob" as an unknown command.
  std::fprintf(stderr, "quorvel: unknown %s %s\n%s", first.starts_with("-") ? "option" : "command",
               first.c_str(), TryHelp({}).c_str());
  return kExitBadInput;
}

int EndWith(int status) {
  if (status != kExitOutputClosed) return status;
  // A program that inherited SIGPIPE ignored would exit 1 after its write failed; this one ends
  // by the signal either way.
  std::signal(SIGPIPE, SIG_DFL);
  // A blocked SIGPIPE would stay pending and raise would return, so it is unblocked for this
  // thread before it is raised; status is returned only if the process survives.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
  raise(SIGPIPE);
  return status;
}

}  // namespace quorvel
