#include "common/ui/LanguageFont.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>
#include <QWidget>
#include <cstdlib>

#include "common/Language.h"

namespace {

// A window with a child that takes its parent's font and one that keeps its own.
class LanguageFontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QFont f("DejaVu Serif", 14);
    f.setBold(true);
    f.setItalic(true);
    f.setUnderline(true);
    f.setStrikeOut(true);
    Form_.setFont(f);
    Own_->setFont(QFont("Liberation Mono", 20));
  }
  void TearDown() override {
    ClearLanguageState();
    unsetenv("QUORVEL_ANSI_CODEPAGE");
  }

  QWidget Form_;
  QLabel* Child_ = new QLabel("x", &Form_);
  QLabel* Own_ = new QLabel("y", &Form_);
};

}  // namespace

TEST_F(LanguageFontTest, JapaneseGetsThePlainGothicFontAtNinePoints) {
  XLanguage = JapaneseLanguageSlot;
  ApplyLanguageFont(&Form_);
  const QFont f = Form_.font();
  EXPECT_EQ(f.family(), QString::fromUtf8("\uFF2D\uFF33 \uFF30\u30B4\u30B7\u30C3\u30AF"));
  EXPECT_EQ(f.pointSize(), 9);
  EXPECT_FALSE(f.bold());
  EXPECT_FALSE(f.italic());
  EXPECT_FALSE(f.underline());
  EXPECT_FALSE(f.strikeOut());
  EXPECT_EQ(Child_->font().family(), f.family());
  EXPECT_EQ(Child_->font().pointSize(), 9);
  EXPECT_EQ(Own_->font().pointSize(), 20);
}

TEST_F(LanguageFontTest, TheFontFileReplacesNameAndSize) {
  XLanguage = JapaneseLanguageSlot;
  XFontName = "Caf\xE9 Sans";  // in the ANSI code page, as the file holds it
  XFontSize = 12;
  ApplyLanguageFont(&Form_);
  EXPECT_EQ(Form_.font().family(), QString::fromUtf8("Caf\u00E9 Sans"));
  EXPECT_EQ(Form_.font().pointSize(), 12);
  EXPECT_FALSE(Form_.font().bold());

  XFontSize = -16;  // a character height in pixels
  ApplyLanguageFont(&Form_);
  EXPECT_EQ(Form_.font().pixelSize(), 16);

  XFontSize = INT32_MIN;
  ApplyLanguageFont(&Form_);
  EXPECT_GT(Form_.font().pixelSize(), 0);
}

TEST_F(LanguageFontTest, OtherLanguagesKeepTheWindowsFont) {
  for (const int32_t slot : {0, 7, 9, 11, 26}) {
    XLanguage = slot;
    XFontName = "Ignored";
    XFontSize = 30;
    ApplyLanguageFont(&Form_);
    EXPECT_EQ(Form_.font().family(), "DejaVu Serif") << slot;
    EXPECT_EQ(Form_.font().pointSize(), 14) << slot;
    EXPECT_TRUE(Form_.font().bold()) << slot;
  }
}
