// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "BrowserPages.h"

#include <QApplication>
#include <cstdio>

#include "browser/BrowserEngine.h"
#include "browser/BrowserEnvironment.h"
#include "gui/QtEventQueue.h"

namespace quorvel {
namespace {

// Serves page texts through a PageReader that drives a BrowserEngine on a QtEventQueue, with the
// reader, engine and console set from the options at construction. GetPageText and SetTextCodePage
// only forward to the reader. Members are built in declaration order, so Qt, when this object
// starts it, exists before the engine.
class BrowserPages final : public PageTextSource {
 public:
  BrowserPages(const CodePage& cp, const BrowserPagesOptions& options)
      : app_(StartQt(options.verbose)), engine_(cp), reader_(engine_, events_, cp) {
    reader_.SetPageTimeout(options.pageTimeout);
    reader_.SetMainContent(options.mainContent);
    engine_.SetLinkedFiles(options.linkedFiles);
    engine_.SetScripts(options.scripts);
    engine_.SetInputEncoding(options.inputEncoding);
    if (options.verbose) {
      // cp is captured by value, so console lines keep converting after the constructor returns.
      engine_.SetConsoleHandler([cp](std::string_view line) {
        std::fprintf(stderr, "console: %s\n", cp.FromUtf8(line).c_str());
      });
    }
  }
  ~BrowserPages() override = default;

  std::string GetPageText(const std::string& path) override { return reader_.GetPageText(path); }
  void SetTextCodePage(const CodePage& cp) override { reader_.SetTextCodePage(cp); }

 private:
  static std::unique_ptr<QApplication> StartQt(bool verbose) {
    // When Qt already runs, app_ stays null and the running application is left to its owner.
    if (QCoreApplication::instance() != nullptr) return nullptr;
    PrepareBrowserEnvironment(true, verbose);
    // Static because QApplication keeps references to argc and argv for its whole life.
    static int argc = 1;
    static char name[] = "quorvel";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QApplication>(argc, argv);
  }

  // They end in the reverse of this order: the reader, the engine, then Qt.
  std::unique_ptr<QApplication> app_;
  QtEventQueue events_;
  BrowserEngine engine_;
  PageReader reader_;
};

}  // namespace

std::unique_ptr<PageTextSource> MakeBrowserPages(const CodePage& cp,
                                                 const BrowserPagesOptions& options) {
  return std::make_unique<BrowserPages>(cp, options);
}

}  // namespace quorvel
