// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cli/SharedOptions.h"

namespace quorvel {

// What both programs, the command line's and the desktop one, do as they start. A standard
// descriptor closed when the program starts (`quorvel convert DIR <&-`) reads and writes
// nothing: /dev/null takes its place before any file or pipe can, so that no message goes into
// a file of ours and no worker's pipe lands where exec would close it. The locale's settings are
// taken. A page reader's call (args after the program's name), which a conversion whose worker
// program is missing starts the program with, never a user, is run: its exit status, else
// nothing.
std::optional<int> StartProgram(const std::vector<std::string>& args);

// The exit status of a call with arguments (after the program's name): convert, text, --help,
// --version, or an unknown one. The browser engine as CommandLine's commands take it.
int RunCommandLine(const std::vector<std::string>& args, const std::string& workerProgram,
                   const BrowserPagesFactory& browser, const BrowserHandOver& handOver = {});

// Ends the program with status, or, for an output closed by its reader, by SIGPIPE as a
// program with SIGPIPE at its default would end: the status a shell and `set -o pipefail`
// expect.
int EndWith(int status);

}  // namespace quorvel
