// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <stdexcept>
#include <string>

namespace quorvel {

// The one error type the program raises. Its message is a narrow string meant for the user,
// e.g. the file and the system's reason.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// The system's reason for the errno value, as strerror gives it.
std::string SystemReason(int errorNumber);

}  // namespace quorvel
