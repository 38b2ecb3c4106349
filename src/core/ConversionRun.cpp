#include "core/ConversionRun.h"

#include <unordered_map>
#include <vector>

#include "core/FolderScan.h"
#include "core/TextCleanup.h"
#include "platform/Path.h"
#include "platform/StringList.h"

namespace quorvel {
namespace {

constexpr const char* kPageFilter = ".html.htm";
constexpr const char* kWrongFolderText = "所选目录不正确!";
constexpr const char* kWrongFolderCaption = "警告";
constexpr const char* kDone = "已完成";

// The status after a run in which folders could not be read.
std::string FoldersNotReadText(std::size_t count) {
  return std::to_string(count) + "个目录无法读取";
}

// Unlocks the inputs on every way out of the run.
class UnlockOnExit {
 public:
  explicit UnlockOnExit(RunView& view) : view_(view) {}
  UnlockOnExit(const UnlockOnExit&) = delete;
  UnlockOnExit& operator=(const UnlockOnExit&) = delete;
  ~UnlockOnExit() { view_.UnlockInputs(); }

 private:
  RunView& view_;
};

void AddHeaderAndFooter(StringList& lines, const RunOptions& options) {
  if (!IsBlank(options.header)) lines.Insert(0, options.header);
  if (!IsBlank(options.footer)) lines.Add(options.footer);
}

}  // namespace

RunSummary RunConversion(RunView& view, PageTextSource& pages, FileSystem& fs, const CodePage& cp) {
  RunSummary summary;
  // Cleanup on every way out, also after a wrong folder.
  const UnlockOnExit unlock(view);

  // The folder text without its trailing separator, written back when it changed.
  const std::string typed = view.FolderText();
  const std::string folder = path::WithoutTrailingSeparator(cp, typed);
  if (folder != typed) view.SetFolderText(folder);

  // Folder test.
  if (!fs.IsFolder(folder)) {
    view.ShowWarning(kWrongFolderText, kWrongFolderCaption);
    return summary;
  }
  summary.folderFound = true;

  // Lock, then take the inputs once.
  view.LockInputs();
  const RunOptions options = view.Options();

  // Scan.
  StringList FileList;
  std::vector<FolderEntry> FolderList;
  const NameOrder order = options.naturalOrder ? NameOrder::Natural(cp) : NameOrder::ByName(cp);
  summary.foldersNotRead = ScanFolder(fs, folder, kPageFilter, FileList, FolderList, order);
  // Pages left out must not pass unnoticed.
  const std::size_t unread = summary.foldersNotRead.size();
  if (unread > 0) view.FoldersNotRead(summary.foldersNotRead);

  // Nothing found.
  if (FileList.Empty()) {
    if (unread > 0) view.ShowStatus(FoldersNotReadText(unread), kStatusRed);
    return summary;
  }

  // One merge list per folder, found by the folder's own path: a page's text goes only into
  // the merged file of the folder that directly holds it, whatever its name holds.
  std::vector<StringList> MergedTexts(FolderList.size());
  std::unordered_map<std::string, std::size_t> folderIndex;
  for (std::size_t k = 0; k < FolderList.size(); ++k) {
    folderIndex.emplace(FolderList[k].Path(), k);
  }

  // The pages that will be read, so that reading can go ahead of the loop.
  {
    std::vector<std::string> toRead;
    for (const std::string& F : FileList.Items()) {
      if (path::Parent(cp, F) != folder) toRead.push_back(F);
    }
    pages.WillRead(toRead);
  }

  // Progress start.
  const int n = static_cast<int>(FileList.Count());
  summary.pages = n;
  view.ProgressStart(n);
  view.ShowStatus(std::string(kDone) + "1%", kStatusBlack);

  // The pages.
  for (int i = 0; i < n; ++i) {
    const std::string& F = FileList[static_cast<std::size_t>(i)];
    // The bar shows i + 1 while this page is converted.
    view.ProgressStep();
    // A page that is gone, or is now a folder, is skipped. So is a page directly in
    // the chosen folder.
    const std::string_view PagePath = path::Prefix(cp, F);
    const std::string_view PageDir = path::Parent(cp, F);
    if (!fs.IsFile(F) || PageDir == folder) {
      ++summary.pagesSkipped;
    } else {
      // The page's text.
      const std::string BaseName = ExtractFileNameNoExt(cp, F);
      const std::string text = pages.GetPageText(F);
      ++summary.pagesConverted;
      // Its lines, collapsed on request.
      StringList PageLines;
      PageLines.SetText(text);
      if (options.collapseBlankLines) CollapseBlankLines(cp, PageLines);
      // The text for merging, before header and footer.
      std::string MergeText = PageLines.Text();
      // The per-page file beside the page.
      if (options.perPage) {
        AddHeaderAndFooter(PageLines, options);
        PageLines.SaveToFile(fs, std::string(PagePath) + BaseName + ".txt");
        ++summary.filesWritten;
      }
      // Index pages first, the one met last at the very front; others in scan order.
      if (options.merged) {
        if (const auto k = folderIndex.find(std::string(PageDir)); k != folderIndex.end()) {
          StringList& merged = MergedTexts[k->second];
          if (SameTextAscii(BaseName, "INDEX")) {
            merged.Insert(0, std::move(MergeText));
          } else {
            merged.Add(std::move(MergeText));
          }
        }
      }
    }
    // The percentage of the pages before this one.
    const long long percent = static_cast<long long>(i) * 100 / n;
    view.ShowStatus(std::string(kDone) + std::to_string(percent) + "%", std::nullopt);
  }

  // Merged files, after the last page, in the folders' scan order.
  if (options.merged) {
    for (std::size_t k = 0; k < FolderList.size(); ++k) {
      StringList& merged = MergedTexts[k];
      if (merged.Empty()) continue;
      AddHeaderAndFooter(merged, options);
      const FolderEntry& entry = FolderList[k];
      merged.SaveToFile(fs, path::Join(entry.Path(), entry.name + ".txt"));
      ++summary.filesWritten;
      merged.Clear();
    }
  }

  // Progress end.
  view.ProgressEnd(n);
  view.ShowStatus(
      std::string(kDone) + "100%" + (unread > 0 ? "，" + FoldersNotReadText(unread) : ""),
      kStatusRed);
  return summary;
}

}  // namespace quorvel
