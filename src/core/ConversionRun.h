#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/PageReader.h"
#include "core/FolderScan.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"

namespace quorvel {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The options and texts that a run takes once its inputs are locked.
struct RunOptions {
  bool perPage = true;  // one text file beside each page
  bool merged = false;  // one merged text file per subfolder
  bool collapseBlankLines = false;
  std::string header;         // narrow; written when not blank
  std::string footer;
  bool naturalOrder = false;  // digit runs in names by value: ch2 before ch10
};

// What a run reads from and reports to: the window's controls, or the command line. Reports
// come in the order of the run's steps. Texts the run shows are UTF-8.
class RunView {
 public:
  virtual ~RunView() = default;

  virtual std::string FolderText() = 0;
  // The folder text, shortened by its trailing separator.
  virtual void SetFolderText(const std::string& text) = 0;
  // A warning box with one OK button.
  virtual void ShowWarning(const std::string& text, const std::string& caption) = 0;
  virtual void LockInputs() = 0;
  // Read once, while the inputs are locked.
  virtual RunOptions Options() = 0;
  // After the scan, when folders could not be read: their pages are left out.
  virtual void FoldersNotRead(const std::vector<UnreadFolder>& folders) = 0;
  // The run's progress bar: maximum n, position 0, step 1.
  virtual void ProgressStart(int n) = 0;
  virtual void ProgressStep() = 0;
  // The status label; a colour only where it changes.
  virtual void ShowStatus(const std::string& caption, std::optional<Rgb> colour) = 0;
  // The run's progress bar at position n.
  virtual void ProgressEnd(int n) = 0;
  virtual void UnlockInputs() = 0;
};

// What a run did, for a summary.
struct RunSummary {
  bool folderFound = false;
  int pages = 0;           // pages found by the scan
  int pagesConverted = 0;  // pages whose text was read
  int pagesSkipped = 0;    // gone before their turn, or directly in the chosen folder
  int filesWritten = 0;
  std::vector<UnreadFolder> foldersNotRead;  // listed in part or not at all
};

inline constexpr Rgb kStatusBlack{0, 0, 0};
inline constexpr Rgb kStatusRed{255, 0, 0};

// Converts the folder tree named by the view's folder text: every page in its subfolders, at
// any depth, gives a text file beside it and/or its text in its folder's merged file. Stops at
// the first error, which it raises after unlocking the inputs; files written before stay.
RunSummary RunConversion(RunView& view, PageTextSource& pages, FileSystem& fs, const CodePage& cp);

}  // namespace quorvel
