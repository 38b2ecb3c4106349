// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/PagePool.h"
#include "engine/HtmlEngine.h"
#include "platform/CodePage.h"
#include "platform/EventQueue.h"

namespace quorvel {

// The engine of the window: pages come from a pool of worker processes reading ahead, so a
// slow page never holds the window's thread. It is an engine only as far as the window's wait
// (PageReader) needs one: Navigate asks the pool for a page, Busy holds until its result, the
// completion comes through the event queue as soon as the page is read (at once for one read
// already), and Document gives the text, or raises the page's error. Meanwhile the queue
// watches the workers' answers, so that a wait for a page sleeps until one comes.
class PooledEngine final : public HtmlEngine {
 public:
  PooledEngine(EventQueue& events, PagePool::Options options, CodePage fileNames);
  ~PooledEngine() override;

  void Navigate(std::string_view address) override;
  bool Busy() override { return busy_; }
  HtmlDocument* Document() override;
  void Prefetch(const std::vector<std::string>& addresses) override;
  // Ends the load under way with its worker, and the reading ahead: nothing of it is reported.
  void Stop() override;

  // A time limit on every page from now on (zero: none), the page being loaded included.
  void SetPageTimeout(std::chrono::milliseconds timeout);
  // The main content of each page rather than its whole body, for the pages announced next;
  // between runs.
  void SetMainContent(bool mainContent) { pool_.SetMainContent(mainContent); }

 private:
  // How long Navigate waits for its page before leaving the wait to the event queue.
  static constexpr std::chrono::milliseconds kBriefWait{10};
  class Page;
  // Looks for the page's result, waiting for it at most `wait`; while it is not read, looks
  // again when a worker answers or a page's time is up.
  void Poll(unsigned generation, std::chrono::milliseconds wait = std::chrono::milliseconds(0));

  EventQueue& events_;
  PagePool pool_;
  unsigned generation_ = 0;
  bool busy_ = false;
  std::string path_;  // of the page being loaded
  std::unique_ptr<Page> page_;
  std::optional<std::string> error_;
  bool noReader_ = false;                     // the error is that no worker could be started
  std::unique_ptr<EventQueue::Watch> watch_;  // for the page being loaded
  std::shared_ptr<PooledEngine*> self_;
};

}  // namespace quorvel
