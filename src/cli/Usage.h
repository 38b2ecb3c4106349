// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace quorvel {

// The help texts of the command line, each option told once and shown where it applies.

// The whole program's: `quorvel --help`.
std::string UsageText();
// What `quorvel --version` prints: the version, then who holds the copyright and the licence.
std::string VersionText(std::string_view version);
// `quorvel convert --help`.
std::string ConvertUsage();
// `quorvel text --help`.
std::string TextUsage();

// The line that follows the one line of an argument's error, as GNU tools write it: where the
// help of command ("convert", "text"; empty for the program's own) is.
std::string TryHelp(std::string_view command);

// Writes text (a help, the version) to out and returns the exit status: an output closed by its
// reader ends quietly (kExitOutputClosed), another that fails is named on err.
int WriteHelp(std::string_view text, std::FILE* out, std::FILE* err);

}  // namespace quorvel
