// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/NameOrder.h"
#include "platform/StringList.h"

namespace quorvel {

// One folder below the scanned folder: the folder whose listing held it, and its name.
struct FolderEntry {
  std::string parent;
  std::string name;

  // The entry's text form "parent*name=name".
  std::string Text() const;
  // The folder's own path.
  std::string Path() const;

  friend bool operator==(const FolderEntry&, const FolderEntry&) = default;
};

// A folder that could not be listed, or whose listing broke off, and the system's reason.
struct UnreadFolder {
  std::string path;
  int error;

  friend bool operator==(const UnreadFolder&, const UnreadFolder&) = default;
};

// The extensions of saved pages, for the filter of ScanFolder.
inline constexpr std::string_view kPageExtensions = ".html.htm";
// Those of pages saved as single files, web archives, which a run reads only on request.
inline constexpr std::string_view kWebArchiveExtensions = ".mhtml.mht";
// Saved pages and web archives together.
inline constexpr std::string_view kPageAndArchiveExtensions = ".html.htm.mhtml.mht";

// Whether a file is a saved page by its name: it ends in .htm or .html, in any letter case.
bool IsPageFile(std::string_view path);
// Whether a file is a web archive by its name: it ends in .mht or .mhtml, in any letter case.
bool IsWebArchiveFile(std::string_view path);

// What a scan passed over: folders it could not read, and the resource folders of saved pages.
struct ScanResult {
  std::vector<UnreadFolder> foldersNotRead;
  std::vector<std::string> resourceFolders;
};

// Walks the tree below folder depth first, each folder's entries in the given order. Appends to
// pages the path of every file whose extension, from the last dot of its name on, is one of
// those that filter lists, each with its dot, run together (".html.htm"), in any ASCII letter
// case (every file when filter is empty), and to folders one entry per folder, before everything
// found inside it. A folder that cannot be listed contributes what was listed of it and is named in
// the result. Links to folders are not followed, so a link can neither make the walk loop nor
// lead it out of the tree. The folder that a browser saves a page's images, styles and frames in
// ("X_files" or "X.files" beside the page X.htm or X.html) is no part of the book: it gets no
// entry, is not walked and is named in the result.
ScanResult ScanFolder(FileSystem& fs, std::string_view folder, std::string_view filter,
                      StringList& pages, std::vector<FolderEntry>& folders, const NameOrder& order);

}  // namespace quorvel
