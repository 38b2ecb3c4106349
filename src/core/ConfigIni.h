#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace quorvel {

// Where the settings file is: its file system, its path (formed anew for every call) and the
// code page of its text.
struct ConfigLocation {
  FileSystem& fs;
  std::function<std::string()> path;
  CodePage cp;

  // Config.ini in the running program's folder, never the working folder.
  static const ConfigLocation& BesideExecutable();
};

// The four settings helpers. No error leaves them: a failed read gives its default, a failed
// write does nothing.
std::string ReadConfigString(std::string_view section, std::string_view key,
                             std::string_view defaultValue,
                             const ConfigLocation& at = ConfigLocation::BesideExecutable());
std::int32_t ReadConfigInteger(std::string_view section, std::string_view key,
                               std::int32_t defaultValue,
                               const ConfigLocation& at = ConfigLocation::BesideExecutable());
void WriteConfigString(std::string_view section, std::string_view key, std::string_view value,
                       const ConfigLocation& at = ConfigLocation::BesideExecutable());
void WriteConfigInteger(std::string_view section, std::string_view key, std::int32_t value,
                        const ConfigLocation& at = ConfigLocation::BesideExecutable());

// A stored text read as an integer: leading spaces, an optional sign, then decimal digits in
// the 32-bit range or, after "$", "x", "X" (or "0x", "0X" at the very start), hexadecimal
// digits taken as a 32-bit pattern. Anything else gives nothing.
std::optional<std::int32_t> ParseConfigInteger(std::string_view text);

// The longest a text read from the file can be, in bytes.
inline constexpr std::size_t kMaxConfigText = 2047;

}  // namespace quorvel
