// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/SharedOptions.h"
#include "cli/Usage.h"

namespace quorvel {

// `quorvel convert FOLDER [options]`: the conversion run without a window. args are the
// arguments after "convert". Help goes to out, messages to err; returns the exit status. Pages
// are read by worker processes of workerProgram (this program when empty), or by the browser
// engine that browser makes when the arguments choose it; without one, handOver runs the call
// in the program that has it (neither: this build has no browser engine).
int ConvertCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
                   const std::string& workerProgram = {}, const BrowserPagesFactory& browser = {},
                   const BrowserHandOver& handOver = {});

}  // namespace quorvel
