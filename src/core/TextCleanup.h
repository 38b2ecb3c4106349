// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/StringList.h"

namespace quorvel {

// The file name of path without its extension: the text after the last path delimiter, up to
// its last dot. A name without a dot is given whole.
std::string ExtractFileNameNoExt(const CodePage& cp, std::string_view path);

// Deletes every ideographic space from each line and shrinks each run of four or more blank
// lines: to its third-to-last line before a text line, to its last three lines at the end.
void CollapseBlankLines(const CodePage& cp, StringList& lines);

// A text is blank when only bytes 0 to 32 (space and control characters) remain after trimming.
bool IsBlank(std::string_view text);

// A typed text with its line breaks as the window's memo holds them: CR LF, a lone LF taking a
// CR before it. Header and footer are written as typed, so the window and the command line
// must hand them over alike.
std::string WithCrLf(std::string_view text);

}  // namespace quorvel
