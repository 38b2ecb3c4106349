// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#endif
#include <ctime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/RemoveOnSignal.h"

namespace quorvel {
namespace {

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string CannotCreate(const std::string& path, int err) {
  return "Cannot create file \"" + path + "\". " + SystemReason(err);
}

std::string CannotWrite(const std::string& path, int err) {
  return "Cannot write file \"" + path + "\". " + SystemReason(err);
}

std::string CannotOpen(const std::string& path, int err) {
  return "Cannot open file \"" + path + "\". " + SystemReason(err);
}

bool NobodyMayWrite(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether the system lets this process write where the permissions forbid it, as it lets the
// superuser (CAP_DAC_OVERRIDE); asked once, since the program never changes it.
bool PermissionsOverridden() {
#ifdef __linux__
  static const bool overridden = [] {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (syscall(SYS_capget, &header, data) != 0) return true;
    return (data[CAP_DAC_OVERRIDE / 32].effective & (1u << (CAP_DAC_OVERRIDE % 32))) != 0;
  }();
  return overridden;
#else
  return true;
#endif
}

// Refuses, before anything is written, a path in a folder that nobody may write to. The system
// refuses it itself to every process but one that may override permissions: only then is the
// folder looked at.
void CheckFolderWritable(const std::string& path) {
  struct stat st;
  if (PermissionsOverridden() && stat(FolderOf(path).c_str(), &st) == 0 && NobodyMayWrite(st)) {
    throw Error(CannotCreate(path, EACCES));
  }
}

// Refuses a path whose regular file is read-only; gives the permissions of the regular file
// there, if any.
std::optional<mode_t> CheckFileWritable(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  if (NobodyMayWrite(st)) throw Error(CannotCreate(path, EACCES));
  return st.st_mode & 07777;
}

void WriteAll(int fd, std::string_view bytes, const std::string& path) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Error(CannotWrite(path, errno));
    }
    done += static_cast<std::size_t>(n);
  }
}

// The kind of a listed entry; links are followed only to tell a link to a folder.
FileSystem::EntryKind KindOf(DIR* dir, const dirent& e) {
  unsigned char type = e.d_type;
  struct stat st;
  if (type == DT_UNKNOWN && fstatat(dirfd(dir), e.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
  }
  if (type == DT_DIR) return FileSystem::EntryKind::Folder;
  if (type == DT_LNK && fstatat(dirfd(dir), e.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
    return FileSystem::EntryKind::FolderLink;
  }
  return FileSystem::EntryKind::File;
}

// The process of a new file of ours, ".quorvel-<pid>-<n>.new"; nothing for another name.
std::optional<pid_t> NewFileOwner(std::string_view name) {
  constexpr std::string_view kStart = ".quorvel-", kEnd = ".new";
  if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return std::nullopt;
  name = name.substr(kStart.size(), name.size() - kStart.size() - kEnd.size());
  pid_t pid = 0;
  const auto [dash, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  const std::string_view number(dash, static_cast<std::size_t>(name.data() + name.size() - dash));
  if (error != std::errc() || pid <= 0 || number.size() < 2 || number[0] != '-' ||
      number.find_first_not_of("0123456789", 1) != std::string_view::npos) {
    return std::nullopt;
  }
  return pid;
}

constexpr time_t kAbandonedAfterSeconds = 3600;

// The new files that earlier runs left in folder when they ended without a word (killed, or a
// crash of the system), once per folder in the life of a process. Only those of processes that
// have gone: a running one's file may be about to take its place.
void RemoveNewFilesOfEndedRuns(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> cleaned;
  {
    const std::lock_guard lock(mutex);
    if (!cleaned.insert(folder).second) return;
  }
  const std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return;
  while (const dirent* e = readdir(dir.get())) {
    const std::optional<pid_t> owner = NewFileOwner(e->d_name);
    if (!owner || *owner == getpid()) continue;
    struct stat st;
    // A process of another machine or container sharing the folder looks gone from here: a file
    // written within the last hour may still be on its way.
    if (kill(*owner, 0) != 0 && errno == ESRCH &&
        fstatat(dirfd(dir.get()), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(st.st_mode) && time(nullptr) - st.st_mtime > kAbandonedAfterSeconds) {
      unlinkat(dirfd(dir.get()), e->d_name, 0);
    }
  }
}

// Whether a file with no name can be given one: by its descriptor's link in /proc.
bool CanNameUnnamedFiles() {
  static const bool can = access("/proc/self/fd", X_OK) == 0;
  return can;
}

// The new file that a write fills before it takes the place of the old one. It lies in the
// same folder, so that the rename stays on one file system. Where the file system allows, it
// has no name while it is written, so that not even a kill leaves a part of it behind; it is
// named only to be renamed. Its name is short, ".quorvel-<pid>-<n>.new": one made from the full
// file name would pass the system's 255-byte limit for long names. Gone on every way out but
// its rename, a signal that ends the program included.
class NewFile {
 public:
  // A new file in folder, opened with access (O_WRONLY or O_RDWR); errors name path.
  NewFile(const std::string& folder, const std::string& path, int access = O_WRONLY,
          mode_t mode = 0666)
      : folder_(folder) {
    if (CanNameUnnamedFiles()) {
      fd_ = ::open(folder_.c_str(), O_TMPFILE | access | O_CLOEXEC, mode);
      if (fd_ >= 0) return;
    }
    // The file system has no unnamed files (or the folder fails, and says why again here).
    for (;;) {
      TakeNextName();
      fd_ = ::open(name_.c_str(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      if (fd_ >= 0) return;
      if (errno != EEXIST) throw Error(CannotCreate(path, errno));
    }
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) unlink(name_.c_str());
  }

  int fd() const { return fd_; }

  // Gives up the file's name, if it has one, and hands over its descriptor: the file lives on
  // only while that is open.
  int TakeUnnamed() {
    if (!name_.empty()) {
      unlink(name_.c_str());
      name_.clear();
      onSignal_.Release();
    }
    return std::exchange(fd_, -1);
  }

  // Gives a file without a name path as its name and closes it; false, leaving it open, when
  // the file has a name already or something has that name.
  bool LinkAs(const std::string& path) {
    if (!name_.empty()) return false;
    const std::string link = "/proc/self/fd/" + std::to_string(fd_);
    if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      if (errno == EEXIST) return false;
      throw Error(CannotCreate(path, errno));
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) {
      // The file's last bytes may not have reached the disk: it goes, as a new file would.
      const int err = errno;
      unlink(path.c_str());
      throw Error(CannotWrite(path, err));
    }
    return true;
  }

  // Names the file if it has no name yet, closes it, so that a failing close is seen, and puts
  // it in path's place.
  void RenameTo(const std::string& path) {
    while (name_.empty()) {
      TakeNextName();
      const std::string link = "/proc/self/fd/" + std::to_string(fd_);
      if (linkat(AT_FDCWD, link.c_str(), AT_FDCWD, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) break;
      const int err = errno;
      name_.clear();
      if (err != EEXIST) throw Error(CannotCreate(path, err));
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0) throw Error(CannotWrite(path, errno));
    if (rename(name_.c_str(), path.c_str()) != 0) throw Error(CannotCreate(path, errno));
    name_.clear();
  }

 private:
  // Takes the next name, held for a signal before its file can exist.
  void TakeNextName() {
    static std::atomic<unsigned> counter{0};
    name_ = (folder_ == "/" ? "" : folder_) + "/.quorvel-" + std::to_string(getpid()) + "-" +
            std::to_string(counter++) + ".new";
    onSignal_.Hold(name_);
  }

  std::string folder_;
  std::string name_;  // empty while the file has no name
  int fd_ = -1;
  RemoveOnSignal onSignal_;
};

// A spool on an open file without a name.
class PosixSpool final : public FileSystem::Spool {
 public:
  static constexpr std::size_t kCopySize = std::size_t{1} << 18;

  explicit PosixSpool(int fd) : fd_(fd) {}

  // Appends size bytes from offset on to the file open on out, in the kernel where it can: a
  // whole merged text in one call, never in the program's memory.
  void CopyTo(int out, std::uint64_t offset, std::uint64_t size, const std::string& file) {
    loff_t from = static_cast<loff_t>(offset);
    while (size > 0) {
      const ssize_t n = ::copy_file_range(fd_.get(), &from, out, nullptr, size, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        break;  // not between these files: through a buffer
      }
      if (n < 0) throw Error(CannotWrite(file, errno));
      if (n == 0) throw Error(CannotWrite(file, EIO));
      size -= static_cast<std::uint64_t>(n);
    }
    std::vector<char> buffer;
    while (size > 0) {
      buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kCopySize)));
      Read(static_cast<std::uint64_t>(from), buffer, file);
      WriteAll(out, std::string_view(buffer.data(), buffer.size()), file);
      from += static_cast<loff_t>(buffer.size());
      size -= buffer.size();
    }
  }

  void Append(std::string_view bytes, const std::string& file) override {
    WriteAll(fd_.get(), bytes, file);
  }

  void Read(std::uint64_t offset, std::span<char> into, const std::string& file) override {
    std::size_t done = 0;
    while (done < into.size()) {
      const ssize_t n = ::pread(fd_.get(), into.data() + done, into.size() - done,
                                static_cast<off_t>(offset + done));
      if (n < 0 && errno == EINTR) continue;
      // Bytes appended are there to be read: a short spool is a fault of the disk.
      if (n <= 0) throw Error(CannotWrite(file, n < 0 ? errno : EIO));
      done += static_cast<std::size_t>(n);
    }
  }

 private:
  Descriptor fd_;
};

// The parts of a file written to its new file as they come.
class PosixFileParts final : public FileSystem::FileParts {
 public:
  PosixFileParts(int fd, const std::string& path) : fd_(fd), path_(path) {}

  void Append(std::string_view bytes) override { WriteAll(fd_, bytes, path_); }

  void AppendFrom(FileSystem::Spool& spool, std::uint64_t offset, std::uint64_t size) override {
    if (auto* ours = dynamic_cast<PosixSpool*>(&spool))
      return ours->CopyTo(fd_, offset, size, path_);
    std::vector<char> buffer;
    for (std::uint64_t done = 0; done < size; done += buffer.size()) {
      buffer.resize(
          static_cast<std::size_t>(std::min<std::uint64_t>(size - done, PosixSpool::kCopySize)));
      spool.Read(offset + done, buffer, path_);
      WriteAll(fd_, std::string_view(buffer.data(), buffer.size()), path_);
    }
  }

 private:
  int fd_;
  const std::string& path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool IsFolder(const std::string& path) override {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool IsFile(const std::string& path) override {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  Listing List(const std::string& path) override {
    Listing listing;
    // A folder that can be listed but not entered (read without search permission) names
    // entries that can be neither read nor told apart: its pages would be lost without a word.
    if (faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
      listing.error = errno;
      return listing;
    }
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr) {
      listing.error = errno;
      return listing;
    }
    for (;;) {
      errno = 0;
      const dirent* e = readdir(dir);
      if (e == nullptr) {
        listing.error = errno;  // 0 at the end, else the listing broke off
        break;
      }
      listing.entries.push_back(Entry{e->d_name, KindOf(dir, *e)});
    }
    closedir(dir);
    return listing;
  }

  std::string ReadFile(const std::string& path) override {
    return Read(path, std::string::npos, 0, nullptr);
  }

  std::string ReadFileStart(const std::string& path, std::size_t size) override {
    return Read(path, size, 0, nullptr);
  }

  std::string ReadFileIf(const std::string& path, std::size_t startSize,
                         const std::function<void(std::string_view start)>& check) override {
    return Read(path, std::string::npos, startSize, &check);
  }

  void WriteFile(const std::string& path, std::string_view bytes) override {
    WriteAndRename(path, bytes, false);
  }

  void ReplaceFile(const std::string& path, std::string_view bytes) override {
    WriteAndRename(path, bytes, true);
  }

  void WriteFileInParts(const std::string& path,
                        const std::function<void(FileParts&)>& write) override {
    WriteAndRename(
        path,
        [&](int fd) {
          PosixFileParts parts(fd, path);
          write(parts);
        },
        false);
  }

  void MakePrivateFolder(const std::string& path) override {
    if (mkdir(path.c_str(), 0700) == 0) return;
    const int err = errno;
    if (err == EEXIST && IsFolder(path)) return;
    throw Error("Cannot create folder \"" + path + "\". " + SystemReason(err));
  }

  std::unique_ptr<Spool> NewSpool(const std::string& folder, const std::string& file) override {
    struct stat st;
    if (stat(folder.c_str(), &st) == 0 && NobodyMayWrite(st)) {
      throw Error(CannotCreate(file, EACCES));
    }
    RemoveNewFilesOfEndedRuns(folder);
    // Only the program reads it back; the user's text in it is nobody else's business.
    NewFile spool(folder, file, O_RDWR, 0600);
    return std::make_unique<PosixSpool>(spool.TakeUnnamed());
  }

 private:
  // Up to size bytes of the file, those up to startSize first shown to check, if any.
  static std::string Read(const std::string& path, std::size_t size, std::size_t startSize,
                          const std::function<void(std::string_view start)>* check) {
    // Without blocking, so that a pipe in a page's place cannot stop the open for ever; only
    // regular files are read (a device such as /dev/zero would never end).
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) throw Error(CannotOpen(path, errno));
    struct stat st;
    if (fstat(fd.get(), &st) != 0) throw Error(CannotOpen(path, errno));
    if (S_ISDIR(st.st_mode)) throw Error(CannotOpen(path, EISDIR));
    if (!S_ISREG(st.st_mode)) throw Error("Cannot open file \"" + path + "\". Not a regular file");
    std::string bytes;
    if (check != nullptr) {
      ReadUpTo(fd.get(), std::min(startSize, size), bytes, path);
      (*check)(bytes);
    }
    if (st.st_size > 0) bytes.reserve(std::min(static_cast<std::size_t>(st.st_size), size));
    ReadUpTo(fd.get(), size, bytes, path);
    return bytes;
  }

  // Appends what the file holds from where its descriptor stands, until bytes has size bytes.
  static void ReadUpTo(int fd, std::size_t size, std::string& bytes, const std::string& path) {
    char buffer[65536];
    while (bytes.size() < size) {
      const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, size - bytes.size()));
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Error("Cannot read file \"" + path + "\". " + SystemReason(errno));
      }
      if (n == 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
  }

  static void WriteAndRename(const std::string& path, std::string_view bytes, bool sync) {
    WriteAndRename(
        path, [&](int fd) { WriteAll(fd, bytes, path); }, sync);
  }

  static void WriteAndRename(const std::string& path, const std::function<void(int fd)>& fill,
                             bool sync) {
    CheckFolderWritable(path);
    const std::optional<mode_t> oldMode = CheckFileWritable(path);
    RemoveNewFilesOfEndedRuns(FolderOf(path));
    NewFile temp(FolderOf(path), path);
    if (oldMode) fchmod(temp.fd(), *oldMode);  // the new file keeps the old one's permissions
    fill(temp.fd());
    if (sync && fsync(temp.fd()) != 0) throw Error(CannotWrite(path, errno));
    // Where no file was, the unnamed file takes the name at once: one link, no rename.
    if (!oldMode && temp.LinkAs(path)) return;
    temp.RenameTo(path);
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace quorvel
