// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/PooledEngine.h"

#include "platform/Error.h"

namespace quorvel {

class PooledEngine::Page final : public HtmlDocument, public HtmlElement {
 public:
  explicit Page(std::optional<std::string> text) : text_(std::move(text)) {}
  HtmlElement* Body() override { return text_ ? this : nullptr; }
  // Handed over, not copied: a page's text is read once.
  std::string RenderedText() override { return std::move(*text_); }

 private:
  std::optional<std::string> text_;  // nothing: no body
};

PooledEngine::PooledEngine(EventQueue& events, PagePool::Options options, CodePage fileNames)
    : events_(events),
      pool_(std::move(options), std::move(fileNames)),
      self_(std::make_shared<PooledEngine*>(this)) {}

PooledEngine::~PooledEngine() = default;

void PooledEngine::Prefetch(const std::vector<std::string>& addresses) {
  pool_.WillRead(addresses);
}

void PooledEngine::Navigate(std::string_view address) {
  ++generation_;
  watch_.reset();
  page_.reset();
  error_.reset();
  noReader_ = false;
  busy_ = true;
  // Only absolute paths are pages; anything else completes without a document.
  path_ = address.starts_with('/') ? std::string(address) : std::string();
  // Most pages are read within a few milliseconds of being asked for: waiting for them here,
  // as a run without a window does, costs one sleep on the workers' pipes, where a pass of the
  // window's event loop with a notifier for each worker costs several times the processor.
  // The wait is short enough that the window still answers at once.
  Poll(generation_, kBriefWait);
}

void PooledEngine::Poll(unsigned generation, std::chrono::milliseconds wait) {
  if (generation != generation_) return;
  watch_.reset();
  if (!path_.empty()) {
    std::optional<PagePool::Result> result;
    try {
      result = pool_.Poll(path_, wait);
    } catch (const std::exception& e) {
      result = PagePool::Result{PagePool::Result::Kind::Error, e.what()};
    }
    if (!result) {
      const std::vector<int> answers = pool_.AnswerDescriptors();
      std::optional<EventQueue::Deadline> deadline = pool_.NextDeadline();
      if (answers.empty()) deadline = std::chrono::steady_clock::now();  // look again at once
      watch_ = events_.WatchReadable(answers, deadline, [this, generation] { Poll(generation); });
      return;
    }
    switch (result->kind) {
      case PagePool::Result::Kind::Text:
        page_ = std::make_unique<Page>(std::move(result->text));
        break;
      case PagePool::Result::Kind::NoBody:
        page_ = std::make_unique<Page>(std::nullopt);
        break;
      case PagePool::Result::Kind::Error:
        error_ = std::move(result->text);
        break;
      case PagePool::Result::Kind::NoReader:
        error_ = std::move(result->text);
        noReader_ = true;
        break;
    }
  }
  events_.Post([weak = std::weak_ptr<PooledEngine*>(self_), generation] {
    if (const auto engine = weak.lock(); engine && (*engine)->generation_ == generation) {
      (*engine)->busy_ = false;
      (*engine)->ReportDocumentComplete();
    }
  });
}

void PooledEngine::Stop() {
  ++generation_;  // a completion already posted is stale now
  watch_.reset();
  busy_ = false;
  pool_.StopAll();
}

void PooledEngine::SetPageTimeout(std::chrono::milliseconds timeout) {
  pool_.SetPageTimeout(timeout);
  // The watch of a load under way wakes at the new limit, not the old one.
  if (watch_) Poll(generation_);
}

HtmlDocument* PooledEngine::Document() {
  if (error_ && noReader_) throw NoPageReader(*error_);
  if (error_) throw Error(*error_);
  return page_.get();
}

}  // namespace quorvel
