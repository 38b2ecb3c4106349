// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// gumbo's parse alone over every page file (.htm, .html) below the folders given, files read
// as the converter reads them: the floor that the converter is measured against.
//   quorvel_parse DIR...

#include <gumbo.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
  std::size_t pages = 0, bytes = 0;
  for (int i = 1; i < argc; ++i) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".htm" && ext != ".html")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream buffer;
      buffer << in.rdbuf();
      const std::string page = buffer.str();
      GumboOptions options = kGumboDefaultOptions;
      options.max_errors = 0;
      GumboOutput* output = gumbo_parse_with_options(&options, page.data(), page.size());
      gumbo_destroy_output(&options, output);
      ++pages;
      bytes += page.size();
    }
  }
  std::fprintf(stderr, "%zu pages, %zu bytes parsed\n", pages, bytes);
  return 0;
}
