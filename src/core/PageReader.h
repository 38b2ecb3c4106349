#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "core/ProgressBar.h"
#include "engine/HtmlEngine.h"
#include "platform/CodePage.h"
#include "platform/EventQueue.h"

namespace quorvel {

// The error text of a page that took longer than the limit to read.
std::string PageTakesTooLong(const std::string& page, std::chrono::milliseconds limit);

// Where the conversion run gets a page's text.
class PageTextSource {
 public:
  virtual ~PageTextSource() = default;
  // The rendered text of the page's body, in the narrow code page; empty when the engine
  // offers no document. Raises the engine's errors.
  virtual std::string GetPageText(const std::string& path) = 0;
  // The pages that will be asked for, in order (some may be passed over), so that reading
  // can go ahead of the asking.
  virtual void WillRead(const std::vector<std::string>& paths) { (void)paths; }
};

// Reads pages through an HTML engine the way the window does: send the engine to the page,
// handle pending events until its completion report has set PageLoaded, then read the body's
// rendered text. The wait steps the indicator pbGetTxt.
class PageReader final : public PageTextSource {
 public:
  // Listens to the engine's completion reports for as long as it lives.
  PageReader(HtmlEngine& engine, EventQueue& events, ProgressBar& pbGetTxt, const CodePage& cp);
  ~PageReader() override;
  PageReader(const PageReader&) = delete;
  PageReader& operator=(const PageReader&) = delete;

  std::string GetPageText(const std::string& path) override;
  // Passes the pages to come to the engine, which may read ahead.
  void WillRead(const std::vector<std::string>& paths) override;

  // The engine's completion report: the load has ended unless the engine is still busy.
  void DocumentComplete();

  // Sends the engine to the start page; nothing waits for it.
  void LoadStartPage();

  bool PageLoaded() const { return PageLoaded_; }

  // A limit on each read, for runs that nobody watches (zero, the default: none). A page over it
  // is stopped and raises an error naming it.
  void SetPageTimeout(std::chrono::milliseconds limit) { pageTimeout_ = limit; }

  // How often the indicator steps while nothing else happens.
  static constexpr std::chrono::milliseconds kIndicatorPeriod{50};

  // A portal's home page, as a bare host name.
  static constexpr const char* kStartPage = "www.hao123.com";

 private:
  HtmlEngine& engine_;
  EventQueue& events_;
  ProgressBar& pbGetTxt_;
  const CodePage cp_;
  bool PageLoaded_ = false;
  std::chrono::milliseconds pageTimeout_{0};
};

}  // namespace quorvel
