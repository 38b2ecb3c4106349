// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

#include "platform/RemoveOnSignal.h"

namespace quorvel {

// A new private file of the temporary folder ($TMPDIR, else /tmp), made by mkstemp (mode
// 0600) and removed when it goes, or by a signal that ends the program first.
class TemporaryFile {
 public:
  // A file named prefix, six random characters, then suffix; raises Error when it cannot.
  TemporaryFile(std::string_view prefix, std::string_view suffix);
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile();

  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

  // Closes the file, so that a failing close is seen; false then, with errno set.
  bool Close();

 private:
  int fd_ = -1;
  std::string path_;
  RemoveOnSignal onSignal_;
};

}  // namespace quorvel
