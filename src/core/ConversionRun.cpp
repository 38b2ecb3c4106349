// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/ConversionRun.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/FolderScan.h"
#include "core/TextCleanup.h"
#include "platform/Error.h"
#include "platform/Path.h"
#include "platform/StringList.h"

namespace quorvel {
namespace {

// Reports Unlocked on every way out of the run.
class UnlockOnExit {
 public:
  explicit UnlockOnExit(RunView& view) : view_(view) {}
  UnlockOnExit(const UnlockOnExit&) = delete;
  UnlockOnExit& operator=(const UnlockOnExit&) = delete;
  ~UnlockOnExit() { view_.Unlocked(); }

 private:
  RunView& view_;
};

// Header and footer come in the code page they were given in; they are written in the text's.
std::string InTextCodePage(const std::string& text, const CodePage& cp, const CodePage& textCp) {
  if (textCp.name() == cp.name()) return text;
  return textCp.FromUtf8(cp.ToUtf8(text));
}

void AddHeaderAndFooter(StringList& lines, const RunOptions& options) {
  if (!IsBlank(options.header)) lines.Insert(0, options.header);
  if (!IsBlank(options.footer)) lines.Add(options.footer);
}

// The merged texts of a run, one per folder that gets a merged file.
class MergedTexts {
 public:
  // A folder's merged text, to be written inside it as name.txt; folders in the order of their
  // files.
  void AddFolder(std::string path, std::string name) {
    folderIndex_.emplace(path, folders_.size());
    folders_.push_back({std::move(path), std::move(name), {}});
  }

  // A page's text goes only into the merged text of the folder that directly holds it, found
  // by the folder's own path, whatever the page's name holds. Index pages come first, the one
  // met last at the very front; others in scan order.
  void Add(std::string_view folder, std::string_view baseName, std::string text) {
    const auto k = folderIndex_.find(std::string(folder));
    if (k == folderIndex_.end()) return;
    StringList& merged = folders_[k->second].text;
    if (SameTextAscii(baseName, "INDEX")) {
      merged.Insert(0, std::move(text));
    } else {
      merged.Add(std::move(text));
    }
  }

  // Writes the merged file of each folder that has a text, inside it and named after it, in
  // the folders' scan order. Each text is let go once written, so that a large tree does not
  // hold them all to the end.
  template <typename Save>
  void Write(const RunOptions& options, Save&& save) {
    for (Folder& folder : folders_) {
      if (folder.text.Empty()) continue;
      AddHeaderAndFooter(folder.text, options);
      save(path::Join(folder.path, folder.name + ".txt"), folder.path, folder.text);
      folder.text.Clear();
    }
  }

 private:
  struct Folder {
    std::string path;
    std::string name;
    StringList text;
  };
  std::vector<Folder> folders_;
  std::unordered_map<std::string, std::size_t> folderIndex_;
};

// The name of the chosen folder for its merged file: "." and ".." are named as the system
// resolves them; the root has none.
std::string OwnName(const CodePage& cp, const std::string& folder) {
  const std::string_view name = path::LastComponent(cp, folder);
  if (name != "." && name != "..") return std::string(name);
  return std::string(path::LastComponent(cp, path::Canonical(folder)));
}

// One run, in the order of its reports: take the inputs, scan, read and write each page, write
// the merged files.
class Run {
 public:
  Run(RunView& view, PageTextSource& source, FileSystem& fs, const CodePage& cp)
      : view_(view), source_(source), fs_(fs), cp_(cp), textCp_(cp) {}

  RunSummary Go() {
    // The inputs come back on every way out, also after a wrong folder or an error.
    const UnlockOnExit unlock(view_);
    if (!TakeInputs()) return summary_;
    Scan();
    if (pages_.Empty()) return summary_;
    ChooseTopPages();
    ConvertPages();
    return summary_;
  }

 private:
  // The folder, without its trailing separator, and the options, taken once the inputs are
  // locked so that they cannot change during the run. False for a wrong folder.
  bool TakeInputs() {
    const std::string typed = view_.FolderText();
    folder_ = path::WithoutTrailingSeparator(cp_, typed);
    if (folder_ != typed) view_.FolderCorrected(folder_);
    if (!fs_.IsFolder(folder_)) {
      view_.WrongFolder(folder_, folder_.empty()       ? WrongFolderReason::Empty
                                 : fs_.IsFile(folder_) ? WrongFolderReason::AFile
                                                       : WrongFolderReason::NotFound);
      return false;
    }
    summary_.folderFound = true;
    view_.Locked();
    options_ = view_.Options();
    textCp_ = TextCodePage(options_.encoding, cp_);
    source_.SetTextCodePage(textCp_);
    const CodePage given = options_.headerFooterInUtf8 ? CodePage::Utf8() : cp_;
    options_.header = InTextCodePage(options_.header, given, textCp_);
    options_.footer = InTextCodePage(options_.footer, given, textCp_);
    return true;
  }

  // The pages of the tree in the chosen order, and the folders that hold them.
  void Scan() {
    const NameOrder order =
        options_.naturalOrder ? NameOrder::Natural(cp_) : NameOrder::ByName(cp_);
    ScanResult scan = ScanFolder(fs_, folder_, kPageExtensions, pages_, folders_, order);
    summary_.foldersNotRead = std::move(scan.foldersNotRead);
    summary_.resourceFolders = std::move(scan.resourceFolders);
    // Pages left out must not pass unnoticed.
    const std::size_t unread = summary_.foldersNotRead.size();
    if (unread > 0) view_.FoldersNotRead(summary_.foldersNotRead);
    if (pages_.Empty() && unread > 0) view_.Status({RunStatus::Kind::NothingFound, 0, unread});
  }

  // Only the pages of subfolders are converted, unless the options or the view take those of the
  // chosen folder too, as the pages of a subfolder: the view is asked when they are all there is.
  void ChooseTopPages() {
    const auto top = std::count_if(pages_.Items().begin(), pages_.Items().end(),
                                   [&](const std::string& page) { return IsTopPage(page); });
    convertTop_ =
        options_.topPages || (top > 0 && static_cast<std::size_t>(top) == pages_.Count() &&
                              view_.ConvertTopPages(static_cast<int>(top)));
    if (convertTop_) ownName_ = OwnName(cp_, folder_);
  }

  bool IsTopPage(std::string_view page) const { return path::Parent(cp_, page) == folder_; }

  // The name of a folder's merged file, and of the page whose text file it takes.
  std::string_view MergedName(std::string_view pageFolder) const {
    return pageFolder == folder_ ? std::string_view(ownName_)
                                 : path::LastComponent(cp_, pageFolder);
  }

  void ConvertPages() {
    MergedTexts merged;
    // The chosen folder comes before everything found inside it; the root has no name to give
    // a merged file.
    if (convertTop_ && !ownName_.empty()) merged.AddFolder(folder_, ownName_);
    for (const FolderEntry& folder : folders_) merged.AddFolder(folder.Path(), folder.name);
    AnnounceReads();
    const int n = static_cast<int>(pages_.Count());
    summary_.pages = n;
    view_.ProgressStart(n);
    view_.Status({RunStatus::Kind::Started});
    for (int i = 0; i < n; ++i) {
      if (view_.StopRequested()) return Stopped();
      // The bar shows i + 1 while this page is converted; the status, the share of the pages
      // before it once it is done.
      view_.ProgressStep();
      try {
        ConvertPage(pages_[static_cast<std::size_t>(i)], merged);
      } catch (const PageReadStopped&) {
        return Stopped();
      }
      view_.Status(
          {RunStatus::Kind::Percent, static_cast<int>(static_cast<long long>(i) * 100 / n)});
    }
    if (options_.merged) {
      merged.Write(options_, [&](const std::string& file, const std::string& folder,
                                 const StringList& text) { Save(text, file, folder, true); });
    }
    view_.ProgressEnd(n);
    RunStatus done{RunStatus::Kind::Done, 100, summary_.foldersNotRead.size()};
    done.pagesNotRead = summary_.pagesNotRead.size();
    done.textsReplaced = summary_.textsReplaced.size();
    done.resourceFolders = summary_.resourceFolders.size();
    view_.Status(done);
  }

  // A stopped run writes no merged file: it would hold only part of its folder.
  void Stopped() {
    // The workers still reading ahead for it are ended as well.
    source_.Cancel();
    summary_.stopped = true;
    RunStatus stopped{RunStatus::Kind::Stopped};
    stopped.pagesDone = summary_.pagesConverted;
    view_.Status(stopped);
  }

  // Writes a text file, counting each file once and naming a text that an earlier write in
  // this run put there: two pages with one base name, or a page named after its folder, whose
  // text the merged file takes the place of.
  void Save(const StringList& lines, const std::string& file, const std::string& writer,
            bool mergedText) {
    lines.SaveToFile(fs_, file, TextStart(options_.encoding));
    auto [earlier, first] = writers_.try_emplace(file, writer);
    if (first) {
      ++summary_.filesWritten;
      // The text file of a page named after its folder is this merged file, whether this run
      // wrote it (with the page's text) or not (kept from before, the page unread or per-page
      // files off): the user's text there goes all the same.
      const auto page = namedAfterFolder_.find(file);
      if (!mergedText || page == namedAfterFolder_.end()) return;
      earlier->second = page->second;
    }
    ReplacedText replaced{file, earlier->second, mergedText ? std::string() : writer, mergedText};
    earlier->second = writer;
    view_.TextReplaced(replaced);
    summary_.textsReplaced.push_back(std::move(replaced));
  }

  // The pages that will be read, so that reading can go ahead of the run.
  void AnnounceReads() {
    std::vector<std::string> toRead;
    for (const std::string& page : pages_.Items()) {
      if (convertTop_ || !IsTopPage(page)) toRead.push_back(page);
    }
    source_.WillRead(toRead);
  }

  // Reads a page, writes its text file and keeps its text for merging. A page that is gone,
  // or is now a folder, is skipped; so is a page directly in the chosen folder, unless those
  // are converted.
  void ConvertPage(const std::string& page, MergedTexts& merged) {
    const std::string_view pageFolder = path::Parent(cp_, page);
    if (!fs_.IsFile(page) || (pageFolder == folder_ && !convertTop_)) {
      ++summary_.pagesSkipped;
      return;
    }
    const std::string baseName = ExtractFileNameNoExt(cp_, page);
    const std::string textFile = std::string(path::Prefix(cp_, page)) + baseName + ".txt";
    if (options_.merged && baseName == MergedName(pageFolder)) {
      namedAfterFolder_.emplace(textFile, page);
    }
    StringList lines;
    try {
      lines.SetText(source_.GetPageText(page));
    } catch (const NoPageReader&) {
      throw;
    } catch (const Error& e) {
      if (!options_.keepGoing) throw;
      UnreadPage unread{page, WithoutPageName(e.what(), page)};
      view_.PageNotRead(unread);
      summary_.pagesNotRead.push_back(std::move(unread));
      return;
    }
    ++summary_.pagesConverted;
    if (options_.collapseBlankLines) CollapseBlankLines(textCp_, lines);
    // The merged file takes the text without the page's header and footer.
    std::string mergeText = lines.Text();
    if (options_.perPage) {
      AddHeaderAndFooter(lines, options_);
      Save(lines, textFile, page, false);
    }
    if (options_.merged) merged.Add(pageFolder, baseName, std::move(mergeText));
  }

  RunView& view_;
  PageTextSource& source_;
  FileSystem& fs_;
  const CodePage& cp_;  // of the paths and of what the view gives
  CodePage textCp_;     // of the text written
  std::string folder_;
  RunOptions options_;
  StringList pages_;
  std::vector<FolderEntry> folders_;
  bool convertTop_ = false;  // the pages directly in the chosen folder are converted
  std::string ownName_;      // the chosen folder's, for its merged file; empty for the root
  std::unordered_map<std::string, std::string> writers_;  // text files written: by which page
  // Text files of pages named after their folder, which its merged file takes: the page's path.
  std::unordered_map<std::string, std::string> namedAfterFolder_;
  RunSummary summary_;
};

}  // namespace

RunSummary RunConversion(RunView& view, PageTextSource& pages, FileSystem& fs, const CodePage& cp) {
  return Run(view, pages, fs, cp).Go();
}

}  // namespace quorvel
