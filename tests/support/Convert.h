// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvel::test {

struct ConvertResult {
  int status = -1;         // exit status; -1 when the program did not exit normally
  int signal = 0;          // the signal that ended the program, if one did
  std::string err;         // what it wrote to standard error
  long peakMemoryKiB = 0;  // largest resident size of the program or any of its workers
};

// `quorvel convert` with these arguments, in this process (workers are the built program).
ConvertResult Convert(const std::vector<std::string>& args);

// Limits for a program run on its own.
struct ProcessLimits {
  long fileSizeBytes = -1;  // files may grow to this size at most, as on a full disk
  int user = -1;            // runs as this user and group, when given
  int group = -1;
  // Run as that user, it keeps the power to override file permissions that root has
  // (CAP_DAC_OVERRIDE), as a service or container given that power alone does.
  bool overridePermissions = false;
  // The program's whole environment ("NAME=value" each), when given; else this process's.
  std::optional<std::vector<std::string>> environment;
};

// The built program's `convert` run as a process of its own, so that a crash shows as its
// signal and its memory can be measured.
ConvertResult ConvertProcess(const std::vector<std::string>& args, ProcessLimits limits = {});

}  // namespace quorvel::test
