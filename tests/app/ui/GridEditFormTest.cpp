// The bar-grid commands in the real main window on a real song: bar one, tapped barlines, the
// audio popup's insert, delete, time-signature and reset items, and the default time-signature
// lists, each with the background cursor it leaves and the views it refreshes.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "app/BarRuler.h"
#include "app/GridCommands.h"
#include "app/TempoText.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/ui/TextSlider2.h"
#include "platform/Folders.h"
#include "platform/ui/Input.h"
#include "app/ui/EditingFormFixture.h"

namespace {

class GridEdit : public TEditingFormTest {
 protected:
  void SetUp() override {
    TEditingFormTest::SetUp();
    LoadDrumSong(16);
    ASSERT_GE(BarInfoAryNumBars, 12);
  }
  void TearDown() override {
    delete SetTimeSigDlg;
    TEditingFormTest::TearDown();
  }

  static int32_t BarStart(int32_t B) { return BarInfoAry[B].EighthNoteSamp[0]; }
  static int32_t BarMiddle(int32_t B) { return BarStart(B) + BarInfoAry[B].BarDurSamps / 2; }
  // Half an eighth past an eighth of bar B: no onset of the drum song lies within 60 ms there.
  static int32_t BetweenEighths(int32_t B, int32_t Eighth) {
    const TBarInfo& Bar = BarInfoAry[B];
    return Bar.EighthNoteSamp[Eighth] + (Bar.EighthNoteSamp[Eighth + 1] - Bar.EighthNoteSamp[Eighth]) / 2;
  }
  // The play position while stopped or paused.
  void PlayAt(int32_t Frame) { Form->BSetOutIdx(Frame, false); }
  // The audio popup opened over a frame of the waveform.
  void PopupAt(int32_t Frame) {
    ShowFrame(Frame);
    int32_t X = 0;
    ASSERT_TRUE(Form->SampToHorzPixel(Frame, X));
    Platform::SetCursorPos(Form->WavPB->mapToGlobal(QPoint(X, 10)));
    Form->AudRtClickMenuPopup();
  }
  // The frame the popup's point stands for.
  int32_t PopupFrame() const { return Form->HorzPixelToSamp(Form->WavPB->mapFromGlobal(Form->AudRtClickPt).x()); }
  // Marks every view's back buffer as drawn, so a repaint request shows.
  void MarkViewsDrawn() {
    for (TBitBack* BB : {Form->WavBB.get(), Form->PosBB.get(), Form->CStripBB.get(), Form->NotesBB.get()})
      BB->NeedsUpdate = false;
  }
  bool AudioViewsMarked() const {
    return Form->WavBB->NeedsUpdate && Form->PosBB->NeedsUpdate && Form->CStripBB->NeedsUpdate;
  }
  int32_t BarOneIdx() const {
    int32_t Found = -1, Count = 0;
    for (int32_t B = 0; B < BarInfoAryNumBars; ++B)
      if (BarInfoAry[B].CSFlags & CSF_Bar1) {
        Found = B;
        ++Count;
      }
    EXPECT_EQ(Count, 1);
    EXPECT_EQ(BarInfoAry[Found].BarNum, 0);
    EXPECT_EQ(QVL_Bar1_BarIdx, Found);
    EXPECT_EQ(QVL_Bar1Samp, BarStart(Found));
    return Found;
  }
};

TEST_F(GridEdit, TheFirstBarOneRebuildsTheGridFromTheSnappedPlayPosition) {
  ASSERT_FALSE(Form->UserHasDefinedTheBar1);
  // 30 ms after the downbeat of the song's fourth bar: the kick there is chosen.
  const int32_t Downbeat = static_cast<int32_t>(Drums.BarFrames[3]);
  PlayAt(Downbeat + Rate * 3 / 100);
  WorkerAt(9);
  MarkViewsDrawn();
  QTest::mouseClick(Form->SetBar1But, Qt::RightButton);  // any button

  EXPECT_TRUE(Form->UserHasDefinedTheBar1);
  const int32_t One = BarOneIdx();
  EXPECT_EQ(BarStart(One), SnapToNearestOnset(*BeatMapStretch, Downbeat + Rate * 3 / 100));
  EXPECT_NEAR(BarStart(One), Downbeat, Rate / 100);
  // A whole new grid: analysis starts again from the first bar.
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  EXPECT_TRUE(AudioViewsMarked());
}

TEST_F(GridEdit, SetBarOneAfterwardsMakesTheNearestBarlineBarOneAndMovesItThere) {
  Form->UserHasDefinedTheBar1 = true;
  // In the first half of bar 6, away from every onset: bar 6 becomes bar one, its barline moves.
  const int32_t P = BetweenEighths(6, 1);
  PlayAt(P);
  WorkerAt(8);
  Form->SetBar1ButMouseDown();
  EXPECT_EQ(BarOneIdx(), 6);
  EXPECT_EQ(BarStart(6), P);
  EXPECT_TRUE(BarInfoAry[6].IsGBL);
  EXPECT_EQ(BarInfoAry[5].BarNum, -1);
  EXPECT_EQ(BarInfoAry[7].BarNum, 1);
  EXPECT_EQ(Form->AvgTempoLabel->text().toStdString(), TempoText(AverageTempo));
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{6, 0}));

  // Past the middle of bar 2 the next barline is nearer; the worker stood earlier, at bar 1.
  WorkerAt(1);
  PlayAt(BetweenEighths(2, 5));
  Form->SetBar1ButMouseDown();
  EXPECT_EQ(BarOneIdx(), 3);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{1, 0}));
}

TEST_F(GridEdit, SetBarOneNearTheSongStartUsesFrameZero) {
  Form->UserHasDefinedTheBar1 = true;
  ASSERT_EQ(BarStart(0), 0);
  const int32_t Bar1Start = BarStart(1);
  // Within 15 ms of the start: frame 0, whose nearest barline is bar 0's own, which keeps its
  // place and becomes bar one.
  PlayAt(StartSnapFrames(Rate));
  Form->SetBar1ButMouseDown();
  EXPECT_EQ(BarOneIdx(), 0);
  EXPECT_EQ(BarStart(0), 0);
  EXPECT_EQ(BarStart(1), Bar1Start);
  EXPECT_EQ(BarInfoAry[1].BarNum, 1);
}

TEST_F(GridEdit, SetBarOneFromThePopupUsesTheClickedFrameAndPausesPlayback) {
  Form->UserHasDefinedTheBar1 = true;
  ASSERT_TRUE(Form->PlayButton->isEnabled());
  Form->PlayButtonClick(Form);
  ASSERT_EQ(PlayState.load(), 2);
  PopupAt(BetweenEighths(4, 2));
  const int32_t P = SnapToNearestOnset(*BeatMapStretch, PopupFrame());
  Form->AudRtClickMenu_SetBarOne_MI->trigger();
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_EQ(BarOneIdx(), 4);
  EXPECT_EQ(BarStart(4), P);
}

TEST_F(GridEdit, ATapMovesTheNearestBarlineAndLeavesBarZerosAndTheSongsEndAlone) {
  Form->UserHasDefinedTheBar1 = true;
  // In the second half of bar 4: the barline of bar 5 moves to the tap.
  const int32_t P = BetweenEighths(4, 6);
  PlayAt(P);
  WorkerAt(11);
  MarkViewsDrawn();
  QTest::mouseClick(Form->F8Button, Qt::LeftButton);
  EXPECT_EQ(BarStart(5), P);
  EXPECT_TRUE(BarInfoAry[5].IsGBL);
  EXPECT_EQ(Form->AvgTempoLabel->text().toStdString(), TempoText(AverageTempo));
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{5, 0}));
  EXPECT_TRUE(AudioViewsMarked());

  // Nearest to bar 0's barline: nothing moves, but the views and the analysis start again.
  const int32_t Bar1Start = BarStart(1);
  PlayAt(BarStart(0) + 100);
  WorkerAt(11);
  Form->F8ButtonMouseDown();
  EXPECT_EQ(BarStart(0), 0);
  EXPECT_EQ(BarStart(1), Bar1Start);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));

  // Past the middle of the last bar: its end is no barline, so the tap does nothing at all.
  const int32_t Last = BarInfoAryNumBars - 1;
  const int32_t LastStart = BarStart(Last), NumBars = BarInfoAryNumBars;
  PlayAt(BarMiddle(Last) + 10);
  WorkerAt(3, 5);
  Form->F8ButtonMouseDown();
  EXPECT_EQ(BarInfoAryNumBars, NumBars);
  EXPECT_EQ(BarStart(Last), LastStart);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{3, 5}));
}

TEST_F(GridEdit, TheFirstTapWhilePlayingRebuildsTheGridAtTheHeardFrameLessTheKeyLatency) {
  ASSERT_FALSE(Form->UserHasDefinedTheBar1);
  const int32_t Target = BetweenEighths(5, 2);
  PlayAt(Target);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);  // from the marker
  ASSERT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(2.0), paContinue);
  ASSERT_TRUE(PA_Is_Streaming.load());
  // Heard a third of a second after that buffer started playing.
  Fake.Clock = 2.0 + Fake.DacDelay + 1.0 / 3.0;
  const int32_t Heard = CalcRTSampLoc(*BeatMapStretch);
  ASSERT_GT(Heard, Target);
  const int32_t Tapped = Heard - static_cast<int32_t>(17 * BeatMapStretch->SampsPerMs);
  Form->F8ButtonMouseDown();
  EXPECT_EQ(PlayState.load(), 2);  // tapping along does not stop the song
  EXPECT_TRUE(Form->UserHasDefinedTheBar1);
  EXPECT_EQ(BarStart(BarOneIdx()), SnapToNearestOnset(*BeatMapStretch, Tapped));
  Form->StopButtonClick();
}

TEST_F(GridEdit, APausedTapTakesThePositionAsItStands) {
  Form->UserHasDefinedTheBar1 = true;
  const int32_t P = BetweenEighths(7, 1);
  PlayAt(P);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);
  Form->PlayButtonClick(Form);
  ASSERT_EQ(PlayState.load(), 1);
  ASSERT_FALSE(PA_Is_Streaming.load());
  Form->F8ButtonMouseDown();
  EXPECT_EQ(BarStart(7), P);
}

TEST_F(GridEdit, PopupCaptionsNameTheBarUnderThePoint) {
  ASSERT_EQ(Form->AudRtClickMenu_ChangeTimesig_MI->text(), "Change Bar Time Sig...");
  const int32_t Shown = BarInfoAry[6].BarNum + 1;
  PopupAt(BetweenEighths(6, 3));
  EXPECT_EQ(Form->AudRtClickMenu_DeleteBar_MI->text().toStdString(), "Delete Bar " + std::to_string(Shown));
  EXPECT_EQ(Form->AudRtClickMenu_ChangeTimesig_MI->text().toStdString(),
            "Change Bar " + std::to_string(Shown) + " Time Sig");
  // Opening the popup runs the same handler.
  Platform::SetCursorPos(Form->WavPB->mapToGlobal(QPoint(3, 10)));
  QTimer::singleShot(0, Form->AudRtClickMenu, &QMenu::close);
  Form->AudRtClickMenu->exec(Form->WavPB->mapToGlobal(QPoint(3, 10)));
  int32_t Bar = 0, Eighth = 0;
  Form->HorzPixelToBarInfoIdx(3, Bar, Eighth);
  EXPECT_EQ(Form->AudRtClickMenu_DeleteBar_MI->text().toStdString(),
            "Delete Bar " + std::to_string(BarInfoAry[Bar].BarNum + 1));
  EXPECT_NE(Bar, 6);
}

TEST_F(GridEdit, InsertBarlineSplitsTheBarUnderThePopupPoint) {
  const int32_t NumBars = BarInfoAryNumBars;
  const int32_t OldEnd = BarStart(5);
  PopupAt(BetweenEighths(4, 4));
  const int32_t P = SnapToNearestOnset(*BeatMapStretch, PopupFrame());
  WorkerAt(12);
  Form->AudRtClickMenu_InsertBarline_MI->trigger();
  EXPECT_EQ(BarInfoAryNumBars, NumBars + 1);
  EXPECT_EQ(BarStart(5), P);
  EXPECT_EQ(BarStart(6), OldEnd);
  EXPECT_TRUE(BarInfoAry[5].IsGBL);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{4, 0}));
  EXPECT_EQ(Form->AvgTempoLabel->text().toStdString(), TempoText(AverageTempo));
}

// The bars after an inserted barline move up one index: the sheet's current bar follows the play
// position rather than keeping the index it had, the last bar's too.
TEST_F(GridEdit, InsertBarlineBeforeThePlayPositionKeepsTheCurrentBarOnIt) {
  const struct {
    const char* What;
    int32_t PlayBar;  // -1: the last bar
  } Cases[] = {{"a bar in the middle", 8}, {"the last bar", -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const int32_t PlayBar = C.PlayBar < 0 ? BarInfoAryNumBars - 1 : C.PlayBar;
    const int32_t Frame = BetweenEighths(PlayBar, 1);
    PlayAt(Frame);
    ASSERT_EQ(CurBarIdx, PlayBar);
    PopupAt(BetweenEighths(4, 4));
    Form->AudRtClickMenu_InsertBarline_MI->trigger();
    EXPECT_EQ(BeatMapStretch->BarInfoFindBarIdxOfSamp(Frame), PlayBar + 1);
    EXPECT_EQ(CurBarIdx, PlayBar + 1);
    EXPECT_EQ(Form->VertScroll->value(), PlayBar + 1);
  }
}

TEST_F(GridEdit, DeleteBarJoinsTheBarUnderThePopupPointToTheOneBeforeIt) {
  const int32_t NumBars = BarInfoAryNumBars;
  const int32_t Joined = BarInfoAry[5].BarDurSamps + BarInfoAry[6].BarDurSamps;
  const int32_t NextStart = BarStart(7);
  PopupAt(BetweenEighths(6, 2));
  WorkerAt(2);
  Form->AudRtClickMenu_DeleteBar_MI->trigger();
  EXPECT_EQ(BarInfoAryNumBars, NumBars - 1);
  EXPECT_EQ(BarInfoAry[5].BarDurSamps, Joined);
  EXPECT_EQ(BarStart(6), NextStart);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{2, 0}));
}

TEST_F(GridEdit, AnOpenChordEditIsCommittedIntoItsBarBeforeTheGridChanges) {
  const struct {
    const char* What;
    std::function<void()> Edit;
    int32_t EditedBarAfter;  // where the edited bar stands afterwards
    const char* Typed;
  } Cases[] = {
      {"Delete Bar", [&] { Form->AudRtClickMenu_DeleteBar_MI->trigger(); }, 7, "G7"},
      {"Insert Barline", [&] { Form->AudRtClickMenu_InsertBarline_MI->trigger(); }, 9, "D7"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    // The edit is open over bar 8's first half with a chord typed in; the popup acts on bar 6.
    PopupAt(BetweenEighths(6, 2));
    Form->EnterInplaceEditing(1, 8, 0, {}, true);
    ASSERT_EQ(Form->InplaceEdit_State, 1);
    const int32_t EditedStart = BarStart(8);
    Form->InplaceEdit->setText(C.Typed);
    C.Edit();
    EXPECT_EQ(Form->InplaceEdit_State, 0);
    EXPECT_TRUE(Form->InplaceEdit->isHidden());
    const TBarInfo& Edited = BarInfoAry[C.EditedBarAfter];
    EXPECT_EQ(Edited.EighthNoteSamp[0], EditedStart);
    EXPECT_EQ(Edited.HalfBarChordStr[0].View(), C.Typed);
    EXPECT_NE(Edited.CSFlags & CSF_LockFirstHalf, 0u);
    // The bar that took over the index got nothing.
    EXPECT_NE(BarInfoAry[8].HalfBarChordStr[0].View(), C.Typed);
  }
}

TEST_F(GridEdit, DeleteBarWithThePlayPositionInTheLastBarKeepsTheSheetOnTheLastBar) {
  // A sheet two rows high, so that the last bar's row is far from the top.
  Form->CSheetPB->resize(Form->CSheetPB->width(), 2 * (Form->CSCellHeight + Form->CSRowVertSpacing));
  Form->AssignCSRects();
  const int32_t Last = BarInfoAryNumBars - 1;
  const int32_t Frame = BetweenEighths(Last, 1);
  PlayAt(Frame);
  ASSERT_EQ(CurBarIdx, Last);
  Form->CalcCSheetVOffset();
  ASSERT_GT(Form->CSTopVisibleRow, 0);

  const struct {
    const char* What;
    int32_t Bar;  // whose barline the popup deletes
  } Cases[] = {{"a bar before the last", 6}, {"the last bar", -1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    const int32_t Deleted = C.Bar < 0 ? BarInfoAryNumBars - 1 : C.Bar;
    PopupAt(BetweenEighths(Deleted, 2));
    Form->AudRtClickMenu_DeleteBar_MI->trigger();
    // The position stands in the last bar of the shorter grid, and the sheet shows its row.
    const int32_t NewLast = BarInfoAryNumBars - 1;
    EXPECT_EQ(CurBarIdx, NewLast);
    const TBarInfo& Bar = BarInfoAry[NewLast];
    EXPECT_EQ(CurHalfBarIdx, Frame >= Bar.EighthNoteSamp[0] + Bar.BarDurSamps / 2 ? 1 : 0);
    EXPECT_EQ(Form->VertScroll->value(), NewLast);
    Form->CalcCSheetVOffset();
    EXPECT_LE(Form->CSTopVisibleRow, Bar.RowNum);
    EXPECT_GE(Form->CSBotVisibleRow, Bar.RowNum);
  }
}

TEST_F(GridEdit, ChangeBarTimeSigAppliesTheDialogsMeterToItsRangeKeepingTheBarLengths) {
  PopupAt(BetweenEighths(3, 2));
  const int32_t Shown = BarInfoAry[3].BarNum + 1;
  int32_t Lengths[4];
  for (int B = 0; B < 4; ++B) Lengths[B] = BarInfoAry[3 + B].BarDurSamps;
  bool Seen = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(SetTimeSigDlg && SetTimeSigDlg->isVisible());
    Seen = true;
    TSetTimeSigDlg& D = *SetTimeSigDlg;
    // Opened with the clicked bar's meter and number, the first bar's number the lowest.
    EXPECT_EQ(D.TimeSigNumCombo->currentText(), "4");
    EXPECT_EQ(D.TimeSigDenomCombo->currentText(), "4");
    EXPECT_EQ(D.BeginBarTS->GetVal(), Shown);
    EXPECT_EQ(D.EndBarTS->GetVal(), Shown);
    EXPECT_EQ(D.BeginBarTS->GetMin(), BarInfoAry[0].BarNum + 1);
    QTest::keyClick(D.TimeSigNumCombo, Qt::Key_Up);  // 3/4
    D.EndBarTS->SetVal(Shown + 2);
    D.accept();
  });
  WorkerAt(9);
  Form->AudRtClickMenu_ChangeTimesig_MI->trigger();
  ASSERT_TRUE(Seen);
  for (int B = 3; B <= 5; ++B) {
    SCOPED_TRACE(B);
    EXPECT_EQ(BarInfoAry[B].NumBeats, 3);
    EXPECT_EQ(BarInfoAry[B].NumEighths, 6);
    EXPECT_EQ(BarInfoAry[B].BarDurSamps, Lengths[B - 3]);
  }
  EXPECT_EQ(BarInfoAry[6].NumBeats, 4);
  EXPECT_EQ(BarInfoAry[6].BarDurSamps, Lengths[3]);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{3, 0}));

  // Cancel changes nothing and leaves the worker where it is.
  QTimer::singleShot(0, [] { SetTimeSigDlg->reject(); });
  WorkerAt(9);
  Form->AudRtClickMenu_ChangeTimesig_MI->trigger();
  EXPECT_EQ(BarInfoAry[3].NumBeats, 3);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{9, 3}));
}

TEST_F(GridEdit, ResetBarlinesAsksAndOnYesLaysAFreshGridFromBarOne) {
  Form->UserHasDefinedTheBar1 = true;
  for (int32_t B : {4, 7, 10}) {
    PlayAt(BetweenEighths(B, 1));
    Form->F8ButtonMouseDown();
  }
  ASSERT_GE(BeatMapStretch->BarInfoCountGBLs(), 4);
  const int32_t Bar1Samp = QVL_Bar1Samp;

  Boxes.Answer = false;
  Form->AudRtClickMenu_ResetBarLines_MI->trigger();
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].first, "Do you want to Reset All the Barlines?");
  EXPECT_EQ(Boxes.Asked[0].second, "Reset Barlines?");
  EXPECT_GE(BeatMapStretch->BarInfoCountGBLs(), 4);

  Boxes.Answer = true;
  WorkerAt(6);
  Form->AudRtClickMenu_ResetBarLines_MI->trigger();
  EXPECT_EQ(BeatMapStretch->BarInfoCountGBLs(), 1);  // bar one's
  EXPECT_EQ(QVL_Bar1Samp, Bar1Samp);
  EXPECT_EQ(BarStart(BarOneIdx()), Bar1Samp);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
}

TEST_F(GridEdit, DefaultNumeratorListRebuildsTheGridInTheChosenMeter) {
  // Three beats: with no user barlines beyond bar one's there is no question.
  Choose(Form->TimeSigNumCombo, 3 - 2);
  EXPECT_TRUE(Boxes.Asked.empty());
  EXPECT_EQ(DefaultTimeSigNumerator, 3);
  EXPECT_EQ(DefaultBarSizeInQuarterNotes, 3.0);
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) EXPECT_EQ(BarInfoAry[B].NumBeats, 3) << B;
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));

  // Seven beats over a quarter cannot be: the beat becomes an eighth in the same rebuild.
  Choose(Form->TimeSigNumCombo, 7 - 2);
  EXPECT_EQ(Form->TimeSigNumCombo->currentText(), "7");
  EXPECT_EQ(Form->TimeSigDenomCombo->currentText(), "8");
  EXPECT_EQ(DefaultTimeSigNumerator, 7);
  EXPECT_EQ(DefaultTimeSigDenominator, 8);
  EXPECT_EQ(DefaultInvBeatSize, 2);
  EXPECT_EQ(DefaultBeatSize, 0.5);
  EXPECT_EQ(BarInfoAry[3].NumEighths, 7);
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(GridEdit, WithUserBarlinesTheListsAskFirstAndADeclineRestoresThem) {
  Form->UserHasDefinedTheBar1 = true;
  for (int32_t B : {4, 7, 10}) {
    PlayAt(BetweenEighths(B, 1));
    Form->F8ButtonMouseDown();
  }
  const int32_t GBLs = BeatMapStretch->BarInfoCountGBLs();
  ASSERT_GT(GBLs, 2);
  const int32_t Bar7Start = BarStart(7);

  Boxes.Answer = false;
  Choose(Form->TimeSigNumCombo, 5 - 2);
  ASSERT_EQ(Boxes.Asked.size(), 1u);
  EXPECT_EQ(Boxes.Asked[0].first, EraseGblsWarningText(GBLs, "Change TimeSig"));
  EXPECT_EQ(Boxes.Asked[0].second, "Warning");
  EXPECT_EQ(Form->TimeSigNumCombo->currentText(), "4");
  EXPECT_EQ(DefaultTimeSigNumerator, 4);
  EXPECT_EQ(BarStart(7), Bar7Start);

  Choose(Form->TimeSigDenomCombo, 1);  // 8
  EXPECT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Form->TimeSigDenomCombo->currentText(), "4");
  EXPECT_EQ(DefaultTimeSigDenominator, 4);

  // Seven beats with Yes: one question, and the grid is laid in 7/8.
  Boxes.Answer = true;
  Choose(Form->TimeSigNumCombo, 7 - 2);
  EXPECT_EQ(Boxes.Asked.size(), 3u);
  EXPECT_EQ(DefaultTimeSigNumerator, 7);
  EXPECT_EQ(DefaultTimeSigDenominator, 8);
  EXPECT_EQ(BeatMapStretch->BarInfoCountGBLs(), 1);
}

TEST_F(GridEdit, AQuarterBeatUnderSevenOrMoreBeatsIsRefusedWithTheErrorText) {
  // 7/8 first.
  Choose(Form->TimeSigNumCombo, 7 - 2);
  ASSERT_EQ(DefaultTimeSigDenominator, 8);
  Choose(Form->TimeSigDenomCombo, 0);  // 4
  ASSERT_EQ(Boxes.Shown.size(), 1u);
  EXPECT_EQ(Boxes.Shown[0].first,
            "If you wish to set the TimeSig Denominator to 4, then the TimeSig Numerator must first be set smaller "
            "than 7.");
  EXPECT_EQ(Boxes.Shown[0].second, "Error");
  EXPECT_EQ(Form->TimeSigDenomCombo->currentText(), "8");
  EXPECT_EQ(DefaultTimeSigDenominator, 8);
  EXPECT_EQ(BarInfoAry[3].NumEighths, 7);

  // Six over an eighth may go back to a quarter beat.
  Choose(Form->TimeSigNumCombo, 6 - 2);
  Choose(Form->TimeSigDenomCombo, 0);
  EXPECT_EQ(DefaultTimeSigNumerator, 6);
  EXPECT_EQ(DefaultTimeSigDenominator, 4);
  EXPECT_EQ(BarInfoAry[3].NumEighths, 12);
}

// What changes the grid while a barline is held in a drag on the ruler.
struct TDuringADrag {
  const char* Name;
  bool BarOneSet;
  std::function<void(TAudioToMidiForm&)> Change;
};
void PrintTo(const TDuringADrag& C, std::ostream* Os) { *Os << C.Name; }

std::function<void(TAudioToMidiForm&)> KeyPress(Qt::Key Key, Qt::KeyboardModifiers Mods = Qt::NoModifier) {
  return [Key, Mods](TAudioToMidiForm& F) { QTest::keyClick(F.PosPB, Key, Mods); };
}

class GridEditDuringADrag : public GridEdit, public testing::WithParamInterface<TDuringADrag> {};

// The drag ends with the change, as it does with the play keys: its release drops nothing on the
// grid the change made. Dropped there, the barline would go to a frame taken from the old grid,
// next to the barline the change had just moved there, and squeeze the bar between to a frame.
TEST_P(GridEditDuringADrag, TheReleaseLeavesTheGridTheChangeMade) {
  Form->UserHasDefinedTheBar1 = GetParam().BarOneSet;
  // Barline 6 held and moved into the first half of bar 5, away from every onset: a tap or bar
  // one there moves barline 5 to it, or lays the whole grid from it.
  const int32_t Held = BarStart(6), To = BetweenEighths(5, 1);
  ShowFrame((Held + To) / 2);
  int32_t HeldX = 0, ToX = 0;
  ASSERT_TRUE(Form->SampToHorzPixel(Held, HeldX));
  ASSERT_TRUE(Form->SampToHorzPixel(To, ToX));
  QTest::mousePress(Form->PosPB, Qt::LeftButton, {}, QPoint(HeldX, 10));
  QTest::mouseMove(Form->PosPB, QPoint(ToX, 10));
  ASSERT_EQ(Form->PosPBTag, 1);
  ASSERT_EQ(CurMouseMoveBarTrackPixel, ToX);
  const std::vector<int32_t> Before = BarStarts();
  GetParam().Change(*Form);
  const std::vector<int32_t> Made = BarStarts();
  ASSERT_NE(Made, Before);

  QTest::mouseRelease(Form->PosPB, Qt::LeftButton, {}, QPoint(ToX, 10));
  EXPECT_EQ(BarStarts(), Made);
  EXPECT_EQ(Form->PosPB->cursor().shape(), Qt::ArrowCursor);
  // Only the partial first bar and the last bar, cut at the song's end, may be shorter.
  const double Eighth = Rate * 60.0 / (2.0 * Drums.Tempo);
  int32_t Short = 0, FirstShort = -1;
  for (int32_t B = 1; B + 1 < BarInfoAryNumBars; ++B) {
    if (BarInfoAry[B].BarDurSamps >= Eighth) continue;
    if (Short++ == 0) FirstShort = B;
  }
  EXPECT_EQ(Short, 0) << "the first is bar " << FirstShort << ", " << BarInfoAry[FirstShort].BarDurSamps << " frames";
}

const TDuringADrag ChangesDuringADrag[] = {
    {"F8BeforeBarOne", false, KeyPress(Qt::Key_F8)},
    {"KeypadPlusBeforeBarOne", false, KeyPress(Qt::Key_Plus, Qt::KeypadModifier)},
    {"TabBeforeBarOne", false, KeyPress(Qt::Key_Tab)},
    {"F6BeforeBarOne", false, KeyPress(Qt::Key_F6)},
    {"F8", true, KeyPress(Qt::Key_F8)},
    {"KeypadPlus", true, KeyPress(Qt::Key_Plus, Qt::KeypadModifier)},
    {"Tab", true, KeyPress(Qt::Key_Tab)},
    {"F6", true, KeyPress(Qt::Key_F6)},
    {"FindBestDoubleTempo", true, [](TAudioToMidiForm& F) { F.AvgTempo_DoubleTempo_MI->trigger(); }},
    // File > Open (Ctrl+O): another song, its first whole bar half a second later.
    {"OpeningASong", true, [](TAudioToMidiForm& F) {
       TAudioFixture Audio(44100, 1, 44100 * 34);
       AddDrumSong(Audio, 120.0, 44100 * 3 / 2, 16, false);
       const std::string Path = Platform::ProgramFolder() + "later start.wav";
       ASSERT_TRUE(WriteAudioFile(Path, Audio));
       OpenThroughFileDialog(F, Path);
       ASSERT_TRUE(BeatMapStretch && BeatMapStretch->ReadyToGo.load());
     }},
};

INSTANTIATE_TEST_SUITE_P(EachChange, GridEditDuringADrag, testing::ValuesIn(ChangesDuringADrag),
                         [](const testing::TestParamInfo<TDuringADrag>& I) { return std::string(I.param.Name); });

// The grid the host's file holds and the grid as it stands, once a close has sent the results.
class GridEditDuringAClose : public GridEdit {
 protected:
  // Every bar's eighths, in milliseconds as the host's file stores them.
  using TGridMs = std::vector<std::vector<double>>;
  TGridMs SentGrid() const {
    const auto Host = SentToHost(Dir.File(QVLExchangeFileName));
    if (!Host) return {};
    TGridMs Grid;
    for (int32_t B = 0; B < std::min(Host->QVLBarAry_NumBars, QVLExchangeNumBars); ++B) {
      const TQVLBar& Q = Host->QVLBarAry[B];
      Grid.emplace_back(Q.EighthNoteMs, Q.EighthNoteMs + std::clamp(Q.NumEighths, 0, MaxEighthsPerBar));
    }
    return Grid;
  }
  static TGridMs GridNow() {
    TGridMs Grid;
    for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
      const TBarInfo& Bar = BarInfoAry[B];
      Grid.emplace_back();
      for (int32_t E = 0; E < Bar.NumEighths; ++E) Grid.back().push_back(Bar.EighthNoteSamp[E] * 1000.0 / Rate);
    }
    return Grid;
  }
};

// A change of the grid that asks first: the caption of its question (empty for its dialog), and
// what the user does to make the change.
struct TAskingChange {
  const char* Name;
  std::string Caption;
  std::function<void(TAudioToMidiForm&)> Run;
};
void PrintTo(const TAskingChange& C, std::ostream* Os) { *Os << C.Name; }

class GridEditAskingDuringAClose : public GridEditDuringAClose,
                                   public testing::WithParamInterface<std::tuple<TAskingChange, bool>> {};

// A close that arrives while the change asks (queued by the program itself, as the end of a
// command it waited for or the error handler queues one, it comes in the question's or the
// dialog's own event loop) waits until the change is made: the results are sent after it, with
// the grid the change made. Sent from inside the question, they would be the old grid, and the
// change would follow under the written files. An open chord edit, which the change commits
// first, does not keep the change from being made.
TEST_P(GridEditAskingDuringAClose, TheCloseWaitsAndSendsTheGridTheChangeMade) {
  const auto& [Change, EditorOpen] = GetParam();
  Form->UserHasDefinedTheBar1 = true;
  // User barlines, so that a change that lays the grid afresh asks before erasing them.
  for (int32_t B : {4, 7, 10}) {
    PlayAt(BetweenEighths(B, 1));
    Form->F8ButtonMouseDown();
  }
  ASSERT_GT(BeatMapStretch->BarInfoCountGBLs(), 2);
  if (EditorOpen) {
    Form->EnterInplaceEditing(1, 2, 0, {}, true);
    ASSERT_EQ(Form->InplaceEdit_State, 1);
  }
  const TGridMs Before = GridNow();
  Boxes.Answer = true;
  bool Closed = false;
  Boxes.OnAsk = [&] {
    if (!Closed && !Change.Caption.empty()) {
      Closed = true;
      Form->close();
    }
  };
  if (Change.Caption.empty()) {
    PopupAt(BetweenEighths(3, 2));
    QTimer::singleShot(0, Form.data(), [&] {
      ASSERT_TRUE(SetTimeSigDlg && SetTimeSigDlg->isVisible());
      Closed = true;
      Form->close();
      QTest::keyClick(SetTimeSigDlg->TimeSigNumCombo, Qt::Key_Up);  // 3/4
      SetTimeSigDlg->accept();
    });
  }
  Change.Run(*Form);
  ASSERT_TRUE(Closed);
  QCoreApplication::processEvents();

  std::vector<std::string> Expected{OKOrCancel()};
  if (!Change.Caption.empty()) Expected.insert(Expected.begin(), Change.Caption);
  EXPECT_EQ(Boxes.AskedCaptions(), Expected);
  ASSERT_TRUE(Form->QVLExchangeWasSaved);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_NE(GridNow(), Before);
  EXPECT_EQ(SentGrid(), GridNow());
}

const TAskingChange AskingChanges[] = {
    {"TheNumeratorList", "Warning",
     [](TAudioToMidiForm& F) {
       F.TimeSigNumCombo->setCurrentIndex(3 - 2);
       emit F.TimeSigNumCombo->activated(3 - 2);
     }},
    {"FasterTempo", "Warning", [](TAudioToMidiForm& F) { F.AvgTempo_FasterTempo_MI->trigger(); }},
    {"ResetBarlines", "Reset Barlines?", [](TAudioToMidiForm& F) { F.AudRtClickMenu_ResetBarLines_MI->trigger(); }},
    {"ChangeBarTimeSig", "", [](TAudioToMidiForm& F) { F.AudRtClickMenu_ChangeTimesig_MI->trigger(); }},
};

INSTANTIATE_TEST_SUITE_P(EachChange, GridEditAskingDuringAClose,
                         testing::Combine(testing::ValuesIn(AskingChanges), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<TAskingChange, bool>>& I) {
                           return std::string(std::get<0>(I.param).Name) +
                                  (std::get<1>(I.param) ? "WithAChordEditOpen" : "");
                         });

// A change of the grid that pauses playback first, and what the user does to make it.
struct TPausingChange {
  const char* Name;
  std::function<void(TAudioToMidiForm&)> Run;
};
void PrintTo(const TPausingChange& C, std::ostream* Os) { *Os << C.Name; }

class GridEditPausingDuringAClose : public GridEditDuringAClose, public testing::WithParamInterface<TPausingChange> {};

// Pausing moves the views back to the heard position, and their repaint lets window messages
// through: a close that arrives then (here the window manager's, queued as the change began)
// waits until the change is made, and sends the grid it made.
TEST_P(GridEditPausingDuringAClose, TheCloseWaitsAndSendsTheGridTheChangeMade) {
  Form->UserHasDefinedTheBar1 = true;
  // Playing from bar 2, the views on bar 10, where the popup opens.
  PlayAt(BetweenEighths(2, 1));
  Form->PlayButtonClick(Form->LocMarkerSpdBut);
  ASSERT_EQ(PlayState.load(), 2);
  PopupAt(BetweenEighths(10, 2));
  const TGridMs Before = GridNow();
  Boxes.Answer = true;
  bool Closed = false, ClosedBeforeTheChange = false;
  QTimer::singleShot(0, Form.data(), [&] {
    Closed = true;
    ClosedBeforeTheChange = GridNow() == Before;
    Form->close();
  });
  GetParam().Run(*Form);
  QCoreApplication::processEvents();
  ASSERT_TRUE(Closed);
  // The close came while the pause let messages through, not in the change's own repaint.
  EXPECT_TRUE(ClosedBeforeTheChange);
  EXPECT_NE(PlayState.load(), 2);
  EXPECT_EQ(Boxes.AskedCaptions(), std::vector<std::string>{OKOrCancel()});
  ASSERT_TRUE(Form->QVLExchangeWasSaved);
  EXPECT_NE(GridNow(), Before);
  EXPECT_EQ(SentGrid(), GridNow());
}

const TPausingChange PausingChanges[] = {
    {"SetBarOne", [](TAudioToMidiForm& F) { QTest::mouseClick(F.SetBar1But, Qt::LeftButton); }},
    {"SetBarOneFromThePopup", [](TAudioToMidiForm& F) { F.AudRtClickMenu_SetBarOne_MI->trigger(); }},
    {"DeleteBar", [](TAudioToMidiForm& F) { F.AudRtClickMenu_DeleteBar_MI->trigger(); }},
};

INSTANTIATE_TEST_SUITE_P(EachChange, GridEditPausingDuringAClose, testing::ValuesIn(PausingChanges),
                         [](const testing::TestParamInfo<TPausingChange>& I) { return std::string(I.param.Name); });

// Without a song every command does nothing and asks nothing.
class GridEditWithoutSong : public TEditingFormTest {};

TEST_F(GridEditWithoutSong, EveryCommandDoesNothing) {
  Boxes.Answer = true;
  WorkerAt(BgndParkedBarIdx, 0);
  Form->SetBar1ButMouseDown();
  Form->F8ButtonMouseDown();
  Form->AudRtClickMenuPopup();
  for (QAction* A : {Form->AudRtClickMenu_SetBarOne_MI, Form->AudRtClickMenu_InsertBarline_MI,
                     Form->AudRtClickMenu_DeleteBar_MI, Form->AudRtClickMenu_ChangeTimesig_MI,
                     Form->AudRtClickMenu_ResetBarLines_MI})
    A->trigger();
  Choose(Form->TimeSigNumCombo, 5 - 2);
  Choose(Form->TimeSigDenomCombo, 1);
  EXPECT_FALSE(Form->AskUserIfOkToEraseGbls("Change TimeSig"));
  EXPECT_TRUE(Boxes.Asked.empty());
  EXPECT_TRUE(Boxes.Shown.empty());
  EXPECT_EQ(SetTimeSigDlg, nullptr);
  EXPECT_EQ(BarInfoAryNumBars, 0);
  EXPECT_FALSE(Form->UserHasDefinedTheBar1);
  EXPECT_EQ(DefaultTimeSigNumerator, 4);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{BgndParkedBarIdx, 0}));
  // Until a popup over a song numbers it, the item reads "Delete Bar" without a number.
  EXPECT_EQ(Form->AudRtClickMenu_DeleteBar_MI->text().toStdString(), PS(15419));
}

}  // namespace
