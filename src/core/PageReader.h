// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/HtmlEngine.h"
#include "platform/CodePage.h"
#include "platform/Error.h"
#include "platform/EventQueue.h"

namespace quorvel {

// The error text of a page that took longer than the limit to read.
std::string PageTakesTooLong(const std::string& page, std::chrono::milliseconds limit);

// A page error's reason without the page's name, for a line that names the page itself.
std::string WithoutPageName(std::string message, const std::string& page);

// Raised by a page source that cannot read any page (no reader process can be started): an
// error of the run, not of the page, which keeping going past would only repeat.
class NoPageReader final : public Error {
 public:
  using Error::Error;
};

// Raised by a page source whose read was stopped at the user's request: the run ends as
// stopped, with nothing written for the page.
class PageReadStopped final : public std::exception {
 public:
  const char* what() const noexcept override { return "The page's reading was stopped"; }
};

// Where the conversion run gets a page's text.
class PageTextSource {
 public:
  virtual ~PageTextSource() = default;
  // The rendered text of the page's body, in the text code page; empty when the engine offers
  // no document. Raises the engine's errors.
  virtual std::string GetPageText(const std::string& path) = 0;
  // The code page of the texts from now on. Until it is set, texts are in the code page the
  // source was made with, which is also that of the paths; a run may write its text in
  // another, and a text narrowed to the paths' code page first would have lost what that one
  // lacks.
  virtual void SetTextCodePage(const CodePage& cp) = 0;
  // The pages that will be asked for, in order (some may be passed over), so that reading
  // can go ahead of the asking.
  virtual void WillRead(const std::vector<std::string>& paths) { (void)paths; }
  // The run has stopped: no page announced will be asked for, and reading ahead ends now.
  virtual void Cancel() {}
};

// What the wait for a page reports, so that the window's indicator pbGetTxt shows it is alive:
// Started, a Step at every pass of the wait, and Ended however the read ends.
enum class PageWait { Started, Step, Ended };

// Reads pages through an HTML engine the way the window does: send the engine to the page,
// handle pending events until its completion report has set PageLoaded, then read the body's
// rendered text.
class PageReader final : public PageTextSource {
 public:
  // Listens to the engine's completion reports for as long as it lives. onWait, when given,
  // hears the wait for each page.
  PageReader(HtmlEngine& engine, EventQueue& events, const CodePage& cp,
             std::function<void(PageWait)> onWait = {});
  ~PageReader() override;
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  std::string GetPageText(const std::string& path) override;
  void SetTextCodePage(const CodePage& cp) override { textCp_ = cp; }
  // Whether each text is the page's main content rather than its whole body, for an engine
  // that keeps the markup its scripts left (the browser): our main-content pass runs over that
  // markup, with the linked style sheets of the page's file. The text of an engine that keeps
  // none stands as it gives it (the pool's workers find the main content themselves).
  void SetMainContent(bool mainContent);
  // Passes the pages to come to the engine, which may read ahead.
  void WillRead(const std::vector<std::string>& paths) override;
  void Cancel() override { engine_.Stop(); }

  // The engine's completion report: the load has ended unless the engine is still busy.
  void DocumentComplete();

  // Sends the engine to the start page; nothing waits for it.
  void LoadStartPage();

  bool PageLoaded() const { return PageLoaded_; }

  // A limit on each read, for runs that nobody watches (zero, the default: none). A page over it
  // is stopped and raises an error naming it.
  void SetPageTimeout(std::chrono::milliseconds limit) { pageTimeout_ = limit; }

  // Asked at every pass of the wait: true stops the engine's load and raises PageReadStopped,
  // so that a stop does not wait for a page that may never end.
  void SetStopRequested(std::function<bool()> stopRequested) {
    stopRequested_ = std::move(stopRequested);
  }

  // How often the wait steps while nothing else happens.
  static constexpr std::chrono::milliseconds kIndicatorPeriod{50};

  // A blank page: nothing leaves the machine.
  static constexpr const char* kStartPage = "about:blank";

 private:
  void Report(PageWait wait) const;

  HtmlEngine& engine_;
  EventQueue& events_;
  const CodePage fileNames_;
  CodePage textCp_;
  bool mainContent_ = false;
  std::function<void(PageWait)> onWait_;
  bool PageLoaded_ = false;
  std::chrono::milliseconds pageTimeout_{0};
  std::function<bool()> stopRequested_;
};

}  // namespace quorvel
