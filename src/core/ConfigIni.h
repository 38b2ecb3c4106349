// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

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
  // A write first makes the file's folder and every one missing above it, private to the user:
  // the program's folder in a config home that may not exist yet, nor the folders above it.
  bool makeFolders = false;

  // The settings of a program in programFolder that was built to be installed in
  // installedBinFolder (see ConfigFilePath), on the machine's file system, with the variables
  // of the environment read at every call.
  static ConfigLocation ForProgram(std::string programFolder, std::string installedBinFolder);
  // The settings of this program: ForProgram with its own folder and the bin folder of the
  // install prefix it was built for.
  static const ConfigLocation& Program();
};

// Where Config.ini is for a program in programFolder that was built to be installed in
// installedBinFolder (both canonical): beside the program, unless it runs from that bin folder;
// then in the user's config home, as the XDG Base Directory standard places it:
// $XDG_CONFIG_HOME/quorvel/Config.ini, with $HOME/.config standing in for an XDG_CONFIG_HOME
// that is unset, empty or relative. Empty when there is none (the program's folder, or a home
// that is needed, is unknown or relative): never the working folder.
std::string ConfigFilePath(std::string_view programFolder, std::string_view installedBinFolder,
                           std::string_view xdgConfigHome, std::string_view home);

// The folder whose program's settings a program in programFolder keeps: its own, but for the
// desktop program installed in installedProgramFolder, which keeps those of the installed
// program in installedBinFolder (all canonical), whose calls it runs.
std::string SettingsProgramFolder(std::string_view programFolder,
                                  std::string_view installedBinFolder,
                                  std::string_view installedProgramFolder);

// The four settings helpers. No error leaves them: a failed read gives its default, a failed
// write does nothing.
std::string ReadConfigString(std::string_view section, std::string_view key,
                             std::string_view defaultValue,
                             const ConfigLocation& at = ConfigLocation::Program());
std::int32_t ReadConfigInteger(std::string_view section, std::string_view key,
                               std::int32_t defaultValue,
                               const ConfigLocation& at = ConfigLocation::Program());
void WriteConfigString(std::string_view section, std::string_view key, std::string_view value,
                       const ConfigLocation& at = ConfigLocation::Program());
void WriteConfigInteger(std::string_view section, std::string_view key, std::int32_t value,
                        const ConfigLocation& at = ConfigLocation::Program());

// A stored text read as an integer: leading spaces, an optional sign, then decimal digits in
// the 32-bit range or, after "$", "x", "X" (or "0x", "0X" at the very start), hexadecimal
// digits taken as a 32-bit pattern. Anything else gives nothing.
std::optional<std::int32_t> ParseConfigInteger(std::string_view text);

// The longest a text read from the file can be, in bytes.
inline constexpr std::size_t kMaxConfigText = 2047;

}  // namespace quorvel
