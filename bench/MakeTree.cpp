// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Writes a reproducible tree of saved pages for the benchmarks:
//   quorvel_maketree DIR PAGES FOLDERS BYTES
// PAGES pages of about BYTES bytes in FOLDERS folders (and a few in subfolders), half GBK.

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "PageMaker.h"
#include "platform/FileSystem.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DIR PAGES FOLDERS BYTES\n", argv[0]);
    return 2;
  }
  const std::string root = argv[1];
  const int pages = std::atoi(argv[2]);
  const int folders = std::max(1, std::atoi(argv[3]));
  const std::size_t bytes = std::strtoul(argv[4], nullptr, 10);
  quorvel::PageMaker maker(2026);
  mkdir(root.c_str(), 0755);
  for (int f = 0; f < folders; ++f) {
    // Every fifth folder lies one level deeper.
    std::string folder = root + "/f" + std::to_string(f);
    mkdir(folder.c_str(), 0755);
    if (f % 5 == 4) {
      folder += "/sub";
      mkdir(folder.c_str(), 0755);
    }
  }
  for (int p = 0; p < pages; ++p) {
    const int f = p % folders;
    std::string folder = root + "/f" + std::to_string(f) + (f % 5 == 4 ? "/sub" : "");
    const std::string name = p / folders == 0 ? "index.html" : "p" + std::to_string(p) + ".htm";
    // Sizes vary around the mean: half to one and a half times it.
    const std::size_t size = bytes / 2 + (static_cast<std::size_t>(p) * 7919 % (bytes + 1));
    quorvel::RealFileSystem().WriteFile(folder + "/" + name, maker.Page(size, p % 2 == 1));
  }
  return 0;
}
