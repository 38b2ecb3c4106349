// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "support/MemoryFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/Error.h"

namespace quorvel::test {
namespace {

// "/a/b" gives "/a", and "/a" gives "/".
std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The part after the last slash: "/a/b" gives "b".
std::string NameOf(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

// Bytes kept in memory, up to a size.
class MemorySpool final : public FileSystem::Spool {
 public:
  explicit MemorySpool(std::size_t size) : size_(size) {}

  void Append(std::string_view bytes, const std::string& file) override {
    // Written as a subtraction so the sum cannot overflow; bytes_ never grows past size_. With
    // size 10 and 8 bytes held, appending 3 throws ENOSPC and appends nothing.
    if (bytes.size() > size_ - bytes_.size()) {
      throw Error("Cannot write file \"" + file + "\". " + SystemReason(ENOSPC));
    }
    bytes_ += bytes;
  }

  void Read(std::uint64_t offset, std::span<char> into, const std::string& file) override {
    // The offset is checked first so that the subtraction cannot underflow; a read past the end
    // throws EIO.
    if (offset > bytes_.size() || into.size() > bytes_.size() - offset) {
      throw Error("Cannot write file \"" + file + "\". " + SystemReason(EIO));
    }
    std::memcpy(into.data(), bytes_.data() + offset, into.size());
  }

 private:
  std::size_t size_;
  std::string bytes_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem() {
  // The root exists from the start with an empty listing, unlike added folders, which begin with
  // "." and "..".
  folders_["/"];
}

// Missing parents are created first, and a name already listed keeps its entry and kind, so each
// name appears once.
void MemoryFileSystem::AddEntry(const std::string& path, EntryKind kind) {
  const std::string parent = ParentOf(path);
  AddFolder(parent);
  std::vector<Entry>& entries = folders_[parent];
  const std::string name = NameOf(path);
  const bool known =
      std::any_of(entries.begin(), entries.end(), [&](const Entry& e) { return e.name == name; });
  if (!known) entries.push_back(Entry{name, kind});
}

void MemoryFileSystem::AddFolder(const std::string& path) {
  // The missing folders from path upwards, then added from the top down.
  std::vector<std::string> missing;
  // Climbs until it reaches a known folder or the root.
  for (std::string p = path; p != "/" && !folders_.contains(p); p = ParentOf(p)) {
    missing.push_back(p);
  }
  // Top down, because assigning a folder's own listing would erase a child's entry already pushed
  // into it.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    folders_[ParentOf(*it)].push_back(Entry{NameOf(*it), EntryKind::Folder});
    folders_[*it] = {Entry{".", EntryKind::Folder}, Entry{"..", EntryKind::Folder}};
  }
}

void MemoryFileSystem::AddFile(const std::string& path, std::string bytes) {
  // An existing file keeps its one entry, and its bytes are replaced.
  AddEntry(path, EntryKind::File);
  files_[path] = std::move(bytes);
}

void MemoryFileSystem::AddFolderLink(const std::string& path) {
  AddEntry(path, EntryKind::FolderLink);
}

void MemoryFileSystem::Remove(const std::string& path) {
  files_.erase(path);
  folders_.erase(path);
  // A missing parent's listing is created empty by operator[].
  std::vector<Entry>& entries = folders_[ParentOf(path)];
  std::erase_if(entries, [&](const Entry& e) { return e.name == NameOf(path); });
}

void MemoryFileSystem::FailWrites(const std::string& path, int err) {
  // Checked by WriteFile, and so by ReplaceFile too.
  writeFaults_[path] = err;
}

void MemoryFileSystem::FailSpools(const std::string& folder, int err) {
  spoolFaults_[folder] = err;
}

void MemoryFileSystem::FillSpoolsAt(std::size_t size) {
  // Applies to spools made afterwards; existing spools keep their size.
  spoolSize_ = size;
}

void MemoryFileSystem::FailListing(const std::string& path) {
  // An "after" of 0 means nothing is listed and EACCES is reported; BreakListing(path, 0) is the
  // same.
  listingFaults_[path] = 0;
}

void MemoryFileSystem::BreakListing(const std::string& path, std::size_t after) {
  listingFaults_[path] = after;
}

// Returns a marker instead of throwing, for use in expectations.
std::string MemoryFileSystem::Content(const std::string& path) const {
  const auto it = files_.find(path);
  return it == files_.end() ? "<missing>" : it->second;
}

bool MemoryFileSystem::IsFolder(const std::string& path) {
  return folders_.contains(path);
}

bool MemoryFileSystem::IsFile(const std::string& path) {
  return files_.contains(path);
}

FileSystem::Listing MemoryFileSystem::List(const std::string& path) {
  const auto it = folders_.find(path);
  if (it == folders_.end()) return Listing{{}, ENOENT};
  const auto fault = listingFaults_.find(path);
  if (fault == listingFaults_.end()) return Listing{it->second, 0};
  // With the listing ".", ".." and "a" and an "after" of 2, only "." and ".." come back, along
  // with EIO.
  const std::size_t kept = std::min(fault->second, it->second.size());
  return Listing{{it->second.begin(), it->second.begin() + static_cast<std::ptrdiff_t>(kept)},
                 fault->second == 0 ? EACCES : EIO};
}

std::string MemoryFileSystem::ReadFile(const std::string& path) {
  const auto it = files_.find(path);
  if (it == files_.end()) {
    throw Error("Cannot open file \"" + path + "\". " + SystemReason(ENOENT));
  }
  return it->second;
}

void MemoryFileSystem::WriteFile(const std::string& path, std::string_view bytes) {
  // An injected fault wins even where the parent is missing. No folder is ever created here.
  if (const auto fault = writeFaults_.find(path); fault != writeFaults_.end()) {
    throw Error("Cannot create file \"" + path + "\". " + SystemReason(fault->second));
  }
  if (!folders_.contains(ParentOf(path))) {
    throw Error("Cannot create file \"" + path + "\". " + SystemReason(ENOENT));
  }
  AddEntry(path, EntryKind::File);
  files_[path] = std::string(bytes);
  // Every successful write is recorded in order, repeats included.
  writes_.push_back(path);
}

void MemoryFileSystem::ReplaceFile(const std::string& path, std::string_view bytes) {
  // Shares WriteFile's faults and its record in writes_.
  WriteFile(path, bytes);
}

void MemoryFileSystem::MakePrivateFolder(const std::string& path) {
  if (folders_.contains(path)) return;
  // Creates one level only: a file at the path gives EEXIST and a missing parent gives ENOENT,
  // while an existing folder returns early.
  const int err = files_.contains(path) ? EEXIST : !folders_.contains(ParentOf(path)) ? ENOENT : 0;
  if (err != 0) throw Error("Cannot create folder \"" + path + "\". " + SystemReason(err));
  AddFolder(path);
}

std::unique_ptr<FileSystem::Spool> MemoryFileSystem::NewSpool(const std::string& folder,
                                                              const std::string& file) {
  // A fault set for the folder wins over whether the folder exists; file appears only in the
  // message.
  const auto fault = spoolFaults_.find(folder);
  const int err = fault != spoolFaults_.end() ? fault->second
                  : folders_.contains(folder) ? 0
                                              : ENOENT;
  if (err != 0) throw Error("Cannot create file \"" + file + "\". " + SystemReason(err));
  // Records the folder of each spool made, in order.
  spools_.push_back(folder);
  return std::make_unique<MemorySpool>(spoolSize_);
}

}  // namespace quorvel::test
