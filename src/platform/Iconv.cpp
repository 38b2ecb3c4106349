// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "platform/Iconv.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>

namespace quorvel {

void Iconv::Closer::operator()(void* handle) const {
  iconv_close(static_cast<iconv_t>(handle));
}

Iconv::Iconv(const std::string& to, const std::string& from) {
  const iconv_t handle = iconv_open(to.c_str(), from.c_str());
  if (handle != reinterpret_cast<iconv_t>(-1)) handle_.reset(handle);
}

std::string Iconv::Convert(std::string_view input, const Replace& replace) {
  std::string out;
  if (!handle_) {
    // Nothing converts: all of it is replaced.
    for (std::size_t pos = 0; pos < input.size();) {
      pos += std::max<std::size_t>(1, replace(input, pos, out));
    }
    return out;
  }
  Run(input, &replace, out);
  return out;
}

std::optional<std::string> Iconv::ConvertAll(std::string_view input) {
  std::string out;
  if (!handle_ || !Run(input, nullptr, out)) return std::nullopt;
  return out;
}

bool Iconv::Run(std::string_view input, const Replace* replace, std::string& out) {
  const auto handle = static_cast<iconv_t>(handle_.get());
  out.reserve(out.size() + input.size() + input.size() / 2 + 16);
  std::size_t pos = 0;
  char buffer[8192];
  while (pos < input.size()) {
    // iconv's prototype wants a mutable input pointer; it never writes through it.
    char* in = const_cast<char*>(input.data() + pos);
    std::size_t inLeft = input.size() - pos;
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const std::size_t rc = iconv(handle, &in, &inLeft, &outPtr, &outLeft);
    const int err = errno;
    out.append(buffer, outPtr);
    pos = static_cast<std::size_t>(in - input.data());
    if (rc != static_cast<std::size_t>(-1)) break;
    if (err == E2BIG) continue;
    // A shift state left by the failed call must not colour what follows.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    if (replace == nullptr) return false;
    pos += std::max<std::size_t>(1, (*replace)(input, pos, out));
  }
  return true;
}

}  // namespace quorvel
