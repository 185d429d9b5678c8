// Input while a command runs. The song's opening, OK, Cancel, the close question, Estimate
// Tuning, a tempo setting's relay, the commit of a chord edit before a grid edit and the repaint
// of a grid edit or of an analysis setting let window messages through their progress rows,
// questions, commits and repaints; input sent to the main window there, and its menu actions
// fired there, leave the song alone, while the command's own message boxes keep their keys. The
// window is not shown, so no background worker runs: the worker's cursor is what the commands
// leave behind.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <array>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/ui/EditingFormFixture.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/EventLoop.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/ModalScript.h"
#include "app/ui/PaintBox.h"
#include "common/ui/TextSlider2.h"
#include "platform/Folders.h"
#include "platform/ui/Input.h"
#include "platform/ui/QtMessageBoxes.h"
#include "support/RecordingOneLevelProgress.h"
#include "timeline/HostExchange.h"

namespace {

// What input meant for the song could change, and the worker's cursor.
struct TSongState {
  int32_t EditorState, NumBars, Gbls, PlayState, BassSplit, CheckedBassSplit;
  uint32_t ProbeBarFlags;
  double Median;
  int32_t Cents, SliderCents;
  double BankCents;
  int32_t Key, KeyListIndex;
  TBgndCursor Worker;
  int32_t OutIdx, ScrollValue;
  bool PopupShown;
  double Zoom;
  bool OneChordPerBar, OneChordPerBarChecked;
  int32_t NumCols, CheckedNumCols, CellHeight, CheckedCellHeight;
  bool operator==(const TSongState&) const = default;
};

// The tag of the checked item among a menu's radio items, 0 when none is.
template <size_t N>
int32_t CheckedTag(const std::array<QAction*, N>& Items) {
  for (QAction* A : Items)
    if (A->isChecked()) return A->data().toInt();
  return 0;
}

class CommandInputTest : public TEditingFormTest {
 protected:
  void SetUp() override {
    TEditingFormTest::SetUp();
    // OK and the close question write the exchange files here.
    Platform::SetProgramFolder(Dir.Path().string());
    LoadDrumSong(8);
    ASSERT_GE(BarInfoAryNumBars, QVL_Bar1_BarIdx + 5);
    Form->UserHasDefinedTheBar1 = true;
    // The key list, as the first showing fills it.
    for (int K = 1; K < KeyCount; ++K) Form->KeySigCombo->addItem(QString::number(K));
    Form->KeySigCombo->setCurrentIndex(0);
    // Where the input goes, taken while the grid is laid out: a chord cell and a bar-number
    // cell of one bar, and the audio popup's point in the bar after it.
    ProbeBar = QVL_Bar1_BarIdx + 2;
    Form->CalcCSheetVOffset();
    const int32_t Top = Form->CSRowTopPixelAry[Form->CSTopVisibleRow];
    const TRect32& Cell = BarInfoAry[ProbeBar].HalfBarRect[0];
    const TRect32& Number = BarInfoAry[ProbeBar].PartMarkerRect;
    ChordPoint = {(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2 - Top};
    NumberPoint = {(Number.Left + Number.Right) / 2, (Number.Top + Number.Bottom) / 2 - Top};
    Form->CSRtClickPt = ChordPoint;
    const TBarInfo& Next = BarInfoAry[ProbeBar + 1];
    const int32_t PopupFrame = Next.EighthNoteSamp[2] + (Next.EighthNoteSamp[3] - Next.EighthNoteSamp[2]) / 2;
    ShowFrame(PopupFrame);
    int32_t X = 0;
    ASSERT_TRUE(Form->SampToHorzPixel(PopupFrame, X));
    Platform::SetCursorPos(Form->WavPB->mapToGlobal(QPoint(X, 10)));
    Form->AudRtClickMenuPopup();
  }
  void TearDown() override {
    TEditingFormTest::TearDown();
    Platform::SetProgramFolder("");
  }

  TSongState State() const {
    return {Form->InplaceEdit_State,
            BarInfoAryNumBars,
            BeatMapStretch ? BeatMapStretch->BarInfoCountGBLs() : 0,
            PlayState.load(),
            Form->AnalysisDriver->BassSplitNote,
            CheckedTag(Form->Analysis_BassSplit_Items),
            BarInfoAry[ProbeBar].CSFlags,
            MedianTempo,
            SongFineTuneCents,
            Form->FineTuneCentsTS->GetVal(),
            Form->FilterBankFgnd->FineTuneCents,
            SongKeyNum.load(),
            Form->KeySigCombo->currentIndex(),
            BgndCursorNow(),
            BeatMapStretch ? BeatMapStretch->OutIdx.load() : 0,
            Form->HorzScroll->value(),
            Form->AudRtClickMenu->isVisible(),
            Form->ZoomFracOfWavFile,
            Form->ShowBarChordsOnly,
            Form->Analysis_ShowChords_OneChordPerBar_MI->isChecked(),
            Form->CSNumCols,
            CheckedTag(Form->CSRtClickMenu_NumCols_Items),
            Form->CSCellHeight,
            CheckedTag(Form->CSRtClickMenu_RowHeight_Items)};
  }

  // Sends the main window input, fires its menu actions and calls the handlers that input
  // reaches, each of which would change the song or start playback; names those that changed
  // anything.
  std::vector<std::string> ProbeInput() {
    TAudioToMidiForm& F = *Form;
    // Off the song's start, which OK, Cancel and the close question return to, so that the
    // rewind key would show.
    if (BeatMapStretch && BeatMapStretch->OutIdx.load() == 0 && BeatMapStretch->AudioAryNumSampFrames > 1000)
      BeatMapStretch->OutIdx.store(1000);
    const struct {
      const char* What;
      std::function<void()> Send;
    } Probes[] = {
        {"a Shift-click on a chord",
         [&] { QTest::mouseClick(F.CSheetPB, Qt::LeftButton, Qt::ShiftModifier, ChordPoint); }},
        {"a click on a bar number",
         [&] { QTest::mouseClick(F.CSheetPB, Qt::LeftButton, Qt::NoModifier, NumberPoint); }},
        {"a chord letter", [&] { QTest::keyClick(F.CSheetPB, Qt::Key_C); }},
        {"the tap key", [&] { QTest::keyClick(F.CSheetPB, Qt::Key_F8); }},
        {"a click on Play", [&] { QTest::mouseClick(F.PlayButton, Qt::LeftButton); }},
        // As when Play was pressed before the command began and is released during it.
        {"Play's click completed", [&] { F.PlayButton->click(); }},
        {"Half Tempo", [&] { F.AvgTempo_HalfTempo_MI->trigger(); }},
        {"a bass split", [&] { F.Analysis_BassSplit_Items[0]->trigger(); }},
        {"Insert Barline", [&] { F.AudRtClickMenu_InsertBarline_MI->trigger(); }},
        {"Edit Chord", [&] { F.CSRtClickMenu_EditChord_MI->trigger(); }},
        {"Remove All Chord Edits", [&] { F.CSRtClickMenu_RemoveAllChordEdits_MI->trigger(); }},
        {"a key chosen", [&] { Choose(F.KeySigCombo, 5); }},
        {"a fine tune typed", [&] {
           F.FineTuneCentsTS->SetVal(30);
           F.FineTuneCentsTSValueChanged();
         }},
        {"the chord sheet's press",
         [&] { F.CSheetPBMouseDown(Qt::LeftButton, Qt::ShiftModifier, ChordPoint.x(), ChordPoint.y()); }},
        {"the chord letter's key handler", [&] {
           int32_t Key = 'C';
           F.FormKeyDown(Key, Qt::NoModifier);
         }},
        {"a part marker", [&] { F.SetPartMarker(ProbeBar, true, 0); }},
        {"Jump To Bar 1", [&] { F.AudRtClickMenu_JumpTo_Bar1_MI->trigger(); }},
        {"Jump To Wave File Start", [&] { F.AudRtClickMenu_JumpTo_WavStart_MI->trigger(); }},
        {"Jump To Wave File End", [&] { F.AudRtClickMenu_JumpTo_WavEnd_MI->trigger(); }},
        // One chord per bar decides what OK and the close question send.
        {"One Chord Per Bar", [&] { F.Analysis_ShowChords_OneChordPerBar_MI->trigger(); }},
        {"bars per row", [&] { F.CSRtClickMenu_NumCols_Items[3]->trigger(); }},
        {"a row height", [&] { F.CSRtClickMenu_RowHeight_Items[5]->trigger(); }},
        // As when a button was pressed before the command began and is released during it.
        {"a row-height button's click completed", [&] { F.CSheetVertPlusBut->click(); }},
        {"a zoom button's click completed", [&] { F.HorzZoomPlusBut->click(); }},
        {"Stop's click completed", [&] { F.StopButton->click(); }},
        // Input that only the dropping of the main window's input keeps out: the handlers it
        // reaches do not ask whether a command runs.
        {"the next-half-bar key", [&] { QTest::keyClick(F.CSheetPB, Qt::Key_Right); }},
        {"the rewind key", [&] { QTest::keyClick(F.CSheetPB, Qt::Key_Home); }},
        {"a wheel on the scroll bar", [&] {
           const QPoint At = F.HorzScroll->rect().center();
           const int Notches = F.HorzScroll->value() < F.HorzScroll->maximum() ? -120 : 120;
           QWheelEvent Wheel(At, F.HorzScroll->mapToGlobal(At), QPoint(), QPoint(0, Notches), Qt::NoButton,
                             Qt::NoModifier, Qt::NoScrollPhase, false);
           QCoreApplication::sendEvent(F.HorzScroll, &Wheel);
         }},
        {"a right click on the waveform", [&] {
           const QPoint At(10, 10);
           QContextMenuEvent Menu(QContextMenuEvent::Mouse, At, F.WavPB->mapToGlobal(At));
           QCoreApplication::sendEvent(F.WavPB, &Menu);
         }},
    };
    std::vector<std::string> Acted;
    for (const auto& P : Probes) {
      const TSongState Before = State();
      P.Send();
      if (!(State() == Before)) Acted.emplace_back(P.What);
      F.AudRtClickMenu->hide();
    }
    return Acted;
  }

  // The editor opened by a Shift-click on the probe bar's first half, with a chord typed in.
  void TypeIntoTheProbeBarsChord(const char* Typed) {
    QTest::mouseClick(Form->CSheetPB, Qt::LeftButton, Qt::ShiftModifier, ChordPoint);
    ASSERT_EQ(Form->InplaceEdit_State, 1);
    QTest::keyClicks(Form->InplaceEdit, Typed);
  }

  int32_t ProbeBar = 0;
  QPoint ChordPoint, NumberPoint;
};

enum class TCommand { Relay, Opening, OK, CloseQuestion, Cancel, EstimateTuning, GridEditRepaint, SettingRepaint };

// Each command the test runs, with the name its case gets.
struct TNamedCommand {
  TCommand Command;
  const char* Name;
};
void PrintTo(const TNamedCommand& C, std::ostream* Os) { *Os << C.Name; }

constexpr TNamedCommand Commands[] = {
    {TCommand::Relay, "Relay"},
    {TCommand::Opening, "Opening"},
    {TCommand::OK, "OK"},
    {TCommand::CloseQuestion, "CloseQuestion"},
    {TCommand::Cancel, "Cancel"},
    {TCommand::EstimateTuning, "EstimateTuning"},
    {TCommand::GridEditRepaint, "GridEditRepaint"},
    {TCommand::SettingRepaint, "SettingRepaint"},
};

class CommandInput : public CommandInputTest, public testing::WithParamInterface<TNamedCommand> {};

TEST_P(CommandInput, InputAndActionsSentWhileItRunsDoNothing) {
  // A chord the user locked, which Remove All Chord Edits would unlock.
  BarInfoAry[ProbeBar].CSFlags |= CSF_LockSecondHalf;
  TLoadProbe Rows;  // the two-level rows of the relay and of the opening
  TRecordingOneLevelProgress Row;
  bool Probed = false;
  std::vector<std::string> Acted;
  const auto Probe = [&] {
    if (Probed) return;
    Probed = true;
    Acted = ProbeInput();
  };
  Row.OnCall = [&](const TRecordingOneLevelProgress::TCall& C) {
    if (C.Kind == TRecordingOneLevelProgress::TCall::Open) Probe();
  };
  switch (GetParam().Command) {
    case TCommand::Relay:
      Rows.DuringLoad = Probe;
      Form->AvgTempo_DoubleTempo_MI->trigger();
      break;
    case TCommand::Opening:
      Rows.DuringLoad = Probe;
      InputName = Dir.File("song.wav");
      BgndPark();
      Form->OpenWavInFile();
      break;
    case TCommand::OK:
      QTest::mouseClick(Form->OKBut, Qt::LeftButton);
      break;
    case TCommand::CloseQuestion:
      Boxes.Answer = true;  // send: the whole song is analysed
      Form->close();
      break;
    case TCommand::Cancel:
      Boxes.OnAsk = Probe;  // "Are You Sure?", answered No
      QTest::mouseClick(Form->CancelBut, Qt::LeftButton);
      break;
    case TCommand::EstimateTuning: {
      TModalScript<TEstimateTuningDlgForm> Dialog([](TEstimateTuningDlgForm& D) { D.reject(); });
      Form->AudRtClickMenu_EstimateTuning_MI->trigger();
      EXPECT_EQ(Dialog.Runs, 1);
      break;
    }
    case TCommand::GridEditRepaint:
      // A tap after the probe bar's barline; the repaint lets the posted probe in.
      Form->BSetOutIdx(BarInfoAry[ProbeBar].EighthNoteSamp[1], false);
      QTimer::singleShot(0, Form, Probe);
      Form->F8ButtonMouseDown();
      ASSERT_TRUE(BarInfoAry[ProbeBar].IsGBL);
      break;
    case TCommand::SettingRepaint:
      // An analysis setting clears the analysis and repaints before the worker starts again.
      QTimer::singleShot(0, Form, Probe);
      Form->Analysis_DeClam_MI->trigger();
      ASSERT_FALSE(Form->AnalysisDriver->DeClam);
      break;
  }
  ASSERT_TRUE(Probed);
  EXPECT_EQ(Acted, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EachCommand, CommandInput, testing::ValuesIn(Commands),
                         [](const testing::TestParamInfo<TNamedCommand>& I) { return std::string(I.param.Name); });

// A row height chosen while a command runs is refused and its check mark goes back where it stood,
// also when the row-height buttons have moved the height off every item; a click on the item
// already checked leaves it checked.
TEST_F(CommandInputTest, ARefusedRowHeightPutsTheCheckBackWhereItStood) {
  Form->CSheetVertPlusBut->click();
  ASSERT_EQ(Form->CSCellHeight, 31);
  ASSERT_EQ(CheckedTag(Form->CSRtClickMenu_RowHeight_Items), 30);
  std::vector<int32_t> Checked;
  Boxes.OnAsk = [&] {  // "Are You Sure?", answered No
    for (QAction* Item : {Form->CSRtClickMenu_RowHeight_Items[5], Form->CSRtClickMenu_RowHeight_Items[2]}) {
      Item->trigger();
      Checked.push_back(CheckedTag(Form->CSRtClickMenu_RowHeight_Items));
    }
  };
  Form->CancelButClick();
  EXPECT_EQ(Checked, (std::vector<int32_t>{30, 30}));
  EXPECT_EQ(Form->CSCellHeight, 31);
}

// Settings chosen while a tempo setting's progress rows run do nothing: the worker stays parked
// through the rest of the rows, until the outer setting restarts it with the grid laid.
TEST_F(CommandInputTest, ASettingChosenDuringATempoRelayLeavesTheWorkerParkedUntilItEnds) {
  TLoadProbe Rows;
  std::vector<TBgndCursor> Later;
  Rows.DuringLoad = [&] {
    Form->AvgTempo_HalfTempo_MI->trigger();
    Form->Analysis_BeatDetSens_6dB_MI->trigger();
    Form->Analysis_TBTol_8_MI->trigger();
    Form->AvgTempo_TempoTrackRangePct_Items[10]->trigger();
    Form->Analysis_DeClam_MI->trigger();
    Rows.Progress.OnCall = [&](const TProgressCall&) { Later.push_back(BgndCursorNow()); };
  };
  const double Median = MedianTempo;
  Form->AvgTempo_DoubleTempo_MI->trigger();
  ASSERT_TRUE(Rows.Fired);
  ASSERT_FALSE(Later.empty());
  for (const TBgndCursor& C : Later) EXPECT_EQ(C.BarIdx, BgndParkedBarIdx);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  EXPECT_DOUBLE_EQ(MedianTempo, 2 * Median);
  // None of the inner settings took, and their check marks show the settings in force.
  EXPECT_TRUE(BeatMapStretch->CueDetectSensIs3dB);
  EXPECT_TRUE(Form->Analysis_BeatDetSens_3dB_MI->isChecked());
  EXPECT_TRUE(Form->Analysis_TBTol_16T_MI->isChecked());
  EXPECT_EQ(AvgTempo_TempoTrackRangeMul, 1.08);
  EXPECT_TRUE(Form->AvgTempo_TempoTrackRangePct_Items[7]->isChecked());
  EXPECT_TRUE(Form->AnalysisDriver->DeClam);
  EXPECT_TRUE(Form->Analysis_DeClam_MI->isChecked());
}

// A tempo setting or an analysis setting that fails part way (a progress row that cannot open,
// say) still starts the worker again from the first bar, so background analysis goes on over
// whatever grid it left once the error has been shown.
TEST_F(CommandInputTest, ASettingThatFailsStartsTheWorkerAgain) {
  WorkerAt(BarInfoAryNumBars);  // done with the song
  {
    TLoadProbe Rows;
    Rows.DuringLoad = [] { throw std::runtime_error("out of memory"); };
    EXPECT_THROW(Form->AvgTempo_DoubleTempo_MIClick(), std::runtime_error);
    ASSERT_TRUE(Rows.Fired);
  }
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  EXPECT_TRUE(Form->SongIsReady());

  WorkerAt(BarInfoAryNumBars);
  EXPECT_THROW(Form->AnalysisRestart([] { throw std::runtime_error("out of memory"); }), std::runtime_error);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  EXPECT_TRUE(Form->SongIsReady());
}

// Playback pauses before a tempo setting relays the grid, at the frame heard, so the marker does
// not follow a grid that is half laid.
TEST_F(CommandInputTest, ATempoRelayPausesPlaybackFirst) {
  Form->BSetOutIdx(BarInfoAry[ProbeBar].EighthNoteSamp[0], false);
  Form->PlayButtonClick(Form->LocMarkerSpdBut);
  ASSERT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(0.5), paContinue);
  Fake.Clock = 0.75;
  const int32_t Heard = CalcRTSampLoc(*BeatMapStretch);
  TLoadProbe Rows;
  int32_t StateDuring = -1;
  Rows.DuringLoad = [&] { StateDuring = PlayState.load(); };
  Form->AvgTempo_DoubleTempo_MI->trigger();
  ASSERT_TRUE(Rows.Fired);
  EXPECT_EQ(StateDuring, 1);
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_FALSE(Fake.IsRunning);
  EXPECT_EQ(BeatMapStretch->OutIdx.load(), Heard);
}

// Set Bar One and Tap Barline act on the press, and their edit's repaint lets messages through:
// a release that arrives meanwhile still reaches the button, which comes up again.
TEST_F(CommandInputTest, TheBarOneAndTapButtonsComeUpWhenReleasedDuringTheirEdit) {
  for (QPushButton* Button : {Form->F8Button, Form->SetBar1But}) {
    SCOPED_TRACE(Button->objectName().toStdString());
    Form->BSetOutIdx(BarInfoAry[ProbeBar].EighthNoteSamp[1], false);
    WorkerAt(BarInfoAryNumBars);  // done with the song
    const QPoint Centre = Button->rect().center();
    QCoreApplication::postEvent(Button, new QMouseEvent(QEvent::MouseButtonRelease, Centre, Button->mapToGlobal(Centre),
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    QTest::mousePress(Button, Qt::LeftButton, Qt::NoModifier, Centre);
    EXPECT_LT(BgndBarIdx(), BarInfoAryNumBars);  // the edit ran and restarted the worker at its bar
    EXPECT_FALSE(Button->isDown());
  }
}

// A barline drag whose release comes while a command runs ends there, instead of going on
// without a button once the command is over.
TEST_F(CommandInputTest, ABarlineDragReleasedDuringACommandEnds) {
  const int32_t Barline = BarInfoAry[ProbeBar + 1].EighthNoteSamp[0];
  ShowFrame(Barline);
  int32_t X = 0;
  ASSERT_TRUE(Form->SampToHorzPixel(Barline, X));
  QTest::mousePress(Form->PosPB, Qt::LeftButton, Qt::NoModifier, QPoint(X, 5));
  ASSERT_EQ(Form->PosPBTag, 1);
  TLoadProbe Rows;
  Rows.DuringLoad = [&] { QTest::mouseRelease(Form->PosPB, Qt::LeftButton, Qt::NoModifier, QPoint(X + 20, 5)); };
  Form->AvgTempo_DoubleTempo_MI->trigger();
  ASSERT_TRUE(Rows.Fired);
  EXPECT_EQ(Form->PosPBTag, 0);
}

// A command's own message box keeps its mnemonics: Alt+Y answers Cancel's "Are You Sure?" while
// the command runs, and Cancel goes ahead.
TEST_F(CommandInputTest, ACommandsQuestionAnswersItsMnemonic) {
  Platform::TQtMessageBoxes Real;
  Platform::SetMessageBoxes(&Real);
  int Answered = 0, LeftOpen = 0;
  bool InBox = false;
  QTimer Poll;
  QObject::connect(&Poll, &QTimer::timeout, [&] {
    auto* Box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (InBox || !Box || !Box->isVisible()) return;
    InBox = true;
    // The offscreen platform activates a window only when asked; a mnemonic needs it active.
    Box->activateWindow();
    if (QTest::qWaitForWindowActive(Box)) QTest::keyClick(Box, Qt::Key_Y, Qt::AltModifier);
    if (RunEventLoopUntil([&] { return !Box->isVisible(); }, 5000)) {
      ++Answered;
    } else {
      ++LeftOpen;
      Box->done(QMessageBox::No);
    }
    InBox = false;
  });
  Poll.start(5);
  QTest::mouseClick(Form->CancelBut, Qt::LeftButton);
  Platform::SetMessageBoxes(&Boxes);
  EXPECT_EQ(Answered, 1);
  EXPECT_EQ(LeftOpen, 0);
  EXPECT_TRUE(Form->QVLExchangeWasSaved);
}

// An open chord edit is stored in its bar before a tempo setting relays the grid, as before a
// grid command: the editor does not stay open over the new grid, so Enter afterwards commits
// nothing there.
TEST_F(CommandInputTest, AnOpenChordEditIsCommittedBeforeATempoSettingRelaysTheGrid) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheProbeBarsChord("Bb7"));
  TLoadProbe Rows;
  bool ClosedBeforeTheRelay = false, StoredInItsBar = false;
  Rows.DuringLoad = [&] {
    ClosedBeforeTheRelay = Form->InplaceEdit_State == 0 && Form->InplaceEdit->isHidden();
    StoredInItsBar = BarInfoAry[ProbeBar].HalfBarChordStr[0].View() == "Bb7" &&
                     (BarInfoAry[ProbeBar].CSFlags & CSF_LockFirstHalf) != 0;
  };
  Form->AvgTempo_DoubleTempo_MI->trigger();
  ASSERT_TRUE(Rows.Fired);
  EXPECT_TRUE(ClosedBeforeTheRelay);
  EXPECT_TRUE(StoredInItsBar);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  QTest::keyClick(Form->InplaceEdit, Qt::Key_Return);
  EXPECT_FALSE(Form->NeedToHideInplaceEdit);
}

// A chord typed and entered just before a command began is committed once the command is over,
// not by an idle moment inside the command's question; the loop goes idle there again and again
// without spinning.
TEST_F(CommandInputTest, AChordEnteredAsACommandBeginsIsCommittedAfterIt) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheProbeBarsChord("Bb7"));
  QTest::keyClick(Form->InplaceEdit, Qt::Key_Return);
  ASSERT_TRUE(Form->NeedToHideInplaceEdit);
  TIdlePasses Idle;
  bool OpenInside = false;
  Boxes.OnAsk = [&] {  // "Are You Sure?", answered No
    Idle = CountIdlePasses(5, [](const TIdlePasses& P) { return P.Ticks >= 20; });
    OpenInside = Form->InplaceEdit_State == 1 && Form->NeedToHideInplaceEdit;
  };
  Form->CancelButClick();
  Boxes.OnAsk = nullptr;
  EXPECT_TRUE(OpenInside);
  EXPECT_GE(Idle.Passes, 2);
  EXPECT_LE(Idle.Passes, 2 * Idle.Ticks + 4);
  ASSERT_TRUE(RunEventLoopUntil([&] { return !Form->NeedToHideInplaceEdit; }));
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(BarInfoAry[ProbeBar].HalfBarChordStr[0].View(), "Bb7");
}

// A chord entered just before OK, or before a close answered with sending, is committed first and
// sent with the others.
class ChordEnteredBeforeSending : public CommandInputTest, public testing::WithParamInterface<bool> {};

TEST_P(ChordEnteredBeforeSending, IsCommittedFirst) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheProbeBarsChord("Bb7"));
  QTest::keyClick(Form->InplaceEdit, Qt::Key_Return);
  ASSERT_TRUE(Form->NeedToHideInplaceEdit);
  if (GetParam()) {
    Form->OKButClick();
  } else {
    Boxes.Answer = true;
    Form->close();
  }
  EXPECT_TRUE(Form->QVLExchangeWasSaved);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_EQ(BarInfoAry[ProbeBar].HalfBarChordStr[0].View(), "Bb7");
  // In the host's file as the user's locked chord.
  const auto Host = SentToHost(Dir.File(QVLExchangeFileName));
  ASSERT_TRUE(Host);
  EXPECT_NE(Host->CSFlagsAry[ProbeBar] & CSF_LockFirstHalf, 0u);
}

INSTANTIATE_TEST_SUITE_P(OKAndTheCloseQuestion, ChordEnteredBeforeSending, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& I) { return I.param ? "OK" : "CloseQuestion"; });

// The same for a song opened by hand: the edit is finished before the song is replaced, and the
// new song's bar gets nothing.
TEST_F(CommandInputTest, AnOpenChordEditIsCommittedBeforeFileOpenReplacesTheSong) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheProbeBarsChord("Bb7"));
  TLoadProbe Rows;
  bool ClosedBeforeTheLoad = false;
  Rows.DuringLoad = [&] { ClosedBeforeTheLoad = Form->InplaceEdit_State == 0 && Form->InplaceEdit->isHidden(); };
  OpenThroughFileDialog(*Form, Dir.File("song.wav"));
  ASSERT_TRUE(Rows.Fired);
  ASSERT_TRUE(Form->SongIsReady());
  EXPECT_TRUE(ClosedBeforeTheLoad);
  QTest::keyClick(Form->InplaceEdit, Qt::Key_Return);
  ASSERT_TRUE(RunEventLoopUntil([&] { return !Form->NeedToHideInplaceEdit; }));
  EXPECT_NE(BarInfoAry[ProbeBar].HalfBarChordStr[0].View(), "Bb7");
  EXPECT_EQ(BarInfoAry[ProbeBar].CSFlags & CSF_LockFirstHalf, 0u);
}

// A grid edit commits an open chord edit first, and the commit lets window messages through. A
// press on the bar ruler there is kept out, as while a command runs: a drag it started would be
// held over the grid the edit makes, and its release would move one of that grid's barlines.
struct TGridEditOverAChord {
  const char* Name;
  int32_t PressedBarline;  // the barline pressed, counted from the probe bar
  void (*Edit)(TAudioToMidiForm& Form);
};
void PrintTo(const TGridEditOverAChord& C, std::ostream* Os) { *Os << C.Name; }

class GridEditOverAChord : public CommandInputTest, public testing::WithParamInterface<TGridEditOverAChord> {};

TEST_P(GridEditOverAChord, APressOnTheRulerDuringTheCommitStartsNoDrag) {
  ASSERT_NO_FATAL_FAILURE(TypeIntoTheProbeBarsChord("Bb7"));
  // A tap here moves the probe bar's barline.
  Form->BSetOutIdx(BarInfoAry[ProbeBar].EighthNoteSamp[1], false);
  int32_t X = 0;
  ASSERT_TRUE(Form->SampToHorzPixel(BarInfoAry[ProbeBar + GetParam().PressedBarline].EighthNoteSamp[0], X));
  bool Pressed = false;
  // Delivered where the edit first lets messages through: in the commit.
  QTimer::singleShot(0, Form, [&] {
    QTest::mousePress(Form->PosPB, Qt::LeftButton, Qt::NoModifier, QPoint(X, 5));
    Pressed = true;
  });
  const std::vector<int32_t> Before = BarStarts();
  GetParam().Edit(*Form);
  ASSERT_TRUE(Pressed);
  EXPECT_EQ(Form->InplaceEdit_State, 0);
  EXPECT_NE(BarInfoAry[ProbeBar].CSFlags & CSF_LockFirstHalf, 0u);
  const std::vector<int32_t> Made = BarStarts();
  ASSERT_NE(Made, Before);
  EXPECT_EQ(Form->PosPBTag, 0);
  QTest::mouseRelease(Form->PosPB, Qt::LeftButton, Qt::NoModifier, QPoint(X, 5));
  EXPECT_EQ(BarStarts(), Made);
  EXPECT_EQ(Form->PosPBTag, 0);
}

const TGridEditOverAChord GridEditsOverAChord[] = {
    {"Tap", 0, [](TAudioToMidiForm& F) {
       QTest::mousePress(F.F8Button, Qt::LeftButton);
       QTest::mouseRelease(F.F8Button, Qt::LeftButton);
     }},
    // Into the bar after the probe bar, at the audio popup's point.
    {"InsertBarline", 2, [](TAudioToMidiForm& F) { F.AudRtClickMenu_InsertBarline_MI->trigger(); }},
};

INSTANTIATE_TEST_SUITE_P(EachEdit, GridEditOverAChord, testing::ValuesIn(GridEditsOverAChord),
                         [](const testing::TestParamInfo<TGridEditOverAChord>& I) { return std::string(I.param.Name); });

}  // namespace
