// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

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

// The suffixes that browsers give the folder of a page saved whole ("Webpage, complete"):
// Chrome's and Firefox's "_files", and the ".files" of Internet Explorer in Chinese.
constexpr std::string_view kResourceSuffixes[] = {"_files", ".files"};

// Whether a folder holds the resources of a page saved beside it: its name is the page's name
// without extension and one of the suffixes, and that page is a file among its siblings.
bool IsSavedPageResources(std::string_view name, const std::vector<FileSystem::Entry>& siblings) {
  for (const std::string_view suffix : kResourceSuffixes) {
    if (name.size() < suffix.size() ||
        !SameTextAscii(name.substr(name.size() - suffix.size()), suffix)) {
      continue;
    }
    const std::string_view page = name.substr(0, name.size() - suffix.size());
    // A folder named "_files" alone is the user's own.
    if (page.empty()) continue;
    for (const FileSystem::Entry& sibling : siblings) {
      const std::string_view file = sibling.name;
      if (sibling.kind != FileSystem::EntryKind::File || !file.starts_with(page)) continue;
      const std::string_view extension = file.substr(page.size());
      if (SameTextAscii(extension, ".htm") || SameTextAscii(extension, ".html")) return true;
    }
  }
  return false;
}

}  // namespace

bool IsPageFile(std::string_view path) {
  return PassesFilter(path.substr(path.rfind('/') + 1), kPageExtensions);
}

bool IsWebArchiveFile(std::string_view path) {
  return PassesFilter(path.substr(path.rfind('/') + 1), kWebArchiveExtensions);
}

std::string FolderEntry::Text() const {
  return parent + "*" + name + "=" + name;
}

std::string FolderEntry::Path() const {
  return path::Join(parent, name);
}

ScanResult ScanFolder(FileSystem& fs, std::string_view folder, std::string_view filter,
                      StringList& pages, std::vector<FolderEntry>& folders,
                      const NameOrder& order) {
  ScanResult result;
  // Depth first without recursion: the stack holds one level per folder on the way down.
  std::vector<Level> stack;
  stack.push_back(ListLevel(fs, std::string(folder), order, result.foldersNotRead));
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
        std::string sub = path::Join(level.path, entry.name);
        if (IsSavedPageResources(entry.name, level.entries)) {
          result.resourceFolders.push_back(std::move(sub));
          break;
        }
        folders.push_back(FolderEntry{level.path, entry.name});
        // This invalidates `level`.
        stack.push_back(ListLevel(fs, std::move(sub), order, result.foldersNotRead));
        break;
      }
      case FileSystem::EntryKind::File:
        if (PassesFilter(entry.name, filter)) pages.Add(path::Join(level.path, entry.name));
        break;
      case FileSystem::EntryKind::FolderLink:
        break;
    }
  }
  return result;
}

}  // namespace quorvel
