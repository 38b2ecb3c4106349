// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Cascade.h"
#include "engine/Document.h"
#include "engine/Encoding.h"
#include "engine/HtmlEngine.h"
#include "engine/WebArchive.h"
#include "platform/CodePage.h"
#include "platform/EventQueue.h"
#include "platform/FileSystem.h"

namespace quorvel {

// A page: its document and the cascade of its style sheets.
struct LoadedPage {
  ParsedDocument document;
  StyleResolver styles;
};

// Where linked style sheets and the pages of a frameset's frames come from: local files only,
// never the network.
struct SheetFiles {
  FileSystem& fs;
  CodePage fileNames;    // the code page of the file system's names
  std::string location;  // the page's own path, UTF-8
};

// The bytes of a page file. A file of binary data (an image, an archive, a program under a
// page's name) is no web page: it raises Error naming it, as a file that cannot be read does.
std::string ReadPageFile(FileSystem& fs, const std::string& path);

// A page file's bytes: encoding sniffed, bytes decoded, text parsed, style sheets read (the
// page's style elements, and its linked sheets when files are given). No script ever runs;
// scripting says whether the page is read as a browser with scripting on shows it (noscript
// hidden) or as one with scripting off does (noscript shown, the page as saved). An encoding
// given overrides what the page declares (OverriddenEncoding); empty, the page's own
// (PageEncoding).
LoadedPage LoadPage(std::string_view bytes, const SheetFiles* files = nullptr,
                    bool scripting = true, EncodingName encoding = {});

// The pages a page shows, in document order: itself when it has a body; for a frameset (when
// files are given), the pages of its frames. A frame names a local file, read as a page (not one
// on its way from the top page, nor binary data), with framesets four deep inside frames at most.
// None when the page shows no body.
std::vector<LoadedPage> ShownPages(LoadedPage page, const SheetFiles* files = nullptr,
                                   bool scripting = true, EncodingName encoding = {});

// The rendered text of a page's body in UTF-8; nothing when the page shows no body. A frameset
// page shows its frames' pages (ShownPages): their texts one after another in document order, a
// line break between them.
std::optional<std::string> PageBodyText(std::string_view bytes, const SheetFiles* files = nullptr,
                                        bool scripting = true, EncodingName encoding = {});

// A style sheet's bytes in UTF-8 (CSS Syntax 3, "decode bytes"): its byte-order mark, then the
// protocol's charset (a web archive part's), then its @charset, then the page's encoding.
std::string DecodeStyleSheet(std::string_view bytes, std::string_view protocolCharset,
                             EncodingName pageEncoding);

// The web archive in a page file's bytes (IsWebArchive). One that cannot be read raises Error
// naming the page and the reason.
WebArchive ReadWebArchive(std::string_view bytes, std::string_view page);

// A part of a web archive read as a page, as LoadPage reads a file: its charset is the transport
// layer's encoding, which only a byte-order mark or an encoding given overrides, else the page's
// bytes are sniffed; its linked sheets are the archive's parts, never files or the network.
LoadedPage LoadArchivePage(const WebArchive& archive, const ArchivePart& part,
                           bool scripting = true, EncodingName encoding = {});

// The pages a web archive shows, as ShownPages gives a file's: its root part when it has a
// body; for a frameset, the pages of its frames that are parts of the archive. An iframe's page
// stays out, as it does for a file.
std::vector<LoadedPage> ArchiveShownPages(const WebArchive& archive, bool scripting = true,
                                          EncodingName encoding = {});

// The rendered text of the pages a web archive shows, as PageBodyText gives a file's.
std::optional<std::string> ArchiveBodyText(const WebArchive& archive, bool scripting = true,
                                           EncodingName encoding = {});

// Whether a frame of the page top may show the file frame (both resolved UTF-8 paths): a page
// file (.htm or .html, in any letter case) in top's folder or below it. A saved page's frames
// lie beside it; one that names a file elsewhere (the user's own files, by an absolute path or
// by "..") stays blank, so that a page from the web cannot copy them into its text.
bool IsFramePageOf(std::string_view top, std::string_view frame);
// Whether file lies in the folder of the page top or below it (both resolved UTF-8 paths).
bool IsInPageFolder(std::string_view top, std::string_view file);

// The local file a link names, relative to base (both UTF-8 paths); nothing for what is not a
// local file (another scheme, another host, an empty link).
std::optional<std::string> ResolveLocalLink(std::string_view href, std::string_view base);

// The engine of our own: reads local page files and renders their text, without scripts and
// without ever touching the network. A file whose first bytes are a web archive's
// (IsWebArchive) is read as one, whatever its name.
class BuiltinEngine final : public HtmlEngine {
 public:
  // Completion reports go through events. Addresses are turned back into the file system's
  // bytes with fileNames, the code page that the file system's names are in.
  BuiltinEngine(EventQueue& events, FileSystem& fs, const CodePage& fileNames);
  ~BuiltinEngine() override;

  // Reads and parses the page; one that cannot be read raises here.
  void Navigate(std::string_view address) override;
  bool Busy() override { return busy_; }
  HtmlDocument* Document() override;

 private:
  class Page;
  struct Loaded;

  // Takes what a load gave, unless a later Navigate has made it stale, and reports it.
  void Finish(unsigned generation, std::shared_ptr<Loaded> loaded);

  EventQueue& events_;
  FileSystem& fs_;
  const CodePage fileNames_;
  unsigned generation_ = 0;
  bool busy_ = false;
  std::shared_ptr<Loaded> loaded_;
  // Expires with the engine, so that a report still queued then is dropped.
  std::shared_ptr<BuiltinEngine*> self_;
};

}  // namespace quorvel
