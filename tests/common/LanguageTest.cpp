#include "common/Language.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Folders.h"
#include "platform/PeStringTable.h"
#include "support/LanguageLibrary.h"
#include "support/TempDir.h"

namespace {

std::string CurrentDir() {
  char buf[PATH_MAX];
  return getcwd(buf, sizeof buf) ? buf : "";
}

void Write(const std::string& Path, const std::string& Text) { std::ofstream(Path, std::ios::binary) << Text; }

std::string Repeat(const std::string& S, int N) {
  std::string out;
  for (int i = 0; i < N; ++i) out += S;
  return out;
}

// A program folder "prog/" inside a temporary folder that serves as its parent, and a separate
// settings folder standing in for the Windows folder.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Root_ = std::filesystem::canonical(Dir_.Path()).string() + "/";
    Prog_ = Root_ + "prog/";
    Sys_ = Root_ + "sys/";
    std::filesystem::create_directory(Prog_);
    std::filesystem::create_directory(Sys_);
    Platform::SetProgramFolder(Prog_);
    setenv("QUORVEL_SYSTEM_DIR", Sys_.c_str(), 1);
    unsetenv("QUORVEL_ANSI_CODEPAGE");
  }
  void TearDown() override {
    ClearLanguageState();
    Platform::SetProgramFolder("");
    Platform::SetFreeSpaceQuery(nullptr);
    unsetenv("QUORVEL_SYSTEM_DIR");
    unsetenv("QUORVEL_ANSI_CODEPAGE");
    ASSERT_EQ(chdir(SavedDir_.c_str()), 0);
  }

  static void NoFreeSpace() {
    Platform::SetFreeSpaceQuery([]() -> std::optional<uint64_t> { return 0; });
  }

  const std::string SavedDir_ = CurrentDir();
  TTempDir Dir_;
  std::string Root_, Prog_, Sys_;
};

}  // namespace

TEST_F(LanguageTest, StartupSetsTheFoldersAndTheLanguageSlots) {
  ASSERT_TRUE(StartupStuff());
  EXPECT_EQ(BootupPath, Prog_);
  EXPECT_EQ(BootupParentPath, Root_);
  EXPECT_EQ(WindowsPath, Sys_);
  EXPECT_EQ(CurrentDir() + "/", Prog_);
  EXPECT_EQ(ConfigPath, Prog_);  // looked for and not found
  EXPECT_EQ(XLanguage, 0);
  EXPECT_EQ(HResourceDLL, nullptr);

  const struct {
    int Slot;
    std::string Name;
  } slots[] = {
      {0, "English"},          {1, "Arabic"},  {2, "B"},         {3, "Chinese Traditional"},
      {5, "English"},          {8, "Finnish"}, {10, "Japanese"}, {12, "Chinese Simplified"},
      {13, "M"},               {14, "N"},      {16, "Portugu\xEAs"}, {23, "Swedish"},
      {24, "X"},               {26, "Z"},
  };
  for (const auto& s : slots) EXPECT_EQ(LanguageNames[s.Slot], s.Name + '\0') << s.Slot;
}

TEST_F(LanguageTest, AProgramFolderAtTheRootIsItsOwnParent) {
  Platform::SetProgramFolder("/");
  ASSERT_TRUE(StartupStuff());
  EXPECT_EQ(BootupPath, "/");
  EXPECT_EQ(BootupParentPath, "/");
  EXPECT_EQ(CurrentDir(), "/");
}

TEST_F(LanguageTest, StartupThrowsWhenTheProgramFolderCannotBeMadeCurrent) {
  Platform::SetProgramFolder(Root_ + "gone/");
  EXPECT_THROW(StartupStuff(), std::system_error);
}

TEST_F(LanguageTest, LanguageLinesSelectASlot) {
  const struct {
    const char* File;
    int32_t Slot;
  } cases[] = {
      {"LANGUAGE=German\r\n", 7},
      {"language=  german \t\r\n", 7},
      {"LaNgUaGe=\x01GERMAN\x1F", 7},  // control characters at the ends are trimmed
      {" LANGUAGE=German\n", 0},       // the key must start in the first column
      {"LANGUAGE =German\n", 0},
      {"[Settings]\nLANGUAGE=German\n", 7},
      {"LANGUAGE=German\nLANGUAGE=Klingon\n", 7},  // an unknown name leaves the slot as it was
      {"LANGUAGE=German\nLANGUAGE=Italian\n", 9},  // the last known name wins
      {"LANGUAGE=German\rLANGUAGE=Italian", 9},
      {"LANGUAGE=German\nLANGUAGE=English\n", 0},
      {"LANGUAGE=English\n", 0},  // slot 0, never slot 5
      {"LANGUAGE=Ger man\n", 0},
      {"LANGUAGE=F\n", 0},        // a named slot cannot be chosen by its letter
      {"LANGUAGE=X\n", 24},
      {"LANGUAGE=b\n", 2},
      {"LANGUAGE=chinese simplified\n", 12},
      {"LANGUAGE=portugu\xEAs\n", 16},
      {"LANGUAGE=PORTUGU\xCAS\n", 0},  // only a..z are upper-cased
      {"LANGUAGE=\n", 0},
      {"LANGUAGE\n", 0},
      {"", 0},
  };
  for (const auto& c : cases) {
    Write(Prog_ + "Language.Ini", c.File);
    ASSERT_TRUE(StartupStuff());
    EXPECT_EQ(XLanguage, c.Slot) << '"' << c.File << '"';
    ClearLanguageState();
  }
}

TEST_F(LanguageTest, LanguageIniBesideTheProgramComesBeforeTheParentFolder) {
  Write(Root_ + "Language.Ini", "LANGUAGE=Italian\n");
  ASSERT_TRUE(StartupStuff());
  EXPECT_EQ(ConfigPath, Root_);
  EXPECT_EQ(XLanguage, 9);

  Write(Prog_ + "language.ini", "LANGUAGE=German\n");  // the name matches in any letter case
  ReadLanguageIniFile();
  EXPECT_EQ(ConfigPath, Prog_);
  EXPECT_EQ(XLanguage, 7);
}

TEST_F(LanguageTest, WithNoFreeSpaceOnlyTheSettingsFolderIsSearched) {
  Write(Prog_ + "Language.Ini", "LANGUAGE=German\n");
  NoFreeSpace();
  ASSERT_TRUE(StartupStuff());
  EXPECT_EQ(ConfigPath, Sys_);
  EXPECT_EQ(XLanguage, 0);

  Write(Sys_ + "Language.Ini", "LANGUAGE=Italian\n");
  ReadLanguageIniFile();
  EXPECT_EQ(ConfigPath, Sys_);
  EXPECT_EQ(XLanguage, 9);

  // A failed query is not "no space": the usual folders are searched.
  Platform::SetFreeSpaceQuery([]() -> std::optional<uint64_t> { return std::nullopt; });
  XLanguage = 0;
  ReadLanguageIniFile();
  EXPECT_EQ(ConfigPath, Prog_);
  EXPECT_EQ(XLanguage, 7);
}

TEST_F(LanguageTest, FontSettingsAreReadOnlyBesideLanguageIni) {
  Write(Root_ + "Language.Ini", "LANGUAGE=Japanese\n");
  Write(Root_ + "FONTNAME.INI", "[FontName]\nFontName=Noto Sans CJK JP\nFontSize=11\n");
  Write(Prog_ + "fontname.ini", "[FONTNAME]\nFontName=Wrong Folder\nFontSize=30\n");
  ASSERT_TRUE(StartupStuff());
  EXPECT_EQ(XLanguage, 10);
  EXPECT_EQ(XFontName, "Noto Sans CJK JP");
  EXPECT_EQ(XFontSize, 11);

  Write(Root_ + "FONTNAME.INI", "[FONTNAME]\nFontSize=large\n");
  ReadLanguageIniFile();
  EXPECT_EQ(XFontName, "");
  EXPECT_EQ(XFontSize, 0);

  // Without a "Language.Ini" the font file beside the program is not read either.
  std::filesystem::remove(Root_ + "Language.Ini");
  ReadLanguageIniFile();
  EXPECT_EQ(XFontName, "");
  EXPECT_EQ(XFontSize, 0);
}

TEST_F(LanguageTest, TextsComeFromTheLibraryAndFallBackToTheProgramsOwn) {
  ASSERT_TRUE(BuildLanguageLibrary(Root_ + "mrd2^g.dll", {
                                                             {15070, u"Fortschritt"},
                                                             {15057, u""},
                                                             {28, u"Gr\u00F6\u00DFe \u20AC"},
                                                             {31, std::u16string(1500, u'\u00E9')},
                                                             {32, std::u16string(2000, u'a')},
                                                             {33, u"\u3042\u3044"},
                                                             {4000, u"x"},
                                                         }));
  Write(Root_ + "Language.Ini", "LANGUAGE=German\n");
  ASSERT_TRUE(StartupStuff());
  ASSERT_NE(HResourceDLL, nullptr);
  EXPECT_EQ(ConfigPath, Root_);

  EXPECT_EQ(PS(15070), "Fortschritt");
  EXPECT_EQ(PS(15057), "Cancel");    // an empty library text counts as missing
  EXPECT_EQ(PS(15317), "Quorvel");   // not in the library
  EXPECT_EQ(PS(4001), "");           // in a library block but empty, and not the program's
  EXPECT_EQ(PS(12345), "");
  EXPECT_STREQ(PC(12345), "");
  EXPECT_STREQ(MSGPC(12345), "");
  EXPECT_EQ(PS(28), "Gr\u00F6\u00DFe \u20AC");  // the code-page text converted to UTF-8
  EXPECT_STREQ(MSGPC(28), "Gr\u00F6\u00DFe \u20AC");

  // 1500 characters reach the program as 1022 code-page bytes, twice as long in UTF-8; the
  // buffers keep as many whole characters as fit.
  const std::string e = "\u00E9";
  EXPECT_EQ(PS(31), Repeat(e, 1022));
  EXPECT_EQ(std::string(PC(31)), Repeat(e, 511));
  EXPECT_EQ(std::string(MSGPC(31)), Repeat(e, 511));
  EXPECT_EQ(PS(32), std::string(1022, 'a'));
  EXPECT_EQ(std::string(PC(32)), std::string(1022, 'a'));

  // Characters the code page cannot show arrive as '?', as they would on that system.
  EXPECT_EQ(PS(33), "??");
  setenv("QUORVEL_ANSI_CODEPAGE", "CP932", 1);
  EXPECT_EQ(PS(33), "\u3042\u3044");
}

TEST_F(LanguageTest, AMalformedLibraryIsAFailedLoadAndTheLanguageStays) {
  Write(Prog_ + "Language.Ini", "LANGUAGE=Japanese\n");
  Write(Prog_ + "MRD2^J.DLL", "MZ but nothing else");
  ASSERT_TRUE(StartupStuff());
  EXPECT_EQ(XLanguage, 10);
  EXPECT_EQ(HResourceDLL, nullptr);
  EXPECT_EQ(PS(15070), "Progress");
}

TEST_F(LanguageTest, TheLibraryNameFollowsTheSlotLetter) {
  ASSERT_TRUE(BuildLanguageLibrary(Prog_ + "MRD2^E.DLL", {{15070, u"E"}}));
  ASSERT_TRUE(BuildLanguageLibrary(Prog_ + "MRD2^X.DLL", {{15070, u"X"}}));
  ASSERT_TRUE(BuildLanguageLibrary(Prog_ + "MRD2^@.DLL", {{15070, u"@"}}));

  Write(Prog_ + "Language.Ini", "LANGUAGE=English\n");
  ASSERT_TRUE(StartupStuff());
  EXPECT_EQ(HResourceDLL, nullptr);
  EXPECT_EQ(PS(15070), "Progress");

  Write(Prog_ + "Language.Ini", "LANGUAGE=X\n");
  ReadLanguageIniFile();
  ASSERT_NE(HResourceDLL, nullptr);
  EXPECT_EQ(PS(15070), "X");

  // No file for the chosen slot: untranslated, the slot kept.
  Write(Prog_ + "Language.Ini", "LANGUAGE=Y\n");
  ReadLanguageIniFile();
  EXPECT_EQ(XLanguage, 25);
  EXPECT_EQ(HResourceDLL, nullptr);
  EXPECT_EQ(PS(15070), "Progress");
}

TEST_F(LanguageTest, PcAndMsgpcUseTheirOwnBuffers) {
  ASSERT_TRUE(StartupStuff());
  const char* caption = MSGPC(30);
  const char* text = PC(31);
  EXPECT_NE(caption, text);
  EXPECT_STREQ(caption, "Data Entry Error");
  EXPECT_STREQ(text, "An invalid character was typed.");

  EXPECT_EQ(PS(32), "Number is out of range.");
  EXPECT_STREQ(text, "Number is out of range.");  // PS shares the buffer of PC
  EXPECT_STREQ(caption, "Data Entry Error");
  EXPECT_EQ(PS(15070), "Progress");
}

TEST_F(LanguageTest, VersionTextIsBuiltOnceFromTheProgramsVersion) {
  // The four numbers of project(VERSION), as the build hands them to this test.
  unsigned Num[4] = {};
  ASSERT_EQ(std::sscanf(QUORVEL_TEST_PROJECT_VERSION, "%u.%u.%u.%u", &Num[0], &Num[1], &Num[2], &Num[3]), 4);
  const TVersionRec rec = GetAppVersionInfoRec();
  EXPECT_EQ(rec.RecVersion, Num[0] & 0xFF);
  EXPECT_EQ(rec.RecMinorVersion, Num[1] & 0xFF);
  EXPECT_EQ(rec.RecRelease, Num[2] & 0xFF);
  EXPECT_EQ(rec.RecBuild, Num[3] & 0xFF);

  EXPECT_EQ(AppVersionString, "");
  const std::string expected = std::to_string(Num[0] & 0xFF) + "." + std::to_string(Num[1] & 0xFF) + "." +
                               std::to_string(Num[2] & 0xFF) + "." + std::to_string(Num[3] & 0xFF);
  EXPECT_EQ(GetAppVersionString(), expected);
  EXPECT_EQ(AppVersionString, expected);
  AppVersionString = "7.7.7.7";
  EXPECT_EQ(GetAppVersionString(), "7.7.7.7");
}
