#include "core/FolderScan.h"

#include <memory>

#include "platform/Ascii.h"
#include "platform/Path.h"

namespace quorvel {
namespace {

// The extension is the name from its last dot on, dot included; empty without a dot. The
// filter lists extensions, each with its dot, run together.
bool PassesFilter(std::string_view name, std::string_view filter) {
  if (filter.empty()) return true;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot);
  for (std::size_t start = 0; start < filter.size();) {
    std::size_t end = filter.find('.', start + 1);
    if (end == std::string_view::npos) end = filter.size();
    if (SameTextAscii(filter.substr(start, end - start), extension)) return true;
    start = end;
  }
  return false;
}

// One level of the walk: a folder's entries, read whole and put in order when the level
// starts, so that no listing stays open while the walk is deeper down and the depth is not
// bound by open files.
struct Level {
  std::string path;
  std::vector<FileSystem::Entry> entries;
  std::size_t next = 0;
};

Level ListLevel(FileSystem& fs, std::string path, const NameOrder& order,
                std::vector<UnreadFolder>& unread) {
  FileSystem::Listing listing = fs.List(path);
  if (listing.error != 0) unread.push_back(UnreadFolder{path, listing.error});
  order.Sort(listing.entries,
             [](const FileSystem::Entry& e) -> std::string_view { return e.name; });
  return Level{std::move(path), std::move(listing.entries), 0};
}

}  // namespace

bool IsPageFile(std::string_view path) {
  return PassesFilter(path.substr(path.rfind('/') + 1), kPageExtensions);
}

std::string FolderEntry::Text() const {
  return parent + "*" + name + "=" + name;
}

std::string FolderEntry::Path() const {
  return path::Join(parent, name);
}

std::vector<UnreadFolder> ScanFolder(FileSystem& fs, std::string_view folder,
                                     std::string_view filter, StringList& pages,
                                     std::vector<FolderEntry>& folders, const NameOrder& order) {
  std::vector<UnreadFolder> unread;
  // Depth first without recursion: the stack holds one level per folder on the way down.
  std::vector<Level> stack;
  stack.push_back(ListLevel(fs, std::string(folder), order, unread));
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      stack.pop_back();
      continue;
    }
    const FileSystem::Entry& entry = level.entries[level.next++];
    if (entry.name == "." || entry.name == "..") continue;
    switch (entry.kind) {
      case FileSystem::EntryKind::Folder: {
        folders.push_back(FolderEntry{level.path, entry.name});
        std::string sub = path::Join(level.path, entry.name);
        stack.push_back(ListLevel(fs, std::move(sub), order, unread));  // invalidates `level`
        break;
      }
      case FileSystem::EntryKind::File:
        if (PassesFilter(entry.name, filter)) pages.Add(path::Join(level.path, entry.name));
        break;
      case FileSystem::EntryKind::FolderLink:
        break;
    }
  }
  return unread;
}

}  // namespace quorvel
