// The program: the window without arguments, the command line with them.

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QApplication>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cli/ConvertCommand.h"
#include "cli/TextCommand.h"
#include "cli/Usage.h"
#include "core/PagePool.h"
#include "gui/MainWindow.h"
#include "gui/QtAdapters.h"
#include "gui/WindowTexts.h"
#if QUORVEL_HAVE_BROWSER
#include "BrowserPages.h"
#include "browser/BrowserEnvironment.h"
#endif

namespace {

// A standard descriptor closed when the program starts (`quorvel convert DIR <&-`) reads and
// writes nothing: /dev/null takes its place before any file or pipe can, so that no message
// goes into a file of ours and no worker's pipe lands where exec would close it.
void OpenClosedStandardDescriptors() {
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int null = open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null >= 0 && null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

int RunWindow(int argc, char** argv) {
#if QUORVEL_HAVE_BROWSER
  quorvel::PrepareBrowserEnvironment(false);
#endif
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(quorvel::texts::kApplicationTitle));
  // The desktop entry that an installed program is started from: its name and icon.
  QApplication::setDesktopFileName(QStringLiteral("quorvel"));
  // Qt's own dialogs (the folder picker) in the window's language, Simplified Chinese, whatever
  // the locale: one window speaks one language.
  const quorvel::QtTranslation qtTexts(QLocale(QLocale::Chinese, QLocale::China));
  quorvel::MainWindow window;
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  std::setlocale(LC_ALL, "");
  const std::vector<std::string> args(argv + 1, argv + argc);
  // A page reader of a conversion: started by the program itself, never by hand. Started from
  // the running image, it takes the name of the program's file, not "exe", in lists of processes.
  if (quorvel::IsPageWorkerCall(args)) {
    const char* slash = std::strrchr(argv[0], '/');
    prctl(PR_SET_NAME, slash != nullptr ? slash + 1 : argv[0]);
    return quorvel::RunPageWorker(args);
  }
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
