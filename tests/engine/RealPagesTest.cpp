// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

// Pages against what Chromium's document.body.innerText gives for them: each page's
// .chromium.txt, made with scripts/chromium-innertext (and .no-scripts.chromium.txt, made with
// its --no-scripts, for the page read with scripting off). In pages/, pages shaped like the ones
// users save (table layouts, menus hidden by a linked style sheet, GBK with and without a
// declaration, pre blocks, lists, headings, floats, flex, details); in chromium/, one small page
// for each way real pages showed our text to differ from the browser's.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/BuiltinEngine.h"
#include "platform/FileSystem.h"

namespace quorvel {
namespace {

const std::filesystem::path kEngineTests =
    std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests" / "engine";

// The text of every page in folder against its .chromium.txt, and, where it has one, the text
// read with scripting off against its .no-scripts.chromium.txt; the number of pages.
int ExpectChromiumsText(const std::filesystem::path& folder) {
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    const std::string path = entry.path().string();
    const SheetFiles files{RealFileSystem(), CodePage::Utf8(), path};
    const std::string bytes = RealFileSystem().ReadFile(path);
    std::filesystem::path expected = entry.path();
    expected.replace_extension(".chromium.txt");
    EXPECT_EQ(PageBodyText(bytes, &files).value_or("<no body>"),
              RealFileSystem().ReadFile(expected.string()))
        << path;
    expected = entry.path();
    expected.replace_extension(".no-scripts.chromium.txt");
    if (std::filesystem::exists(expected)) {
      EXPECT_EQ(PageBodyText(bytes, &files, false).value_or("<no body>"),
                RealFileSystem().ReadFile(expected.string()))
          << path << " without scripts";
    }
  }
  return pages;
}

TEST(RealPagesTest, TextAsChromiumRendersIt) {
  EXPECT_GE(ExpectChromiumsText(kEngineTests / "pages"), 3);
  EXPECT_GE(ExpectChromiumsText(kEngineTests / "chromium"), 9);
}

}  // namespace
}  // namespace quorvel
