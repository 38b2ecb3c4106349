// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "support/TempDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace quorvel::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "quorvel-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

namespace {

// Removes a folder and everything in it, descending through folder descriptors, so that trees
// deeper than the system's path length limit go too. Write access that a test took away is
// given back first.
void RemoveTree(const std::string& path) {
  struct Level {
    DIR* dir;
    std::string name;  // in the folder of the level below
  };
  std::vector<Level> stack;
  const auto enter = [&](const char* name) {
    const int parent = stack.empty() ? AT_FDCWD : dirfd(stack.back().dir);
    fchmodat(parent, name, 0700, 0);
    const int fd = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = fdopendir(fd);
    if (dir == nullptr) {
      close(fd);
      return false;
    }
    stack.push_back({dir, name});
    return true;
  };
  if (!enter(path.c_str())) return;
  while (!stack.empty()) {
    if (const dirent* e = readdir(stack.back().dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == ".." || unlinkat(dirfd(stack.back().dir), name.c_str(), 0) == 0)
        continue;
      enter(name.c_str());  // a folder: emptied, then removed on the way up
      continue;
    }
    const Level done = stack.back();
    closedir(done.dir);
    stack.pop_back();
    if (stack.empty()) {
      rmdir(path.c_str());
    } else {
      unlinkat(dirfd(stack.back().dir), done.name.c_str(), AT_REMOVEDIR);
    }
  }
}

}  // namespace

TempDir::~TempDir() {
  RemoveTree(path_);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

void TempDir::Write(std::string_view relative, std::string_view bytes) const {
  const fs::path p = *this / relative;
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void TempDir::MakeFolder(std::string_view relative) const {
  fs::create_directories(*this / relative);
}

std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(*this / relative, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(std::string_view relative) const {
  std::error_code ec;
  return fs::exists(*this / relative, ec);
}

}  // namespace quorvel::test
