// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "cli/SharedOptions.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "platform/Ascii.h"
#include "platform/Path.h"
#include "platform/Sanitizers.h"

namespace quorvel {
namespace {

// Limits of the numbers the options take: beyond them a page's time would overflow the
// clock's count, or a limit would mean nothing.
constexpr long long kMaxJobs = 256;
constexpr long long kMaxPageSeconds = 86400;
constexpr long long kMaxPageMiB = 1 << 20;

// The memory limit bounds a page reader's whole address space, of which its program's own
// libraries and locale take 260 MiB here (Qt WebEngine's library alone 148) before it reads a
// page where the reader is this program itself, 58 MiB where it is the worker program; an
// ordinary page adds 1 MiB, 3 MB of text 29 and a table of 60,000 rows 81. Below the least
// limit every page would fail. Where the reader takes more (a locale archive of every
// language), the least limit grows with it.
constexpr long long kLeastPageMiB = 384;
constexpr long long kPageMiBBeyondProgram = 96;

// The address space a page reader of workerProgram (this program when empty) has mapped as it
// starts reading: its program, libraries and locale. Zero when it cannot be told.
long long ReaderMiB(const std::string& workerProgram) {
#if QUORVEL_ADDRESS_SANITIZER
  (void)workerProgram;
  return 0;  // whose shadow memory counts terabytes, and whose readers run without the limit
#else
  // A worker program of its own is asked; this program, started again, maps what it has now.
  if (!workerProgram.empty() && workerProgram != path::RunningProgram()) {
    if (const std::optional<std::uint64_t> mib = PageWorkerMappedMiB(workerProgram)) {
      return static_cast<long long>(*mib);
    }
  }
  std::ifstream statm("/proc/self/statm");
  long long pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE) >> 20;
#endif
}

// The least limit a page can be read within, in MiB: a multiple of 16.
long long LeastPageMiB(long long readerMiB) {
  const long long needed = (readerMiB + kPageMiBBeyondProgram + 15) / 16 * 16;
  return std::max(kLeastPageMiB, needed);
}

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

}  // namespace

std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name, std::string& message) {
  const std::string& arg = args[i];
  if (arg.size() > name.size() && arg.starts_with(name) && arg[name.size()] == '=') {
    return arg.substr(name.size() + 1);
  }
  if (arg != name) return std::nullopt;
  if (i + 1 >= args.size()) {
    message = std::string(name) + " needs a value";
    return std::nullopt;
  }
  return args[++i];
}

bool TakeSharedOption(const std::vector<std::string>& args, std::size_t& i, SharedOptions& options,
                      std::string& message, const std::string& workerProgram) {
  const std::string& arg = args[i];
  if (arg == "--main-content") {
    options.mainContent = true;
  } else if (arg == "--no-scripts") {
    options.scripts = false;
  } else if (arg == "--verbose") {
    options.verbose = true;
  } else if (std::optional<std::string> engine = OptionValue(args, i, "--engine", message)) {
    if (*engine != "builtin" && *engine != "browser") {
      message = "--engine takes builtin or browser";
    }
    options.browser = *engine == "browser";
  } else if (std::optional<std::string> encoding = OptionValue(args, i, "--encoding", message)) {
    const std::optional<TextEncoding> named = TextEncodingNamed(*encoding);
    if (!named) message = "--encoding takes " + std::string(kTextEncodingNames);
    options.encoding = named.value_or(TextEncoding::Locale);
  } else if (std::optional<std::string> input = OptionValue(args, i, "--input-encoding", message)) {
    const std::optional<EncodingName> named = PageEncodingNamed(*input);
    if (!named) {
      message =
          "--input-encoding takes the label of an encoding of web pages, such as gbk, "
          "gb18030, big5, utf-8 or windows-1252";
    }
    options.inputEncoding = named.value_or("");
  } else if (std::optional<std::string> jobs = OptionValue(args, i, "--jobs", message)) {
    const std::optional<long long> n = Number(*jobs, 1, kMaxJobs);
    if (!n) message = "--jobs takes a number from 1 to " + std::to_string(kMaxJobs);
    options.jobs = static_cast<int>(n.value_or(0));
  } else if (std::optional<std::string> timeout = OptionValue(args, i, "--page-timeout", message)) {
    const std::optional<long long> n = Number(*timeout, 0, kMaxPageSeconds);
    if (!n) {
      message = "--page-timeout takes a number of seconds from 0 (no limit) to " +
                std::to_string(kMaxPageSeconds);
    }
    options.pageTimeout = std::chrono::seconds(n.value_or(0));
  } else if (std::optional<std::string> memory = OptionValue(args, i, "--page-memory", message)) {
    const long long reader = ReaderMiB(workerProgram);
    const long long least = LeastPageMiB(reader);
    const std::optional<long long> n = Number(*memory, 0, kMaxPageMiB);
    if (!n) {
      message = "--page-memory takes a number of MiB from " + std::to_string(least) + " to " +
                std::to_string(kMaxPageMiB);
    } else if (*n < least) {
      message = "--page-memory: at least " + std::to_string(least) + " MiB are needed";
      if (reader > 0) {
        message += " (a page reader's own program takes " + std::to_string(reader) + " of them)";
      }
    }
    options.pageMemory = static_cast<std::uint64_t>(n.value_or(0)) << 20;
  } else {
    // A value missing after one of them is still one of them.
    return !message.empty();
  }
  return true;
}

PagePool::Options PoolOptions(const SharedOptions& options, const std::string& workerProgram) {
  PagePool::Options pool;
  pool.executable = workerProgram.empty() ? path::RunningProgram() : workerProgram;
  pool.jobs = options.jobs > 0 ? options.jobs
                               : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  pool.pageTimeout = options.pageTimeout;
  pool.memoryLimit = options.pageMemory;
  pool.mainContent = options.mainContent;
  pool.scripting = options.scripts;
  pool.inputEncoding = options.inputEncoding;
  return pool;
}

BrowserPagesOptions BrowserOptions(const SharedOptions& options) {
  BrowserPagesOptions browser;
  browser.pageTimeout = options.pageTimeout;
  browser.verbose = options.verbose;
  browser.scripts = options.scripts;
  browser.mainContent = options.mainContent;
  browser.inputEncoding = options.inputEncoding;
  return browser;
}

}  // namespace quorvel
