#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HtmlEngine.h"

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineUrlRequestInterceptor;

namespace quorvel {

// The real browser, Chromium through Qt WebEngine: runs the page's scripts and lays it out, and
// gives the body's text as the browser's innerText getter does. Needs a QGuiApplication (or
// QApplication) and its event loop; reports completion from that loop.
//
// Nothing leaves the machine, by two locks: Chromium refuses remote content to local pages, and
// behind it our blocker refuses every request that is not for a file, data, blob or about: URL.
// The start page is never fetched.
class BrowserEngine final : public HtmlEngine {
 public:
  // chromiumRefusesRemote false leaves the blocker alone on guard, so that tests can see it.
  explicit BrowserEngine(bool chromiumRefusesRemote = true);
  ~BrowserEngine() override;
  BrowserEngine(const BrowserEngine&) = delete;
  BrowserEngine& operator=(const BrowserEngine&) = delete;

  // A file path loads the file; anything else (the start page's host name) loads an empty page.
  void Navigate(std::string_view address) override;
  // Busy until the page has loaded and its text has been read.
  bool Busy() override { return busy_; }
  // The loaded page; a failed load raises Error with the engine's reason.
  HtmlDocument* Document() override;
  void Stop() override;

  // The requests blocked so far, by URL.
  const std::vector<std::string>& BlockedRequests() const;

 private:
  class LoadedPage;
  class Blocker;

  // The end of the current load: on success its text is read next.
  void LoadEnded(bool succeeded, bool stopped, std::string reason);
  // The current load raises reason, naming its page, when its document is asked for.
  void Fail(const std::string& reason);
  void TextRead(unsigned generation, std::optional<std::string> text);

  std::unique_ptr<Blocker> blocker_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<QWebEnginePage> page_;  // before the profile in destruction order
  std::unique_ptr<LoadedPage> document_;
  std::string address_;
  std::string currentLoad_;  // URL of the load under way since the last Navigate
  unsigned generation_ = 0;
  bool busy_ = false;
  bool loaded_ = false;
  std::optional<std::string> error_;
};

}  // namespace quorvel
