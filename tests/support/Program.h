// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace quorvel::test {

// How the built program is run.
struct ProgramRun {
  std::string program = QUORVEL_BINARY;  // the program's file: the built one, or a copy of it
  std::string input;                     // its standard input, which ends after these bytes
  bool inputWaits = false;               // and only once whileRunning has returned
  std::vector<int> closed;               // standard descriptors closed when it starts
  std::vector<std::string> environment;  // "NAME=value" each, over this process's own;
                                         // "NAME" alone unsets it
  std::string folder;                    // its working folder, when given
  int user = -1;                         // runs as this user and group, when given
  int group = -1;
  // Called once the program has started, while it runs.
  std::function<void(pid_t)> whileRunning;

  ProgramRun& Input(std::string bytes) {
    input = std::move(bytes);
    return *this;
  }
  ProgramRun& InputWaitsForWhileRunning() {
    inputWaits = true;
    return *this;
  }
  ProgramRun& Closed(std::vector<int> descriptors) {
    closed = std::move(descriptors);
    return *this;
  }
  ProgramRun& Program(std::string path) {
    program = std::move(path);
    return *this;
  }
  ProgramRun& Environment(std::vector<std::string> entries) {
    environment = std::move(entries);
    return *this;
  }
  ProgramRun& Folder(std::string path) {
    folder = std::move(path);
    return *this;
  }
  ProgramRun& WhileRunning(std::function<void(pid_t)> then) {
    whileRunning = std::move(then);
    return *this;
  }
};

struct ProgramResult {
  int status = -1;  // exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, if one did
  std::string out;  // what it wrote to standard output
  std::string err;  // and to standard error
  // The peak resident size in kilobytes of the program, or of a process it waited for, such as
  // a worker, whichever was larger. The kernel counts the test's own resident size at the fork
  // too, so a test that measures keeps its own memory small.
  long peakResidentKb = 0;
};

// The built program with these arguments, as a process of its own.
ProgramResult RunProgram(const std::vector<std::string>& args, const ProgramRun& run = {});

// The environment entries of a GBK locale (zh_CN.GBK, whose code page lacks what GB18030 alone
// has, such as emoji): the installed one, or one made with localedef once per test program.
// Empty when neither can be had.
std::vector<std::string> GbkLocaleEnvironment();

// The state letter of a process in /proc ('Z' once it has ended, until it is reaped; '?' when
// it is gone).
char ProcessState(pid_t pid);

// The processor time a process has used so far, its own and the system's for it (none once it
// is gone).
std::chrono::milliseconds ProcessCpuTime(pid_t pid);

// The processes whose parent is pid, as /proc lists them now.
std::vector<pid_t> ChildrenOf(pid_t pid);

}  // namespace quorvel::test
