// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "cli/ConvertCommand.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <optional>

#include "core/ConversionRun.h"
#include "core/PagePool.h"
#include "core/TextCleanup.h"
#include "platform/Error.h"
#include "platform/Path.h"
#include "platform/RemoveOnSignal.h"

namespace quorvel {
namespace {

// "1 page", "2 pages": a count with its noun in the form it takes.
std::string Count(long long n, std::string_view one, std::string_view many) {
  // n is compared with 1 exactly, so Count(0, "page", "pages") gives "0 pages".
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

// The result of Parse. When help is set the other fields may be incomplete, since parsing stops at
// the help flag.
struct ConvertArguments {
  std::string folder;
  std::string folderGiven;  // as the user wrote it, for messages
  RunOptions options;
  SharedOptions shared;
  bool help = false;
};

// Parses the arguments after "convert"; a message on failure.
std::optional<ConvertArguments> Parse(const std::vector<std::string>& args, std::string& message,
                                      const std::string& workerProgram) {
  ConvertArguments parsed;
  bool haveFolder = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Shared options are tried first. A true result with message set means a shared option had a
    // wrong value.
    if (TakeSharedOption(args, i, parsed.shared, message, workerProgram)) {
      if (!message.empty()) return std::nullopt;
    } else if (arg == "-h" || arg == "--help") {
      parsed.help = true;
      return parsed;
    } else if (arg == "--no-per-page") {
      parsed.options.perPage = false;
    } else if (arg == "--merge") {
      parsed.options.merged = true;
    } else if (arg == "--collapse-blank-lines") {
      parsed.options.collapseBlankLines = true;
    } else if (arg == "--natural-order") {
      parsed.options.naturalOrder = true;
    } else if (arg == "-k" || arg == "--keep-going") {
      parsed.options.keepGoing = true;
    } else if (arg == "--top-pages") {
      parsed.options.topPages = true;
    } else if (arg == "--mht") {
      parsed.options.webArchives = true;
    } else if (std::optional<std::string> header = OptionValue(args, i, "--header", message)) {
      parsed.options.header = WithCrLf(*header);
    } else if (std::optional<std::string> footer = OptionValue(args, i, "--footer", message)) {
      parsed.options.footer = WithCrLf(*footer);
    } else if (!message.empty()) {
      return std::nullopt;
    } else if (arg.starts_with("--") || (arg.starts_with("-") && arg.size() > 1)) {
      message = "unknown option " + arg;
      return std::nullopt;
    } else if (!haveFolder) {
      // Pages are loaded by their absolute paths, as the window's folder picker gives them.
      parsed.folder = path::Absolute(arg);
      parsed.folderGiven = arg;
      haveFolder = true;
    } else {
      message = "only one folder can be converted at a time";
      return std::nullopt;
    }
  }
  if (!haveFolder) {
    message = "no folder given";
    return std::nullopt;
  }
  // Copied after the loop, so an --encoding given after the folder still applies.
  parsed.options.encoding = parsed.shared.encoding;
  return parsed;
}

// The run's reports on a terminal: a progress bar on stderr when it is a terminal.
class TerminalView final : public RunView {
 public:
  // Whether err is a terminal is decided once, here; every later Draw and Say relies on it.
  TerminalView(ConvertArguments args, std::FILE* err)
      : args_(std::move(args)), err_(err), tty_(isatty(fileno(err)) != 0) {}

  bool warned() const { return warned_; }

  std::string FolderText() override { return args_.folder; }
  RunOptions Options() override { return args_.options; }
  // The run may replace the folder; FolderText then reports the corrected one, while messages keep
  // folderGiven.
  void FolderCorrected(const std::string& folder) override { args_.folder = folder; }
  void WrongFolder(const std::string& folder, WrongFolderReason reason) override {
    switch (reason) {
      case WrongFolderReason::Empty:
        std::fputs("quorvel: no folder given: FOLDER is empty\n", err_);
        break;
      case WrongFolderReason::AFile:
        std::fprintf(err_,
                     "quorvel: %s: a file, not a folder: give the folder whose subfolders hold "
                     "the pages\n",
                     folder.c_str());
        break;
      case WrongFolderReason::NotFound:
        std::fprintf(err_, "quorvel: %s: no such folder\n", folder.c_str());
        break;
    }
    // Any wrong-folder report makes ConvertCommand return kExitBadInput and print no summary.
    warned_ = true;
  }
  void Locked() override {}
  // The command line asks nobody: it says how to have them.
  bool ConvertTopPages(int pages) override {
    // With pages = 1 this prints "1 page lies directly in DIR and is not converted"; with 3, "3
    // pages lie … are not converted". DIR is the folder as typed.
    std::fprintf(err_,
                 "quorvel: %d %s directly in %s and %s not converted: only pages in its "
                 "subfolders are; choose the folder above it, or add --top-pages\n",
                 pages, pages == 1 ? "page lies" : "pages lie", args_.folderGiven.c_str(),
                 pages == 1 ? "is" : "are");
    return false;
  }
  void FoldersNotRead(const std::vector<UnreadFolder>& folders) override {
    for (const UnreadFolder& f : folders) {
      std::fprintf(err_,
                   "quorvel convert: cannot read folder \"%s\" (%s); its pages are left out\n",
                   f.path.c_str(), SystemReason(f.error).c_str());
    }
  }
  void ProgressStart(int pages) override {
    total_ = pages;
    position_ = 0;
  }
  void ProgressStep() override {
    ++position_;
    Draw();
  }
  // Unreadable pages are reported as they happen; the summary counts them afterwards.
  void PageNotRead(const UnreadPage& page) override {
    Say("quorvel: " + page.page + ": " + page.reason);
  }
  void TextReplaced(const ReplacedText& replaced) override {
    Say("quorvel: " + replaced.file + ": the text of " + replaced.earlier + " is replaced by " +
        (replaced.byMergedText ? std::string("the merged text of its folder")
                               : "that of " + replaced.later));
  }
  // The summary after the run says what the window's status says.
  void Status(const RunStatus&) override {}
  void ProgressEnd(int pages) override {
    position_ = pages;
    Draw();
    EndLine();
  }
  void Unlocked() override {}

  // Ends a bar that an error cut short.
  void BreakLine() { EndLine(); }

 private:
  // A line of its own, between the bar's drawings.
  void Say(const std::string& line) {
    // On a terminal with a bar already drawn, "\r\033[K" moves to the line start and clears it.
    // The message then replaces the bar, and Draw puts the bar back on the next line.
    if (tty_ && position_ > 0) std::fputs("\r\033[K", err_);
    std::fprintf(err_, "%s\n", line.c_str());
    Draw();
  }

  static std::string Narrow(const std::string& utf8) { return CodePage::Ansi().FromUtf8(utf8); }

  void Draw() {
    // There is no bar off a terminal, and none before ProgressStart gives a positive total, which
    // also keeps the divisions below from dividing by zero.
    if (!tty_ || total_ <= 0) return;
    constexpr int kWidth = 30;
    // The products are formed in long long so that position_ * 100 cannot overflow int. For
    // example, 7 of 20 pages gives filled = 7*30/20 = 10 and percent = 35.
    const int filled = static_cast<int>(static_cast<long long>(position_) * kWidth / total_);
    const int percent = static_cast<int>(static_cast<long long>(position_) * 100 / total_);
    // Open before it is drawn: a signal between the two costs a blank line, not a prompt
    // written after the bar.
    lineOnSignal_.Opened(fileno(err_));
    lineOpen_ = true;
    std::fprintf(err_, "\r[%s%s] %d/%d %s %3d%%", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), position_, total_,
                 total_ == 1 ? "page" : "pages", percent);
    // The flush is needed because the bar has no newline and would otherwise wait in err's buffer.
    std::fflush(err_);
  }

  void EndLine() {
    // This does nothing unless a bar is on screen, so BreakLine after an error that came before
    // any drawing writes no blank line.
    if (!lineOpen_) return;
    std::fputc('\n', err_);
    std::fflush(err_);
    // lineOnSignal_ is told the line has ended only after the newline is flushed, matching the
    // open-before-draw order in Draw.
    lineOnSignal_.Ended();
    lineOpen_ = false;
  }

  ConvertArguments args_;
  std::FILE* err_;
  bool tty_;
  bool warned_ = false;
  int total_ = 0;
  int position_ = 0;
  bool lineOpen_ = false;
  EndLineOnSignal lineOnSignal_;
};

}  // namespace

int ConvertCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err,
                   const std::string& workerProgram, const BrowserPagesFactory& browser,
                   const BrowserHandOver& handOver) {
  std::string message;
  std::optional<ConvertArguments> parsed = Parse(args, message, workerProgram);
  if (!parsed) {
    // A parse failure is reported with the command's try-help hint and ends with kExitBadInput.
    std::fprintf(err, "quorvel convert: %s\n%s", message.c_str(), TryHelp("convert").c_str());
    return kExitBadInput;
  }
  if (parsed->help) return WriteHelp(ConvertUsage(), out, err);
  if (parsed->shared.browser && !browser) {
    // The browser engine was asked for but this program has no factory. A hand-over, when given,
    // runs the call elsewhere; otherwise the missing engine is reported.
    if (handOver) return handOver();
    std::fprintf(err, "quorvel convert: %s\n", kNoBrowserEngine);
    return kExitBadInput;
  }
  const auto started = std::chrono::steady_clock::now();
  const CodePage& cp = CodePage::Ansi();
  FileSystem& fs = RealFileSystem();
  // The shared options are copied before parsed is moved into view, because the move leaves
  // *parsed unusable.
  const SharedOptions shared = parsed->shared;
  TerminalView view(std::move(*parsed), err);
  RunSummary summary;
  try {
    if (shared.browser) {
      // The page source lives only inside this block, so its readers are released before the
      // summary is printed.
      const std::unique_ptr<PageTextSource> pages = browser(cp, BrowserOptions(shared));
      summary = RunConversion(view, *pages, fs, cp);
    } else {
      PagePool pages(PoolOptions(shared, workerProgram), cp);
      summary = RunConversion(view, pages, fs, cp);
    }
  } catch (const std::exception& e) {
    // The bar's open line is ended first so that the error message starts on a line of its own.
    view.BreakLine();
    std::fprintf(err, "quorvel convert: %s\n", e.what());
    return kExitError;
  }
  // A wrong folder was already reported, so the run gets no summary.
  if (view.warned()) return kExitBadInput;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // to_chars, not printf: the user's locale would print "1,23 s".
  char secondsText[32];
  // fixed with precision 2 turns 1.234 into "1.23". to_chars writes no terminator, so the length
  // is written.ptr minus the start, passed to %.*s.
  const auto written = std::to_chars(secondsText, secondsText + sizeof secondsText, seconds,
                                     std::chars_format::fixed, 2);
  std::string counts = Count(summary.pagesConverted, "page converted", "pages converted") + ", " +
                       std::to_string(summary.pagesSkipped) + " skipped, " +
                       Count(summary.filesWritten, "file written", "files written");
  // Kinds with a count of zero are left out; only the first three counts always appear.
  const auto count = [&](std::size_t n, std::string_view one, std::string_view many) {
    if (n > 0) counts += ", " + Count(n, one, many);
  };
  count(summary.pagesNotRead.size(), "page could not be read", "pages could not be read");
  count(summary.textsReplaced.size(), "text replaced by another of the same name",
        "texts replaced by others of the same name");
  count(summary.foldersNotRead.size(), "folder could not be read", "folders could not be read");
  count(summary.resourceFolders.size(), "resource folder of a saved page passed over",
        "resource folders of saved pages passed over");
  // A full line reads, for example, "12 pages converted, 0 skipped, 3 files written, 1 page could
  // not be read, 4.05 s".
  std::fprintf(err, "%s, %.*s s\n", counts.c_str(), static_cast<int>(written.ptr - secondsText),
               secondsText);
  // Pages passed over are a failure of the run, even one that went on past them.
  if (!summary.pagesNotRead.empty()) return kExitError;
  // kExitOk is reached only when no folder warning was given, nothing was thrown and every page
  // was read.
  return kExitOk;
}

}  // namespace quorvel
