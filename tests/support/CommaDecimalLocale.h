// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>

namespace quorvel::test {

// The program runs under the user's locale (setlocale(LC_ALL, "")). This switches LC_NUMERIC
// to one whose decimal point is a comma, as under de_DE: an installed one, or else one made
// with localedef in a temporary folder. It does nothing when neither is possible.
class CommaDecimalLocale {
 public:
  CommaDecimalLocale();
  ~CommaDecimalLocale();
  CommaDecimalLocale(const CommaDecimalLocale&) = delete;
  CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

  bool active() const { return active_; }

 private:
  bool Use(const char* name);

  std::string previous_;
  bool active_ = false;
  bool setLocPath_ = false;
};

}  // namespace quorvel::test
