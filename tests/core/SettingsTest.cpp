#include "core/Settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/StringList.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// The window's controls as they are when it opens: chk3 checked, the other boxes not.
class Controls final : public SettingsControls {
 public:
  std::string folder;
  OptionBoxModel boxes[5] = {OptionBoxModel(false), OptionBoxModel(false), OptionBoxModel(true),
                             OptionBoxModel(false), OptionBoxModel(false)};

  std::string FolderText() override { return folder; }
  void SetFolderText(const std::string& text) override { folder = text; }
  OptionBox& chk1() override { return boxes[0]; }
  OptionBox& chk2() override { return boxes[1]; }
  OptionBox& chk3() override { return boxes[2]; }
  OptionBox& chkAutoDelRow() override { return boxes[3]; }
  OptionBox& chkNaturalOrder() override { return boxes[4]; }
};

struct Config {
  test::TempDir dir;
  CodePage cp = CodePage::Utf8();
  ConfigLocation at{RealFileSystem(), [this] { return dir / "Config.ini"; }, cp};
};

TEST(SettingsTest, FirstStartWithoutAFileThenTheFirstClose) {
  Config c;
  Controls controls;
  LoadSettings(controls, c.at);
  EXPECT_EQ(controls.folder, "");
  EXPECT_TRUE(controls.boxes[0].Checked());
  EXPECT_FALSE(controls.boxes[1].Checked());
  EXPECT_TRUE(controls.boxes[2].Checked());
  EXPECT_FALSE(controls.boxes[3].Checked());
  EXPECT_FALSE(controls.boxes[4].Checked());
  EXPECT_FALSE(c.dir.Exists("Config.ini"));
  controls.folder = "/site";
  SaveSettings(controls, c.at);
  EXPECT_EQ(c.dir.Read("Config.ini"),
            "[Main]\r\nHtmlDir=/site\r\nHtmlEquateTxt=1\r\nHtmlTotalTxt=0\r\nAutoCall=1\r\n"
            "AutoDelRow=0\r\nNaturalOrder=0\r\n");
}

struct LoadCase {
  std::string line;  // the stored line
  int box;           // 0 chk1, 1 chk2, 2 chk3, 3 chkAutoDelRow, 4 chkNaturalOrder
  bool checked;
  std::int32_t tag;
  std::string saved;  // written back at close without a click
};

void PrintTo(const LoadCase& c, std::ostream* os) {
  *os << c.line;
}

class SettingsLoadTest : public testing::TestWithParam<LoadCase> {};

TEST_P(SettingsLoadTest, NetEffectOfALoadOnABox) {
  const LoadCase& k = GetParam();
  Config c;
  c.dir.Write("Config.ini", "[Main]\n" + k.line + "\n");
  Controls controls;
  LoadSettings(controls, c.at);
  EXPECT_EQ(controls.boxes[k.box].Checked(), k.checked);
  EXPECT_EQ(controls.boxes[k.box].Tag(), k.tag);
  SaveSettings(controls, c.at);
  StringList lines;
  lines.SetText(c.dir.Read("Config.ini"));
  EXPECT_NE(std::find(lines.Items().begin(), lines.Items().end(), k.saved), lines.Items().end())
      << c.dir.Read("Config.ini");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SettingsLoadTest,
    testing::Values(LoadCase{"HtmlEquateTxt=0x1", 0, true, 1, "HtmlEquateTxt=1"},
                    LoadCase{"HtmlEquateTxt=$1", 0, true, 1, "HtmlEquateTxt=1"},
                    LoadCase{"HtmlEquateTxt=yes", 0, true, 1, "HtmlEquateTxt=1"},
                    LoadCase{"HtmlEquateTxt=0", 0, false, 0, "HtmlEquateTxt=0"},
                    LoadCase{"HtmlTotalTxt=abc", 1, false, 0, "HtmlTotalTxt=0"},
                    LoadCase{"HtmlTotalTxt=", 1, false, 0, "HtmlTotalTxt=0"},
                    LoadCase{"HtmlTotalTxt=1", 1, true, 1, "HtmlTotalTxt=1"},
                    // A value other than 0 and 1 stays in the Tag of a box that stays unchecked.
                    LoadCase{"HtmlTotalTxt=2", 1, false, 2, "HtmlTotalTxt=2"},
                    LoadCase{"AutoDelRow=-5", 3, false, -5, "AutoDelRow=-5"},
                    // chk3 opens checked: the change runs the click handler, which sets 0.
                    LoadCase{"AutoCall=2", 2, false, 0, "AutoCall=0"},
                    LoadCase{"AutoCall=1", 2, true, 1, "AutoCall=1"},
                    LoadCase{"autocall=0", 2, false, 0, "autocall=0"},
                    LoadCase{"NaturalOrder=1", 4, true, 1, "NaturalOrder=1"},
                    LoadCase{"NaturalOrder=0", 4, false, 0, "NaturalOrder=0"},
                    LoadCase{"NaturalOrder=x", 4, false, 0, "NaturalOrder=0"}),
    test::CaseName());

TEST(SettingsTest, AClickPutsTheTagInStepWithTheBox) {
  OptionBoxModel box(false);
  box.SetTag(2);
  box.SetChecked(false);
  EXPECT_EQ(box.Tag(), 2);  // no change of state, no click
  box.SetChecked(true);
  EXPECT_EQ(box.Tag(), 1);
  box.SetChecked(false);
  EXPECT_EQ(box.Tag(), 0);
}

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
    Controls saved;
    saved.folder = k.folder;
    SaveSettings(saved, at);
    EXPECT_NE(dir.Read("Config.ini").find("HtmlDir=" + k.folder + "\r\n"), std::string::npos);
    Controls loaded;
    LoadSettings(loaded, at);
    EXPECT_EQ(loaded.folder, k.folder) << k.cp.name();
  }
}

TEST(SettingsTest, OtherLinesAndSectionsSurviveASave) {
  Config c;
  c.dir.Write("Config.ini",
              "; kept\n[Window]\nLeft=10\n[main]\nhtmldir=/old\nEngine=browser\n\n[Last]\nX=1\n");
  Controls controls;
  LoadSettings(controls, c.at);
  EXPECT_EQ(controls.folder, "/old");
  controls.folder = "/new";
  SaveSettings(controls, c.at);
  EXPECT_EQ(c.dir.Read("Config.ini"),
            "; kept\n[Window]\nLeft=10\n[main]\nhtmldir=/new\nEngine=browser\n"
            "HtmlEquateTxt=1\r\nHtmlTotalTxt=0\r\nAutoCall=1\r\nAutoDelRow=0\r\nNaturalOrder=0\r\n"
            "\n[Last]\nX=1\n");
}

}  // namespace
}  // namespace quorvel
