// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/Path.h"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace quorvel::path {

std::size_t LastDelimiter(const CodePage& cp, std::string_view path) {
  std::size_t last = std::string_view::npos;
  // Steps by whole characters, so a trailing byte of a double-byte character never counts as a
  // delimiter; the last match wins.
  for (std::size_t pos = 0; pos < path.size(); pos += cp.CharLength(path, pos)) {
    if (IsDelimiter(path[pos])) last = pos;
  }
  return last;
}

std::string_view Prefix(const CodePage& cp, std::string_view path) {
  const std::size_t last = LastDelimiter(cp, path);
  // "a/b/c" gives "a/b/", and "c" gives empty text.
  return last == std::string_view::npos ? std::string_view() : path.substr(0, last + 1);
}

std::string_view Parent(const CodePage& cp, std::string_view path) {
  std::string_view prefix = Prefix(cp, path);
  const std::size_t n = prefix.size();
  // The separator goes only when the byte before it is not a delimiter: "/usr/" becomes "/usr",
  // while "/" (one byte) and, on Windows, "D:\" stay as they are.
  if (n >= 2 && prefix[n - 1] == kSeparator && !IsDelimiter(prefix[n - 2])) {
    prefix.remove_suffix(1);
  }
  return prefix;
}

std::string_view LastComponent(const CodePage& cp, std::string_view path) {
  const std::size_t last = LastDelimiter(cp, path);
  // "a/b/c" gives "c"; "a/b/" gives empty text.
  return last == std::string_view::npos ? path : path.substr(last + 1);
}

std::string Join(std::string_view folder, std::string_view name) {
  std::string joined(folder);
  // An empty folder also gets the separator: "" and "x" give "/x".
  if (joined.empty() || joined.back() != kSeparator) joined += kSeparator;
  joined += name;
  return joined;
}

std::string WithoutTrailingSeparator(const CodePage& cp, std::string_view folder) {
  std::string text(folder);
  if (text.empty()) return text;
#ifdef _WIN32
  // One trailing "\" goes; "D:\" becomes "D:", which still names the drive's root.
  const std::size_t last = cp.LastCharStart(text);
  if (text[last] == kSeparator) text.erase(last);
#else
  (void)cp;
  while (text.size() > 1 && text.back() == kSeparator) text.pop_back();
#endif
  return text;
}

std::string Absolute(std::string_view path) {
  if (path.empty() || path.front() == kSeparator) return std::string(path);
  char buffer[PATH_MAX];
  // When the working folder cannot be read, the relative path comes back unchanged.
  if (getcwd(buffer, sizeof buffer) == nullptr) return std::string(path);
  return Join(buffer, path);
}

std::string Canonical(std::string_view path) {
  const std::string text(path);
  // realpath with a null buffer allocates its result with malloc, so free releases it on every
  // path out.
  const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(text.c_str(), nullptr),
                                                             &std::free);
  return resolved ? std::string(resolved.get()) : text;
}

namespace {

constexpr const char* kRunningImage = "/proc/self/exe";

}  // namespace

std::string WithoutDeletedMark(std::string link) {
  constexpr std::string_view kMark = " (deleted)";
  struct stat st;
  // The mark goes only when the marked path itself does not exist, so a file whose real name ends
  // in " (deleted)" keeps its name.
  if (link.ends_with(kMark) && lstat(link.c_str(), &st) != 0 && errno == ENOENT) {
    link.resize(link.size() - kMark.size());
  }
  return link;
}

std::string LinkedFile(const std::string& link) {
  char buffer[PATH_MAX];
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  // A link that fills the whole buffer may have been cut short, so it counts as unreadable, as an
  // error does.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer) return {};
  return WithoutDeletedMark(std::string(buffer, static_cast<std::size_t>(n)));
}

std::string ExecutablePath() {
  if (std::string file = LinkedFile(kRunningImage); !file.empty()) return file;
  // Without /proc: the path the program was started by.
  const auto* started = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return started != nullptr ? Absolute(started) : std::string();
}

std::string RunningProgram() {
  // The /proc link runs the image that is loaded even after its file is replaced, so it is
  // preferred whenever it can be executed.
  return access(kRunningImage, X_OK) == 0 ? kRunningImage : ExecutablePath();
}

std::string ExecutableFolder() {
  const std::string exe = ExecutablePath();
  if (exe.empty()) return exe;
  // rfind + 1 keeps the separator: "/opt/q/quorvel" gives "/opt/q/". A path with no separator
  // gives npos + 1, which is 0, and so an empty text.
  return exe.substr(0, exe.rfind(kSeparator) + 1);
}

}  // namespace quorvel::path
