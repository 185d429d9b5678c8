// The user's commands that change the bar grid: Set Bar One (button, F6, audio popup), the
// tapped barline (button, F8), Insert Barline, Delete Bar, Change Bar Time Sig, Reset Barlines
// and the default time-signature lists of the top panel. All on the user-interface thread.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <algorithm>
#include <mutex>

#include "app/AudioOutput.h"
#include "app/GridCommands.h"
#include "app/Playback.h"
#include "app/TempoText.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/PaintBox.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/Language.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "platform/MessageBoxes.h"
#include "platform/ui/Input.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

// Any mouse button pressed on a button runs Action; the button still sees the press. The second
// press of a double click counts as a press too, so quick taps are not lost. The button takes
// the press first: Action's repaint lets window messages through, and a release arriving then
// finds the button down and brings it up again.
class TButtonPressFilter final : public QObject {
 public:
  TButtonPressFilter(std::function<void()> Action, QObject* Parent) : QObject(Parent), Action(std::move(Action)) {}
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() != QEvent::MouseButtonPress && Event->type() != QEvent::MouseButtonDblClick) return false;
    Watched->event(Event);
    Action();
    return true;
  }

 private:
  std::function<void()> Action;
};

constexpr int32_t NumeratorOverFourLimit = 6;

}  // namespace

void TAudioToMidiForm::InstallGridCommands() {
  SetBar1But->installEventFilter(new TButtonPressFilter([this] { SetBar1ButMouseDown(); }, this));
  F8Button->installEventFilter(new TButtonPressFilter([this] { F8ButtonMouseDown(); }, this));
  connect(AudRtClickMenu, &QMenu::aboutToShow, this, [this] { AudRtClickMenuPopup(); });
  connect(AudRtClickMenu_SetBarOne_MI, &QAction::triggered, this, [this] { AudRtClickMenu_SetBarOne_MIClick(); });
  connect(AudRtClickMenu_InsertBarline_MI, &QAction::triggered, this,
          [this] { AudRtClickMenu_InsertBarline_MIClick(); });
  connect(AudRtClickMenu_DeleteBar_MI, &QAction::triggered, this, [this] { AudRtClickMenu_DeleteBar_MIClick(); });
  connect(AudRtClickMenu_ChangeTimesig_MI, &QAction::triggered, this,
          [this] { AudRtClickMenu_ChangeTimesig_MIClick(); });
  connect(AudRtClickMenu_ResetBarLines_MI, &QAction::triggered, this,
          [this] { AudRtClickMenu_ResetBarLines_MIClick(); });
  // Only the user's choices count; the program sets the lists quietly.
  connect(TimeSigNumCombo, &QComboBox::activated, this, [this] { TimeSigNumComboChange(); });
  connect(TimeSigDenomCombo, &QComboBox::activated, this, [this] { TimeSigDenomComboChange(); });
}

void TAudioToMidiForm::PauseIfPlaying() {
  if (PlayState.load() != 2) return;
  // Pausing moves the views to the heard position, and their repaint lets window messages
  // through: a close that arrives then waits until the change that paused is made.
  const TCommandScope Pausing(*this);
  PlayButtonClick(this);
}

void TAudioToMidiForm::RunGridEdit(bool SingleBarlines, const std::function<int32_t(TBeatMapStretch&)>& Change) {
  EndBarlineDrag();
  // An open chord edit belongs to the bar that now holds its cell: it is committed first, as a
  // click elsewhere would, and before the worker is parked, since the commit processes window
  // messages (with input kept out: a press on the ruler would start a drag whose release moves
  // a barline of the grid changed here).
  if (InplaceEdit_State != 0) {
    PossiblyStopInplaceEditing();
    if (!SongIsReady()) return;
  }
  TBeatMapStretch& Song = *BeatMapStretch;
  TBgndRestartScope Parked;
  {
    // A step of the worker under way finishes first. The worker stays parked until the repaint
    // is done, so none starts on the changed grid before it is laid out; the lock itself is
    // released before the repaint, which processes window messages.
    std::lock_guard Lock(AnalysisLock);
    Parked.RestartAt(std::max(Change(Song), 0));
    if (SingleBarlines) {
      Song.CalcAvgTempoFromEditedBarlines();
      AvgTempoLabel->setText(QString::fromStdString(TempoText(AverageTempo)));
    }
    AssignCSRects();
    // Bars may have moved to other indices, or gone: the current bar is taken again from the
    // play position, once the sheet's scroll range fits the new grid.
    SetCurBarAndHalfOfPos(CalcRTSampLoc(Song));
  }
  {
    // A close that arrives during the repaint waits until the edit is complete.
    const TCommandScope Repaint(*this);
    InvalidateAudioPanelParts(true, true, true, true, true);
  }
}

void TAudioToMidiForm::RebuildGridFromBarOne(int32_t Bar1Samp) {
  RunGridEdit(false, [&](TBeatMapStretch& S) {
    QVL_Bar1Samp = Bar1Samp;
    S.BarInfoCalcFull_New(Bar1Samp, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
    UserHasDefinedTheBar1 = true;
    return 0;
  });
}

void TAudioToMidiForm::SetBarOneAt(int32_t Frame) {
  TBeatMapStretch& Song = *BeatMapStretch;
  int32_t P = SnapToNearestOnset(Song, Frame);
  if (!UserHasDefinedTheBar1) {
    RebuildGridFromBarOne(P);
    return;
  }
  if (P <= StartSnapFrames(Song.SampRate)) P = 0;
  int32_t BarIdx = 0;
  // The end of the last bar is no bar's barline, so it cannot become bar one.
  if (!NearestBarlineForCommand(BarInfoAry, BarInfoAryNumBars, P, BarIdx) || BarIdx >= BarInfoAryNumBars) return;
  RunGridEdit(true, [&](TBeatMapStretch& S) {
    S.BarInfoRenumberBars(BarIdx);
    S.BarInfoMoveBarline(BarIdx, P);
    return BarIdx;
  });
}

void TAudioToMidiForm::SetBar1ButMouseDown() {
  if (!SongIsReady() || BeatMapStretch->AudioAryNumSampFrames == 0) return;
  const int32_t P = CalcRTSampLoc(*BeatMapStretch);
  PauseIfPlaying();
  SetBarOneAt(P);
}

void TAudioToMidiForm::AudRtClickMenu_SetBarOne_MIClick() {
  int32_t P = 0, BarIdx = 0;
  if (!SongIsReady() || !AudRtClickBar(P, BarIdx)) return;
  PauseIfPlaying();
  SetBarOneAt(P);
}

void TAudioToMidiForm::F8ButtonMouseDown() {
  if (!SongIsReady()) return;
  TBeatMapStretch& Song = *BeatMapStretch;
  // Playback keeps running: the user taps along with it.
  int32_t P = TappedBarlineFrame(CalcRTSampLoc(Song), PA_Is_Streaming.load(), KeyLatencyMs, Song.SampsPerMs);
  P = SnapToNearestOnset(Song, P);
  if (!UserHasDefinedTheBar1) {
    RebuildGridFromBarOne(P);
    return;
  }
  int32_t BarIdx = 0;
  // A tap past the last bar's middle would move the song's end, which is no barline.
  if (!NearestBarlineForCommand(BarInfoAry, BarInfoAryNumBars, P, BarIdx) || BarIdx >= BarInfoAryNumBars) return;
  RunGridEdit(true, [&](TBeatMapStretch& S) {
    S.BarInfoMoveBarline(BarIdx, P);  // bar 0's barline stays where it is
    return BarIdx;
  });
}

bool TAudioToMidiForm::AudRtClickBar(int32_t& Frame, int32_t& BarIdx) const {
  if (!AudRtClickSamp || BarInfoAryNumBars <= 0) return false;
  Frame = *AudRtClickSamp;
  int32_t Eighth = 0;
  SampToBarInfoIdx(BarInfoAry, BarInfoAryNumBars, Frame, BarIdx, Eighth);
  return true;
}

void TAudioToMidiForm::AudRtClickMenuPopup() {
  AudRtClickPt = Platform::GetCursorPos();
  // The popup does not hold up the window: playback may page the views on while it is open, so
  // the items act on the frame that lay under the point as it opened, not on the pixel.
  AudRtClickSamp.reset();
  if (!SongIsReady() || BarInfoAryNumBars <= 0) return;
  AudRtClickSamp = HorzPixelToSamp(WavPB->mapFromGlobal(AudRtClickPt).x());
  int32_t Frame = 0, BarIdx = 0;
  AudRtClickBar(Frame, BarIdx);
  const int32_t Shown = BarInfoAry[BarIdx].BarNum + 1;
  AudRtClickMenu_DeleteBar_MI->setText(QString::fromStdString(DeleteBarCaption(Shown)));
  AudRtClickMenu_ChangeTimesig_MI->setText(QString::fromStdString(ChangeBarTimeSigCaption(Shown)));
}

void TAudioToMidiForm::AudRtClickMenu_InsertBarline_MIClick() {
  int32_t Frame = 0, BarIdx = 0;
  if (!SongIsReady() || !AudRtClickBar(Frame, BarIdx)) return;
  PauseIfPlaying();
  const int32_t P = SnapToNearestOnset(*BeatMapStretch, Frame);
  RunGridEdit(true, [&](TBeatMapStretch& S) {
    S.BarInfoInsertBarline(BarIdx, P);
    return BarIdx;
  });
}

void TAudioToMidiForm::AudRtClickMenu_DeleteBar_MIClick() {
  int32_t Frame = 0, BarIdx = 0;
  if (!SongIsReady() || !AudRtClickBar(Frame, BarIdx)) return;
  PauseIfPlaying();
  RunGridEdit(true, [&](TBeatMapStretch& S) {
    S.BarInfoDeleteBarline(BarIdx);
    return BarIdx;
  });
}

void TAudioToMidiForm::AudRtClickMenu_ChangeTimesig_MIClick() {
  int32_t Frame = 0, BarIdx = 0;
  if (!SongIsReady() || !AudRtClickBar(Frame, BarIdx)) return;
  PauseIfPlaying();
  // The dialog opens where the popup did.
  TBarTimeSigProposal P = ProposeBarTimeSig(BarInfoAry, BarIdx);
  const auto Dialog = [&] {
    return RunSetTimeSigDlg(AudRtClickPt, P.Numerator, P.Denominator, P.StartBar, P.EndBar, P.MinBar);
  };
  if (!AskAsCommand(Dialog)) return;
  const int32_t StartIdx = BarIdxOfShownBarNum(BarInfoAry, P.StartBar);
  const int32_t EndIdx = BarIdxOfShownBarNum(BarInfoAry, P.EndBar);
  RunGridEdit(true, [&](TBeatMapStretch& S) {
    S.SetBarRangeTimeSig(P.Numerator, P.Denominator, StartIdx, EndIdx);
    return StartIdx;
  });
}

void TAudioToMidiForm::AudRtClickMenu_ResetBarLines_MIClick() {
  if (!SongIsReady()) return;
  PauseIfPlaying();
  if (!AskAsCommand([] { return Platform::MessageBoxes().AskYesNo(PC(15421), MSGPC(15422)); })) return;
  RunGridEdit(false, [](TBeatMapStretch& S) {
    S.BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
    return 0;
  });
}

bool TAudioToMidiForm::AskUserIfOkToEraseGbls(const std::string& FunctionStr) {
  return AskAsCommand([&] { return ::AskUserIfOkToEraseGbls(BeatMapStretch, FunctionStr); });
}

void TAudioToMidiForm::ApplyDefaultTimeSig(int32_t Numerator, int32_t Denominator) {
  RunGridEdit(false, [&](TBeatMapStretch& S) {
    SetDefaultTimeSig(Numerator, Denominator);
    S.BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, Numerator, Denominator);
    return 0;
  });
}

void TAudioToMidiForm::TimeSigNumComboChange() {
  if (!SongIsReady()) return;
  const int32_t N = TimeSigNumCombo->currentIndex() + 2;
  if (N == DefaultTimeSigNumerator) return;
  if (!AskUserIfOkToEraseGbls(PS(15395))) {
    const QSignalBlocker Quiet(TimeSigNumCombo);
    TimeSigNumCombo->setCurrentIndex(DefaultTimeSigNumerator - 2);
    return;
  }
  if (N > NumeratorOverFourLimit && DefaultTimeSigDenominator == 4) {
    // More than six beats need an eighth-note beat. The user has agreed to the rebuild already,
    // so the beat changes with the numerator in the same rebuild, without a second question.
    {
      const QSignalBlocker Quiet(TimeSigDenomCombo);
      TimeSigDenomCombo->setCurrentIndex(1);
    }
    ApplyDefaultTimeSig(N, 8);
    return;
  }
  ApplyDefaultTimeSig(N, DefaultTimeSigDenominator);
}

void TAudioToMidiForm::TimeSigDenomComboChange() {
  if (!SongIsReady()) return;
  const int32_t D = (TimeSigDenomCombo->currentIndex() + 1) * 4;
  if (D == DefaultTimeSigDenominator) return;
  if (!AskUserIfOkToEraseGbls(PS(15395))) {
    const QSignalBlocker Quiet(TimeSigDenomCombo);
    TimeSigDenomCombo->setCurrentIndex(DefaultTimeSigDenominator / 4 - 1);
    return;
  }
  if (D == 4 && DefaultTimeSigNumerator > NumeratorOverFourLimit) {
    Platform::MessageBoxes().ShowOk(PC(15396), MSGPC(28));
    const QSignalBlocker Quiet(TimeSigDenomCombo);
    TimeSigDenomCombo->setCurrentIndex(1);
    return;
  }
  ApplyDefaultTimeSig(DefaultTimeSigNumerator, D);
}
