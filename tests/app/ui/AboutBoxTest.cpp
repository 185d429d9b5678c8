#include "app/ui/ABOUT.h"

#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/ui/ModalScript.h"
#include "app/ui/ProgramIconPixels.h"
#include "common/Language.h"
#include "platform/Version.h"

namespace {

TEST(AboutBox, ShowsTheProductTheRunningVersionAndTheLibraryNote) {
  TAboutBox Box;
  EXPECT_EQ(AboutBox, &Box);
  EXPECT_EQ(Box.windowTitle(), "About Quorvel");
  EXPECT_EQ(Box.size(), QSize(511, 245));
  EXPECT_EQ(Box.minimumSize(), Box.maximumSize());
  EXPECT_TRUE(Box.windowFlags() & Qt::WindowStaysOnTopHint);

  const Platform::TFileVersion V = Platform::ProgramFileVersion();
  EXPECT_EQ(Box.Version->text(), QString("Version %1.%2.%3.%4").arg(V.Major).arg(V.Minor).arg(V.Release).arg(V.Build));
  EXPECT_TRUE(QRegularExpression("^Version \\d+\\.\\d+\\.\\d+\\.\\d+$").match(Box.Version->text()).hasMatch());
  // Two lines: the product and the host it works for.
  EXPECT_EQ(Box.ProductName->text(), "Quorvel \n for Teskova");
  EXPECT_EQ(Box.Comments->text().toStdString(), PS(15459));
  EXPECT_EQ(Box.Copyright->text().toStdString(), PS(15460));
  EXPECT_TRUE(Box.Label1->text().contains("libsndfile"));
  EXPECT_TRUE(Box.Label1->text().contains("LGPL"));
  for (QLabel* L : {Box.ProductName, Box.Version, Box.Copyright, Box.Comments}) {
    EXPECT_EQ(L->parentWidget(), Box.Panel1);
    EXPECT_TRUE(L->alignment() & Qt::AlignHCenter);
  }
  EXPECT_EQ(Box.ProgramIcon->size(), QSize(32, 32));
  // The program's own icon, whatever the desktop's theme offers.
  ExpectProgramIconPixels(Box.ProgramIcon->pixmap().toImage());
  EXPECT_TRUE(Box.OKButton->isDefault());
  // The texts, a language library's ones too, show as they stand.
  for (QLabel* L : Box.findChildren<QLabel*>()) EXPECT_EQ(L->textFormat(), Qt::PlainText) << L->objectName().toStdString();
}

TEST(AboutBox, OkAndEnterCloseIt) {
  TAboutBox Box;
  for (auto Close : {std::function<void(TAboutBox&)>([](TAboutBox& B) { QTest::mouseClick(B.OKButton, Qt::LeftButton); }),
                     std::function<void(TAboutBox&)>([](TAboutBox& B) { QTest::keyClick(&B, Qt::Key_Return); })}) {
    TModalScript<TAboutBox> Script(Close);
    ShowAboutBox();
    EXPECT_EQ(Script.Runs, 1);
    EXPECT_EQ(Box.result(), QDialog::Accepted);
  }
}

TEST(AboutBox, ItsFrameIsCentredOnTheScreen) {
  TAboutBox Box;
  ExpectFrameCentredOnTheScreen<TAboutBox>(ShowAboutBox);
}

}  // namespace
