// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/ConfigIni.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Ascii.h"
#include "platform/Path.h"
#include "platform/ProfileFile.h"

namespace quorvel {
namespace {

// The file's text; nothing when it cannot be read. A missing file reads as empty.
std::optional<std::string> ReadText(const ConfigLocation& at, const std::string& path) {
  // An empty path means no settings file, so reads give their default and writes do nothing.
  if (path.empty()) return std::nullopt;
  // A missing file reads as empty text, so a write makes a file holding only the value it sets.
  if (!at.fs.IsFile(path)) return std::string();
  try {
    return at.fs.ReadFile(path);
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<std::string> ReadValue(std::string_view section, std::string_view key,
                                     const ConfigLocation& at) {
  const std::optional<std::string> text = ReadText(at, at.path());
  if (!text) return std::nullopt;
  return ProfileFile(*text).Get(section, key);
}

// At most max bytes, cut before a character that would not fit whole.
std::string CutToBytes(const CodePage& cp, std::string text, std::size_t max) {
  // When the text is too long, whole characters are added while they fit: with max 5 and "abcd"
  // followed by a two-byte character, end stops at 4.
  if (text.size() <= max) return text;
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t n = cp.CharLength(text, end);
    if (end + n > max) break;
    end += n;
  }
  text.resize(end);
  return text;
}

// Makes the folder and each one missing above it, outermost first, as mkdir -p does. Each one
// made is private to the user, as the XDG Base Directory standard asks of the folders it makes;
// those already there stay as they are. Raises Error when one cannot be made.
void MakeFolders(const ConfigLocation& at, const std::string& folder) {
  std::vector<std::string> missing;
  // Walks up from the folder until one exists, collecting each missing one innermost first; an
  // empty parent, or one equal to its child as at the root, ends the walk.
  for (std::string f = folder; !at.fs.IsFolder(f);) {
    missing.push_back(f);
    std::string parent(path::Parent(at.cp, f));
    if (parent.empty() || parent == f) break;
    f = std::move(parent);
  }
  // Made in reverse order of the walk, so each folder's parent exists before it is made.
  for (auto f = missing.rbegin(); f != missing.rend(); ++f) at.fs.MakePrivateFolder(*f);
}

}  // namespace

std::string ConfigFilePath(std::string_view programFolder, std::string_view installedBinFolder,
                           std::string_view xdgConfigHome, std::string_view home) {
  const CodePage& cp = CodePage::Ansi();
  const std::string folder = path::WithoutTrailingSeparator(cp, programFolder);
  if (folder.empty()) return {};
  if (folder != path::WithoutTrailingSeparator(cp, installedBinFolder)) {
    return path::Join(folder, "Config.ini");
  }
  std::string configHome;
  // Absolute means starting with the separator; an empty view never does, so an unset variable
  // falls through to HOME.
  if (xdgConfigHome.starts_with(path::kSeparator)) {
    configHome = xdgConfigHome;
  } else if (home.starts_with(path::kSeparator)) {
    configHome = path::Join(home, ".config");
  } else {
    return {};
  }
  return path::Join(path::Join(path::WithoutTrailingSeparator(cp, configHome), "quorvel"),
                    "Config.ini");
}

ConfigLocation ConfigLocation::ForProgram(std::string programFolder,
                                          std::string installedBinFolder) {
  const auto variable = [](const char* name) -> std::string_view {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : value;
  };
  const CodePage& cp = CodePage::Ansi();
  // This flag becomes makeFolders: only a program in its install's bin folder writes into a config
  // home whose folders may be missing.
  const bool installed =
      !programFolder.empty() && path::WithoutTrailingSeparator(cp, programFolder) ==
                                    path::WithoutTrailingSeparator(cp, installedBinFolder);
  return ConfigLocation{RealFileSystem(),
                        [=] {
                          return ConfigFilePath(programFolder, installedBinFolder,
                                                variable("XDG_CONFIG_HOME"), variable("HOME"));
                        },
                        cp, installed};
}

std::string SettingsProgramFolder(std::string_view programFolder,
                                  std::string_view installedBinFolder,
                                  std::string_view installedProgramFolder) {
  const CodePage& cp = CodePage::Ansi();
  const std::string folder = path::WithoutTrailingSeparator(cp, programFolder);
  // Only a program in installedProgramFolder is redirected to installedBinFolder, so it reads and
  // writes the same Config.ini as the installed program.
  if (!folder.empty() && folder == path::WithoutTrailingSeparator(cp, installedProgramFolder)) {
    return std::string(installedBinFolder);
  }
  return std::string(programFolder);
}

const ConfigLocation& ConfigLocation::Program() {
  // Links and "..", in the program's path or in the prefix, do not make it another folder.
  static const ConfigLocation location = [] {
    const std::string bin = path::Canonical(QUORVEL_INSTALLED_BIN);
    return ForProgram(SettingsProgramFolder(path::Canonical(path::ExecutableFolder()), bin,
                                            path::Canonical(QUORVEL_INSTALLED_WORKER)),
                      bin);
  }();
  return location;
}

std::optional<std::int32_t> ParseConfigInteger(std::string_view text) {
  std::string s(text);
  // Only "0x" at index 0 becomes "$": "0x1F" reads as "$1F", while " 0x1F" or "-0x1F" reaches the
  // decimal loop and gives nothing at the x.
  if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) s.replace(0, 2, "$");
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
    ++i;
    if (i == s.size()) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < s.size(); ++i) {
      if (!IsAsciiHexDigit(s[i])) return std::nullopt;
      value = value * 16 + static_cast<unsigned>(AsciiHexValue(s[i]));
      // Checked after every digit, so value stays within 32 bits plus one digit and the 64-bit sum
      // cannot overflow; leading zeros keep it 0.
      if (value > 0xFFFFFFFFu) return std::nullopt;
    }
    const auto pattern = static_cast<std::uint32_t>(value);
    // Negation is done on the unsigned pattern and the result taken as 32 bits: "$FFFFFFFF" gives
    // -1, and so does "-$1".
    return static_cast<std::int32_t>(negative ? 0u - pattern : pattern);
  }
  // Empty text, only spaces, or a lone sign give nothing.
  if (i == s.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < s.size(); ++i) {
    if (!IsAsciiDigit(s[i])) return std::nullopt;
    value = value * 10 + (s[i] - '0');
    // The bound is one past INT32_MAX so that "-2147483648" parses; "2147483648" passes here and
    // is refused below once the sign is applied.
    if (value > std::int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::string ReadConfigString(std::string_view section, std::string_view key,
                             std::string_view defaultValue, const ConfigLocation& at) {
  try {
    const std::optional<std::string> value = ReadValue(section, key, at);
    if (!value) return std::string(defaultValue);
    // A value over kMaxConfigText bytes is cut before a character of the file's code page that
    // would not fit whole.
    return CutToBytes(at.cp, *value, kMaxConfigText);
  } catch (...) {
    return std::string(defaultValue);
  }
}

std::int32_t ReadConfigInteger(std::string_view section, std::string_view key,
                               std::int32_t defaultValue, const ConfigLocation& at) {
  try {
    const std::optional<std::string> value = ReadValue(section, key, at);
    // An unreadable file, a missing key and text that is no number all parse as nothing and so
    // give defaultValue.
    return ParseConfigInteger(value.value_or("")).value_or(defaultValue);
  } catch (...) {
    return defaultValue;
  }
}

void WriteConfigString(std::string_view section, std::string_view key, std::string_view value,
                       const ConfigLocation& at) {
  try {
    // The path is formed once here, so the read and the replace address the same file even if the
    // environment changes in between.
    const std::string path = at.path();
    if (path.empty()) return;
    // A file that exists but cannot be read is left alone rather than overwritten.
    const std::optional<std::string> text = ReadText(at, path);
    if (!text) return;
    ProfileFile file(*text);
    // When Set reports false, no folder is made and the file is not touched.
    if (!file.Set(section, key, value)) return;
    // Folders are made only once the new text is ready, just before the file is replaced.
    if (at.makeFolders) MakeFolders(at, std::string(path::Parent(at.cp, path)));
    at.fs.ReplaceFile(path, file.Text());
  } catch (...) {
  }
}

void WriteConfigInteger(std::string_view section, std::string_view key, std::int32_t value,
                        const ConfigLocation& at) {
  // Written in decimal, which ParseConfigInteger reads back to the same value for every int32.
  WriteConfigString(section, key, std::to_string(value), at);
}

}  // namespace quorvel
