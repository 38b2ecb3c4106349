// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "cli/TextCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "cli/Usage.h"
#include "core/PagePool.h"
#include "platform/ChildProcess.h"
#include "platform/Error.h"
#include "platform/Path.h"
#include "platform/RemoveOnSignal.h"
#include "platform/StringList.h"
#include "platform/TemporaryFile.h"

namespace quorvel {
namespace {

// The name standard input goes by, as an argument and in messages.
constexpr const char* kStandardInput = "-";

struct TextArguments {
  SharedOptions shared;
  std::vector<std::string> files;  // as given; kStandardInput for standard input
  bool help = false;
};

// Parses the arguments after "text"; a message on failure.
std::optional<TextArguments> Parse(const std::vector<std::string>& args, std::string& message,
                                   const std::string& workerProgram) {
  TextArguments parsed;
  bool onlyFiles = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (onlyFiles || arg == kStandardInput || !arg.starts_with("-")) {
      parsed.files.push_back(arg);
    } else if (arg == "--") {
      onlyFiles = true;
    } else if (arg == "-h" || arg == "--help") {
      parsed.help = true;
      return parsed;
    } else if (TakeSharedOption(args, i, parsed.shared, message, workerProgram)) {
      if (!message.empty()) return std::nullopt;
    } else {
      message = "unknown option " + arg;
      return std::nullopt;
    }
  }
  if (parsed.files.empty()) parsed.files.push_back(kStandardInput);
  const auto stdinCount = std::count(parsed.files.begin(), parsed.files.end(), kStandardInput);
  if (stdinCount > 0 && parsed.files.size() > 1) {
    // Its page has no folder, and is read on terms of its own.
    message = "standard input (-) is read alone, without files beside it";
    return std::nullopt;
  }
  return parsed;
}

// The page of standard input, copied into a temporary file that the workers read like any
// page's file. Its name ends in .html, so that the browser takes it for a page as it takes a
// saved one.
class SpooledPage {
 public:
  // Copies in to its end; raises Error with the reason when it cannot.
  explicit SpooledPage(int in) : file_("quorvel-", ".html") {
    char buffer[65536];
    for (;;) {
      const ssize_t n = read(in, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) throw Error("cannot read standard input: " + SystemReason(errno));
      if (n == 0) break;
      if (!WriteAll(file_.fd(), buffer, static_cast<std::size_t>(n))) CannotWrite();
    }
    if (!file_.Close()) CannotWrite();
  }

  const std::string& path() const { return file_.path(); }

 private:
  [[noreturn]] void CannotWrite() const {
    throw Error("cannot write the temporary file \"" + file_.path() + "\": " + SystemReason(errno));
  }

  TemporaryFile file_;
};

// Why a file cannot be read as a page, or nothing: it must open and be a regular file. Without
// blocking, so that a pipe in a page's place cannot stop the open for ever.
std::optional<std::string> CannotRead(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  struct stat st;
  const int rc = fstat(fd, &st);
  const int error = errno;
  close(fd);
  if (rc != 0) return SystemReason(error);
  if (S_ISDIR(st.st_mode)) return SystemReason(EISDIR);
  if (!S_ISREG(st.st_mode)) return std::string("Not a regular file");
  return std::nullopt;
}

// A page of the command: the name it was given by, the file that is read, and why it cannot
// be when it cannot.
struct Page {
  std::string name;
  std::string path;
  std::optional<std::string> unreadable;
};

}  // namespace

int TextCommand(const std::vector<std::string>& args, int in, std::FILE* out, std::FILE* err,
                const std::string& workerProgram, const BrowserPagesFactory& browser,
                const BrowserHandOver& handOver) {
  std::string message;
  const std::optional<TextArguments> parsed = Parse(args, message, workerProgram);
  if (!parsed) {
    std::fprintf(err, "quorvel text: %s\n%s", message.c_str(), TryHelp("text").c_str());
    return kExitBadInput;
  }
  if (parsed->help) return WriteHelp(TextUsage(), out, err);
  const SharedOptions& shared = parsed->shared;
  if (shared.browser && !browser) {
    if (handOver) return handOver();
    std::fprintf(err, "quorvel text: %s\n", kNoBrowserEngine);
    return kExitBadInput;
  }
  const CodePage& cp = CodePage::Ansi();
  const CodePage textCp = TextCodePage(shared.encoding, cp);
  const bool fromStandardInput = parsed->files.front() == kStandardInput;

  std::vector<Page> pages;
  std::optional<SpooledPage> spooled;
  if (fromStandardInput) {
    Page page{kStandardInput, {}, {}};
    try {
      page.path = spooled.emplace(in).path();
    } catch (const Error& e) {
      page.unreadable = e.what();
    }
    pages.push_back(std::move(page));
  } else {
    for (const std::string& file : parsed->files) {
      // Pages are read by their absolute paths, so that their links resolve as convert's do.
      const std::string path = path::Absolute(file);
      pages.push_back({file, path, CannotRead(path)});
    }
  }
  std::vector<std::string> toRead;
  for (const Page& page : pages) {
    if (!page.unreadable) toRead.push_back(page.path);
  }

  bool failed = false;
  const auto report = [&](const Page& page, const std::string& reason) {
    // What came before it is seen before it, when both go to one terminal.
    std::fflush(out);
    std::fprintf(err, "quorvel: %s: %s\n", page.name.c_str(), reason.c_str());
    failed = true;
  };
  try {
    std::unique_ptr<PageTextSource> source;
    if (!toRead.empty()) {
      if (shared.browser) {
        BrowserPagesOptions options = BrowserOptions(shared);
        options.linkedFiles = !fromStandardInput;
        source = browser(cp, options);
      } else {
        PagePool::Options options = PoolOptions(shared, workerProgram);
        options.linkedStyleSheets = !fromStandardInput;
        source = std::make_unique<PagePool>(options, cp);
      }
      source->SetTextCodePage(textCp);
      source->WillRead(toRead);
    }
    bool started = false;
    for (const Page& page : pages) {
      if (page.unreadable) {
        report(page, *page.unreadable);
        continue;
      }
      std::string text;
      try {
        text = source->GetPageText(page.path);
      } catch (const Error& e) {
        report(page, WithoutPageName(e.what(), page.path));
        continue;
      }
      std::string bytes = StringList::TextOf(text, "\n");
      if (!started && !bytes.empty()) {
        bytes.insert(0, TextStart(shared.encoding));
        started = true;
      }
      if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() ||
          std::fflush(out) != 0) {
        // A reader that has gone (a pipe into head) wants no more pages, nor a word about it.
        if (errno == EPIPE) return kExitOutputClosed;
        std::fprintf(err, "quorvel text: cannot write the text: %s\n", SystemReason(errno).c_str());
        return kExitError;
      }
    }
  } catch (const std::exception& e) {
    std::fflush(out);
    std::fprintf(err, "quorvel text: %s\n", e.what());
    return kExitError;
  }
  return failed ? kExitError : kExitOk;
}

}  // namespace quorvel
