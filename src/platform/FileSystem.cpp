// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/FileSystem.h"

namespace quorvel {
namespace {

// The parts of a file taken together in memory.
class JoinedParts final : public FileSystem::FileParts {
 public:
  // Holds a reference to path, not a copy, so the object must not outlive that string; in
  // WriteFileInParts the parts live only within the call that owns path.
  explicit JoinedParts(const std::string& path) : path_(path) {}

  void Append(std::string_view bytes) override { bytes_ += bytes; }

  void AppendFrom(FileSystem::Spool& spool, std::uint64_t offset, std::uint64_t size) override {
    const std::size_t start = bytes_.size();
    // Grows the buffer first so that spool.Read fills the new tail in place: with 10 bytes held
    // and size 4, the string becomes 14 bytes and bytes 10 to 13 are read into.
    bytes_.resize(start + size);
    spool.Read(offset, std::span(bytes_).subspan(start), path_);
  }

  const std::string& bytes() const { return bytes_; }

 private:
  const std::string& path_;
  std::string bytes_;
};

}  // namespace

void FileSystem::WriteFileInParts(const std::string& path,
                                  const std::function<void(FileParts&)>& write) {
  JoinedParts parts(path);
  // An exception from write leaves this call before WriteFile, so nothing is written and the old
  // file stays as it was.
  write(parts);
  WriteFile(path, parts.bytes());
}

}  // namespace quorvel
