// SPDX-FileCopyrightText: 2026 The Quorvel developers
// SPDX-License-Identifier: Apache-2.0

#include "core/ConfigIni.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/Path.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quorvel {
namespace {

// A temporary folder with a ConfigLocation whose path lambda names Config.ini inside it, UTF-8 by
// default. The lambda captures this, so a Config must stay where it was built; each test builds
// its own, so no file carries over between tests.
struct Config {
  test::TempDir dir;
  CodePage cp = CodePage::Utf8();
  ConfigLocation at{RealFileSystem(), [this] { return dir / "Config.ini"; }, cp};
  // Returns the file's raw bytes, so tests can check line endings and exact layout, not just
  // values.
  std::string Text() const { return dir.Read("Config.ini"); }
};

// value is nullopt where ParseConfigInteger must reject the text.
struct IntegerCase {
  std::string text;
  std::optional<std::int32_t> value;
};

void PrintTo(const IntegerCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

class ParseConfigIntegerTest : public testing::TestWithParam<IntegerCase> {};

TEST_P(ParseConfigIntegerTest, ReadsTheIntegerForms) {
  EXPECT_EQ(ParseConfigInteger(GetParam().text), GetParam().value);
}

// Decimal allows leading blanks, an optional sign and digits within the signed 32-bit range.
// Hexadecimal comes after 0x, 0X, $, x or X and takes all 32 bits, so $FFFFFFFF is -1 and
// $80000000 is INT32_MIN, while $100000000 is rejected. A sign or blanks may come before $ but not
// before 0x. Trailing blanks or letters make the whole text invalid.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseConfigIntegerTest,
    testing::Values(IntegerCase{"1", 1}, IntegerCase{"0", 0}, IntegerCase{"  42", 42},
                    IntegerCase{"+7", 7}, IntegerCase{"-7", -7},
                    IntegerCase{"2147483647", 2147483647}, IntegerCase{"-2147483648", INT32_MIN},
                    IntegerCase{"2147483648", std::nullopt},
                    IntegerCase{"-2147483649", std::nullopt}, IntegerCase{"0x1", 1},
                    IntegerCase{"0X1F", 31}, IntegerCase{"$1", 1}, IntegerCase{"x10", 16},
                    IntegerCase{"X10", 16}, IntegerCase{"-$1", -1}, IntegerCase{" $ff", 255},
                    IntegerCase{"$FFFFFFFF", -1}, IntegerCase{"$80000000", INT32_MIN},
                    IntegerCase{"$100000000", std::nullopt}, IntegerCase{"0x", std::nullopt},
                    IntegerCase{"$", std::nullopt}, IntegerCase{" 0x1", std::nullopt},
                    IntegerCase{"-0x1", std::nullopt}, IntegerCase{"", std::nullopt},
                    IntegerCase{" ", std::nullopt}, IntegerCase{"abc", std::nullopt},
                    IntegerCase{"yes", std::nullopt}, IntegerCase{"1 ", std::nullopt},
                    IntegerCase{"1a", std::nullopt}, IntegerCase{"+", std::nullopt},
                    IntegerCase{"--1", std::nullopt}),
    test::CaseName());

// A missing file, section or key is not an error: the caller's default comes back.
TEST(ConfigIniTest, AMissingFileSectionOrKeyGivesTheDefault) {
  Config c;
  EXPECT_EQ(ReadConfigString("Main", "HtmlDir", "def", c.at), "def");
  EXPECT_EQ(ReadConfigInteger("Main", "HtmlEquateTxt", 1, c.at), 1);
  // HtmlDir exists only under another section, so it must not be found for Main.
  c.dir.Write("Config.ini", "[Other]\nHtmlDir=x\n[Main]\nA=1\n");
  EXPECT_EQ(ReadConfigString("Main", "HtmlDir", "def", c.at), "def");
  // Section and key names match without regard to case: main and a find Main's A.
  EXPECT_EQ(ReadConfigString("main", "a", "def", c.at), "1");
  // Reading here leaves no Config.ini.bak beside the file.
  EXPECT_FALSE(c.dir.Exists("Config.ini.bak"));
}

// Writing to a missing file creates it, and both keys land under one Main section in the order
// written.
TEST(ConfigIniTest, ValuesRoundTrip) {
  Config c;
  WriteConfigString("Main", "HtmlDir", "/\xE4\xB8\xAD\xE6\x96\x87/site", c.at);
  WriteConfigInteger("Main", "Number", -12, c.at);
  EXPECT_EQ(ReadConfigString("Main", "HtmlDir", "", c.at), "/\xE4\xB8\xAD\xE6\x96\x87/site");
  EXPECT_EQ(ReadConfigInteger("Main", "Number", 0, c.at), -12);
  // Lines end in CRLF, the UTF-8 bytes are written unchanged, and no blank surrounds the equals
  // sign.
  EXPECT_EQ(c.Text(), "[Main]\r\nHtmlDir=/\xE4\xB8\xAD\xE6\x96\x87/site\r\nNumber=-12\r\n");
}

TEST(ConfigIniTest, LongTextsAreCutTo2047BytesOnACharacterBoundary) {
  struct Case {
    CodePage cp;
    std::string prefix;     // puts byte 2047 inside a character
    std::string character;  // 中
    std::size_t expected;
  };
  // Each value is filled past 3000 bytes, and the expected result is its longest prefix of at most
  // 2047 bytes that ends between characters. In UTF-8, 2 prefix bytes followed by 3-byte
  // characters end at 2+3k, giving 2045 (k = 681), since 2048 exceeds the limit. In GBK, 2-byte
  // characters end at even offsets, giving 2046. Single-byte x gives exactly 2047.
  const Case cases[] = {{CodePage::Utf8(), "ab", "\xE4\xB8\xAD", 2045},
                        {CodePage::Gbk(), "", "\xD6\xD0", 2046},
                        {CodePage::Utf8(), "", "x", 2047}};
  for (const Case& k : cases) {
    test::TempDir dir;
    // The code page comes from the case, so the cut is measured in that code page's characters.
    const ConfigLocation at{RealFileSystem(), [&] { return dir / "Config.ini"; }, k.cp};
    std::string value = k.prefix;
    while (value.size() < 3000) value += k.character;
    WriteConfigString("Main", "HtmlDir", value, at);
    EXPECT_EQ(ReadConfigString("Main", "HtmlDir", "", at), value.substr(0, k.expected))
        << k.cp.name();
  }
}

// chmod 0555 on the file, then on the folder, takes away write permission. Both kinds of write
// must then leave the bytes as they were, and the old value must stay readable.
TEST(ConfigIniTest, AReadOnlyFileOrFolderKeepsWhatItHeld) {
  for (const bool folder : {false, true}) {
    Config c;
    const std::string before = "[Main]\r\nHtmlDir=/old\r\n";
    c.dir.Write("Config.ini", before);
    ASSERT_EQ(chmod((folder ? c.dir.path() : c.dir / "Config.ini").c_str(), 0555), 0);
    WriteConfigString("Main", "HtmlDir", "/new", c.at);
    WriteConfigInteger("Main", "HtmlEquateTxt", 0, c.at);
    EXPECT_EQ(c.Text(), before) << (folder ? "folder" : "file");
    EXPECT_EQ(ReadConfigString("Main", "HtmlDir", "", c.at), "/old");
    // Gives the folder its write bit back, since removing the file afterwards needs write
    // permission on its folder.
    chmod(c.dir.path().c_str(), 0755);
  }
}

// A folder may hold a line break; written as it is, it would turn the keys after it into
// other lines. It is not written, as if the write had failed.
TEST(ConfigIniTest, AValueWithALineBreakIsNotWritten) {
  // Each value holds LF, CRLF or a lone CR. With no file, nothing is created. With a file present,
  // it is left byte for byte, and HtmlEquateTxt still reads 1.
  for (const std::string value : {"/a\nHtmlEquateTxt=0", "/a\r\n", "/a\rb"}) {
    Config c;
    WriteConfigString("Main", "HtmlDir", value, c.at);
    EXPECT_FALSE(c.dir.Exists("Config.ini")) << testing::PrintToString(value);
    const std::string before = "[Main]\r\nHtmlDir=/old\r\nHtmlEquateTxt=1\r\n";
    c.dir.Write("Config.ini", before);
    WriteConfigString("Main", "HtmlDir", value, c.at);
    EXPECT_EQ(c.Text(), before) << testing::PrintToString(value);
    EXPECT_EQ(ReadConfigString("Main", "HtmlDir", "", c.at), "/old");
    EXPECT_EQ(ReadConfigInteger("Main", "HtmlEquateTxt", 5, c.at), 1);
  }
}

// Each value must read back exactly, surrounding blanks and double or single quotes included;
// c.Text() is printed on failure to show how the value was stored.
TEST(ConfigIniTest, AFolderWithBlanksOrQuotesAroundItReadsBack) {
  for (const std::string value : {" /site ", "\"/site\"", "'x'"}) {
    Config c;
    WriteConfigString("Main", "HtmlDir", value, c.at);
    EXPECT_EQ(ReadConfigString("Main", "HtmlDir", "", c.at), value) << c.Text();
  }
}

TEST(ConfigIniTest, AFileThatCannotBeReadIsNeitherReadNorReplaced) {
  Config c;
  // With a folder in the file's place, reading gives the default 5, and a write of 1 leaves
  // nothing that a later read finds.
  c.dir.MakeFolder("Config.ini");  // a folder where the file should be
  EXPECT_EQ(ReadConfigInteger("Main", "A", 5, c.at), 5);
  WriteConfigInteger("Main", "A", 1, c.at);
  EXPECT_EQ(ReadConfigInteger("Main", "A", 5, c.at), 5);
}

TEST(ConfigIniTest, ThePathIsFormedForEveryCallAndNeverTheWorkingFolder) {
  Config c;
  int calls = 0;
  // The lambda counts its calls. One write and one read give exactly 2, so the path is formed anew
  // for each call rather than kept.
  const ConfigLocation counting{RealFileSystem(),
                                [&] {
                                  ++calls;
                                  return c.dir / "Config.ini";
                                },
                                c.cp};
  WriteConfigInteger("Main", "A", 1, counting);
  ReadConfigInteger("Main", "A", 0, counting);
  EXPECT_EQ(calls, 2);
  // The tests' program is not in the bin folder of the install prefix: its settings are
  // beside it.
  const std::string real = ConfigLocation::Program().path();
  // Program() resolves to Config.ini in the canonical folder of the running executable, and its
  // makeFolders is false.
  EXPECT_EQ(real, path::Canonical(path::ExecutableFolder()) + "/Config.ini");
  EXPECT_FALSE(ConfigLocation::Program().makeFolders);
}

TEST(ConfigIniTest, TheInstalledDesktopProgramKeepsTheInstalledProgramsSettings) {
  // When the first argument matches the third, apart from a trailing slash, the second comes back
  // instead; otherwise the first is returned as given.
  EXPECT_EQ(SettingsProgramFolder("/usr/lib/quorvel", "/usr/bin", "/usr/lib/quorvel"), "/usr/bin");
  EXPECT_EQ(SettingsProgramFolder("/usr/lib/quorvel/", "/usr/bin", "/usr/lib/quorvel"), "/usr/bin");
  // Copies elsewhere, the desktop program beside the program, keep their own.
  EXPECT_EQ(SettingsProgramFolder("/opt/q", "/usr/bin", "/usr/lib/quorvel"), "/opt/q");
  EXPECT_EQ(SettingsProgramFolder("/usr/bin", "/usr/bin", "/usr/lib/quorvel"), "/usr/bin");
  // With the first and third arguments empty, the empty first argument comes back.
  EXPECT_EQ(SettingsProgramFolder("", "/usr/bin", ""), "");
}

// The four inputs of ConfigFilePath and the path it must return; an empty expected value means
// there is no place for the settings.
struct PlaceCase {
  std::string programFolder;
  std::string installedBin;
  std::string xdgConfigHome;
  std::string home;
  std::string expected;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
  *os << c.programFolder << " " << c.installedBin << " " << c.xdgConfigHome << " " << c.home;
}

class ConfigFilePathTest : public testing::TestWithParam<PlaceCase> {};

TEST_P(ConfigFilePathTest, BesideAProgramElsewhereInTheConfigHomeOfTheInstalledOne) {
  const PlaceCase& c = GetParam();
  EXPECT_EQ(ConfigFilePath(c.programFolder, c.installedBin, c.xdgConfigHome, c.home), c.expected);
}

// A program folder equal to installed bin, slashes aside, selects the config home. That is
// xdgConfigHome if it is absolute, otherwise home/.config, each followed by quorvel/Config.ini.
// Relative values are ignored; with no absolute folder left, or with an empty program folder, the
// result is empty. Any other folder gets Config.ini joined with one slash. Example: /usr/bin/ with
// an empty xdgConfigHome and home /home/a/ gives /home/a/.config/quorvel/Config.ini.
INSTANTIATE_TEST_SUITE_P(
    Table, ConfigFilePathTest,
    testing::Values(
        // A copy anywhere else keeps its settings beside it, whatever the environment says.
        PlaceCase{"/opt/q/", "/usr/bin", "/home/a/.cfg", "/home/a", "/opt/q/Config.ini"},
        PlaceCase{"/opt/q", "/usr/bin", "", "", "/opt/q/Config.ini"},
        PlaceCase{"/usr/local/bin/", "/usr/bin", "", "/home/a", "/usr/local/bin/Config.ini"},
        PlaceCase{"/usr/bin/q/", "/usr/bin", "", "/home/a", "/usr/bin/q/Config.ini"},
        PlaceCase{"/usr/", "/usr/bin", "", "/home/a", "/usr/Config.ini"},
        PlaceCase{"/", "/usr/bin", "", "/home/a", "/Config.ini"},
        // The installed program: the config home.
        PlaceCase{"/usr/bin/", "/usr/bin", "/home/a/.cfg", "/home/a",
                  "/home/a/.cfg/quorvel/Config.ini"},
        PlaceCase{"/usr/bin", "/usr/bin/", "/home/a/.cfg/", "/home/a",
                  "/home/a/.cfg/quorvel/Config.ini"},
        PlaceCase{"/usr/bin/", "/usr/bin", "", "/home/a", "/home/a/.config/quorvel/Config.ini"},
        PlaceCase{"/usr/bin/", "/usr/bin", "", "/home/a/", "/home/a/.config/quorvel/Config.ini"},
        PlaceCase{"/usr/bin/", "/usr/bin", "cfg", "/home/a", "/home/a/.config/quorvel/Config.ini"},
        PlaceCase{"/usr/bin/", "/usr/bin", "./cfg", "/root", "/root/.config/quorvel/Config.ini"},
        PlaceCase{"/usr/bin/", "/usr/bin", "/", "/home/a", "/quorvel/Config.ini"},
        PlaceCase{"/usr/bin/", "/usr/bin", "", "/", "/.config/quorvel/Config.ini"},
        PlaceCase{"/opt/q/bin/", "/opt/q/bin", "", "/home/a", "/home/a/.config/quorvel/Config.ini"},
        // No folder to keep them in: none, never the working folder.
        PlaceCase{"/usr/bin/", "/usr/bin", "", "", ""},
        PlaceCase{"/usr/bin/", "/usr/bin", "cfg", "home", ""},
        PlaceCase{"", "/usr/bin", "/home/a/.cfg", "/home/a", ""},
        PlaceCase{"", "", "/home/a/.cfg", "/home/a", ""}),
    test::CaseName());

}  // namespace
}  // namespace quorvel
