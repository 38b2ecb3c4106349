// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <string>

#include "core/ConfigIni.h"

namespace quorvel {

// The window's settings as Config.ini keeps them: the folder text, and the value that each
// option box stores (its Tag), 1 for checked and 0 for not. A value read as another number
// is kept as it is, to be written back as it was read unless the box changes.
struct Settings {
  std::string htmlDir;
  std::int32_t htmlEquateTxt = 1;  // chk1: one text file per page
  std::int32_t htmlTotalTxt = 0;   // chk2: one merged file per folder
  std::int32_t autoCall = 1;       // chk3: merged files named after their folders
  std::int32_t autoDelRow = 0;     // chkAutoDelRow: blank lines collapsed
  std::int32_t naturalOrder = 0;   // chkNaturalOrder: pages in natural order
  std::int32_t mainContent = 0;    // chkMainContent: each page's main content only
  friend bool operator==(const Settings&, const Settings&) = default;
};

inline constexpr const char* kSettingsSection = "Main";

// Reads the settings, the defaults above where the file has none.
Settings LoadSettings(const ConfigLocation& at = ConfigLocation::Program());
// Writes the settings, the folder text first, then the boxes in the order above; each write
// stands on its own.
void SaveSettings(const Settings& settings, const ConfigLocation& at = ConfigLocation::Program());

}  // namespace quorvel
