#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Document.h"
#include "engine/HtmlEngine.h"
#include "platform/CodePage.h"
#include "platform/EventQueue.h"
#include "platform/FileSystem.h"

namespace quorvel {

// A page file's bytes as a UTF-8 document: encoding sniffed, bytes decoded, text parsed.
ParsedDocument ParsePage(std::string_view bytes);

// The rendered text of a page's body in UTF-8; nothing when the page has no body.
std::optional<std::string> PageBodyText(std::string_view bytes);

// The engine of our own: reads local page files and renders their text, without scripts and
// without ever touching the network.
class BuiltinEngine final : public HtmlEngine {
 public:
  // Completion reports go through events. Addresses are turned back into the file system's
  // bytes with fileNames, the code page that the file system's names are in.
  BuiltinEngine(EventQueue& events, FileSystem& fs, const CodePage& fileNames);
  ~BuiltinEngine() override;

  void Navigate(std::string_view address) override;
  bool Busy() override { return false; }
  HtmlDocument* Document() override;

 private:
  class Page;

  EventQueue& events_;
  FileSystem& fs_;
  const CodePage& fileNames_;
  std::unique_ptr<Page> page_;
  // Expires with the engine, so that a report still queued then is dropped.
  std::shared_ptr<BuiltinEngine*> self_;
};

}  // namespace quorvel
