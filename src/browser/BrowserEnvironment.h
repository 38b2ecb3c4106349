// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

namespace quorvel {

// Prepares the process for the browser engine before Qt starts: as root, where Chromium's
// sandbox cannot run, without the sandbox; for runs without a window, off screen when there is
// no display, and, unless verbose, without Qt's and Chromium's set-up reports. Settings the
// user made stay.
void PrepareBrowserEnvironment(bool windowless, bool verbose = false);

}  // namespace quorvel
