#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace quorvel {
namespace {

// Closes a descriptor on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, so that a failing close is seen; gives errno or 0.
  int Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

std::string CannotCreate(const std::string& path, int err) {
  return "Cannot create file \"" + path + "\". " + SystemReason(err);
}

std::string CannotOpen(const std::string& path, int err) {
  return "Cannot open file \"" + path + "\". " + SystemReason(err);
}

class PosixListing final : public FileSystem::Listing {
 public:
  PosixListing(DIR* dir, std::string path) : dir_(dir), path_(std::move(path)) {}
  ~PosixListing() override { closedir(dir_); }

  std::optional<FileSystem::Entry> Next() override {
    errno = 0;
    const dirent* e = readdir(dir_);
    if (e == nullptr)
      return std::nullopt;
    FileSystem::Entry entry{e->d_name, FileSystem::EntryKind::File};
    unsigned char type = e->d_type;
    if (type == DT_UNKNOWN) {
      struct stat st;
      if (fstatat(dirfd(dir_), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
    }
    if (type == DT_DIR) {
      entry.kind = FileSystem::EntryKind::Folder;
    } else if (type == DT_LNK) {
      struct stat st;
      if (fstatat(dirfd(dir_), e->d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
        entry.kind = FileSystem::EntryKind::FolderLink;
      }
    }
    return entry;
  }

 private:
  DIR* dir_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool IsFolder(const std::string& path) override {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  }

  bool IsFile(const std::string& path) override {
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
  }

  std::unique_ptr<Listing> List(const std::string& path) override {
    DIR* dir = opendir(path.c_str());
    if (dir == nullptr)
      return nullptr;
    return std::make_unique<PosixListing>(dir, path);
  }

  std::string ReadFile(const std::string& path) override {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0)
      throw Error(CannotOpen(path, errno));
    struct stat st;
    if (fstat(fd.get(), &st) != 0)
      throw Error(CannotOpen(path, errno));
    if (S_ISDIR(st.st_mode))
      throw Error(CannotOpen(path, EISDIR));
    std::string bytes;
    if (st.st_size > 0)
      bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        throw Error("Cannot read file \"" + path + "\". " + SystemReason(errno));
      }
      if (n == 0)
        break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
  }

  void WriteFile(const std::string& path, std::string_view bytes) override {
    // A file that nobody may write is read-only, as the Windows attribute is: it is not
    // replaced, even by a user whom the permissions would let through.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      throw Error(CannotCreate(path, EACCES));
    }
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0)
      throw Error(CannotCreate(path, errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
      if (n < 0) {
        if (errno == EINTR)
          continue;
        throw Error("Cannot write file \"" + path + "\". " + SystemReason(errno));
      }
      done += static_cast<std::size_t>(n);
    }
    if (const int err = fd.Close(); err != 0) {
      throw Error("Cannot write file \"" + path + "\". " + SystemReason(err));
    }
  }
};

}  // namespace

FileSystem& RealFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

}  // namespace quorvel
