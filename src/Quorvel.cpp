// The program: the window without arguments, the command line with them.

#include <unistd.h>

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cli/ConvertCommand.h"
#include "cli/TextCommand.h"
#include "cli/Usage.h"
#include "core/PagePool.h"
#include "gui/MainWindow.h"
#include "gui/WindowTexts.h"
#if QUORVEL_HAVE_BROWSER
#include "BrowserPages.h"
#include "browser/BrowserEnvironment.h"
#endif

namespace {

int RunWindow(int argc, char** argv) {
#if QUORVEL_HAVE_BROWSER
  quorvel::PrepareBrowserEnvironment(false);
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(quorvel::texts::kApplicationTitle));
  // The desktop entry that an installed program is started from: its name and icon.
  QApplication::setDesktopFileName(QStringLiteral("quorvel"));
  quorvel::MainWindow window;
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A page reader of a conversion: started by the program itself, never by hand.
  if (quorvel::IsPageWorkerCall(args)) return quorvel::RunPageWorker(args);
#if QUORVEL_HAVE_BROWSER
  const quorvel::BrowserPagesFactory browser = quorvel::MakeBrowserPages;
#else
  const quorvel::BrowserPagesFactory browser;
#endif
  if (!args.empty() && args[0] == "convert") {
    return quorvel::ConvertCommand({args.begin() + 1, args.end()}, stdout, stderr, {}, browser);
  }
  if (!args.empty() && args[0] == "text") {
    return quorvel::TextCommand({args.begin() + 1, args.end()}, STDIN_FILENO, stdout, stderr, {},
                                browser);
  }
  if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
    std::fputs(quorvel::UsageText().c_str(), stdout);
    return quorvel::kExitOk;
  }
  if (!args.empty() && args[0] == "--version") {
    std::printf("quorvel %s\n", QUORVEL_VERSION);
    return quorvel::kExitOk;
  }
  // Qt's own options (-platform, -style, ...) are the window's business.
  if (args.empty() || args[0].starts_with("-")) return RunWindow(argc, argv);
  std::fprintf(stderr, "quorvel: unknown command %s\n\n%s", args[0].c_str(),
               quorvel::UsageText().c_str());
  return quorvel::kExitBadInput;
}
