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

TEST(CodePage, ExactConversionRefusesWhatThePageDoesNotDefine) {
  EXPECT_EQ(Platform::AnsiToUtf8Exact("C:\\M\xFAsica\\Ca\xE7\xE3o.wav", "CP1252"),
            "C:\\M\u00FAsica\\Ca\u00E7\u00E3o.wav");
  EXPECT_EQ(Platform::AnsiToUtf8Exact("", "CP1252"), "");
  EXPECT_EQ(Platform::AnsiToUtf8Exact("\x82\xA0.wav", "CP932"), "\u3042.wav");
  for (const char* Undefined : {"a\x81z", "\x8D", "\x90.wav"}) {
    SCOPED_TRACE(Undefined);
    EXPECT_EQ(Platform::AnsiToUtf8Exact(Undefined, "CP1252"), std::nullopt);
  }
  // A lead byte cut off at the end, and bytes no UTF-8 text has.
  EXPECT_EQ(Platform::AnsiToUtf8Exact("\x82\x6C\x82", "CP932"), std::nullopt);
  EXPECT_EQ(Platform::AnsiToUtf8Exact("song\xFF.wav", "UTF-8"), std::nullopt);
}

TEST(CodePage, Utf8ToAnsiConvertsCharactersAndMarksBrokenBytes) {
  EXPECT_EQ(Platform::Utf8ToAnsi("/m\u00FAsica/Ca\u00E7\u00E3o \u20AC.wav", "CP1252", 255),
            "/m\xFAsica/Ca\xE7\xE3o \x80.wav");
  EXPECT_EQ(Platform::Utf8ToAnsi("a\u3042b", "CP1252", 255), "a?b");
  EXPECT_EQ(Platform::Utf8ToAnsi("a\u3042b", "CP932", 255), "a\x82\xA0" "b");
  EXPECT_EQ(Platform::Utf8ToAnsi("a\u3042b", "CP932", 2), "a");
  EXPECT_EQ(Platform::Utf8ToAnsi("\U0001F3B5!", "CP1252", 255), "?!");
  // A stray continuation byte, a cut-off sequence, an overlong form and a surrogate.
  EXPECT_EQ(Platform::Utf8ToAnsi("x\x80y", "CP1252", 255), "x?y");
  EXPECT_EQ(Platform::Utf8ToAnsi("x\xE3\x81", "CP1252", 255), "x??");
  EXPECT_EQ(Platform::Utf8ToAnsi("\xC0\xAF", "CP1252", 255), "??");
  EXPECT_EQ(Platform::Utf8ToAnsi("\xED\xA0\x80", "CP1252", 255), "???");
  // Back and forth gives the host's name again.
  const std::string Host = "C:\\Songs\\Fran\xE7ois \x96 \xC9t\xE9.wav";
  EXPECT_EQ(Platform::Utf8ToAnsi(*Platform::AnsiToUtf8Exact(Host, "CP1252"), "CP1252", 255), Host);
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
