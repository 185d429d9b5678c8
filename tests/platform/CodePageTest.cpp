#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(CodePage, AnsiTextToUtf8) {
  EXPECT_EQ(Platform::AnsiToUtf8("Portugu\xEAs", "CP1252"), "Portugu\u00EAs");
  EXPECT_EQ(Platform::AnsiToUtf8("\x80 \x9F", "CP1252"), "\u20AC \u0178");
  EXPECT_EQ(Platform::AnsiToUtf8("", "CP1252"), "");
  // Bytes the code page leaves undefined, and a lead byte cut off at the end.
  EXPECT_EQ(Platform::AnsiToUtf8("a\x81z", "CP1252"), "a\uFFFDz");
  EXPECT_EQ(Platform::AnsiToUtf8("\x82\x6C\x82", "CP932"), "\uFF2D\uFFFD");
  EXPECT_EQ(Platform::AnsiToUtf8("\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "CP932"),
            "\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF");
  // An unknown code page is read as the Western one.
  EXPECT_EQ(Platform::AnsiToUtf8("\xE9", "NO-SUCH-PAGE"), "\u00E9");
}

TEST(CodePage, Utf16ToAnsiReplacesWhatThePageCannotShowAndNeverSplitsACharacter) {
  EXPECT_EQ(Platform::Utf16ToAnsi(u"Gr\u00F6\u00DFe \u20AC", "CP1252", 100), "Gr\xF6\xDF" "e \x80");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"a\u3042b", "CP1252", 100), "a?b");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"a\u3042b", "CP932", 100), "a\x82\xA0" "b");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"a\u3042b", "CP932", 2), "a");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"a\u3042b", "CP932", 3), "a\x82\xA0");
  // A lone surrogate and a character outside the page's plane.
  EXPECT_EQ(Platform::Utf16ToAnsi(std::u16string(u"x") + char16_t(0xD800) + u"y", "CP1252", 100), "x?y");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"\U0001F3B5!", "CP1252", 100), "?!");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"\U0001F3B5!", "UTF-8", 100), "\U0001F3B5!");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"\U0001F3B5!", "UTF-8", 3), "");
  EXPECT_EQ(Platform::Utf16ToAnsi(u"abc", "CP1252", 0), "");
}

TEST(CodePage, Utf8PrefixEndsAtACharacterBoundary) {
  EXPECT_EQ(Platform::Utf8Prefix("a\u00E9", 3), "a\u00E9");
  EXPECT_EQ(Platform::Utf8Prefix("a\u00E9", 2), "a");
  EXPECT_EQ(Platform::Utf8Prefix("\u3042\u3042", 5), "\u3042");
  EXPECT_EQ(Platform::Utf8Prefix("\U0001F3B5", 3), "");
  EXPECT_EQ(Platform::Utf8Prefix("abc", 0), "");
}

TEST(CodePage, TheAnsiCodePageIsConfigurable) {
  unsetenv("QUORVEL_ANSI_CODEPAGE");
  EXPECT_EQ(Platform::AnsiCodePage(), "CP1252");
  setenv("QUORVEL_ANSI_CODEPAGE", "CP932", 1);
  EXPECT_EQ(Platform::AnsiCodePage(), "CP932");
  EXPECT_EQ(Platform::AnsiToUtf8("\x82\xA0"), "\u3042");
  setenv("QUORVEL_ANSI_CODEPAGE", "NO-SUCH-PAGE", 1);
  EXPECT_EQ(Platform::AnsiCodePage(), "CP1252");
  unsetenv("QUORVEL_ANSI_CODEPAGE");
}
