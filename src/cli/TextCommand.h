// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/SharedOptions.h"

namespace quorvel {

// `quorvel text [options] [FILE...|-]`: the text of each page on out, in the order given, as a
// page's .txt of convert holds it but without header or footer and with LF line ends. args are
// the arguments after "text"; the page of standard input is read from the descriptor in. A page
// that cannot be read is named on err and the others are still written. Pages are read by
// worker processes of workerProgram (this program when empty), or by the browser engine that
// browser makes; without one, handOver runs the call in the program that has it (neither: this
// build has no browser engine). Returns the exit status.
int TextCommand(const std::vector<std::string>& args, int in, std::FILE* out, std::FILE* err,
                const std::string& workerProgram = {}, const BrowserPagesFactory& browser = {},
                const BrowserHandOver& handOver = {});

}  // namespace quorvel
