// Pages shaped like the ones users save (table layouts, menus hidden by a linked style sheet,
// GBK with and without a declaration, pre blocks, lists, headings, floats, flex, details),
// against what Chromium's document.body.innerText gives for them: each page's .chromium.txt,
// made with scripts/chromium-innertext.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/BuiltinEngine.h"
#include "platform/FileSystem.h"

namespace quorvel {
namespace {

const std::filesystem::path kPages =
    std::filesystem::path(QUORVEL_SOURCE_DIR) / "tests" / "engine" / "pages";

TEST(RealPagesTest, TextAsChromiumRendersIt) {
  int pages = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kPages)) {
    if (entry.path().extension() != ".html") continue;
    ++pages;
    const std::string path = entry.path().string();
    std::filesystem::path expected = entry.path();
    expected.replace_extension(".chromium.txt");
    const SheetFiles files{RealFileSystem(), CodePage::Utf8(), path};
    EXPECT_EQ(PageBodyText(RealFileSystem().ReadFile(path), &files).value_or("<no body>"),
              RealFileSystem().ReadFile(expected.string()))
        << path;
  }
  EXPECT_GE(pages, 3);
}

}  // namespace
}  // namespace quorvel
