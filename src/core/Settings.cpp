// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/Settings.h"

#include <array>

namespace quorvel {
namespace {

// Ties one box's field in Settings to its key, so a single table drives both LoadSettings and
// SaveSettings in the same order.
struct BoxSetting {
  std::int32_t Settings::*value;
  const char* key;
};

// The boxes' values in the order they are loaded and saved.
constexpr std::array<BoxSetting, 6> kBoxes = {{
    {&Settings::htmlEquateTxt, "HtmlEquateTxt"},
    {&Settings::htmlTotalTxt, "HtmlTotalTxt"},
    {&Settings::autoCall, "AutoCall"},
    {&Settings::autoDelRow, "AutoDelRow"},
    {&Settings::naturalOrder, "NaturalOrder"},
    {&Settings::mainContent, "MainContent"},
}};

constexpr const char* kFolderKey = "HtmlDir";

}  // namespace

Settings LoadSettings(const ConfigLocation& at) {
  Settings settings;
  // An absent folder key reads as empty text, unlike the boxes, whose fallbacks come from the
  // struct.
  settings.htmlDir = ReadConfigString(kSettingsSection, kFolderKey, "", at);
  for (const BoxSetting& box : kBoxes) {
    // The fallback is the field's own value, still its default from Settings: a missing AutoCall
    // key leaves autoCall at 1.
    settings.*box.value = ReadConfigInteger(kSettingsSection, box.key, settings.*box.value, at);
  }
  return settings;
}

void SaveSettings(const Settings& settings, const ConfigLocation& at) {
  WriteConfigString(kSettingsSection, kFolderKey, settings.htmlDir, at);
  for (const BoxSetting& box : kBoxes) {
    WriteConfigInteger(kSettingsSection, box.key, settings.*box.value, at);
  }
}

}  // namespace quorvel
