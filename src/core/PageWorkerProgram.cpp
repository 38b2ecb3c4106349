// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PageWorkerProgram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Path.h"

namespace quorvel {
namespace {

bool IsExecutableFile(const std::string& file) {
  struct stat st;
  return stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(file.c_str(), X_OK) == 0;
}

}  // namespace

std::string PackageProgramPath(std::string_view fileName, std::string_view programFolder,
                               std::string_view installedBinFolder,
                               std::string_view installedProgramFolder) {
  // A relative folder would be looked for in the working folder.
  if (programFolder.empty() || programFolder.front() != '/') return {};
  // The installed program's own folder is the system's: the programs it runs live in a folder
  // of the package's own, as Debian keeps programs that only other programs run.
  const std::string_view folder =
      programFolder == installedBinFolder ? installedProgramFolder : programFolder;
  if (folder.empty() || folder.front() != '/') return {};
  return path::Join(folder, fileName);
}

std::string FindPageWorkerProgram(std::string_view programFolder,
                                  std::string_view installedBinFolder,
                                  std::string_view installedWorkerFolder) {
  std::string file = PackageProgramPath(kPageWorkerFileName, programFolder, installedBinFolder,
                                        installedWorkerFolder);
  return !file.empty() && IsExecutableFile(file) ? file : std::string();
}

std::string DesktopProgramPath() {
  return PackageProgramPath(kDesktopProgramFileName, path::Canonical(path::ExecutableFolder()),
                            path::Canonical(QUORVEL_INSTALLED_BIN),
                            path::Canonical(QUORVEL_INSTALLED_WORKER));
}

PageWorkerProgram::PageWorkerProgram()
    : PageWorkerProgram(FindPageWorkerProgram(path::Canonical(path::ExecutableFolder()),
                                              path::Canonical(QUORVEL_INSTALLED_BIN),
                                              path::Canonical(QUORVEL_INSTALLED_WORKER))) {}

PageWorkerProgram::PageWorkerProgram(const std::string& file) {
  if (!file.empty() && IsExecutableFile(file)) fd_ = open(file.c_str(), O_PATH | O_CLOEXEC);
  if (fd_ < 0) {
    executable_ = path::RunningProgram();
    return;
  }
  const std::string held = "/proc/self/fd/" + std::to_string(fd_);
  executable_ = access(held.c_str(), X_OK) == 0 ? held : file;
}

PageWorkerProgram::~PageWorkerProgram() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace quorvel
