// The grid the user sent comes back when the host opens the song again. Each row edits the grid
// in the window as a user would, sends it with OK, starts the program again on the files it
// wrote (RoundTripFixture.h), compares the bar table with the one sent, and sends again: the
// second record carries the first one's grid field for field.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPoint>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/BarRuler.h"
#include "app/ui/ModalScript.h"
#include "app/ui/PaintBox.h"
#include "app/ui/RoundTripFixture.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/ui/TextSlider2.h"
#include "platform/ui/Input.h"
#include "timeline/GridTestSupport.h"

namespace {

// Every field the host is sent for the grid: bar one, the default time signature, the bars in
// use with their starts, lengths, tempos, eighths in use, meters, numbers and user flags, and
// the user-set barlines of the second file.
auto GridFields(const TQVLExchangeFmt& X) {
  return std::tie(X.QVLBarAry_NumBars, X.QVLBarAry_Bar1Idx, X.Bar1Samp, X.Bar1Ms, X.DefaultTimeSigNumerator,
                  X.DefaultTimeSigDenominator);
}
auto BarFields(const TQVLBar& B) {
  return std::make_tuple(B.BarNum, B.TSNumerator, B.TSDenominator, B.NumEighths, B.Tempo, B.MsDuration, B.IsGBL,
                         std::vector<double>(B.EighthNoteMs, B.EighthNoteMs + std::clamp(B.NumEighths, 0, MaxEighthsPerBar)));
}

void ExpectSameGridSent(const TQVLExchangeFmt& Want, const TQVLExchangeFmt& Got, const TQVLExchangeFmtS& WantSecond,
                        const TQVLExchangeFmtS& GotSecond) {
  ASSERT_EQ(GridFields(Got), GridFields(Want));
  for (int32_t I = 0; I < Want.QVLBarAry_NumBars; ++I) {
    EXPECT_EQ(BarFields(Got.QVLBarAry[I]), BarFields(Want.QVLBarAry[I])) << "bar " << I;
    EXPECT_EQ(GotSecond.GblSampPos[I], WantSecond.GblSampPos[I]) << "bar " << I;
  }
}

// The second file the host was sent.
TQVLExchangeFmtS SecondSent(const std::string& Path) {
  TQVLExchangeFmtS S{};
  const std::vector<uint8_t> Bytes = ReadAll(Path);
  if (Bytes.size() == QVLExchangeFmtSSize) DecodeQVLExchangeS(Bytes.data(), S);
  return S;
}

class SecondRun;

struct TSecondRunCase {
  const char* Name;
  // After bar one was set on the song's third bar.
  std::function<void(SecondRun&)> Edit;
  // When given, the restored grid is edited too, sent and opened once more.
  std::function<void(SecondRun&)> EditRestored;
};

void PrintTo(const TSecondRunCase& C, std::ostream* Out) { *Out << C.Name; }

class SecondRun : public RoundTrip, public testing::WithParamInterface<TSecondRunCase> {
 protected:
  void TearDown() override {
    RoundTrip::TearDown();
    delete SetTimeSigDlg;
  }

 public:
  static int32_t Start(int32_t B) { return BarInfoAry[B].EighthNoteSamp[0]; }
  static int32_t Middle(int32_t B) { return Start(B) + BarInfoAry[B].BarDurSamps / 2; }
  // Between two of the song's eighths (half an eighth after bar B's start), where no onset lies
  // within the snap window of 60 ms.
  static int32_t OffTheBeat(int32_t B) { return Start(B) + static_cast<int32_t>(Song->BarFrames / 16); }
  static int32_t Bar1() { return QVL_Bar1_BarIdx; }

  // Set Bar One with the play position at Frame.
  void SetBarOne(int32_t Frame) {
    Form->BSetOutIdx(Frame, false);
    QTest::mouseClick(Form->SetBar1But, Qt::LeftButton);
  }
  // The audio popup's item, opened over Frame.
  void PopupItem(int32_t Frame, QAction* Item) {
    ShowFrameOnForm(*Form, Frame);
    int32_t X = 0;
    ASSERT_TRUE(Form->SampToHorzPixel(Frame, X));
    Platform::SetCursorPos(Form->WavPB->mapToGlobal(QPoint(X, 10)));
    Form->AudRtClickMenuPopup();
    Item->trigger();
  }
  void InsertBarline(int32_t Frame) { PopupItem(Frame, Form->AudRtClickMenu_InsertBarline_MI); }
  void DeleteBar(int32_t B) { PopupItem(Middle(B), Form->AudRtClickMenu_DeleteBar_MI); }
  // Bars First..Last to Numerator/4 through the time-signature dialog.
  void ChangeBarTimeSig(int32_t First, int32_t Last, int32_t Numerator) {
    const int32_t Shown = BarInfoAry[Last].BarNum + 1;
    const TModalScript<TSetTimeSigDlg> Answer([=](TSetTimeSigDlg& D) {
      D.TimeSigNumCombo->setCurrentIndex(Numerator - 2);
      D.EndBarTS->SetVal(Shown);
      D.accept();
    });
    PopupItem(Middle(First), Form->AudRtClickMenu_ChangeTimesig_MI);
    EXPECT_EQ(Answer.Runs, 1);
  }
  // The default time signature chosen in the top panel's lists.
  void ChooseTimeSig(int32_t Numerator, int32_t Denominator) {
    for (auto [List, Index] : {std::pair{Form->TimeSigDenomCombo, Denominator / 4 - 1},
                               std::pair{Form->TimeSigNumCombo, Numerator - 2}}) {
      List->setCurrentIndex(Index);
      emit List->activated(Index);
    }
  }
  // Barline B dragged on the ruler to the pixel To gives once the drag has begun.
  void DragBarline(int32_t B, const std::function<int32_t()>& To) {
    ShowFrameOnForm(*Form, Start(B));
    int32_t X = 0;
    ASSERT_TRUE(Form->SampToHorzPixel(Start(B), X));
    QTest::mousePress(Form->PosPB, Qt::LeftButton, {}, QPoint(X, 10));
    ASSERT_EQ(Form->PosPBTag, 1);
    const int32_t Pixel = To();
    QTest::mouseMove(Form->PosPB, QPoint(Pixel, 10));
    QTest::mouseRelease(Form->PosPB, Qt::LeftButton, {}, QPoint(Pixel, 10));
  }
  void DragBarlineTo(int32_t B, int32_t Frame) {
    DragBarline(B, [&] {
      int32_t X = 0;
      EXPECT_TRUE(Form->SampToHorzPixel(Frame, X));
      return X;
    });
  }

  // OK, with bar one set: sent without a question.
  void SendWithOK() {
    Click(Form->OKBut);
    ASSERT_TRUE(WindowEnds());
    EXPECT_TRUE(Boxes.Asked.empty());
  }
  // Sends, starts again on what was sent and expects the grid as it was sent.
  void SendAndOpenAgain() {
    ASSERT_NO_FATAL_FAILURE(SendWithOK());
    const GridTest::TGridSeen Sent;
    ASSERT_NO_FATAL_FAILURE(StartAgainWithTheSentResults(SongPath));
    GridTest::ExpectSameGrid(Sent, GridTest::TGridSeen());
    EXPECT_TRUE(Form->UserHasDefinedTheBar1);
    EXPECT_EQ(Form->TimeSigNumCombo->currentIndex(), Sent.TSNumerator - 2);
    EXPECT_EQ(Form->TimeSigDenomCombo->currentIndex(), Sent.TSDenominator / 4 - 1);
  }
};

TEST_P(SecondRun, TheGridSentComesBackAndIsSentAgainAsItWas) {
  WriteHostFiles();
  StartProgram();
  SetBarOne(static_cast<int32_t>(Song->BarStarts[2]));
  ASSERT_TRUE(Form->UserHasDefinedTheBar1);
  ASSERT_EQ(Bar1(), 3);  // the partial bar from the song's start and two whole ones before it
  ASSERT_NO_FATAL_FAILURE(GetParam().Edit(*this));
  ASSERT_NO_FATAL_FAILURE(SendAndOpenAgain());
  if (GetParam().EditRestored) {
    ASSERT_NO_FATAL_FAILURE(GetParam().EditRestored(*this));
    ASSERT_NO_FATAL_FAILURE(SendAndOpenAgain());
  }
  const std::unique_ptr<TQVLExchangeFmt> First = SentToHost(MainPath());
  ASSERT_TRUE(First);
  const TQVLExchangeFmtS FirstSecond = SecondSent(SecondPath());
  ASSERT_NO_FATAL_FAILURE(SendWithOK());
  const std::unique_ptr<TQVLExchangeFmt> Again = SentToHost(MainPath());
  ASSERT_TRUE(Again);
  ExpectSameGridSent(*First, *Again, FirstSecond, SecondSent(SecondPath()));
}

const TSecondRunCase SecondRunCases[] = {
    {"InsertBarlineBeforeBarOne", [](SecondRun& T) { T.InsertBarline(T.Middle(1)); }, {}},
    {"InsertBarlineAfterBarOne", [](SecondRun& T) { T.InsertBarline(T.Middle(T.Bar1() + 1)); }, {}},
    {"DeleteBarBeforeBarOne", [](SecondRun& T) { T.DeleteBar(2); }, {}},
    {"DeleteBarAfterBarOne", [](SecondRun& T) { T.DeleteBar(T.Bar1() + 2); }, {}},
    {"DragToTheLowerEndOfTheRange",
     [](SecondRun& T) { T.DragBarline(T.Bar1() + 2, [] { return MinMouseMoveBarTrackPixel; }); },
     {}},
    // The range's upper end is the dragged bar's last eighth; the next barline is set first, so
    // the bar keeps its end and is left an eighth long.
    {"DragToTheUpperEndOfTheRange",
     [](SecondRun& T) {
       T.DragBarlineTo(T.Bar1() + 3, T.OffTheBeat(T.Bar1() + 3));
       T.DragBarline(T.Bar1() + 2, [] { return MaxMouseMoveBarTrackPixel; });
     },
     {}},
    // The drag lays the bars after it out again, the last ending up to an eighth before the song's
    // end; split, the last bar has eighths shorter than that.
    {"InsertBarlineInTheLastBarAfterADrag",
     [](SecondRun& T) {
       T.DragBarlineTo(T.Bar1() + 3, T.OffTheBeat(T.Bar1() + 3));
       T.InsertBarline(T.Middle(BarInfoAryNumBars - 1));
     },
     {}},
    {"SetBarOneOnAnotherBarline", [](SecondRun& T) { T.SetBarOne(T.OffTheBeat(T.Bar1() + 2)); }, {}},
    {"TheWholeSongInThreeFour", [](SecondRun& T) { T.ChooseTimeSig(3, 4); }, {}},
    {"TheWholeSongInSixEight", [](SecondRun& T) { T.ChooseTimeSig(6, 8); }, {}},
    {"ARangeInThreeFour", [](SecondRun& T) { T.ChangeBarTimeSig(T.Bar1() + 1, T.Bar1() + 3, 3); }, {}},
    // Bar one's second bar made half as long: the bars after it are laid at twice the pace, more
    // than a fresh layout has, and a barline among the added ones is moved as well.
    {"MoreBarsThanAFreshLayout",
     [](SecondRun& T) {
       T.DragBarlineTo(T.Bar1() + 2, T.Middle(T.Bar1() + 1));
       T.DragBarlineTo(BarInfoAryNumBars - 3, T.OffTheBeat(BarInfoAryNumBars - 3));
     },
     {}},
    {"ARestoredGridEditedAndSentAgain", [](SecondRun& T) { T.InsertBarline(T.Middle(T.Bar1() + 1)); },
     [](SecondRun& T) {
       T.DeleteBar(2);
       T.DragBarlineTo(T.Bar1() + 4, T.OffTheBeat(T.Bar1() + 4));
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits, SecondRun, testing::ValuesIn(SecondRunCases),
                         [](const testing::TestParamInfo<TSecondRunCase>& I) { return std::string(I.param.Name); });

}  // namespace
