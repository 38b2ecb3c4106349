// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The program: the command line with the built-in engine, linked with Qt Core alone of Qt, so
// that a conversion starts in a fifth of the time. The window and the browser engine are the
// desktop program's: a call that needs them is handed to it whole.

#include <sys/auxv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CommandLine.h"
#include "core/PageWorkerProgram.h"
#include "platform/Error.h"

namespace {

// Whether this process was started by the desktop program's name: a file of that name that is
// this program (a link to it, a copy of it) would be handed the call again, exec after exec.
bool StartedAsDesktopProgram() {
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started == nullptr) return false;
  const std::string_view file(started);
  return file.substr(file.rfind('/') + 1) == quorvel::kDesktopProgramFileName;
}

// Runs this very call, with its arguments, environment and descriptors, in the desktop program
// in this process's place; comes back only when that program cannot run.
int HandOver(char** argv) {
  const std::string desktop = quorvel::DesktopProgramPath();
  if (StartedAsDesktopProgram()) {
    std::fprintf(stderr,
                 "quorvel: \"%s\" is this program, not the program of the window and of the "
                 "browser engine\n",
                 desktop.c_str());
    return quorvel::kExitError;
  }
  std::fflush(nullptr);
  if (!desktop.empty()) execv(desktop.c_str(), argv);
  const int err = desktop.empty() ? ENOENT : errno;
  std::fprintf(
      stderr,
      "quorvel: cannot run \"%s\", the program of the window and of the browser engine: "
      "%s\n",
      desktop.empty() ? std::string(quorvel::kDesktopProgramFileName).c_str() : desktop.c_str(),
      quorvel::SystemReason(err).c_str());
  return quorvel::kExitError;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> worker = quorvel::StartProgram(args)) return *worker;
  // The window: only a call without arguments opens it.
  if (args.empty()) return HandOver(argv);
  // Found and held from the start: what an upgrade puts in its place later is not this version's.
  const quorvel::PageWorkerProgram workers;
  return quorvel::EndWith(
      quorvel::RunCommandLine(args, workers.executable(), {}, [argv] { return HandOver(argv); }));
}
