// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/TemporaryFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/Error.h"
#include "platform/Path.h"

namespace quorvel {

TemporaryFile::TemporaryFile(std::string_view prefix, std::string_view suffix) {
  // Absolute, as the pages' paths are: an engine takes a relative one for a web address.
  const char* tmp = std::getenv("TMPDIR");
  const std::string folder = path::Absolute(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp");
  std::string name = path::Join(folder, std::string(prefix) + "XXXXXX" + std::string(suffix));
  int error = 0;
  {
    const EndingSignalsHeld held;
    fd_ = mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
    error = errno;
    if (fd_ >= 0) {
      path_ = name;
      onSignal_.Hold(path_);
    }
  }
  if (fd_ < 0) {
    throw Error("cannot make a temporary file in \"" + folder + "\": " + SystemReason(error));
  }
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) close(fd_);
  // A signal after the unlink would otherwise remove the name again, by then perhaps
  // another's file.
  const EndingSignalsHeld held;
  unlink(path_.c_str());
  onSignal_.Release();
}

bool TemporaryFile::Close() {
  const int rc = close(fd_);
  fd_ = -1;
  return rc == 0;
}

}  // namespace quorvel
