// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

// The body element of a loaded document.
class HtmlElement {
 public:
  virtual ~HtmlElement() = default;
  // The element's text as the engine renders it, without markup, in UTF-8. Raises Error. An
  // engine may hand its text over: read it once.
  virtual std::string RenderedText() = 0;
};

// A document as its scripts left it, for a pass of our own over what a browser has built.
struct ScriptedMarkup {
  std::string markup;  // its doctype and root element serialized, in UTF-8
  // The file it was loaded from, in the file system's own bytes, whose linked style sheets stand
  // for the document's; empty when the page may load no file but itself.
  std::string file;
  bool scripting = true;  // whether scripts ran, so that noscript was hidden
  // Of a document shown from a web archive instead: the archive's file, in the file system's
  // bytes, whose parts are its linked style sheets, and the document's location among them.
  std::string archive = {};
  std::string location = {};
};

// A loaded document.
class HtmlDocument {
 public:
  virtual ~HtmlDocument() = default;
  // The body element, or nothing when the document has none. Raises Error.
  virtual HtmlElement* Body() = 0;
  // The documents the page shows as its scripts left them, when the engine was asked to keep
  // them (HtmlEngine::KeepMarkup): the page itself, or the pages of a frameset's frames in
  // document order. None from an engine that runs no scripts, whose pages are their files.
  // Raises Error when the markup could not be kept.
  virtual std::vector<ScriptedMarkup> Markup() { return {}; }
};

// An HTML engine, with just what page reading needs of a browser.
class HtmlEngine {
 public:
  virtual ~HtmlEngine() = default;

  // Starts loading an address: an absolute file path in the file system's own bytes (no scheme,
  // nothing escaped, no encoding assumed: a name need not be text in the locale's code page),
  // or anything else, such as about:blank, for a blank page without a document. May return
  // before the load has finished. A failure that the engine reports raises Error.
  virtual void Navigate(std::string_view address) = 0;
  // Whether the engine is still loading. Raises Error.
  virtual bool Busy() = 0;
  // The loaded document, or nothing. Raises Error.
  virtual HtmlDocument* Document() = 0;

  // Stops the load under way, if any; a page that takes too long is given up this way.
  virtual void Stop() {}

  // Whether the documents loaded from now on keep their markup as their scripts left it
  // (HtmlDocument::Markup), at the cost of serializing each; engines that run no scripts have
  // none to keep.
  virtual void KeepMarkup(bool keep) { (void)keep; }

  // A hint: these addresses will be loaded next, in this order, so an engine may read ahead.
  virtual void Prefetch(const std::vector<std::string>& addresses) { (void)addresses; }

  // The completion report: called on the thread that handles the engine's events, at least
  // once per load while the engine is not busy.
  void SetOnDocumentComplete(std::function<void()> handler) {
    onDocumentComplete_ = std::move(handler);
  }

 protected:
  void ReportDocumentComplete() {
    if (onDocumentComplete_) onDocumentComplete_();
  }

 private:
  std::function<void()> onDocumentComplete_;
};

}  // namespace quorvel
