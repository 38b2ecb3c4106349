// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Without libFuzzer (GCC builds): runs a fuzz target over its seed inputs, so that every build
// keeps the targets compiling and every input once found bad stays tested. Nothing to run is
// an error: a seed folder that moved or lost its files would otherwise pass unnoticed.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// Adds the input a path names: the file itself, or the files right in the folder. Says why
// and gives false when it names none.
bool AddInputs(const fs::path& path, std::vector<fs::path>& inputs) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (!fs::exists(status)) {
    std::fprintf(stderr, "no such seed file or folder: %s\n", path.c_str());
    return false;
  }
  if (!fs::is_directory(status)) {
    inputs.push_back(path);
    return true;
  }
  const std::size_t before = inputs.size();
  for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) inputs.push_back(it->path());
  }
  if (error) {
    std::fprintf(stderr, "cannot list %s: %s\n", path.c_str(), error.message().c_str());
    return false;
  }
  if (inputs.size() == before) {
    std::fprintf(stderr, "no input file in seed folder %s\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    if (!arg.empty() && arg.native()[0] == '-') continue;  // libFuzzer's options
    if (!AddInputs(arg, inputs)) return 1;
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs: give seed folders or files\n");
    return 1;
  }
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "cannot read %s\n", input.c_str());
      return 1;
    }
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("%zu inputs passed\n", inputs.size());
  return 0;
}
