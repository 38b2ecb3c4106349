// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/ConversionRun.h"

#include <algorithm>
#include <cstdint>
#include <memory>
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

// The merged texts of a run, one per folder that gets a merged file. The texts wait on the disk
// until the run has read its last page, so that a tree of any size costs the run's memory only
// a few numbers per folder. All wait in one spool: one file per folder would take as many
// descriptors as a tree has folders.
class MergedTexts {
 public:
  // The spool is made in spoolFolder when the first text comes, on the file system of the
  // merged files.
  MergedTexts(FileSystem& fs, std::string spoolFolder)
      : fs_(fs), spoolFolder_(std::move(spoolFolder)) {}

  // A folder's merged text, to be written inside it as name.txt; folders in the order of their
  // files.
  void AddFolder(std::string path, std::string name) {
    folderIndex_.emplace(path, folders_.size());
    folders_.push_back({std::move(path), std::move(name), {}, {}});
  }

  // A page's text goes only into the merged text of the folder that directly holds it, found
  // by the folder's own path, whatever the page's name holds. Index pages come first, the one
  // met last at the very front; others in scan order. Raises Error naming the folder's merged
  // file when the spool cannot keep the text.
  void Add(std::string_view folder, std::string_view baseName, std::string text) {
    const auto k = folderIndex_.find(std::string(folder));
    if (k == folderIndex_.end()) return;
    Folder& merged = folders_[k->second];
    // Each text ends as the items of a string list do.
    text += kLineEnd;
    const Part part{spoolSize_, text.size()};
    SpoolFor(merged).Append(text, FileOf(merged));
    spoolSize_ += part.size;
    if (SameTextAscii(baseName, "INDEX")) {
      merged.indexPages.push_back(part);
    } else if (!merged.pages.empty() && merged.pages.back().End() == part.offset) {
      merged.pages.back().size += part.size;
    } else {
      merged.pages.push_back(part);
    }
  }

  // Writes the merged file of each folder that has a text, inside it and named after it, in
  // the folders' scan order: start, the header's line, the texts, the footer's line. save
  // takes the file, the folder and what writes the file's bytes to its FileSystem::FileParts.
  template <typename Save>
  void Write(const RunOptions& options, std::string_view start, Save&& save) {
    for (const Folder& folder : folders_) {
      if (folder.indexPages.empty() && folder.pages.empty()) continue;
      save(FileOf(folder), folder.path, [&](FileSystem::FileParts& file) {
        file.Append(start);
        AppendLine(options.header, file);
        for (auto part = folder.indexPages.rbegin(); part != folder.indexPages.rend(); ++part) {
          file.AppendFrom(*spool_, part->offset, part->size);
        }
        for (const Part& part : folder.pages) file.AppendFrom(*spool_, part.offset, part.size);
        AppendLine(options.footer, file);
      });
    }
  }

 private:
  static constexpr std::string_view kLineEnd = "\r\n";

  // Bytes of the spool.
  struct Part {
    std::uint64_t offset;
    std::uint64_t size;
    std::uint64_t End() const { return offset + size; }
  };
  struct Folder {
    std::string path;
    std::string name;
    std::vector<Part> indexPages;  // in the order met
    std::vector<Part> pages;       // the others, neighbours in the spool joined
  };

  static std::string FileOf(const Folder& folder) {
    return path::Join(folder.path, folder.name + ".txt");
  }

  static void AppendLine(const std::string& line, FileSystem::FileParts& file) {
    if (IsBlank(line)) return;
    file.Append(line);
    file.Append(kLineEnd);
  }

  // The spool, made for the first text; where the chosen folder takes no file (nobody may
  // write there, while they may in its subfolders), in the folder of that text.
  FileSystem::Spool& SpoolFor(const Folder& folder) {
    if (spool_) return *spool_;
    try {
      spool_ = fs_.NewSpool(spoolFolder_, FileOf(folder));
    } catch (const Error&) {
      if (folder.path == spoolFolder_) throw;
      spool_ = fs_.NewSpool(folder.path, FileOf(folder));
    }
    return *spool_;
  }

  FileSystem& fs_;
  std::string spoolFolder_;
  std::unique_ptr<FileSystem::Spool> spool_;
  std::uint64_t spoolSize_ = 0;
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
    ScanResult scan =
        ScanFolder(fs_, folder_, options_.webArchives ? kPageAndArchiveExtensions : kPageExtensions,
                   pages_, folders_, order);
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
    MergedTexts merged(fs_, folder_);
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
      merged.Write(options_, TextStart(options_.encoding),
                   [&](const std::string& file, const std::string& folder, const auto& write) {
                     fs_.WriteFileInParts(file, write);
                     Written(file, folder, true);
                   });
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

  // Counts each file written once and names a text that an earlier write in this run put
  // there: two pages with one base name, or a page named after its folder, whose text the
  // merged file takes the place of.
  void Written(const std::string& file, const std::string& writer, bool mergedText) {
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
    std::string text;
    try {
      text = source_.GetPageText(page);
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
    // The page's lines, each ended by CR LF; the merged file takes them without the page's
    // header and footer. Only blank lines to collapse need the lines one by one.
    std::string lines;
    if (options_.collapseBlankLines) {
      StringList list;
      list.SetText(text);
      CollapseBlankLines(textCp_, list);
      lines = list.Text();
    } else {
      lines = StringList::TextOf(text);
    }
    if (options_.perPage) {
      if (TextStart(options_.encoding).empty() && IsBlank(options_.header) &&
          IsBlank(options_.footer)) {
        fs_.WriteFile(textFile, lines);
      } else {
        fs_.WriteFile(textFile, PageFileText(lines));
      }
      Written(textFile, page, false);
    }
    if (options_.merged) merged.Add(pageFolder, baseName, std::move(lines));
  }

  // A page's text file: its lines after the encoding's start, between the header's line and
  // the footer's.
  std::string PageFileText(std::string_view lines) const {
    const std::string_view start = TextStart(options_.encoding);
    std::string text;
    text.reserve(start.size() + options_.header.size() + lines.size() + options_.footer.size() + 4);
    text += start;
    if (!IsBlank(options_.header)) text.append(options_.header).append("\r\n");
    text += lines;
    if (!IsBlank(options_.footer)) text.append(options_.footer).append("\r\n");
    return text;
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
