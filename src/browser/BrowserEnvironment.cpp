// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "browser/BrowserEnvironment.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <cstdlib>

namespace quorvel {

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

}  // namespace quorvel
