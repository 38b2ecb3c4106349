#include "core/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/StringList.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

struct Config {
  test::TempDir dir;
  CodePage cp = CodePage::Utf8();
  ConfigLocation at{RealFileSystem(), [this] { return dir / "Config.ini"; }, cp};
};

TEST(SettingsTest, FirstStartWithoutAFileThenTheFirstClose) {
  Config c;
  Settings settings = LoadSettings(c.at);
  EXPECT_EQ(settings.htmlDir, "");
  EXPECT_EQ(settings.htmlEquateTxt, 1);
  EXPECT_EQ(settings.htmlTotalTxt, 0);
  EXPECT_EQ(settings.autoCall, 1);
  EXPECT_EQ(settings.autoDelRow, 0);
  EXPECT_EQ(settings.naturalOrder, 0);
  EXPECT_EQ(settings.mainContent, 0);
  EXPECT_FALSE(c.dir.Exists("Config.ini"));
  settings.htmlDir = "/site";
  SaveSettings(settings, c.at);
  EXPECT_EQ(c.dir.Read("Config.ini"),
            "[Main]\r\nHtmlDir=/site\r\nHtmlEquateTxt=1\r\nHtmlTotalTxt=0\r\nAutoCall=1\r\n"
            "AutoDelRow=0\r\nNaturalOrder=0\r\nMainContent=0\r\n");
}

struct ValueCase {
  std::string line;  // the stored line
  std::int32_t Settings::*value;
  std::int32_t loaded;
  std::string saved;  // written back as loaded
};

void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.line;
}

class SettingsValueTest : public testing::TestWithParam<ValueCase> {};

// The settings keep any number they read; what the window's boxes make of it is theirs.
TEST_P(SettingsValueTest, LoadedAndSavedAsRead) {
  const ValueCase& k = GetParam();
  Config c;
  c.dir.Write("Config.ini", "[Main]\n" + k.line + "\n");
  const Settings settings = LoadSettings(c.at);
  EXPECT_EQ(settings.*k.value, k.loaded);
  SaveSettings(settings, c.at);
  StringList lines;
  lines.SetText(c.dir.Read("Config.ini"));
  EXPECT_NE(std::find(lines.Items().begin(), lines.Items().end(), k.saved), lines.Items().end())
      << c.dir.Read("Config.ini");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsValueTest,
    testing::Values(ValueCase{"HtmlEquateTxt=0x1", &Settings::htmlEquateTxt, 1, "HtmlEquateTxt=1"},
                    ValueCase{"HtmlEquateTxt=$1", &Settings::htmlEquateTxt, 1, "HtmlEquateTxt=1"},
                    ValueCase{"HtmlEquateTxt=yes", &Settings::htmlEquateTxt, 1, "HtmlEquateTxt=1"},
                    ValueCase{"HtmlEquateTxt=0", &Settings::htmlEquateTxt, 0, "HtmlEquateTxt=0"},
                    ValueCase{"HtmlTotalTxt=abc", &Settings::htmlTotalTxt, 0, "HtmlTotalTxt=0"},
                    ValueCase{"HtmlTotalTxt=", &Settings::htmlTotalTxt, 0, "HtmlTotalTxt=0"},
                    ValueCase{"HtmlTotalTxt=1", &Settings::htmlTotalTxt, 1, "HtmlTotalTxt=1"},
                    ValueCase{"HtmlTotalTxt=2", &Settings::htmlTotalTxt, 2, "HtmlTotalTxt=2"},
                    ValueCase{"AutoDelRow=-5", &Settings::autoDelRow, -5, "AutoDelRow=-5"},
                    ValueCase{"AutoCall=2", &Settings::autoCall, 2, "AutoCall=2"},
                    ValueCase{"AutoCall=1", &Settings::autoCall, 1, "AutoCall=1"},
                    ValueCase{"AutoCall=x", &Settings::autoCall, 1, "AutoCall=1"},
                    ValueCase{"autocall=0", &Settings::autoCall, 0, "autocall=0"},
                    ValueCase{"NaturalOrder=1", &Settings::naturalOrder, 1, "NaturalOrder=1"},
                    ValueCase{"NaturalOrder=0", &Settings::naturalOrder, 0, "NaturalOrder=0"},
                    ValueCase{"NaturalOrder=x", &Settings::naturalOrder, 0, "NaturalOrder=0"},
                    ValueCase{"MainContent=1", &Settings::mainContent, 1, "MainContent=1"},
                    ValueCase{"MainContent=0", &Settings::mainContent, 0, "MainContent=0"},
                    ValueCase{"MainContent=2", &Settings::mainContent, 2, "MainContent=2"}),
    test::CaseName());

TEST(SettingsTest, FolderTextsRoundTripInTheNarrowCodePage) {
  struct Case {
    CodePage cp;
    std::string folder;
  };
  const Case cases[] = {{CodePage::Utf8(), "/\xE7\xBD\x91\xE9\xA1\xB5/\xE4\xB8\xAD\xE6\x96\x87"},
                        {CodePage::Gbk(), "/\xCD\xF8\xD2\xB3/\xD6\xD0\xCE\xC4"}};
  for (const Case& k : cases) {
    test::TempDir dir;
    const ConfigLocation at{RealFileSystem(), [&] { return dir / "Config.ini"; }, k.cp};
    Settings saved;
    saved.htmlDir = k.folder;
    SaveSettings(saved, at);
    EXPECT_NE(dir.Read("Config.ini").find("HtmlDir=" + k.folder + "\r\n"), std::string::npos);
    EXPECT_EQ(LoadSettings(at).htmlDir, k.folder) << k.cp.name();
  }
}

TEST(SettingsTest, OtherLinesAndSectionsSurviveASave) {
  Config c;
  c.dir.Write("Config.ini",
              "; kept\n[Window]\nLeft=10\n[main]\nhtmldir=/old\nEngine=browser\n\n[Last]\nX=1\n");
  Settings settings = LoadSettings(c.at);
  EXPECT_EQ(settings.htmlDir, "/old");
  settings.htmlDir = "/new";
  SaveSettings(settings, c.at);
  EXPECT_EQ(c.dir.Read("Config.ini"),
            "; kept\n[Window]\nLeft=10\n[main]\nhtmldir=/new\nEngine=browser\n"
            "HtmlEquateTxt=1\r\nHtmlTotalTxt=0\r\nAutoCall=1\r\nAutoDelRow=0\r\nNaturalOrder=0\r\n"
            "MainContent=0\r\n\n[Last]\nX=1\n");
}

}  // namespace
}  // namespace quorvel
