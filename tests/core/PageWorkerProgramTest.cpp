// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PageWorkerProgram.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/PagePool.h"
#include "platform/ChildProcess.h"
#include "platform/CodePage.h"
#include "platform/Path.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// Copies the built worker program to relative in dir, with the mode given.
void CopyWorker(const test::TempDir& dir, const std::string& relative, mode_t mode = 0755) {
  std::filesystem::create_directories(std::filesystem::path(dir / relative).parent_path());
  std::filesystem::copy_file(QUORVEL_PAGE_WORKER, dir / relative);
  chmod((dir / relative).c_str(), mode);
}

// The worker program is beside a program, or, for the program installed in its bin folder, in
// the folder the package gives it; nowhere else: not beside the installed program, not in the
// working folder, and not a file that cannot run.
TEST(PageWorkerProgramTest, FoundBesideTheProgramOrWhereThePackageInstallsIt) {
  test::TempDir dir;
  CopyWorker(dir, "build/src/quorvel-page-worker");
  CopyWorker(dir, "usr/bin/quorvel-page-worker");
  CopyWorker(dir, "usr/lib/quorvel/quorvel-page-worker");
  CopyWorker(dir, "opt/bin/quorvel-page-worker", 0644);
  dir.MakeFolder("folder/quorvel-page-worker");
  dir.MakeFolder("elsewhere/bin");
  CopyWorker(dir, "quorvel-page-worker");
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string bin = dir / "usr/bin", lib = dir / "usr/lib/quorvel";
  const struct {
    std::string program, installedBin, installedWorker, found;
  } cases[] = {
      {dir / "build/src", bin, lib, dir / "build/src/quorvel-page-worker"},
      {bin, bin, lib, dir / "usr/lib/quorvel/quorvel-page-worker"},
      {bin, bin, dir / "usr/lib/missing", ""},
      {bin, bin, "usr/lib/quorvel", ""},
      {dir / "opt/bin", bin, lib, ""},
      {dir / "folder", bin, lib, ""},
      {dir / "elsewhere/bin", bin, lib, ""},
      {"", bin, lib, ""},
      {".", bin, lib, ""},
      {"build/src", bin, lib, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindPageWorkerProgram(c.program, c.installedBin, c.installedWorker), c.found)
        << c.program << " installed in " << c.installedBin << ", worker in " << c.installedWorker;
  }
  std::filesystem::current_path(working);
}

// Where there is no worker program, the workers are this program itself, as it runs.
TEST(PageWorkerProgramTest, WithoutOneTheWorkersAreTheRunningProgram) {
  test::TempDir dir;
  dir.Write("not-a-program", "");
  for (const std::string& file : {std::string(), dir / "missing", dir / "not-a-program"}) {
    const PageWorkerProgram worker(file);
    EXPECT_FALSE(worker.found()) << file;
    EXPECT_EQ(worker.executable(), path::RunningProgram()) << file;
  }
}

// What a pool reads a page with.
std::string ReadPage(const std::string& executable, const std::string& page) {
  PagePool::Options options;
  options.executable = executable;
  PagePool pool(options, CodePage::Utf8());
  pool.WillRead({page});
  return pool.GetPageText(page);
}

// The file of the worker program is held from the start: the workers started after an upgrade
// replaced it, or after it was removed, are still of the version the program found.
TEST(PageWorkerProgramTest, WorkersStartFromTheHeldFileWhenItIsReplacedOrRemoved) {
  for (const bool replaced : {true, false}) {
    SCOPED_TRACE(replaced ? "replaced" : "removed");
    test::TempDir dir;
    dir.Write("page.html", "<p>page");
    CopyWorker(dir, "lib/quorvel-page-worker");
    const std::string file = dir / "lib/quorvel-page-worker";
    const PageWorkerProgram worker(file);
    ASSERT_TRUE(worker.found());
    if (replaced) {
      dir.Write("lib/new", "#!/bin/sh\nexit 3\n");
      chmod((dir / "lib/new").c_str(), 0755);
      ASSERT_EQ(rename((dir / "lib/new").c_str(), file.c_str()), 0);
    } else {
      ASSERT_EQ(unlink(file.c_str()), 0);
    }
    EXPECT_EQ(ReadPage(worker.executable(), dir / "page.html"), "page");
  }
}

// What /proc tells of a process: one of its files, with NULs between arguments as spaces.
std::string ProcFile(pid_t pid, const std::string& name) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/" + name, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  for (char& c : text) c = c == '\0' ? ' ' : c;
  return text;
}

// A worker started from the held file goes by that file's name in lists of processes (ps, top),
// not by the number of a descriptor.
TEST(PageWorkerProgramTest, AWorkerStartedFromTheHeldFileGoesByItsName) {
  test::TempDir dir;
  dir.Write("page.html", "<p>page");
  const std::string file = std::filesystem::canonical(QUORVEL_PAGE_WORKER).string();
  const PageWorkerProgram worker(file);
  ASSERT_TRUE(worker.executable().starts_with("/proc/self/fd/")) << worker.executable();
  ChildProcess child(worker.executable(), {"--page-worker", "0"});
  // Its answer to a page: by then it has named itself.
  const std::string page = dir / "page.html";
  const auto length = static_cast<std::uint32_t>(page.size());
  ASSERT_TRUE(WriteAll(child.input(), &length, 4) && WriteAll(child.input(), page.data(), length));
  char answer[5 + 4];
  ASSERT_TRUE(ReadAll(child.output(), answer, sizeof answer));
  EXPECT_EQ(std::string(answer + 5, 4), "page");
  EXPECT_EQ(ProcFile(child.pid(), "cmdline"), file + " --page-worker 0 ");
  EXPECT_EQ(ProcFile(child.pid(), "comm"), std::string(kPageWorkerFileName.substr(0, 15)) + "\n");
  EXPECT_EQ(path::LinkedFile("/proc/" + std::to_string(child.pid()) + "/exe"), file);
}

}  // namespace
}  // namespace quorvel
