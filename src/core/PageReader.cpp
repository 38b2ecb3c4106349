// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PageReader.h"

#include <algorithm>
#include <cerrno>

#include "content/MainContent.h"
#include "engine/BuiltinEngine.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/Path.h"

namespace quorvel {
namespace {

// Reports the wait's end on every way out of a read.
class EndOnExit {
 public:
  explicit EndOnExit(const std::function<void(PageWait)>& onWait) : onWait_(onWait) {}
  EndOnExit(const EndOnExit&) = delete;
  EndOnExit& operator=(const EndOnExit&) = delete;
  ~EndOnExit() {
    if (onWait_) onWait_(PageWait::Ended);
  }

 private:
  const std::function<void(PageWait)>& onWait_;
};

// The engine's address of a page: its absolute path, byte for byte. An engine takes any other
// address for a blank page: a relative path is taken from the working folder, and a page whose
// path cannot be made absolute is an error, never an empty text.
std::string PageAddress(const std::string& path) {
  errno = 0;
  const std::string absolute = path::Absolute(path);
  if (!absolute.starts_with(path::kSeparator)) {
    // The working folder is gone, or there is no path at all.
    throw Error("Page \"" + path +
                "\" cannot be read: " + SystemReason(errno != 0 ? errno : ENOENT));
  }
  return absolute;
}

// The main content of the documents a browser has built, by our own pass over their markup:
// each with the linked style sheets of its file, as the file itself is read, and in the UTF-8
// it was serialized in, whatever its meta charset still says.
std::string ScriptedMainText(const std::vector<ScriptedMarkup>& documents,
                             const CodePage& fileNames) {
  std::vector<LoadedPage> shown;
  // The documents of one archive share it.
  std::optional<WebArchive> archive;
  std::string archiveFile;
  for (const ScriptedMarkup& document : documents) {
    if (!document.archive.empty()) {
      if (!archive || archiveFile != document.archive) {
        archive.emplace(RealFileSystem().ReadFile(document.archive));
        archiveFile = document.archive;
      }
      ArchivePart part;
      part.mediaType = "text/html";
      part.charset = "UTF-8";
      part.base = document.location;
      part.body = document.markup;
      LoadedPage page = LoadArchivePage(*archive, part, document.scripting, "UTF-8");
      if (page.document.Body() != nullptr) shown.push_back(std::move(page));
      continue;
    }
    const SheetFiles files{RealFileSystem(), fileNames, fileNames.ToUtf8(document.file)};
    LoadedPage page = LoadPage(document.markup, document.file.empty() ? nullptr : &files,
                               document.scripting, "UTF-8");
    if (page.document.Body() != nullptr) shown.push_back(std::move(page));
  }
  return ShownMainText(shown).value_or(std::string());
}

}  // namespace

std::string PageTakesTooLong(const std::string& page, std::chrono::milliseconds limit) {
  const long long ms = limit.count();
  const std::string seconds =
      std::to_string(ms / 1000) + (ms % 1000 ? "." + std::to_string(ms % 1000 / 100) : "") + " s";
  return "Page \"" + page + "\" takes longer than " + seconds + " to read; reading it was stopped";
}

std::string WithoutPageName(std::string message, const std::string& page) {
  const std::string named = "Page \"" + page + "\" ";
  if (message.starts_with(named)) message.erase(0, named.size());
  return message;
}

PageReader::PageReader(HtmlEngine& engine, EventQueue& events, const CodePage& cp,
                       std::function<void(PageWait)> onWait)
    : engine_(engine), events_(events), fileNames_(cp), textCp_(cp), onWait_(std::move(onWait)) {
  engine_.SetOnDocumentComplete([this] { DocumentComplete(); });
}

PageReader::~PageReader() {
  engine_.SetOnDocumentComplete(nullptr);
}

std::string PageReader::GetPageText(const std::string& path) {
  // A report from before this call must not end its wait.
  PageLoaded_ = false;
  // The wait ends however the read ends.
  const EndOnExit end(onWait_);
  engine_.Navigate(PageAddress(path));
  Report(PageWait::Started);
  // Handle what is waiting until the completion report has come; no limit unless one was
  // set for an unwatched run. Between passes the wait sleeps until the next event, or until
  // the next step is due.
  const auto started = std::chrono::steady_clock::now();
  while (!PageLoaded_) {
    events_.ProcessPendingEvents();
    Report(PageWait::Step);
    if (PageLoaded_) break;
    if (stopRequested_ && stopRequested_()) {
      engine_.Stop();
      throw PageReadStopped();
    }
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
  if (mainContent_) {
    const std::vector<ScriptedMarkup> markup = document->Markup();
    if (!markup.empty()) return textCp_.TakeFromUtf8(ScriptedMainText(markup, fileNames_));
  }
  // The body's rendered text, in the text code page.
  return textCp_.TakeFromUtf8(body->RenderedText());
}

void PageReader::SetMainContent(bool mainContent) {
  mainContent_ = mainContent;
  engine_.KeepMarkup(mainContent);
}

void PageReader::Report(PageWait wait) const {
  if (onWait_) onWait_(wait);
}

void PageReader::WillRead(const std::vector<std::string>& paths) {
  std::vector<std::string> addresses;
  addresses.reserve(paths.size());
  for (const std::string& path : paths) {
    try {
      addresses.push_back(PageAddress(path));
    } catch (const Error&) {
      // Its turn raises the error.
    }
  }
  engine_.Prefetch(addresses);
}

void PageReader::DocumentComplete() {
  if (!engine_.Busy()) PageLoaded_ = true;
}

void PageReader::LoadStartPage() {
  engine_.Navigate(kStartPage);
}

}  // namespace quorvel
