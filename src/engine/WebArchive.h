// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel {

// Whether bytes, the start of a file, are a web archive (MHTML, RFC 2557): header lines up to
// the first blank line, among them MIME-Version or a multipart/related Content-Type. Markup
// never starts so; the bytes may end before the blank line.
bool IsWebArchive(std::string_view start);

// What an archive may make its reader hold.
struct WebArchiveLimits {
  std::size_t parts = 4096;                        // parts read; the ones after are left out
  std::size_t partBytes = std::size_t{128} << 20;  // a part's body as written; larger ones too
};

// One part of a web archive, its body decoded from its transfer encoding.
struct ArchivePart {
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, unfolded
  std::string mediaType;  // Content-Type's type/subtype in lower case; text/plain without one
  std::string charset;    // Content-Type's charset parameter as written, or empty
  std::string location;   // Content-Location resolved against the archive's base, or empty
  std::string contentId;  // Content-ID without its angle brackets, or empty
  // What its links resolve against: its location, else that of the multipart around it.
  std::string base;
  std::string body;

  // The first header of that name (ASCII case-insensitive), or nothing.
  std::optional<std::string_view> Header(std::string_view name) const;
  // Whether the part is a page a browser shows: HTML or XHTML.
  bool IsPage() const;
  // What names the part in a link: its location, else its Content-ID as a cid: URL.
  std::string Address() const;
};

// A web archive, as browsers save a page in one file (.mht, .mhtml): a multipart message (RFC
// 2046) of the page and what it links to, one level of multipart inside it read too, or a single
// part. Transfer encodings are read leniently, as mail readers read them.
class WebArchive {
 public:
  // Reads the archive's parts. Raises Error, its message the reason, when the bytes hold no page
  // to show: no boundary, no part, no HTML part, or a page over the limit.
  explicit WebArchive(std::string_view bytes, const WebArchiveLimits& limits = {});

  const std::vector<ArchivePart>& Parts() const { return parts_; }
  // The page the archive shows: the part that multipart/related's start parameter names, else
  // the first HTML part.
  const ArchivePart& Root() const { return parts_[root_]; }
  // The part a link names from the part whose location is base: a cid: URL by Content-ID (RFC
  // 2392), else by Content-Location, the link resolved against base (RFC 3986); the fragment
  // and the escapes of either do not count. Nothing when no part is named so.
  const ArchivePart* Find(std::string_view link, std::string_view base) const;

 private:
  std::vector<ArchivePart> parts_;
  std::size_t root_ = 0;
  std::unordered_map<std::string, std::size_t> byLocation_;  // by LocationKey
  std::unordered_map<std::string, std::size_t> byContentId_;
};

// The text with each "%XX" escape of RFC 3986 replaced by its byte; a "%" not followed by two
// hexadecimal digits stays.
std::string PercentDecoded(std::string_view s);

// RFC 3986, "Reference Resolution": reference resolved against base. A base without a scheme
// is taken as it stands, so that relative locations resolve against each other.
std::string ResolveReference(std::string_view base, std::string_view reference);

}  // namespace quorvel
