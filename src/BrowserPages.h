// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <memory>

#include "cli/SharedOptions.h"
#include "core/PageReader.h"
#include "platform/CodePage.h"

namespace quorvel {

// Page texts read by the browser engine, one page at a time, as the window's wait reads them;
// a page over the time limit raises an error naming it. Verbose writes the pages' console
// messages to stderr. Starts Qt when this process has not.
std::unique_ptr<PageTextSource> MakeBrowserPages(const CodePage& cp,
                                                 const BrowserPagesOptions& options);

}  // namespace quorvel
