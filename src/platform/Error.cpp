// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/Error.h"

#include <cstring>

namespace quorvel {

std::string SystemReason(int errorNumber) {
  char buffer[256];
  // GNU strerror_r may return a static string instead of filling the buffer.
  return strerror_r(errorNumber, buffer, sizeof buffer);
}

}  // namespace quorvel
