// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>

namespace quorvel::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path() joined with a relative path.
  std::string operator/(std::string_view relative) const;

  // Writes a file, making its folders.
  void Write(std::string_view relative, std::string_view bytes) const;
  void MakeFolder(std::string_view relative) const;
  // The file's bytes; "<missing>" when there is none.
  std::string Read(std::string_view relative) const;
  bool Exists(std::string_view relative) const;

 private:
  std::string path_;
};

}  // namespace quorvel::test
