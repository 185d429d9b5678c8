#include "app/ui/EstimateTuningDlgUnit.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/ui/ModalScript.h"

namespace {

const char* const Advice =
    "Best results are achieved by testing a bar which does not have vocals, guitar/horn bends/scoops, or excessive "
    "drum fills.\r\n\r\n"
    "Vocals or horns can be significantly off-center and still sound fine, but this can confuse the tuning "
    "estimation.\r\n\r\n"
    "If you received a poor confidence rating, you can spot-check other likely bars to see if you get a better "
    "estimation.\r\n\r\n"
    "The tuning estimation will also be better if you have already set a good Bar One position.\r\n\r\n"
    "If you measure a solo instrument track rather than an entire music mix, the measurement might be entirely "
    "acceptable but still return a deceptively low confidence score.\r\n\r\n";

TEST(EstimateTuningText, StatesTheBarTheSizeAndTheDirectionThenTheAdvice) {
  const struct {
    int32_t Bar, Cents;
    const char* Line;
  } Cases[] = {
      {12, -7, "Bar 12 is estimated to be an average of 7 Cents Flat."},
      {3, 0, "Bar 3 is estimated to be an average of 0 Cents Sharp."},
      {-1, 100, "Bar -1 is estimated to be an average of 100 Cents Sharp."},
      {1, -100, "Bar 1 is estimated to be an average of 100 Cents Flat."},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(EstimateTuningMemoText(C.Bar, C.Cents), std::string(C.Line) + "\r\n\r\n" + Advice) << C.Line;
}

class EstimateTuningDialog : public testing::Test {
 protected:
  void SetUp() override { Dlg = new TEstimateTuningDlgForm; }
  void TearDown() override { delete Dlg; }
  TEstimateTuningDlgForm* Dlg = nullptr;
};

TEST_F(EstimateTuningDialog, IsTheProgramsOneInstanceWithItsTexts) {
  EXPECT_EQ(EstimateTuningDlgForm, Dlg);
  EXPECT_EQ(Dlg->windowTitle(), "Estimated Tuning");
  EXPECT_EQ(Dlg->AcceptTuningBtn->text(), "OK, Accept Tuning Estimate");
  EXPECT_EQ(Dlg->CancelBtn->text(), "Cancel");
  EXPECT_EQ(Dlg->ConfidenceGroupBox->title(), "Confidence");
  EXPECT_TRUE(Dlg->AcceptTuningBtn->isDefault());
  EXPECT_EQ(Dlg->size(), QSize(447, 510));
  EXPECT_EQ(Dlg->minimumSize(), Dlg->maximumSize());
  EXPECT_TRUE(Dlg->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(Dlg->ConfidenceMemo->isReadOnly());

  // The grade names in order, from the left end of the bar to its right end.
  QLabel* Names[] = {Dlg->Label1, Dlg->Label2, Dlg->Label3, Dlg->Label4, Dlg->Label5};
  const char* Texts[] = {"Very Poor", "Poor", "Good", "Very Good", "Excellent"};
  const QRect Bar = Dlg->ConfidenceBar->geometry();
  for (int K = 0; K < 5; ++K) {
    EXPECT_EQ(Names[K]->text(), Texts[K]);
    EXPECT_LT(Names[K]->geometry().bottom(), Bar.top());
    if (K == 0) continue;
    EXPECT_LT(Names[K - 1]->geometry().center().x(), Names[K]->geometry().center().x());
  }
  EXPECT_EQ(Dlg->Label1->geometry().left(), Bar.left());
  EXPECT_TRUE(Dlg->Label1->alignment() & Qt::AlignLeft);
  EXPECT_EQ(Dlg->Label5->geometry().right(), Bar.right());
  EXPECT_TRUE(Dlg->Label5->alignment() & Qt::AlignRight);
  EXPECT_EQ(Dlg->Label3->geometry().center().x(), Bar.center().x());
  EXPECT_TRUE(Dlg->Label3->alignment() & Qt::AlignHCenter);
  EXPECT_EQ(Dlg->ConfidenceBar->minimum(), 0);
  EXPECT_EQ(Dlg->ConfidenceBar->maximum(), 4);

  auto* Other = new TEstimateTuningDlgForm;
  EXPECT_EQ(EstimateTuningDlgForm, Dlg);
  delete Other;
  EXPECT_EQ(EstimateTuningDlgForm, Dlg);
}

TEST_F(EstimateTuningDialog, AcceptIsTheOnlyWayToSayYes) {
  struct TCase {
    const char* How;
    std::function<void(TEstimateTuningDlgForm&)> Close;
    bool Want;
  } Cases[] = {
      {"accept button", [](TEstimateTuningDlgForm& D) { QTest::mouseClick(D.AcceptTuningBtn, Qt::LeftButton); }, true},
      {"cancel button", [](TEstimateTuningDlgForm& D) { QTest::mouseClick(D.CancelBtn, Qt::LeftButton); }, false},
      // A focused button takes Enter.
      {"Enter on the cancel button",
       [](TEstimateTuningDlgForm& D) {
         D.CancelBtn->setFocus();
         QTest::keyClick(D.CancelBtn, Qt::Key_Return);
       },
       false},
      // The advice text, once clicked, keeps Enter, as a multi-line box with the focus does.
      {"Enter in the advice text",
       [](TEstimateTuningDlgForm& D) {
         QTest::mouseClick(D.ConfidenceMemo->viewport(), Qt::LeftButton);
         ASSERT_EQ(D.focusWidget(), D.ConfidenceMemo);
         QTest::keyClick(D.ConfidenceMemo, Qt::Key_Return);
         QTest::keyClick(D.ConfidenceMemo, Qt::Key_Enter, Qt::KeypadModifier);
         EXPECT_TRUE(D.isVisible());
         D.reject();
       },
       false},
      // The next showing starts on the accept button again.
      {"Enter",
       [](TEstimateTuningDlgForm& D) { QTest::keyClick(D.focusWidget() ? D.focusWidget() : &D, Qt::Key_Return); },
       true},
      {"Enter on the accept button",
       [](TEstimateTuningDlgForm& D) {
         D.AcceptTuningBtn->setFocus();
         QTest::keyClick(D.AcceptTuningBtn, Qt::Key_Return);
       },
       true},
      {"Esc", [](TEstimateTuningDlgForm& D) { QTest::keyClick(&D, Qt::Key_Escape); }, false},
      {"close box", [](TEstimateTuningDlgForm& D) { D.close(); }, false},
  };
  for (const TCase& C : Cases) {
    TModalScript<TEstimateTuningDlgForm> Script(C.Close);
    EXPECT_EQ(RunEstimateTuningDlg(4, 9, 2), C.Want) << C.How;
    EXPECT_EQ(Script.Runs, 1) << C.How;
  }
}

TEST_F(EstimateTuningDialog, ShowsTheResultAndTheConfidenceGrade) {
  for (int32_t Confidence = 0; Confidence <= 4; ++Confidence) {
    TModalScript<TEstimateTuningDlgForm> Script([&](TEstimateTuningDlgForm& D) {
      EXPECT_EQ(D.ConfidenceBar->value(), Confidence);
      EXPECT_EQ(D.ConfidenceMemo->toPlainText(),
                QString::fromStdString(EstimateTuningMemoText(12, -7)).replace("\r\n", "\n"));
      EXPECT_TRUE(D.ConfidenceMemo->toPlainText().startsWith("Bar 12 is estimated to be an average of 7 Cents Flat.\n\n"));
      // The bar's chunk: its left end is filled from grade 1 on, its middle from 2, its right end
      // only at 4.
      const QImage Img = D.ConfidenceBar->grab().toImage();
      const QColor Empty = D.ConfidenceBar->palette().color(QPalette::Base);
      const int Y = Img.height() / 2;
      const auto Filled = [&](int X) { return Img.pixelColor(X, Y) != Empty; };
      EXPECT_EQ(Filled(Img.width() / 2 - 10), Confidence >= 2) << Confidence;
      EXPECT_EQ(Filled(Img.width() - 6), Confidence == 4) << Confidence;
      EXPECT_EQ(Filled(6), Confidence >= 1) << Confidence;
      D.reject();
    });
    RunEstimateTuningDlg(12, -7, Confidence);
    EXPECT_EQ(Script.Runs, 1);
  }
}

TEST_F(EstimateTuningDialog, WithoutAMainWindowItsFrameIsCentredOnTheScreen) {
  ExpectFrameCentredOnTheScreen<TEstimateTuningDlgForm>([] { RunEstimateTuningDlg(1, 0, 2); });
}

TEST(EstimateTuningDialogMissing, OneIsMadeForTheCall) {
  ASSERT_EQ(EstimateTuningDlgForm, nullptr);
  TModalScript<TEstimateTuningDlgForm> Script([](TEstimateTuningDlgForm& D) {
    EXPECT_EQ(D.ConfidenceBar->value(), 3);
    D.accept();
  });
  EXPECT_TRUE(RunEstimateTuningDlg(1, 1, 3));
  EXPECT_EQ(EstimateTuningDlgForm, nullptr);
}

}  // namespace
