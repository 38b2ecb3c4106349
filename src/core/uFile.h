#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"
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

// Walks the tree below folder depth first, in the file system's own order. Appends to FileList
// the path of every file whose extension occurs in filter as a piece of text (every file when
// filter is empty), and to FolderList one entry per folder, before everything found inside
// it. A folder that cannot be listed contributes nothing more. Links to folders are not
// followed, so a link can neither make the walk loop nor lead it out of the tree.
void ScanFolder(FileSystem& fs, std::string_view folder, std::string_view filter,
                StringList& FileList, std::vector<FolderEntry>& FolderList);

}  // namespace quorvel
