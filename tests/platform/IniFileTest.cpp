#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/TempDir.h"

namespace {

Platform::TIniFile IniOf(const TTempDir& Dir, const std::string& Text) {
  std::ofstream(Dir.File("t.ini"), std::ios::binary) << Text;
  return Platform::TIniFile(Dir.File("t.ini"));
}

}  // namespace

TEST(IniFile, SectionsAndKeysFollowTheWindowsRules) {
  const TTempDir dir;
  const auto ini = IniOf(dir,
                         "Orphan=before any section\r\n"
                         "; FontName=commented out\r\n"
                         "[ FontName ]\r\n"
                         "  fontname  =  MS Gothic  \r\n"
                         "FONTNAME=second key of the same name\r\n"
                         "Quoted=\"  padded  \"\r\n"
                         "Single='x'\r\n"
                         "Unbalanced=\"x\r\n"
                         "Empty=\r\n"
                         "NoEquals\r\n"
                         "[Other]\r\n"
                         "FontSize=7\r\n"
                         "[FONTNAME]\r\n"
                         "Late=from a second section of the same name\r\n");
  EXPECT_EQ(ini.ReadString("FONTNAME", "FontName", "d"), "MS Gothic");
  EXPECT_EQ(ini.ReadString("fontname", "FONTNAME", "d"), "MS Gothic");
  EXPECT_EQ(ini.ReadString("FontName", "Quoted", "d"), "  padded  ");
  EXPECT_EQ(ini.ReadString("FontName", "Single", "d"), "x");
  EXPECT_EQ(ini.ReadString("FontName", "Unbalanced", "d"), "\"x");
  EXPECT_EQ(ini.ReadString("FontName", "Empty", "d"), "");
  EXPECT_EQ(ini.ReadString("FontName", "NoEquals", "d"), "d");
  EXPECT_EQ(ini.ReadString("FontName", "Orphan", "d"), "d");
  EXPECT_EQ(ini.ReadString("FontName", "FontSize", "d"), "d");
  EXPECT_EQ(ini.ReadString("Other", "fontsize", "d"), "7");
  EXPECT_EQ(ini.ReadString("FontName", "Late", "d"), "d");
  EXPECT_EQ(ini.ReadString("Missing", "FontName", "d"), "d");
}

TEST(IniFile, AMissingFileHoldsNoKeys) {
  const TTempDir dir;
  const Platform::TIniFile ini(dir.File("none.ini"));
  EXPECT_EQ(ini.ReadString("FONTNAME", "FontName", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadInteger("FONTNAME", "FontSize", 3), 3);
}

TEST(IniFile, IntegersOrTheDefault) {
  struct {
    const char* Value;
    int32_t Expected;
  } const cases[] = {
      {"12", 12},         {"  12  ", 12},    {"+12", 12},         {"-5", -5},
      {"0x1F", 31},       {"0X1f", 31},      {"$10", 16},         {"-$10", -16},
      {"$FFFFFFFF", -1},  {"0", 0},          {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 99}, {"-2147483649", 99}, {"99999999999", 99}, {"0x100000000", 99},
      {"abc", 99},        {"12abc", 99},     {"1 2", 99},         {"", 99},
      {"-", 99},          {"0x", 99},        {"$", 99},           {"1.5", 99},
  };
  const TTempDir dir;
  for (const auto& c : cases) {
    const auto ini = IniOf(dir, std::string("[S]\nN=") + c.Value + "\n");
    EXPECT_EQ(ini.ReadInteger("S", "N", 99), c.Expected) << '"' << c.Value << '"';
  }
  const auto ini = IniOf(dir, "[S]\n");
  EXPECT_EQ(ini.ReadInteger("S", "N", -7), -7);
}
