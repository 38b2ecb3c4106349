// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "core/FolderScan.h"
#include "core/PageReader.h"
#include "core/TextEncoding.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace quorvel {

// The options and texts that a run takes once its inputs are locked.
struct RunOptions {
  bool perPage = true;  // one text file beside each page
  bool merged = false;  // one merged text file per subfolder
  bool collapseBlankLines = false;
  std::string header;  // narrow, or UTF-8; written when not blank, in the text's encoding
  std::string footer;
  // Header and footer in UTF-8 rather than in the narrow code page: typed in the window, they
  // may hold what the locale's code page lacks and the text's encoding has.
  bool headerFooterInUtf8 = false;
  bool naturalOrder = false;                     // digit runs in names by value: ch2 before ch10
  TextEncoding encoding = TextEncoding::Locale;  // of the text in the files written
  // A page that cannot be read is reported and passed over (no text file, not merged) instead
  // of ending the run.
  bool keepGoing = false;
  // The pages directly in the chosen folder are converted too, as those of a subfolder: a text
  // file beside each, and the folder's merged file inside it, named after it.
  bool topPages = false;
  // Web archives (.mht, .mhtml) are pages too, beside the .htm and .html files.
  bool webArchives = false;
};

// A page that could not be read, and why: the engine's reason, without the page's name.
struct UnreadPage {
  std::string page;
  std::string reason;

  friend bool operator==(const UnreadPage&, const UnreadPage&) = default;
};

// A text file written twice in one run: the text of the page `earlier` in it was replaced by
// that of the page `later`, or by its folder's merged text.
struct ReplacedText {
  std::string file;
  std::string earlier;
  std::string later;  // empty when the merged text replaced it
  bool byMergedText = false;

  friend bool operator==(const ReplacedText&, const ReplacedText&) = default;
};

// How far a run has come. The run only counts; the window words it.
struct RunStatus {
  enum class Kind {
    Started,       // the first page is under way
    Percent,       // a page is done; percent is the share of the pages before it
    Done,          // every page is done
    NothingFound,  // no page found, and foldersNotRead folders could not be read
    Stopped,       // the view asked to stop; pagesDone pages were converted
  };
  Kind kind = Kind::Started;
  int percent = 0;                  // Percent; 100 when Done
  std::size_t foldersNotRead = 0;   // Done, NothingFound
  int pagesDone = 0;                // Stopped
  std::size_t pagesNotRead = 0;     // Done: pages passed over, with keepGoing
  std::size_t textsReplaced = 0;    // Done: text files written twice
  std::size_t resourceFolders = 0;  // Done: resource folders of saved pages passed over
};

// Why the folder text names no folder to convert.
enum class WrongFolderReason {
  Empty,     // nothing typed
  AFile,     // a file, such as a page, not its folder
  NotFound,  // nothing of that name, or nothing that can be reached
};

// What a run reads from and reports to: the window, or the command line. A run reports, in
// this order, each report where it applies:
//   FolderCorrected(folder)  the folder text had a trailing separator, now cut
//   WrongFolder(folder, why) no such folder: the run ends
//   Locked                   then the run takes Options() once
//   FoldersNotRead(folders)  folders the scan could not read: their pages are left out
//   Status NothingFound      no page found, but folders could not be read: the run ends
//   ConvertTopPages(n)       asked when the n pages found all lie directly in the chosen folder
//                            (and topPages is off): true converts them as with topPages
//   ProgressStart(n)         n pages found (none: the run ends)
//   Status Started
//   ProgressStep             for each page, as it is converted,
//   PageNotRead(page)        with keepGoing, when it cannot be read
//   TextReplaced(replaced)   when its text file was written earlier in the run
//   Status Percent           and once it is done
//   TextReplaced(replaced)   for each merged file that replaces a page's text file
//   ProgressEnd(n)
//   Status Done
//   Unlocked                 on every way out, errors included
// Before each page the run asks StopRequested(); on true it writes no merged file, reports
// Status Stopped in place of ProgressEnd and Done, and unlocks. The files written stay. A page
// source that raises PageReadStopped stops the run the same way, writing nothing for that page.
// Texts are in the narrow code page. The run tells the page source the code page of the text
// it writes (PageTextSource::SetTextCodePage) once it has taken the options.
class RunView {
 public:
  virtual ~RunView() = default;

  // The inputs.
  virtual std::string FolderText() = 0;
  virtual RunOptions Options() = 0;
  // Whether to stop before the next page; a view that cannot stop keeps the default.
  virtual bool StopRequested() { return false; }
  // Whether to convert the pages that lie directly in the chosen folder, when they are all the
  // run would have; a view that cannot ask keeps the default and they are skipped.
  virtual bool ConvertTopPages([[maybe_unused]] int pages) { return false; }

  // The reports.
  virtual void FolderCorrected(const std::string& folder) = 0;
  virtual void WrongFolder(const std::string& folder, WrongFolderReason reason) = 0;
  virtual void Locked() = 0;
  virtual void FoldersNotRead(const std::vector<UnreadFolder>& folders) = 0;
  virtual void ProgressStart(int pages) = 0;
  virtual void ProgressStep() = 0;
  virtual void PageNotRead(const UnreadPage& page) = 0;
  virtual void TextReplaced(const ReplacedText& replaced) = 0;
  virtual void Status(const RunStatus& status) = 0;
  virtual void ProgressEnd(int pages) = 0;
  virtual void Unlocked() = 0;
};

// What a run did, for a summary.
struct RunSummary {
  bool folderFound = false;
  int pages = 0;           // pages found by the scan
  int pagesConverted = 0;  // pages whose text was read
  int pagesSkipped = 0;    // gone before their turn, or left directly in the chosen folder
  int filesWritten = 0;    // files, each counted once however often it was written
  bool stopped = false;    // at the view's request, before the last page
  std::vector<UnreadFolder> foldersNotRead;  // listed in part or not at all
  std::vector<UnreadPage> pagesNotRead;      // passed over, with keepGoing
  std::vector<ReplacedText> textsReplaced;
  std::vector<std::string> resourceFolders;  // of saved pages, passed over with their pages
};

// Converts the folder tree named by the view's folder text: every page in its subfolders, at
// any depth, gives a text file beside it and/or its text in its folder's merged file; the pages
// of the folder itself only with topPages or on the view's word. Stops at the first error,
// which it raises after unlocking the inputs; files written before stay. With keepGoing, an
// error in reading a page is that page's alone; writing errors still stop the run.
RunSummary RunConversion(RunView& view, PageTextSource& pages, FileSystem& fs, const CodePage& cp);

}  // namespace quorvel
