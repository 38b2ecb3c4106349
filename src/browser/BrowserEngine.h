// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QTimer>
#include <QUrl>

#include "engine/HtmlEngine.h"
#include "platform/CodePage.h"

class QString;
class QVariant;
class QWebEngineProfile;
class QWebEngineUrlRequestInterceptor;
class QWebEngineView;

namespace quorvel {

struct ArchivePart;

// The real browser, Chromium through Qt WebEngine: runs the page's scripts and lays it out, and
// gives the body's text as the browser's innerText getter does. Needs a QApplication (the page
// has a view that is never shown) and its event loop; reports completion from that loop.
//
// Nothing leaves the machine, by two locks: Chromium refuses remote content to local pages, and
// behind it our blocker refuses every request that is not for a file, data, blob or about: URL.
// The start page is a blank one.
//
// The page read stays the page asked for: a page that sends itself elsewhere (a script, a
// refresh, a form) is kept where it is, and its text is read as it stands. Nothing a page asks
// for shows on screen or waits for a user: its dialogs, file choosers, print and full-screen
// requests, windows and permissions are answered at once, as a user who says no would. A page
// that is stopped, or whose process dies, takes its process with it; the next load starts on a
// new page in a new process, so that nothing it left running holds the next.
//
// A file of binary data is no page: Navigate raises naming it, and a frame that names one stays
// blank. A frameset page's text is the text of the pages in its frames, as the built-in engine
// gives it.
//
// A page of UTF-8 text that declares another encoding is read as UTF-8, as the built-in engine
// reads it (PageEncoding), where Chromium alone would follow the declaration; when it is too
// large to hand to Chromium decoded (see SetInputEncoding), and in frames, which load as files,
// the declaration stands. A page in GBK or gb18030 reads in the Encoding Standard's characters,
// as the built-in engine reads it, where Chromium alone misreads some codes (ChromiumGbk).
//
// A web archive (.mht, .mhtml; IsWebArchive) is told by its first bytes, whatever its name, and
// loaded by Chromium as an archive, which it takes only from a file named as one: under any
// other name, from a private copy that is. One it cannot show, or whose pages it would decode
// otherwise than the built-in engine, is unpacked into files of its pages, decoded here, and
// the style sheets they link to from the archive. Its noscript elements are hidden while
// scripts are on, as the built-in engine reads archives, though Chromium runs none of their
// scripts. A page named as an archive that is none is handed over decoded. An archive without
// a page raises from Navigate with the reason.
class BrowserEngine final : public HtmlEngine {
 public:
  // A line a page wrote to its console, in UTF-8.
  using ConsoleHandler = std::function<void(std::string_view line)>;

  // Error messages are in fileNames, the code page of the paths the addresses were made from.
  // chromiumRefusesRemote false leaves the blocker alone on guard, so that tests can see it.
  explicit BrowserEngine(const CodePage& fileNames = CodePage::Ansi(),
                         bool chromiumRefusesRemote = true);
  ~BrowserEngine() override;
  BrowserEngine(const BrowserEngine&) = delete;
  BrowserEngine& operator=(const BrowserEngine&) = delete;

  // A file path loads the file; anything else (the start page) loads a blank page.
  void Navigate(std::string_view address) override;
  // Busy until the page has loaded and its text has been read.
  bool Busy() override { return busy_; }
  // The loaded page; a failed load raises Error with the engine's reason.
  HtmlDocument* Document() override;
  // Ends the load under way at once, and reports nothing of it.
  void Stop() override;
  // Each page's documents are serialized as its scripts left them, when its text is read; a page
  // whose markup is too long to be worth a pass raises from Markup, naming it.
  void KeepMarkup(bool keep) override { keepMarkup_ = keep; }

  // The requests blocked so far, by URL.
  const std::vector<std::string>& BlockedRequests() const;

  // Where the pages' console messages go; none (the default): nowhere.
  void SetConsoleHandler(ConsoleHandler handler);

  // Whether the pages loaded from now on may load other local files (style sheets, scripts,
  // frames): yes unless set otherwise, for a page without a folder of its own, which loads
  // nothing but itself.
  void SetLinkedFiles(bool allowed) { linkedFiles_ = allowed; }

  // Whether the pages loaded from now on run their own scripts: yes unless set otherwise. Without
  // them a page reads as saved (its noscript content shown, as a browser with scripting off
  // shows it); the engine's own probes run all the same, in a world of their own.
  void SetScripts(bool allowed);

  // The encoding (an Encoding Standard name) every page loaded from now on is read in, whatever
  // it declares, unless it starts with a byte-order mark; empty: each page's own. Chromium has
  // no such choice of its own: the page is decoded here and handed to it in UTF-8, as the
  // content of its file's URL. A page too large for that (Chromium's longest URL, 2 MiB, holds
  // its content escaped) is an error of its Navigate. The page's frames load as files, the
  // encoding then standing in only where they declare none.
  void SetInputEncoding(std::string_view encoding);

 private:
  class LoadedPage;
  class Blocker;
  class Page;
  struct Archive;

  // The page to load into: a new one, in a process of its own, when the last is spent.
  void NewPage();
  // Kills the page's process, which may be running still, and spends the page.
  void EndPage();
  // Starts the load of the file at path, decoded here, as the content of url: in inputEncoding_,
  // or without it as UTF-8 where the page's decoding reads UTF-8 text against its declaration
  // (Utf8OverridesSniffing), or a GBK page that holds codes Chromium misreads, as gb18030 that
  // it reads as the standard does (GbkBytesForChromium). False when it is not read that way (a
  // byte-order mark, a page Chromium decodes as we do, a file that cannot be read) and has to
  // load as a file. A page too large raises Error in inputEncoding_, and loads as a file
  // without it.
  // namedAsArchive: the page is no archive but named as one (.mht, .mhtml), which Chromium
  // would read as a broken archive: it is handed over in any encoding, or raises when too large.
  bool LoadDecoded(std::string_view path, const QUrl& url, bool namedAsArchive);
  // The archive at path, when the file is one: read, and copied under a name that Chromium
  // takes for an archive when its own is not. Raises Error, naming the page, for an archive
  // without a page.
  std::unique_ptr<Archive> OpenArchive(std::string_view path);
  // Loads the archive's page unpacked into files (UnpackedArchive), for an archive that
  // Chromium leaves parts out of, would decode otherwise, or shows nothing of. Raises Error when
  // they cannot be written.
  void LoadUnpackedArchive();
  // The part of the archive being read that a document of the page was loaded from.
  const ArchivePart* ArchivePartOf(const QUrl& url) const;
  // A document's bytes as its file or its archive's part holds them, for InStandardCharacters.
  std::optional<std::string> DocumentBytes(const QUrl& url) const;
  // Whether the page may go to url: only the load that Navigate started, and the page's frames.
  bool AcceptNavigation(const QUrl& url, bool isMainFrame);
  // Asks the document in the page whether it is ours and done; its answer may end the load.
  void Probe();
  void Probed(unsigned generation, unsigned probe, const QVariant& answer);
  // Keeps the probe's documents (or its word that they were too long) for Markup.
  void KeepShownMarkup(const QVariant& documents);
  // A document's text or markup in UTF-8, with the characters of the Encoding Standard where
  // Chromium decoded its file's GBK codes otherwise (RestoreMisreadCharacters).
  std::string InStandardCharacters(const QString& url, const QString& encoding,
                                   const QString& text) const;
  // The current load raises reason (UTF-8), naming its page, when its document is asked for.
  void Fail(const std::string& reason);
  void Finish(std::optional<std::string> text);

  std::unique_ptr<Blocker> blocker_;
  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<Page> page_;            // before the profile in destruction order
  std::unique_ptr<QWebEngineView> view_;  // before the page
  std::unique_ptr<LoadedPage> document_;
  const CodePage fileNames_;
  std::string address_;
  bool pageSpent_ = false;    // stopped or its process gone: the next load takes a new page
  QUrl ourUrl_;               // the page Navigate asked for
  QByteArray ourPage_;        // the same as PageOf gives it
  bool ourLoadSent_ = false;  // its navigation has been let through
  bool started_ = false;      // its load has started since the last Navigate
  unsigned generation_ = 0;
  // Load reports can be late or carry another load's URL, so the document itself is asked, at
  // each report and on this timer until it answers.
  QTimer poll_;
  unsigned probesSent_ = 0;
  unsigned probesAnswered_ = 0;
  std::chrono::steady_clock::time_point lastProbe_;
  bool busy_ = false;
  bool loaded_ = false;
  bool linkedFiles_ = true;
  bool scripts_ = true;
  bool keepMarkup_ = false;
  std::string inputEncoding_;
  bool ourContent_ = false;           // the page is loaded as content decoded here, not as its file
  std::unique_ptr<Archive> archive_;  // the page's, when it is a web archive
  std::optional<std::string> error_;
  ConsoleHandler console_;
};

}  // namespace quorvel
