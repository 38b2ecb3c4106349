#include "core/PageReader.h"

#include <algorithm>

#include "platform/Error.h"

namespace quorvel {
namespace {

// Sets the wait indicator full on every way out of a read.
class FullOnExit {
 public:
  explicit FullOnExit(ProgressBar& bar) : bar_(bar) {}
  FullOnExit(const FullOnExit&) = delete;
  FullOnExit& operator=(const FullOnExit&) = delete;
  ~FullOnExit() { bar_.SetPosition(100); }

 private:
  ProgressBar& bar_;
};

}  // namespace

std::string PageTakesTooLong(const std::string& page, std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  const std::string seconds =
      std::to_string(ms / 1000) + (ms % 1000 ? "." + std::to_string(ms % 1000 / 100) : "") + " s";
  return "Page \"" + page + "\" takes longer than " + seconds + " to read; reading it was stopped";
}

PageReader::PageReader(HtmlEngine& engine, EventQueue& events, ProgressBar& pbGetTxt,
                       const CodePage& cp)
    : engine_(engine), events_(events), pbGetTxt_(pbGetTxt), cp_(cp) {
  engine_.SetOnDocumentComplete([this] { DocumentComplete(); });
}

PageReader::~PageReader() {
  engine_.SetOnDocumentComplete(nullptr);
}

std::string PageReader::GetPageText(const std::string& path) {
  // A report from before this call must not end its wait.
  PageLoaded_ = false;
  // The indicator ends full however the read ends.
  const FullOnExit full(pbGetTxt_);
  // Send the engine to the path, unchanged but for the conversion.
  engine_.Navigate(cp_.ToUtf8(path));
  // The indicator for the wait.
  pbGetTxt_.SetMax(100);
  pbGetTxt_.SetPosition(0);
  pbGetTxt_.SetStep(5);
  // Handle what is waiting until the completion report has come; no limit unless one was
  // set for an unwatched run. Between passes the wait sleeps until the next event, or until
  // the indicator is due to step.
  const auto started = std::chrono::steady_clock::now();
  while (!PageLoaded_) {
    events_.ProcessPendingEvents();
    pbGetTxt_.StepIt();
    if (PageLoaded_) break;
    auto sleep = kIndicatorPeriod;
    if (pageTimeout_.count() > 0) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(
          started + pageTimeout_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        engine_.Stop();
        throw Error(PageTakesTooLong(path, pageTimeout_));
      }
      sleep = std::min(sleep, left);
    }
    events_.Idle(sleep);
  }
  // No document gives the empty text; so does a document without a body.
  HtmlDocument* document = engine_.Document();
  if (document == nullptr) return std::string();
  HtmlElement* body = document->Body();
  if (body == nullptr) return std::string();
  // The body's rendered text, in the narrow code page.
  return cp_.FromUtf8(body->RenderedText());
}

void PageReader::WillRead(const std::vector<std::string>& paths) {
  std::vector<std::string> addresses;
  addresses.reserve(paths.size());
  for (const std::string& path : paths) addresses.push_back(cp_.ToUtf8(path));
  engine_.Prefetch(addresses);
}

void PageReader::DocumentComplete() {
  if (!engine_.Busy()) PageLoaded_ = true;
}

void PageReader::LoadStartPage() {
  engine_.Navigate(kStartPage);
}

}  // namespace quorvel
