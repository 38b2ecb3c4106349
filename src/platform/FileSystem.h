// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// Everything the program does with files goes through this layer, so tests can make a write
// fail, a folder vanish or a disk fill up without touching the machine. Paths are narrow
// strings, the file system's own bytes. A file or folder that nobody may write is read-only,
// as the Windows attribute is: nothing is written there, whoever asks.
class FileSystem {
 public:
  enum class EntryKind { File, Folder, FolderLink };
  struct Entry {
    std::string name;
    EntryKind kind;
  };

  // The entries of one folder, in the file system's own order, "." and ".." included.
  struct Listing {
    std::vector<Entry> entries;
    // The system's error number when the folder could not be listed (no entries) or its
    // listing broke off (the entries read before); 0 when it was listed whole.
    int error = 0;
  };

  // Bytes the program keeps for itself until the end of a task, on the disk rather than in its
  // memory. The file has no name, or loses it as soon as it is made, so that it is gone however
  // the program ends, a kill included. Errors name the file the bytes are kept for.
  class Spool {
   public:
    virtual ~Spool() = default;
    // Adds bytes at the end. Raises Error naming file, for which they are kept, and the reason.
    virtual void Append(std::string_view bytes, const std::string& file) = 0;
    // Fills into with the bytes kept from offset on, all of them appended before. Raises as
    // Append does.
    virtual void Read(std::uint64_t offset, std::span<char> into, const std::string& file) = 0;
  };

  // The bytes of a file written in parts, given in order.
  class FileParts {
   public:
    virtual ~FileParts() = default;
    virtual void Append(std::string_view bytes) = 0;
    // Appends size bytes of spool from offset on, all of them appended to it before.
    virtual void AppendFrom(Spool& spool, std::uint64_t offset, std::uint64_t size) = 0;
  };

  virtual ~FileSystem() = default;

  // The path names an existing folder (links followed).
  virtual bool IsFolder(const std::string& path) = 0;
  // The path names an existing regular file (links followed): not a folder, and not a pipe,
  // socket or device, whose reads could block or never end.
  virtual bool IsFile(const std::string& path) = 0;
  // Lists a folder.
  virtual Listing List(const std::string& path) = 0;
  // The whole content of a file. Raises Error naming the file and the system's reason.
  virtual std::string ReadFile(const std::string& path) = 0;
  // The first size bytes of a file (all of a shorter one). Raises as ReadFile does. The machine's
  // file system reads no more than that, whatever the file's size.
  virtual std::string ReadFileStart(const std::string& path, std::size_t size) {
    return ReadFile(path).substr(0, size);
  }
  // The whole content of a file that check lets pass by its first startSize bytes (all of a
  // shorter file): check sees them before the rest is read, and raises to refuse the file. The
  // machine's file system opens the file once and reads no more of a file refused.
  virtual std::string ReadFileIf(const std::string& path, std::size_t startSize,
                                 const std::function<void(std::string_view start)>& check) {
    check(ReadFileStart(path, startSize));
    return ReadFile(path);
  }
  // Creates or replaces a file with these bytes. A file that cannot be created or written
  // raises Error naming the file's full path and the system's reason. The bytes go to a new
  // file beside it that then takes its place: a failing write, a signal or a kill leaves no
  // part of a file and the old file whole, and a symbolic link in the file's place is
  // replaced, never written through.
  virtual void WriteFile(const std::string& path, std::string_view bytes) = 0;
  // Like WriteFile, with the bytes that write gives to its FileParts, so that a large file
  // never lies whole in memory. An error that write raises leaves no part of the file either.
  // A file system that does not stream takes the parts together and writes them at the end.
  virtual void WriteFileInParts(const std::string& path,
                                const std::function<void(FileParts&)>& write);
  // Like WriteFile, and the new bytes are on the disk before they take the old ones' place, so
  // that even a crash of the system leaves one or the other.
  virtual void ReplaceFile(const std::string& path, std::string_view bytes) = 0;
  // Makes a folder that only its owner may use (mode 0700), as a folder of the user's settings
  // should be; a folder already there (links followed) is left as it is. Its parent must
  // exist. Raises Error naming the folder and the system's reason when it cannot be made.
  virtual void MakePrivateFolder(const std::string& path) = 0;
  // A new spool in folder, on the file system of the files it is kept for. Raises Error naming
  // file (see Spool) and the system's reason when none can be made there: the folder is
  // missing, read-only, or nobody may write in it.
  virtual std::unique_ptr<Spool> NewSpool(const std::string& folder, const std::string& file) = 0;
};

// The machine's file system.
FileSystem& RealFileSystem();

}  // namespace quorvel
