// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// A child process whose standard input and output are pipes of ours. Killed and reaped when
// it goes, and killed by the system when the thread that started it ends, so that no child
// outlives its owner, even one ended by a signal.
class ChildProcess {
 public:
  // Starts executable with args; raises Error when it cannot, a failed exec included.
  ChildProcess(const std::string& executable, const std::vector<std::string>& args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  int input() const { return toChild_; }     // write end of the child's standard input
  int output() const { return fromChild_; }  // read end of the child's standard output
  pid_t pid() const { return pid_; }
  // The program's file: for an image in /proc (a program held open), the file it names.
  const std::string& name() const { return name_; }

  // Stops the child at once and reaps it.
  void Kill();
  // Reaps a child that has ended; its wait status, or nothing while it runs.
  std::optional<int> Reap(bool wait);

 private:
  pid_t pid_ = -1;
  int toChild_ = -1;
  int fromChild_ = -1;
  std::optional<int> status_;
  std::string name_;
};

// Writes all bytes, or fails; false on failure (the reader has gone).
bool WriteAll(int fd, const void* data, std::size_t size);
// Reads exactly size bytes; false at the end of the stream or on failure.
bool ReadAll(int fd, void* data, std::size_t size);

}  // namespace quorvel
