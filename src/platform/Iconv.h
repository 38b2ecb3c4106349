// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// A conversion between two encodings by iconv, closed with the object. The one loop over
// iconv of the program: the code pages and the page decoder differ only in what they put in
// place of input that iconv cannot convert.
class Iconv {
 public:
  // What stands in for input that iconv cannot convert at pos (bytes that are no character
  // of the source, a character that the target lacks, or a sequence cut by the end): appends
  // the replacement to out and gives how many input bytes it stands for (at least one is
  // always taken).
  using Replace =
      std::function<std::size_t(std::string_view input, std::size_t pos, std::string& out)>;

  // A conversion from one encoding to another, by iconv's names; empty when iconv has no such
  // conversion.
  Iconv(const std::string& to, const std::string& from);

  explicit operator bool() const { return handle_ != nullptr; }

  // The whole input converted, replace standing in for what cannot be converted (all of it,
  // when the conversion did not open).
  std::string Convert(std::string_view input, const Replace& replace);
  // The input converted, or nothing when any of it cannot be converted (or the conversion did
  // not open).
  std::optional<std::string> ConvertAll(std::string_view input);

 private:
  struct Closer {
    void operator()(void* handle) const;
  };

  // Converts into out until the end, or until input that cannot be converted when replace is
  // null; false in that case.
  bool Run(std::string_view input, const Replace* replace, std::string& out);

  std::unique_ptr<void, Closer> handle_;
};

}  // namespace quorvel
