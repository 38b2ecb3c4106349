// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// The desktop program: the window without arguments, the command line with them, with the
// browser engine. The command line's own program hands it the calls that need them.

#include <QApplication>
#include <QtGlobal>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/CommandLine.h"
#include "core/PageWorkerProgram.h"
#include "gui/MainWindow.h"
#include "gui/QtAdapters.h"
#include "gui/WindowTexts.h"
#include "platform/Ascii.h"
#if QUORVEL_HAVE_BROWSER
#include "BrowserPages.h"
#include "browser/BrowserEnvironment.h"
#endif

namespace {

// Whether one of the platforms that QT_QPA_PLATFORM lists ("wayland;xcb", each perhaps with
// ":options") shows windows without a display server.
bool PlatformNeedsNoDisplay(std::string_view platforms) {
  constexpr std::string_view kWithoutDisplay[] = {"offscreen", "minimal", "minimalegl",  "eglfs",
                                                  "linuxfb",   "vnc",     "vkkhrdisplay"};
  while (!platforms.empty()) {
    const std::size_t end = std::min(platforms.find(';'), platforms.size());
    const std::string_view platform = platforms.substr(0, std::min(platforms.find(':'), end));
    for (const std::string_view name : kWithoutDisplay) {
      if (quorvel::SameTextAscii(platform, name)) return true;  // as Qt matches them
    }
    platforms.remove_prefix(std::min(end + 1, platforms.size()));
  }
  return false;
}

// Whether the environment variable is set to something.
bool HasValue(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Qt's handler of its messages, while PlatformFailed stands in for it.
QtMessageHandler gQtMessages = nullptr;

// Qt ends a program whose platform plugin cannot start with abort(), a crash to the shell:
// while the window's application is made, that fatal message ends it as a plain error instead.
void PlatformFailed(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    gQtMessages(type, context, message);
    return;
  }
  std::string why = "Qt's platform plugin could not start";
  if (HasValue("QT_QPA_PLATFORM")) {
    why += std::string(" (QT_QPA_PLATFORM=") + std::getenv("QT_QPA_PLATFORM") + ")";
  }
  std::fprintf(stderr, "quorvel: cannot open the window: %s\n", why.c_str());
  std::fflush(nullptr);
  _exit(quorvel::kExitBadInput);
}

int RunWindow(int argc, char** argv, const std::string& workerProgram) {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (!HasValue("DISPLAY") && !HasValue("WAYLAND_DISPLAY") &&
      !PlatformNeedsNoDisplay(platform != nullptr ? platform : "")) {
    std::fputs("quorvel: cannot open the window: no display\n", stderr);
    return quorvel::kExitBadInput;
  }
#if QUORVEL_HAVE_BROWSER
  quorvel::PrepareBrowserEnvironment(false);
#endif
  gQtMessages = qInstallMessageHandler(PlatformFailed);
  QApplication app(argc, argv);
  qInstallMessageHandler(gQtMessages);
  QApplication::setApplicationName(QString::fromUtf8(quorvel::texts::kApplicationTitle));
  // The desktop entry that an installed program is started from: its name and icon.
  QApplication::setDesktopFileName(QStringLiteral("quorvel"));
  // Qt's own dialogs (the folder picker) in the window's language, Simplified Chinese, whatever
  // the locale: one window speaks one language.
  const quorvel::QtTranslation qtTexts(QLocale(QLocale::Chinese, QLocale::China));
  quorvel::MainWindow::Environment environment;
  environment.workerProgram = workerProgram;
  quorvel::MainWindow window(std::move(environment));
  window.show();
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (const std::optional<int> worker = quorvel::StartProgram(args)) return *worker;
  // Found and held from the start: what an upgrade puts in its place later is not this version's.
  const quorvel::PageWorkerProgram workers;
  // Only a call without arguments opens the window: a mistyped option would otherwise open it,
  // and Qt's own options would be the window's.
  if (args.empty()) return RunWindow(argc, argv, workers.executable());
#if QUORVEL_HAVE_BROWSER
  const quorvel::BrowserPagesFactory browser = quorvel::MakeBrowserPages;
#else
  const quorvel::BrowserPagesFactory browser;
#endif
  return quorvel::EndWith(quorvel::RunCommandLine(args, workers.executable(), browser));
}
