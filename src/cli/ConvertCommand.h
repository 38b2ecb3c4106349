#pragma once

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/PageReader.h"
#include "platform/CodePage.h"

namespace quorvel {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitBadInput = 2;  // wrong folder or wrong arguments

// Makes the page source of the browser engine, with a time limit per page (zero: none);
// verbose lets the pages' console and the browser's set-up reports through to stderr.
using BrowserPagesFactory = std::function<std::unique_ptr<PageTextSource>(
    const CodePage& cp, std::chrono::milliseconds pageTimeout, bool verbose)>;

// `quorvel convert FOLDER [options]`: the conversion run without a window. args are the
// arguments after "convert". Messages go to err; returns the exit status. Pages are read by
// worker processes of workerProgram (this program when empty), or by the browser engine that
// browser makes when the arguments choose it (none: this build has no browser engine).
int ConvertCommand(const std::vector<std::string>& args, std::FILE* err,
                   const std::string& workerProgram = {}, const BrowserPagesFactory& browser = {});

// The usage text of the whole program.
std::string UsageText();

}  // namespace quorvel
