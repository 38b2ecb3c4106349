// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/Settings.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "platform/StringList.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// Members build in declaration order, so dir and cp exist before at; the lambda holds this, so a
// Config must stay where it was built and is never copied.
struct Config {
  test::TempDir dir;
  CodePage cp = CodePage::Utf8();
  ConfigLocation at{RealFileSystem(), [this] { return dir / "Config.ini"; }, cp};
};

// Loading with no file gives the defaults and creates nothing; the first save then writes a whole
// [Main] section, each key in a fixed order and ended by CRLF.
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

// One stored line, the Settings field it sets (a pointer to member), the value loading must give,
// and the line the save must then contain.
struct ValueCase {
  std::string line;  // the stored line
  std::int32_t Settings::*value;
  std::int32_t loaded;
  std::string saved;  // written back as loaded
};

// Lets gtest show a failing case by its stored line instead of raw bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.line;
}

class SettingsValueTest : public testing::TestWithParam<ValueCase> {};

// The settings keep any number they read; what the window's boxes make of it is theirs.
TEST_P(SettingsValueTest, LoadedAndSavedAsRead) {
  const ValueCase& k = GetParam();
  Config c;
  // The file holds only a [Main] section with the one line, ended by LF.
  c.dir.Write("Config.ini", "[Main]\n" + k.line + "\n");
  const Settings settings = LoadSettings(c.at);
  // The member pointer picks the field, e.g. &Settings::autoDelRow for "AutoDelRow=-5" must read
  // back -5.
  EXPECT_EQ(settings.*k.value, k.loaded);
  SaveSettings(settings, c.at);
  // The saved line is looked for as a whole line anywhere in the file, so the other keys and their
  // order do not matter here.
  StringList lines;
  lines.SetText(c.dir.Read("Config.ini"));
  EXPECT_NE(std::find(lines.Items().begin(), lines.Items().end(), k.saved), lines.Items().end())
      << c.dir.Read("Config.ini");
}

// Numbers outside the boxes' choices (2, -5) and other number forms ("0x1", "$1") load as given;
// text that is not a number loads as the key's default, e.g. "abc" gives 0 for HtmlTotalTxt and
// "x" gives 1 for AutoCall. "autocall=0" shows that keys match regardless of case and that the
// stored spelling is kept on save.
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

// The folder's bytes go into the file unchanged in the location's code page and come back the
// same, checked once for UTF-8 and once for GBK.
TEST(SettingsTest, FolderTextsRoundTripInTheNarrowCodePage) {
  struct Case {
    CodePage cp;
    std::string folder;
  };
  const Case cases[] = {{CodePage::Utf8(), "/\xE7\xBD\x91\xE9\xA1\xB5/\xE4\xB8\xAD\xE6\x96\x87"},
                        {CodePage::Gbk(), "/\xCD\xF8\xD2\xB3/\xD6\xD0\xCE\xC4"}};
  for (const Case& k : cases) {
    test::TempDir dir;
    // The lambda holds dir by reference, which lives as long as this iteration's location.
    const ConfigLocation at{RealFileSystem(), [&] { return dir / "Config.ini"; }, k.cp};
    Settings saved;
    saved.htmlDir = k.folder;
    SaveSettings(saved, at);
    EXPECT_NE(dir.Read("Config.ini").find("HtmlDir=" + k.folder + "\r\n"), std::string::npos);
    EXPECT_EQ(LoadSettings(at).htmlDir, k.folder) << k.cp.name();
  }
}

// A save changes only the value of keys it knows in the [Main] section, found regardless of case
// ("[main]", "htmldir"), keeping their spelling and LF ending; keys not yet there are added with
// CRLF after the section's last line, before its blank line, and comments, unknown keys such as
// Engine and other sections stay as they were.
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

// An environment variable set (or unset) for a test's time.
class ScopedVariable {
 public:
  // The old value is taken before Set, so a variable that was unset is unset again by the
  // destructor rather than set to an empty string.
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    Set(value);
  }
  // Without copies the old value is restored exactly once.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() { Set(old_); }

  // It changes only the process environment, so it is const and a const ScopedVariable can still
  // be reset within the test.
  void Set(const std::optional<std::string>& value) const {
    if (value) {
      setenv(name_, value->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Gives the permission bits, with the setuid, setgid and sticky bits, or 0 when stat fails, so a
// missing folder never equals 0700.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// The exact bytes a save of Changed() writes to a file that did not exist.
const std::string kSavedFile =
    "[Main]\r\nHtmlDir=/site\r\nHtmlEquateTxt=0\r\nHtmlTotalTxt=1\r\nAutoCall=1\r\n"
    "AutoDelRow=0\r\nNaturalOrder=1\r\nMainContent=0\r\n";

// Differs from the defaults in htmlDir, htmlEquateTxt, htmlTotalTxt and naturalOrder, so a load
// returning defaults cannot pass for it.
Settings Changed() {
  Settings settings;
  settings.htmlDir = "/site";
  settings.htmlEquateTxt = 0;
  settings.htmlTotalTxt = 1;
  settings.naturalOrder = 1;
  return settings;
}

// The program in the bin folder it was installed to keeps its settings in the user's config
// home, in folders it makes private to the user; the same file, as a copy elsewhere keeps
// beside it.
TEST(SettingsTest, TheInstalledProgramKeepsItsSettingsInTheConfigHome) {
  test::TempDir dir;
  dir.MakeFolder("bin");
  dir.MakeFolder("home");
  const ScopedVariable xdg("XDG_CONFIG_HOME", dir / "config");
  const ScopedVariable home("HOME", dir / "home");
  // The folder is given with a trailing slash and still counts as the installed bin folder.
  const ConfigLocation installed = ConfigLocation::ForProgram(dir / "bin", dir / "bin/");
  EXPECT_EQ(LoadSettings(installed), Settings());
  EXPECT_FALSE(dir.Exists("config"));  // nothing is made by a read

  SaveSettings(Changed(), installed);
  EXPECT_EQ(dir.Read("config/quorvel/Config.ini"), kSavedFile);
  // Both folders the save made are private to the user.
  EXPECT_EQ(ModeOf(dir / "config"), 0700u);
  EXPECT_EQ(ModeOf(dir / "config/quorvel"), 0700u);
  EXPECT_EQ(LoadSettings(installed), Changed());
  EXPECT_FALSE(dir.Exists("bin/Config.ini"));

  // Without XDG_CONFIG_HOME, or with a relative one, the config home is ~/.config.
  const std::optional<std::string> values[] = {std::nullopt, "", "cfg"};
  // An empty or relative XDG_CONFIG_HOME is treated as if unset; the file is removed after each
  // round so the next round's first load sees defaults again.
  for (const std::optional<std::string>& value : values) {
    xdg.Set(value);
    EXPECT_EQ(LoadSettings(installed), Settings());
    SaveSettings(Changed(), installed);
    EXPECT_EQ(dir.Read("home/.config/quorvel/Config.ini"), kSavedFile);
    EXPECT_EQ(LoadSettings(installed), Changed());
    std::remove((dir / "home/.config/quorvel/Config.ini").c_str());
  }

  // When the program's folder is not the installed bin folder, the file sits beside the program
  // and the config home is left alone.
  const ConfigLocation elsewhere = ConfigLocation::ForProgram(dir / "bin", dir / "usr/bin");
  EXPECT_EQ(LoadSettings(elsewhere), Settings());
  SaveSettings(Changed(), elsewhere);
  EXPECT_EQ(dir.Read("bin/Config.ini"), kSavedFile);
  EXPECT_EQ(LoadSettings(elsewhere), Changed());
  EXPECT_FALSE(dir.Exists("home/.config/quorvel/Config.ini"));
}

// A config home whose folders are missing, however many above it, is made whole as mkdir -p
// makes it: each folder made is private to the user, and those already there keep their modes.
TEST(SettingsTest, TheWholeChainOfAMissingConfigHomeIsMade) {
  test::TempDir dir;
  dir.MakeFolder("bin");
  dir.MakeFolder("home/u");
  // A folder that already exists gets a known mode, so the check that the save leaves it as it was
  // means something.
  ASSERT_EQ(chmod((dir / "home/u").c_str(), 0755), 0);
  // Four folders are missing between home/u and the program's own folder.
  const ScopedVariable xdg("XDG_CONFIG_HOME", dir / "home/u/cfg/x/y");
  const ConfigLocation at = ConfigLocation::ForProgram(dir / "bin", dir / "bin");
  SaveSettings(Changed(), at);
  EXPECT_EQ(dir.Read("home/u/cfg/x/y/quorvel/Config.ini"), kSavedFile);
  EXPECT_EQ(LoadSettings(at), Changed());
  EXPECT_EQ(ModeOf(dir / "home/u"), 0755u);
  for (const char* made :
       {"home/u/cfg", "home/u/cfg/x", "home/u/cfg/x/y", "home/u/cfg/x/y/quorvel"}) {
    EXPECT_EQ(ModeOf(dir / made), 0700u) << made;
  }
}

// A config home that cannot be made loses the settings as any other failed write does: quietly,
// with nothing written anywhere, and the defaults read next time.
TEST(SettingsTest, AConfigHomeThatCannotBeMadeKeepsNothing) {
  struct Case {
    std::string what;
    std::string configHome;  // in the test's folder
    std::string file;        // a file already there
  };
  // Two cases put the config home under a regular file, at different depths; the third puts a
  // regular file where the program's own folder must be made.
  const Case cases[] = {{"under a file", "file/config", "file"},
                        {"under a file two folders up", "file/deeper/config", "file"},
                        {"a file in the program's folder's place", "config", "config/quorvel"}};
  for (const Case& k : cases) {
    test::TempDir dir;
    dir.MakeFolder("bin");
    if (!k.file.empty()) dir.Write(k.file, "kept");
    const ScopedVariable xdg("XDG_CONFIG_HOME", dir / k.configHome);
    const ConfigLocation at = ConfigLocation::ForProgram(dir / "bin", dir / "bin");
    // A save returns no result, so only what it leaves behind is checked: no file, no fallback
    // beside the program, and the blocking file untouched.
    SaveSettings(Changed(), at);
    EXPECT_EQ(LoadSettings(at), Settings()) << k.what;
    EXPECT_FALSE(dir.Exists(k.configHome + "/quorvel/Config.ini")) << k.what;
    EXPECT_FALSE(dir.Exists("bin/Config.ini")) << k.what;
    if (!k.file.empty()) {
      EXPECT_EQ(dir.Read(k.file), "kept") << k.what;
    }
  }
}

}  // namespace
}  // namespace quorvel
