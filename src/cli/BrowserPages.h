#pragma once

#include <chrono>
#include <memory>

#include "core/PageReader.h"
#include "platform/CodePage.h"

namespace quorvel {

// Prepares the process for the browser engine before Qt starts: as root, where Chromium's
// sandbox cannot run, without the sandbox; for runs without a window, off screen when there is
// no display, and, unless verbose, without Qt's and Chromium's set-up reports. Settings the
// user made stay.
void PrepareBrowserEnvironment(bool windowless, bool verbose = false);

// Page texts read by the browser engine, one page at a time, as the window's wait reads them;
// a page over the time limit (zero: none) raises an error naming it. Verbose writes the pages'
// console messages to stderr. Starts Qt when this process has not.
std::unique_ptr<PageTextSource> MakeBrowserPages(const CodePage& cp,
                                                 std::chrono::milliseconds pageTimeout,
                                                 bool verbose);

}  // namespace quorvel
