#pragma once

#include <cstdio>
#include <string>
#include <vector>

namespace quorvel {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitBadInput = 2;  // wrong folder or wrong arguments

// `quorvel convert FOLDER [options]`: the conversion run without a window. args are the
// arguments after "convert". Messages go to err; returns the exit status. Pages are read by
// worker processes of workerProgram (this program when empty).
int ConvertCommand(const std::vector<std::string>& args, std::FILE* err,
                   const std::string& workerProgram = {});

// The usage text of the whole program.
std::string UsageText();

}  // namespace quorvel
