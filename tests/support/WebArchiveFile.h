// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::test {

// A part of a web archive beside its page: a style sheet, a frame's page, an image.
struct ArchiveResource {
  std::string type;      // Content-Type, parameters included
  std::string location;  // Content-Location
  std::string body;
};

// A web archive (MHTML) as Internet Explorer saves a page in one file: a multipart/related
// message of the page, at http://example.com/page.html under the charset given, and its
// resources, each part quoted-printable.
std::string WebArchiveOf(std::string_view page, std::string_view charset = "utf-8",
                         const std::vector<ArchiveResource>& resources = {});

}  // namespace quorvel::test
