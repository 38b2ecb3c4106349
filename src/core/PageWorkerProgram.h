// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace quorvel {

// The program the pool's workers run: a small one of their own, linked without the window's
// and the browser's libraries, so that a worker starts in a tenth of the time.
inline constexpr std::string_view kPageWorkerFileName = "quorvel-page-worker";

// The program with the window and the browser engine, and their libraries (Qt Widgets, Qt
// WebEngine): the command line's own program hands it the calls that need them, so that a
// conversion by the built-in engine starts without loading those libraries.
inline constexpr std::string_view kDesktopProgramFileName = "quorvel-desktop";

// The path of the program named fileName that comes with a program whose file is in
// programFolder, built to be installed in installedBinFolder with the programs it runs in
// installedProgramFolder (all canonical): in installedProgramFolder when the program runs from
// installedBinFolder, else beside the program. Empty for a folder that is not absolute.
std::string PackageProgramPath(std::string_view fileName, std::string_view programFolder,
                               std::string_view installedBinFolder,
                               std::string_view installedProgramFolder);

// This program's desktop program (PackageProgramPath for its own folder), whether it is there
// or not.
std::string DesktopProgramPath();

// The worker program of a program whose file is in programFolder, built to be installed in
// installedBinFolder with its worker in installedWorkerFolder (all canonical): in
// installedWorkerFolder when the program runs from installedBinFolder, else beside the program.
// Empty when that is no executable file: never one of the working folder, PATH or the input.
std::string FindPageWorkerProgram(std::string_view programFolder,
                                  std::string_view installedBinFolder,
                                  std::string_view installedWorkerFolder);

// This program's worker program, held open from the start: an upgrade that replaces or removes
// its file while the program runs leaves the program with the workers of its own version.
class PageWorkerProgram {
 public:
  // The worker program of this program (FindPageWorkerProgram for its own folder).
  PageWorkerProgram();
  // The worker program in file; none when file is empty or no executable file.
  explicit PageWorkerProgram(const std::string& file);
  ~PageWorkerProgram();
  PageWorkerProgram(const PageWorkerProgram&) = delete;
  PageWorkerProgram& operator=(const PageWorkerProgram&) = delete;

  // What the pool starts (PagePool::Options::executable): the held file by its descriptor in
  // /proc, or by its path where there is no /proc; without a worker program, this program
  // itself (path::RunningProgram), which takes a worker's arguments too.
  const std::string& executable() const { return executable_; }
  // Whether a worker program was found.
  bool found() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::string executable_;
};

}  // namespace quorvel
