#pragma once

#include <string>

namespace quorvel {

// The help texts of the command line, each option told once and shown where it applies.

// The whole program's: `quorvel --help`, and after an unknown command.
std::string UsageText();
// `quorvel convert --help`, and after a wrong argument of convert.
std::string ConvertUsage();
// `quorvel text --help`, and after a wrong argument of text.
std::string TextUsage();

}  // namespace quorvel
