// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PagePool.h"
#include "core/PageReader.h"
#include "core/TextEncoding.h"
#include "platform/CodePage.h"

namespace quorvel {

// Exit statuses of the command line.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitBadInput = 2;  // wrong folder or wrong arguments
// Standard output was closed by its reader (a pipe into head): the program ends quietly, as
// SIGPIPE ends cat, by that signal, which a shell reports as 128 + 13.
inline constexpr int kExitOutputClosed = 141;

// What the browser engine's page source is made with.
struct BrowserPagesOptions {
  std::chrono::milliseconds pageTimeout{0};  // per page; zero: none
  bool verbose = false;      // the pages' console and the browser's set-up reports to stderr
  bool linkedFiles = true;   // false: a page loads no file but itself (it has no folder)
  bool scripts = true;       // false: the pages' own scripts do not run
  bool mainContent = false;  // each page's main content, found in the document its scripts left
  // The encoding every page is read in, whatever it declares (an Encoding Standard name);
  // empty: each page's own.
  std::string inputEncoding;
};

// Makes the page source of the browser engine; texts come in cp until the run sets theirs.
using BrowserPagesFactory = std::function<std::unique_ptr<PageTextSource>(
    const CodePage& cp, const BrowserPagesOptions& options)>;

// Runs this very call in the program that has the browser engine, for a program without it:
// does not come back when that program runs; else gives the exit status of the failure, named
// on standard error.
using BrowserHandOver = std::function<int()>;

// The options of convert and text alike: how pages are read, and the text's encoding.
struct SharedOptions {
  int jobs = 0;  // zero: one per core
  std::chrono::milliseconds pageTimeout{60000};
  std::uint64_t pageMemory = std::uint64_t{2048} << 20;
  bool browser = false;      // the browser engine instead of the built-in one
  bool mainContent = false;  // the text of each page's main content only
  bool scripts = true;       // false: pages are read as saved, as a browser with scripts off
  bool verbose = false;
  TextEncoding encoding = TextEncoding::Locale;
  // Every page is read in this encoding, whatever it declares (a byte-order mark still wins):
  // an Encoding Standard name; empty, each page's own.
  std::string inputEncoding;
};

// The value of the option name when args[i] is it: "NAME=VALUE", or "NAME VALUE" (i then moves
// to the value). Nothing when args[i] is another argument, or when the value is missing, which
// sets message.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& i,
                                       std::string_view name, std::string& message);

// Takes args[i], with its value, into options when it is one of the shared options: true then,
// with message set when it is wrong. A memory limit is measured against what a page reader of
// workerProgram (this program when empty) takes of it before any page.
bool TakeSharedOption(const std::vector<std::string>& args, std::size_t& i, SharedOptions& options,
                      std::string& message, const std::string& workerProgram);

// The pool that reads pages as the options ask, with worker processes of workerProgram (this
// program when empty).
PagePool::Options PoolOptions(const SharedOptions& options, const std::string& workerProgram);

// The browser source's options for these.
BrowserPagesOptions BrowserOptions(const SharedOptions& options);

// Why the browser engine cannot be used when the program has none.
inline constexpr const char* kNoBrowserEngine =
    "this build of quorvel has no browser engine (it was built without Qt WebEngine); use "
    "--engine builtin";

}  // namespace quorvel
