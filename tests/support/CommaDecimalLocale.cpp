// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "support/CommaDecimalLocale.h"

#include <clocale>
#include <cstdlib>
#include <string_view>

#include "support/TempDir.h"

namespace quorvel::test {

// The current LC_NUMERIC name is copied at once, because a later setlocale may overwrite the
// string it returns. The installed names are then tried in order.
CommaDecimalLocale::CommaDecimalLocale() : previous_(std::setlocale(LC_NUMERIC, nullptr)) {
  for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "ru_RU.UTF-8", "fr_FR.UTF-8"}) {
    if (Use(name)) return;
  }
  // Static, so localedef runs at most once per process into one folder, and later instances reuse
  // its result.
  static const TempDir dir;
  static const bool made =
      std::system(("localedef -i de_DE -f UTF-8 '" + (dir / "de_DE.UTF-8") + "' >/dev/null 2>&1")
                      .c_str()) == 0;
  // A LOCPATH that is already set is left alone, and the made locale is then not tried.
  if (!made || std::getenv("LOCPATH") != nullptr) return;
  setenv("LOCPATH", dir.path().c_str(), 1);
  // Makes the destructor unset LOCPATH again.
  setLocPath_ = true;
  Use("de_DE.UTF-8");
}

CommaDecimalLocale::~CommaDecimalLocale() {
  std::setlocale(LC_NUMERIC, previous_.c_str());
  if (setLocPath_) unsetenv("LOCPATH");
}

bool CommaDecimalLocale::Use(const char* name) {
  if (std::setlocale(LC_NUMERIC, name) == nullptr) return false;
  // A locale can load yet keep '.' as its decimal point; it is then undone and Use fails.
  active_ = std::localeconv()->decimal_point == std::string_view(",");
  if (!active_) std::setlocale(LC_NUMERIC, previous_.c_str());
  return active_;
}

}  // namespace quorvel::test
