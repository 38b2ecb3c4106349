#include "cli/BrowserPages.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QLoggingCategory>
#include <cstdio>
#include <cstdlib>

#include "engine/browser/BrowserEngine.h"
#include "platform/QtEventQueue.h"

namespace quorvel {
namespace {

class BrowserPages final : public PageTextSource {
 public:
  BrowserPages(const CodePage& cp, std::chrono::milliseconds pageTimeout, bool verbose)
      : app_(StartQt(verbose)), engine_(cp), reader_(engine_, events_, bar_, cp) {
    reader_.SetPageTimeout(pageTimeout);
    if (verbose) {
      engine_.SetConsoleHandler([cp](std::string_view line) {
        std::fprintf(stderr, "console: %s\n", cp.FromUtf8(line).c_str());
      });
    }
  }
  ~BrowserPages() override = default;

  std::string GetPageText(const std::string& path) override { return reader_.GetPageText(path); }

 private:
  static std::unique_ptr<QGuiApplication> StartQt(bool verbose) {
    if (QCoreApplication::instance() != nullptr) return nullptr;
    PrepareBrowserEnvironment(true, verbose);
    static int argc = 1;
    static char name[] = "quorvel";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }

  // They end in the reverse of this order: the reader, the engine, then Qt.
  std::unique_ptr<QGuiApplication> app_;
  QtEventQueue events_;
  BrowserEngine engine_;
  ProgressBarModel bar_;
  PageReader reader_;
};

}  // namespace

void PrepareBrowserEnvironment(bool windowless, bool verbose) {
  const auto unset = [](const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0';
  };
  if (geteuid() == 0 && unset("QTWEBENGINE_DISABLE_SANDBOX")) {
    setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  }
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (!windowless) return;
  if (unset("QT_QPA_PLATFORM") && unset("DISPLAY") && unset("WAYLAND_DISPLAY")) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
  }
  // Qt's and Chromium's reports of their set-up (no graphics, no sandbox, no runtime folder,
  // whose stand-in Qt makes private) are no news for a user; the program's own messages do
  // not go through them. Rules the user sets in QT_LOGGING_RULES come after these and win.
  if (!verbose) QLoggingCategory::setFilterRules(QStringLiteral("*=false"));
}

std::unique_ptr<PageTextSource> MakeBrowserPages(const CodePage& cp,
                                                 std::chrono::milliseconds pageTimeout,
                                                 bool verbose) {
  return std::make_unique<BrowserPages>(cp, pageTimeout, verbose);
}

}  // namespace quorvel
