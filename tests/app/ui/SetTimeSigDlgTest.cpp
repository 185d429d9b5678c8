#include "app/ui/SetTimeSigDlgUnit.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/ui/ModalScript.h"
#include "common/ui/FramePlacement.h"
#include "common/ui/TextSlider2.h"

namespace {

class SetTimeSigDialog : public testing::Test {
 protected:
  void SetUp() override { Dlg = new TSetTimeSigDlg; }
  void TearDown() override { delete Dlg; }

  // Runs Script once the dialog is up; a dialog the script leaves open is cancelled, so a faulty
  // test fails instead of hanging.
  void WhenOpen(std::function<void(TSetTimeSigDlg&)> Script) {
    QTimer::singleShot(0, [this, Script] {
      if (!Dlg->isVisible()) {
        ADD_FAILURE() << "the dialog is not open";
        return;
      }
      Seen = true;
      Script(*Dlg);
      if (Dlg->isVisible()) {
        ADD_FAILURE() << "the script left the dialog open";
        Dlg->reject();
      }
    });
  }

  static QRect ScreenRect() { return QGuiApplication::primaryScreen()->geometry(); }

  TSetTimeSigDlg* Dlg = nullptr;
  bool Seen = false;
};

TEST_F(SetTimeSigDialog, IsTheProgramsOneInstanceWithItsTextsAndTheSlidersInThePlaceholdersPlaces) {
  EXPECT_EQ(SetTimeSigDlg, Dlg);
  EXPECT_EQ(Dlg->windowTitle(), "Set Time Signature");
  EXPECT_EQ(Dlg->FineTuneLabel->text(), "Set Bars:");
  EXPECT_EQ(Dlg->Label1->text(), "Thru");
  EXPECT_EQ(Dlg->TimeSigLabel->text(), "To a TimeSig of:");
  EXPECT_EQ(Dlg->OKBtn->text(), "OK");
  EXPECT_EQ(Dlg->CancelBtn->text(), "Cancel");
  EXPECT_TRUE(Dlg->OKBtn->isDefault());
  EXPECT_EQ(Dlg->size(), QSize(266, 133));
  for (QLabel* Dummy : {Dlg->BeginBarTSDummy, Dlg->EndBarTSDummy}) {
    EXPECT_TRUE(Dummy->isHidden());
    EXPECT_FALSE(Dummy->isEnabled());
  }
  EXPECT_EQ(Dlg->BeginBarTS->geometry(), QRect(96, 22, 33, 14));
  EXPECT_EQ(Dlg->EndBarTS->geometry(), QRect(186, 22, 33, 14));
  EXPECT_EQ(Dlg->BeginBarTS->objectName(), "BeginBarTS");
  EXPECT_EQ(Dlg->TimeSigNumCombo->count(), 11);
  EXPECT_EQ(Dlg->TimeSigNumCombo->itemText(0), "2");
  EXPECT_EQ(Dlg->TimeSigNumCombo->itemText(10), "12");
  EXPECT_EQ(Dlg->TimeSigDenomCombo->count(), 2);

  // A second dialog does not take the first one's place, and the place is free once it goes.
  auto* Other = new TSetTimeSigDlg;
  EXPECT_EQ(SetTimeSigDlg, Dlg);
  delete Other;
  EXPECT_EQ(SetTimeSigDlg, Dlg);
}

TEST_F(SetTimeSigDialog, StaysFourPixelsInsideTheScreen) {
  const QSize Frame(266, 133);
  // The first screen, and one to its right that stands higher (its top above the first's).
  const QRect First(0, 0, 1000, 700), Second(1000, -200, 800, 600);
  struct TCase {
    QRect Screen;
    QPoint Click, Want;
  } Cases[] = {
      {First, {500, 300}, {500 - 133, 300 - 66}},  // centred on the click
      {First, {990, 690}, {1000 - 4 - 266, 700 - 4 - 133}},
      {First, {10, 10}, {4, 4}},
      {First, {-50, 2000}, {4, 700 - 4 - 133}},
      {First, {137, 70}, {4, 4}},  // exactly at the margin: 137 - 133 = 4
      {Second, {1400, 100}, {1400 - 133, 100 - 66}},
      {Second, {1010, -190}, {1000 + 4, -200 + 4}},
      {Second, {1790, 390}, {1800 - 4 - 266, 400 - 4 - 133}},
      {Second, {1137, -130}, {1004, -196}},  // exactly at the margins
      {Second, {1666, 329}, {1800 - 4 - 266, 329 - 66}},  // 3 pixels too far right; bottom at the margin
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Click.x() << "," << C.Click.y());
    EXPECT_EQ(CentredFrameTopLeft(C.Click, Frame, C.Screen), C.Want);
  }

  // Opened near each screen edge, the dialog's frame (not only its inside) keeps 4 pixels from
  // it, shown the first time and again.
  const QRect S = ScreenRect();
  const QPoint Clicks[] = {{S.width() - 2, S.height() / 2}, {1, 1}, {S.width() / 2, S.height() - 1},
                           {S.width() - 2, S.height() / 2}};
  for (const QPoint& Click : Clicks) {
    SCOPED_TRACE(testing::Message() << Click.x() << "," << Click.y());
    int32_t Num = 4, Den = 4, Start = 1, End = 1;
    const auto CentredOnTheClick = [&](QSize Frame) { return CentredFrameTopLeft(Click, Frame, S); };
    const QRect Outer = FrameOfDialogOpenedBy<TSetTimeSigDlg>(
        [&] { EXPECT_FALSE(RunSetTimeSigDlg(Click, Num, Den, Start, End, 0)); }, CentredOnTheClick);
    ASSERT_FALSE(Outer.isEmpty()) << "no framed dialog";
    EXPECT_EQ(Outer.topLeft(), CentredOnTheClick(Outer.size()));
    EXPECT_GE(Outer.left(), 4);
    EXPECT_GE(Outer.top(), 4);
    EXPECT_LE(Outer.right() + 1, S.width() - 4);
    EXPECT_LE(Outer.bottom() + 1, S.height() - 4);
  }
}

TEST_F(SetTimeSigDialog, OkHandsBackTheChosenMeterAndBars) {
  int32_t Num = 4, Den = 4, Start = 5, End = 5;
  WhenOpen([](TSetTimeSigDlg& D) {
    EXPECT_EQ(D.TimeSigNumCombo->currentText(), "4");
    EXPECT_EQ(D.TimeSigDenomCombo->currentText(), "4");
    EXPECT_EQ(D.BeginBarTS->GetVal(), 5);
    EXPECT_EQ(D.BeginBarTS->GetMin(), -2);
    EXPECT_EQ(D.BeginBarTS->GetMax(), 1998);
    EXPECT_EQ(D.EndBarTS->GetMax(), 1998);
    // Three beats, bars 5 to 9.
    QTest::keyClick(D.TimeSigNumCombo, Qt::Key_Up);
    D.EndBarTS->SetVal(9);
    QTest::mouseClick(D.OKBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(RunSetTimeSigDlg(QPoint(300, 300), Num, Den, Start, End, -2));
  ASSERT_TRUE(Seen);
  EXPECT_EQ(Num, 3);
  EXPECT_EQ(Den, 4);
  EXPECT_EQ(Start, 5);
  EXPECT_EQ(End, 9);
}

TEST_F(SetTimeSigDialog, CancelEscAndCloseLeaveTheCallersValuesUntouched) {
  const std::function<void(TSetTimeSigDlg&)> Ways[] = {
      [](TSetTimeSigDlg& D) { QTest::mouseClick(D.CancelBtn, Qt::LeftButton); },
      [](TSetTimeSigDlg& D) { QTest::keyClick(&D, Qt::Key_Escape); },
      [](TSetTimeSigDlg& D) { D.close(); },
  };
  for (const auto& Way : Ways) {
    Seen = false;
    int32_t Num = 7, Den = 8, Start = 3, End = 6;
    WhenOpen([&](TSetTimeSigDlg& D) {
      QTest::keyClick(D.TimeSigNumCombo, Qt::Key_Down);
      D.BeginBarTS->SetVal(1);
      Way(D);
    });
    EXPECT_FALSE(RunSetTimeSigDlg(QPoint(300, 300), Num, Den, Start, End, 1));
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Num, 7);
    EXPECT_EQ(Den, 8);
    EXPECT_EQ(Start, 3);
    EXPECT_EQ(End, 6);
  }
}

TEST_F(SetTimeSigDialog, EnterPressesTheFocusedButtonAndOkWhileNoOtherButtonHasTheFocus) {
  struct TCase {
    const char* Focus;  // null: as the dialog opens
    bool Want;
  } Cases[] = {{"OKBtn", true}, {"CancelBtn", false}, {"TimeSigNumCombo", true}, {nullptr, true}, {nullptr, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Focus ? C.Focus : "as opened");
    Seen = false;
    int32_t Num = 4, Den = 4, Start = 2, End = 2;
    WhenOpen([&](TSetTimeSigDlg& D) {
      D.EndBarTS->SetVal(6);
      QWidget* Focus = C.Focus ? D.findChild<QWidget*>(C.Focus) : &D;
      ASSERT_NE(Focus, nullptr);
      if (C.Focus) Focus->setFocus();
      QTest::keyClick(Focus, Qt::Key_Return);
    });
    EXPECT_EQ(RunSetTimeSigDlg(QPoint(300, 300), Num, Den, Start, End, 1), C.Want);
    ASSERT_TRUE(Seen);
    EXPECT_EQ(End, C.Want ? 6 : 2);
  }
}

TEST_F(SetTimeSigDialog, ListsKeepTheMeterWithinWhatABarCanHold) {
  int32_t Num = 7, Den = 8, Start = 1, End = 1;
  WhenOpen([](TSetTimeSigDlg& D) {
    EXPECT_EQ(D.TimeSigNumCombo->currentText(), "7");
    EXPECT_EQ(D.TimeSigDenomCombo->currentText(), "8");
    // A quarter-note beat under seven beats: the numerator falls back to 4.
    QTest::keyClick(D.TimeSigDenomCombo, Qt::Key_Up);
    EXPECT_EQ(D.TimeSigDenomCombo->currentText(), "4");
    EXPECT_EQ(D.TimeSigNumCombo->currentText(), "4");
    // Six beats over 4 are allowed; seven switch the beat to an eighth.
    D.TimeSigNumCombo->setCurrentIndex(6 - 2);
    EXPECT_EQ(D.TimeSigDenomCombo->currentText(), "4");  // set from code: no rule runs
    QTest::keyClick(D.TimeSigNumCombo, Qt::Key_Down);
    EXPECT_EQ(D.TimeSigNumCombo->currentText(), "7");
    EXPECT_EQ(D.TimeSigDenomCombo->currentText(), "8");
    QTest::mouseClick(D.OKBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(RunSetTimeSigDlg(QPoint(300, 300), Num, Den, Start, End, 1));
  ASSERT_TRUE(Seen);
  EXPECT_EQ(Num, 7);
  EXPECT_EQ(Den, 8);
}

TEST_F(SetTimeSigDialog, AMeterOutsideTheListsIsOfferedAsTheNearestOneTheyHold) {
  struct TCase {
    int32_t Num, Den, WantNum, WantDen;
  } Cases[] = {{0, 0, 2, 4}, {1, 2, 2, 4}, {13, 16, 12, 8}, {-5, -8, 2, 4}, {7, 8, 7, 8}, {7, 4, 7, 8}, {6, 4, 6, 4}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Num << "/" << C.Den);
    Seen = false;
    int32_t Num = C.Num, Den = C.Den, Start = 1, End = 1;
    WhenOpen([](TSetTimeSigDlg& D) { QTest::mouseClick(D.OKBtn, Qt::LeftButton); });
    EXPECT_TRUE(RunSetTimeSigDlg(QPoint(300, 300), Num, Den, Start, End, 1));
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Num, C.WantNum);
    EXPECT_EQ(Den, C.WantDen);
  }
}

TEST_F(SetTimeSigDialog, BarsAreHeldWithinTheOfferedRangeAndMayEndBeforeTheyStart) {
  // Proposed bars outside the range are held at its limits; a later call with a range far from
  // the last one still gets its own.
  for (int32_t MinBar : {-3, 1, 1500, -40}) {
    SCOPED_TRACE(MinBar);
    Seen = false;
    int32_t Num = 4, Den = 4, Start = MinBar - 10, End = MinBar + 2500;
    WhenOpen([](TSetTimeSigDlg& D) { QTest::keyClick(&D, Qt::Key_Return); });
    EXPECT_TRUE(RunSetTimeSigDlg(QPoint(300, 300), Num, Den, Start, End, MinBar));
    ASSERT_TRUE(Seen);
    EXPECT_EQ(Start, MinBar);
    EXPECT_EQ(End, MinBar + 2000);
  }
  // An end before the start reaches the caller as chosen.
  Seen = false;
  int32_t Num = 4, Den = 4, Start = 8, End = 8;
  WhenOpen([](TSetTimeSigDlg& D) {
    D.EndBarTS->SetVal(2);
    QTest::mouseClick(D.OKBtn, Qt::LeftButton);
  });
  EXPECT_TRUE(RunSetTimeSigDlg(QPoint(300, 300), Num, Den, Start, End, 1));
  EXPECT_EQ(Start, 8);
  EXPECT_EQ(End, 2);
}

}  // namespace
