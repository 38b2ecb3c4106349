// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace quorvel::test {

// A file system in memory whose listings keep the order in which entries were added, with
// faults to inject. Paths are absolute and "/"-separated.
class MemoryFileSystem final : public FileSystem {
 public:
  MemoryFileSystem();

  // Adds a folder or a file; missing parent folders are added first.
  void AddFolder(const std::string& path);
  void AddFile(const std::string& path, std::string bytes = {});
  void AddFolderLink(const std::string& path);
  void Remove(const std::string& path);
  // Writes to this path fail with the system's reason for err.
  void FailWrites(const std::string& path, int err);
  // No spool can be made in this folder: the system's reason for err.
  void FailSpools(const std::string& folder, int err);
  // Spools hold no more than size bytes: an append past them fails as a full disk.
  void FillSpoolsAt(std::size_t size);
  // Listing this folder fails at once.
  void FailListing(const std::string& path);
  // Listing this folder breaks off after its first `after` entries.
  void BreakListing(const std::string& path, std::size_t after);

  // Paths written, in order.
  const std::vector<std::string>& writes() const { return writes_; }
  // Folders a spool was made in, in order.
  const std::vector<std::string>& spools() const { return spools_; }
  // A file's bytes; "<missing>" when there is none.
  std::string Content(const std::string& path) const;

  bool IsFolder(const std::string& path) override;
  bool IsFile(const std::string& path) override;
  Listing List(const std::string& path) override;
  std::string ReadFile(const std::string& path) override;
  void WriteFile(const std::string& path, std::string_view bytes) override;
  void ReplaceFile(const std::string& path, std::string_view bytes) override;
  void MakePrivateFolder(const std::string& path) override;
  std::unique_ptr<Spool> NewSpool(const std::string& folder, const std::string& file) override;

 private:
  void AddEntry(const std::string& path, EntryKind kind);

  std::map<std::string, std::vector<Entry>> folders_;
  std::map<std::string, std::string> files_;
  std::map<std::string, int> writeFaults_;
  std::map<std::string, std::size_t> listingFaults_;  // entries listed before the fault
  std::vector<std::string> writes_;
  std::map<std::string, int> spoolFaults_;
  std::size_t spoolSize_ = static_cast<std::size_t>(-1);
  std::vector<std::string> spools_;
};

}  // namespace quorvel::test
