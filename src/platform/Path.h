// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/CodePage.h"

// Path rules of the platform, in one place. Windows separates with "\" and ends a drive with
// ":"; here "/" is the one separator and "/" alone is the root.
namespace quorvel::path {

#ifdef _WIN32
inline constexpr char kSeparator = '\\';
#else
inline constexpr char kSeparator = '/';
#endif

// Whether the byte ends a path component: the separator, and on Windows also a drive's ":".
constexpr bool IsDelimiter(char c) {
#ifdef _WIN32
  return c == '\\' || c == ':';
#else
  return c == '/';
#endif
}

// Index of the last delimiter of path, stepping by characters so that the second byte of a
// double-byte character never counts; npos when there is none.
std::size_t LastDelimiter(const CodePage& cp, std::string_view path);

// path up to and including its last delimiter (empty when it holds none).
std::string_view Prefix(const CodePage& cp, std::string_view path);

// The folder that holds path: its prefix without the final separator, which stays where it is
// the root ("/", or on Windows a drive's "D:\" and a trailing ":").
std::string_view Parent(const CodePage& cp, std::string_view path);

// What follows the last delimiter (all of path when it holds none).
std::string_view LastComponent(const CodePage& cp, std::string_view path);

// folder, one separator, name; a folder that already ends in a separator (the root) gets no
// second one.
std::string Join(std::string_view folder, std::string_view name);

// A chosen folder's text in the form the run works with: without its trailing separator.
// The root keeps its separator, so "/" never becomes an empty text.
std::string WithoutTrailingSeparator(const CodePage& cp, std::string_view folder);

// path made absolute against the working folder; an absolute or empty path as it is.
std::string Absolute(std::string_view path);

// path with every link, "." and ".." resolved, as the system finds it; path as it is when it
// cannot be resolved (a folder that does not exist).
std::string Canonical(std::string_view path);

// The file that a link in /proc names (a process's image, or a descriptor of one), without
// the deleted mark; empty when the link cannot be read.
std::string LinkedFile(const std::string& link);

// The running program's own file: where it was replaced or removed since the program started,
// the path it had.
std::string ExecutablePath();

// What starts the running program again as it runs, even after its file was replaced or
// removed (an upgrade while the window is open): its image in /proc, else its file's path.
std::string RunningProgram();

// A file's path as /proc links it, without the mark " (deleted)" that the system adds once the
// path no longer names the file; a path that names a file is its own.
std::string WithoutDeletedMark(std::string link);

// The folder of the running program, ending in a separator.
std::string ExecutableFolder();

}  // namespace quorvel::path
