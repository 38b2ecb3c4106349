// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PageReader.h"
#include "platform/ChildProcess.h"
#include "platform/CodePage.h"

namespace quorvel {

// Page reading by a pool of worker processes, ahead of the run. The run announces the pages
// it will read, in order; workers read them (file, sniff, decode, parse, style, text) and the
// run takes their texts strictly in that order, so what it writes is what a one-page-at-a-time
// run writes. A page over its time or memory limit is stopped with its worker, which a fresh
// one replaces; its error comes at the page's turn, like any page error.
class PagePool final : public PageTextSource {
 public:
  struct Options {
    std::string executable;  // the program, started with the arguments IsPageWorkerCall takes
    int jobs = 1;            // worker processes
    std::chrono::milliseconds pageTimeout{60000};        // zero: no limit
    std::uint64_t memoryLimit = std::uint64_t{2} << 30;  // bytes of address space per worker
    int readAhead = 0;         // pages read ahead of the run; zero: 64 per worker
    bool mainContent = false;  // the text of the page's main content, not of its whole body
    // False for pages without a folder of their own (a page spooled from standard input into
    // the temporary folder): the style sheets they link to are not read.
    bool linkedStyleSheets = true;
    // False: pages are read as a browser with scripting off shows them (noscript shown).
    bool scripting = true;
    // The encoding every page is read in, over what it declares (a byte-order mark still
    // decides): an Encoding Standard name; empty, each page's own.
    std::string inputEncoding;
  };

  // Texts are given in cp until SetTextCodePage; workers name files in their locale's code page.
  PagePool(Options options, CodePage cp);
  ~PagePool() override;

  void WillRead(const std::vector<std::string>& paths) override;
  std::string GetPageText(const std::string& path) override;
  void SetTextCodePage(const CodePage& cp) override { cp_ = cp; }
  void Cancel() override { StopAll(); }

  // The result of reading one page in a worker.
  struct Result {
    // NoReader: no worker could be started for the page, a fault of the machine, not the page.
    enum class Kind { Text, NoBody, Error, NoReader } kind = Kind::NoBody;
    std::string text;  // UTF-8 text, or the error message
  };

  // Changes the time limit of every page from now on (zero: none).
  void SetPageTimeout(std::chrono::milliseconds timeout) { options_.pageTimeout = timeout; }

  // Chooses between the main content and the whole body for the pages announced next. A change
  // ends the workers, which start again with the new choice, and drops the pages announced so
  // far: a text read with the old choice must not reach a run that asked for the new one.
  void SetMainContent(bool mainContent);

  // Ends every worker at once, the pages they are reading included, and drops the pages
  // announced: a stopped run's reading must not go on behind it.
  void StopAll();

  // The page's result when it is ready (taken, like GetPageText takes it), waiting for it at
  // most `wait` while the workers read; else nothing, and reading goes on meanwhile.
  std::optional<Result> Poll(const std::string& path,
                             std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  // What to wait for before the next Poll can find more: the workers' answers, and the time
  // limit of the page nearest to it (nothing without a limit).
  std::vector<int> AnswerDescriptors() const;
  std::optional<std::chrono::steady_clock::time_point> NextDeadline() const;

 private:
  struct Worker {
    std::unique_ptr<ChildProcess> process;          // none until a page needs it
    std::deque<std::size_t> pending;                // indexes of pages sent, in order
    std::chrono::steady_clock::time_point started;  // of the first pending page
    bool answered = false;                          // whether its process has answered a page
    std::string received;  // the start of an answer, read before the rest of it came
  };

  // Moves the cursor to the page's place among those announced (announcing it when it is not),
  // dropping pages passed over; gives that place.
  std::size_t Seek(const std::string& path);
  std::optional<Result> Take(std::size_t index);
  // Holds a page's result until the run takes it.
  void Keep(std::size_t page, Result result);
  void Dispatch();
  // Takes the answers that come within `wait`; false when no worker has a page to answer.
  bool Collect(std::chrono::milliseconds wait);
  void Receive(Worker& worker);
  void Fail(Worker& worker, const std::optional<Result>& result);
  // Why a worker's output ended before its answer to the page: the page's error, or none of
  // the page's where the process ended of itself before it read any (NoReader).
  Result Ended(Worker& worker, const std::string& page) const;
  // Ends the worker's process; the next page sent to it starts a fresh one.
  static void Stop(Worker& worker);
  // Starts the worker's process; the reason when it cannot.
  std::optional<std::string> Start(Worker& worker) const;

  Options options_;
  CodePage cp_;
  std::vector<Worker> workers_;
  // The scheduling state, pages named by their index in pages_. Between calls:
  // - cursor_ <= pages_.size() is the next page the run may ask for. The run is done with the
  //   pages before it: no result of theirs is kept, and an answer for one is dropped.
  // - cursor_ <= next_. Pages from next_ on have never been sent: none is pending or has a
  //   result. Pages are sent first in order, by next_, which only grows until the next
  //   WillRead; when the run passes over pages not yet sent, next_ skips them with cursor_.
  // - Each page from cursor_ up to next_ is in exactly one place: pending at one worker, in
  //   retry_, or in results_.
  // - retry_ holds pages sent before whose worker failed, in ascending order, each below
  //   next_; they are sent again before next_, and those below cursor_ are dropped.
  // - A worker with pages pending has a process; the answers come in the order of pending.
  // - startFailures_ counts the sends in a row that found their worker gone at once; it stays
  //   below 3, where the page gets the error instead of yet another worker.
  std::vector<std::string> pages_;         // announced, in order
  std::size_t next_ = 0;                   // next page to send for the first time
  int startFailures_ = 0;                  // sends in a row whose worker was gone
  std::size_t cursor_ = 0;                 // next page the run may ask for
  std::deque<std::size_t> retry_;          // pages to send again after a worker failed
  std::map<std::size_t, Result> results_;  // read, not yet taken
  std::size_t heldBytes_ = 0;              // of the texts in results_
  std::unique_ptr<char[]> buffer_;         // what Receive reads into
};

// The worker's side: reads requests on standard input, answers on standard output, until the
// input ends. memoryLimit bounds the process's address space. Returns the exit status.
// With mainContent, each text is the page's main content only; without linkedStyleSheets, the
// style sheets a page links to are not read; without scripting, pages are read as a browser
// with scripting off shows them; with inputEncoding (an Encoding Standard name), every page is
// read in it whatever it declares.
int RunPageWorker(std::uint64_t memoryLimit, bool mainContent = false,
                  bool linkedStyleSheets = true, bool scripting = true,
                  std::string_view inputEncoding = {});

// What a worker of executable has mapped, in MiB, when it starts reading pages: its program,
// libraries and locale, which a memory limit counts. Nothing when none can be started.
std::optional<std::uint64_t> PageWorkerMappedMiB(const std::string& executable);

// Whether the program's arguments (after its name) are those the pool starts a worker with:
// "--page-worker BYTES", then its choices, each once, in this order: "main-content",
// "no-linked-style-sheets", "no-scripting", "input-encoding=LABEL".
bool IsPageWorkerCall(const std::vector<std::string>& args);
// Runs the worker that such arguments ask for.
int RunPageWorker(const std::vector<std::string>& args);

}  // namespace quorvel
