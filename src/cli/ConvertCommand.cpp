#include "cli/ConvertCommand.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <optional>
#include <thread>

#include "core/ConversionRun.h"
#include "core/PagePool.h"
#include "core/TextCleanup.h"
#include "platform/Ascii.h"
#include "platform/Error.h"
#include "platform/Path.h"

namespace quorvel {
namespace {

struct ConvertArguments {
  std::string folder;
  RunOptions options;
  int jobs = 0;  // zero: one per core
  std::chrono::milliseconds pageTimeout{60000};
  std::uint64_t pageMemory = std::uint64_t{2048} << 20;
  bool browser = false;      // the browser engine instead of the built-in one
  bool mainContent = false;  // the text of each page's main content only
  bool verbose = false;
};

// Limits of the numbers the options take: beyond them a page's time would overflow the
// clock's count, or a limit would mean nothing.
constexpr long long kMaxJobs = 256;
constexpr long long kMaxPageSeconds = 86400;
constexpr long long kMinPageMiB = 128;
constexpr long long kMaxPageMiB = 1 << 20;

// A whole number from minimum to maximum in decimal digits, or nothing.
std::optional<long long> Number(const std::string& text, long long minimum, long long maximum) {
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (const char c : text) {
    if (!IsAsciiDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > maximum) return std::nullopt;  // before it could overflow
  }
  if (value < minimum) return std::nullopt;
  return value;
}

// Parses the arguments after "convert"; a message on failure.
std::optional<ConvertArguments> Parse(const std::vector<std::string>& args, std::string& message) {
  ConvertArguments parsed;
  bool haveFolder = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto value = [&](std::string_view name) -> std::optional<std::string> {
      if (arg.starts_with(std::string(name) + "=")) return arg.substr(name.size() + 1);
      if (arg != name) return std::nullopt;
      if (i + 1 >= args.size()) {
        message = std::string(name) + " needs a value";
        return std::nullopt;
      }
      return args[++i];
    };
    if (arg == "--no-per-page") {
      parsed.options.perPage = false;
    } else if (arg == "--merge") {
      parsed.options.merged = true;
    } else if (arg == "--collapse-blank-lines") {
      parsed.options.collapseBlankLines = true;
    } else if (arg == "--natural-order") {
      parsed.options.naturalOrder = true;
    } else if (arg == "--main-content") {
      parsed.mainContent = true;
    } else if (arg == "--verbose") {
      parsed.verbose = true;
    } else if (std::optional<std::string> header = value("--header")) {
      parsed.options.header = WithCrLf(*header);
    } else if (std::optional<std::string> footer = value("--footer")) {
      parsed.options.footer = WithCrLf(*footer);
    } else if (std::optional<std::string> engine = value("--engine")) {
      if (*engine != "builtin" && *engine != "browser") {
        message = "--engine takes builtin or browser";
        return std::nullopt;
      }
      parsed.browser = *engine == "browser";
    } else if (std::optional<std::string> jobs = value("--jobs")) {
      const std::optional<long long> n = Number(*jobs, 1, kMaxJobs);
      if (!n) {
        message = "--jobs takes a number from 1 to " + std::to_string(kMaxJobs);
        return std::nullopt;
      }
      parsed.jobs = static_cast<int>(*n);
    } else if (std::optional<std::string> timeout = value("--page-timeout")) {
      const std::optional<long long> n = Number(*timeout, 0, kMaxPageSeconds);
      if (!n) {
        message = "--page-timeout takes a number of seconds from 0 (no limit) to " +
                  std::to_string(kMaxPageSeconds);
        return std::nullopt;
      }
      parsed.pageTimeout = std::chrono::seconds(*n);
    } else if (std::optional<std::string> memory = value("--page-memory")) {
      const std::optional<long long> n = Number(*memory, kMinPageMiB, kMaxPageMiB);
      if (!n) {
        message = "--page-memory takes a number of MiB from " + std::to_string(kMinPageMiB) +
                  " to " + std::to_string(kMaxPageMiB);
        return std::nullopt;
      }
      parsed.pageMemory = static_cast<std::uint64_t>(*n) << 20;
    } else if (!message.empty()) {
      return std::nullopt;
    } else if (arg.starts_with("--") || (arg.starts_with("-") && arg.size() > 1)) {
      message = "unknown option " + arg;
      return std::nullopt;
    } else if (!haveFolder) {
      // Pages are loaded by their absolute paths, as the window's folder picker gives them.
      parsed.folder = path::Absolute(arg);
      haveFolder = true;
    } else {
      message = "only one folder can be converted at a time";
      return std::nullopt;
    }
  }
  if (parsed.browser && parsed.mainContent) {
    message = "--main-content works with the built-in engine only";
    return std::nullopt;
  }
  if (!haveFolder) {
    message = "no folder given";
    return std::nullopt;
  }
  return parsed;
}

// The warning for a folder that does not exist: the window's words, and its box's title.
constexpr const char* kWrongFolder = "所选目录不正确!";
constexpr const char* kWarning = "警告";

// The run's reports on a terminal: a progress bar on stderr when it is a terminal.
class TerminalView final : public RunView {
 public:
  TerminalView(ConvertArguments args, std::FILE* err)
      : args_(std::move(args)), err_(err), tty_(isatty(fileno(err)) != 0) {}

  bool warned() const { return warned_; }

  std::string FolderText() override { return args_.folder; }
  RunOptions Options() override { return args_.options; }
  void FolderCorrected(const std::string& folder) override { args_.folder = folder; }
  void WrongFolder() override {
    std::fprintf(err_, "%s: %s\n", Narrow(kWarning).c_str(), Narrow(kWrongFolder).c_str());
    warned_ = true;
  }
  void Locked() override {}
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
  // The summary after the run says what the window's status says.
  void Status(const RunStatus&) override {}
  void ProgressEnd(int pages) override {
    position_ = pages;
    Draw();
    if (tty_ && total_ > 0) std::fputc('\n', err_);
  }
  void Unlocked() override {}

  // Ends a bar that an error cut short.
  void BreakLine() {
    if (tty_ && position_ > 0 && position_ < total_) std::fputc('\n', err_);
  }

 private:
  static std::string Narrow(const std::string& utf8) { return CodePage::Ansi().FromUtf8(utf8); }

  void Draw() {
    if (!tty_ || total_ <= 0) return;
    constexpr int kWidth = 30;
    const int filled = static_cast<int>(static_cast<long long>(position_) * kWidth / total_);
    const int percent = static_cast<int>(static_cast<long long>(position_) * 100 / total_);
    std::fprintf(err_, "\r[%s%s] %d/%d pages %3d%%", std::string(filled, '#').c_str(),
                 std::string(kWidth - filled, ' ').c_str(), position_, total_, percent);
    std::fflush(err_);
  }

  ConvertArguments args_;
  std::FILE* err_;
  bool tty_;
  bool warned_ = false;
  int total_ = 0;
  int position_ = 0;
};

}  // namespace

std::string UsageText() {
  return "Usage:\n"
         "  quorvel                      open the window\n"
         "  quorvel convert FOLDER [OPTIONS]\n"
         "\n"
         "Converts every page (.htm, .html) in the subfolders of FOLDER, at any depth, into\n"
         "plain text: the text of the page's body as a browser renders it. Pages directly in\n"
         "FOLDER are skipped. Text files are written in the locale's code page with CR LF line\n"
         "ends; existing files of the same name are replaced.\n"
         "\n"
         "Options:\n"
         "  --no-per-page            do not write a .txt beside each page\n"
         "  --merge                  write one merged .txt per subfolder, inside it and named\n"
         "                           after it; index pages come first\n"
         "  --collapse-blank-lines   shrink runs of four or more blank lines\n"
         "  --natural-order          take the pages of a folder in natural order, numbers by\n"
         "                           their value (ch2 before ch10); default: by name, letters\n"
         "                           compared without case\n"
         "  --main-content           keep only each page's main content (the article or\n"
         "                           chapter), without navigation, menus, related links,\n"
         "                           comments and footers; a page where none stands out (a\n"
         "                           list, a home page) keeps its whole text. Built-in\n"
         "                           engine only\n"
         "  --header TEXT            first line of every file written, unless blank\n"
         "  --footer TEXT            last line of every file written, unless blank\n"
         "  --jobs N                 read pages with N worker processes, 1 to 256 (default: one\n"
         "                           per core); the files written are the same for any N\n"
         "  --page-timeout SECONDS   stop with an error at a page that takes longer to read\n"
         "                           (default 60; 0: no limit; at most 86400)\n"
         "  --page-memory MIB        stop with an error at a page that needs more memory\n"
         "                           (default 2048; 128 to 1048576)\n"
         "  --engine builtin|browser the engine that reads the pages: our own (default), or\n"
         "                           the real browser (Chromium through Qt WebEngine), which\n"
         "                           runs the pages' scripts; one page at a time, never\n"
         "                           reaching the network\n"
         "  --verbose                let the browser's own messages through to stderr: the\n"
         "                           pages' console output and its set-up reports\n"
         "  -h, --help               show this text\n"
         "  --version                show quorvel's version\n"
         "\n"
         "Folders that cannot be read are named on standard error and their pages left out.\n"
         "Exit status: 0 done, 1 an error stopped the run (files written before it stay),\n"
         "2 the folder does not exist or the arguments are wrong.\n";
}

int ConvertCommand(const std::vector<std::string>& args, std::FILE* err,
                   const std::string& workerProgram, const BrowserPagesFactory& browser) {
  std::string message;
  std::optional<ConvertArguments> parsed = Parse(args, message);
  if (!parsed) {
    std::fprintf(err, "quorvel convert: %s\n\n%s", message.c_str(), UsageText().c_str());
    return kExitBadInput;
  }
  if (parsed->browser && !browser) {
    std::fprintf(err,
                 "quorvel convert: this build of quorvel has no browser engine (it was "
                 "built without Qt WebEngine); use --engine builtin\n");
    return kExitBadInput;
  }
  const auto started = std::chrono::steady_clock::now();
  const CodePage& cp = CodePage::Ansi();
  FileSystem& fs = RealFileSystem();
  PagePool::Options pool;
  pool.executable = workerProgram.empty() ? path::ExecutablePath() : workerProgram;
  pool.jobs = parsed->jobs > 0 ? parsed->jobs
                               : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  pool.pageTimeout = parsed->pageTimeout;
  pool.memoryLimit = parsed->pageMemory;
  pool.mainContent = parsed->mainContent;
  const bool useBrowser = parsed->browser;
  const std::chrono::milliseconds pageTimeout = parsed->pageTimeout;
  const bool verbose = parsed->verbose;
  TerminalView view(std::move(*parsed), err);
  RunSummary summary;
  try {
    if (useBrowser) {
      const std::unique_ptr<PageTextSource> pages = browser(cp, pageTimeout, verbose);
      summary = RunConversion(view, *pages, fs, cp);
    } else {
      PagePool pages(pool, cp);
      summary = RunConversion(view, pages, fs, cp);
    }
  } catch (const std::exception& e) {
    view.BreakLine();
    std::fprintf(err, "quorvel convert: %s\n", e.what());
    return kExitError;
  }
  if (view.warned()) return kExitBadInput;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::size_t unread = summary.foldersNotRead.size();
  const std::string notRead = unread == 0 ? ""
                                          : ", " + std::to_string(unread) +
                                                (unread == 1 ? " folder" : " folders") +
                                                " could not be read";
  // to_chars, not printf: the user's locale would print "1,23 s".
  char secondsText[32];
  const auto written = std::to_chars(secondsText, secondsText + sizeof secondsText, seconds,
                                     std::chars_format::fixed, 2);
  std::fprintf(err, "%d pages converted, %d skipped, %d files written%s, %.*s s\n",
               summary.pagesConverted, summary.pagesSkipped, summary.filesWritten, notRead.c_str(),
               static_cast<int>(written.ptr - secondsText), secondsText);
  return kExitOk;
}

}  // namespace quorvel
