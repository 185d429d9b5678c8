// The Analysis menu, the average-tempo popup, the key list and the fine-tune slider: each
// setting's default, what a change of it recomputes or clears, which views are drawn again and
// where the background analysis starts again.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <mutex>
#include <optional>

#include "app/AnalysisSettings.h"
#include "app/HostRestore.h"
#include "app/Playback.h"
#include "app/TempoText.h"
#include "app/ui/AudioToMidiForm.h"
#include "common/Language.h"
#include "common/ui/TextSlider2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/FilterBank.h"
#include "platform/ui/CursorGuard.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

// Checks the item of a menu's radio group whose tag is Tag; False when none carries it.
bool CheckItemWithTag(QMenu* Menu, int32_t Tag) {
  for (QAction* A : Menu->actions()) {
    if (A->isCheckable() && A->data().isValid() && A->data().toInt() == Tag) {
      A->setChecked(true);
      return true;
    }
  }
  return false;
}

// The chords-per-bar items' check marks from the setting in force.
void CheckChordsPerBarItem(TAudioToMidiForm& Form) {
  (Form.ShowBarChordsOnly ? Form.Analysis_ShowChords_OneChordPerBar_MI : Form.Analysis_ShowChords_TwoChordsPerBar_MI)
      ->setChecked(true);
}

// While a command runs the chords per bar stay as they are, since OK and the close question send
// what the setting says, and the check marks show them again: True. Without a song too, as the
// setting is kept without one.
bool ChordsPerBarRefused(TAudioToMidiForm& Form) {
  if (!Form.CommandIsRunning()) return false;
  CheckChordsPerBarItem(Form);
  return true;
}

// The fine-tune slider's presses and releases, seen before the slider acts on them, so a
// release still finds the drag's last value and a right click is known before its box opens.
// The second press of a double click arrives as a double-click event; it starts a drag too.
class TFineTuneMouseFilter final : public QObject {
 public:
  TFineTuneMouseFilter(TAudioToMidiForm& Form, QObject* Parent) : QObject(Parent), Form(Form) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)
      Form.FineTuneCentsTSMouseDown(static_cast<QMouseEvent*>(Event)->button());
    else if (Event->type() == QEvent::MouseButtonRelease)
      Form.FineTuneCentsTSMouseUp();
    return QObject::eventFilter(Watched, Event);
  }

 private:
  TAudioToMidiForm& Form;
};

}  // namespace

void TAudioToMidiForm::SetAnalysisSettingsDefaults() {
  {
    std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
    AnalysisDriver->BassSplitNote = DefaultBassSplitNote;
    AnalysisDriver->AttenuateBassHarmonics = true;
    AnalysisDriver->DeClam = true;
  }
  ShowAudioBeatLines = true;
  ShowBarTempo = true;
  ShowBarChordsOnly = false;
  ShowEighthBass = true;
  NumChordNotesToDisplay = 5;
  NumBassNotesToDisplay = 1;
  ShowNoteName = true;
  ShowNoteOctave = false;
  ShowNoteNum = false;
  ShowNoteVel = false;
  KeyLatencyMs = 17;
  TrackingFineTune = false;

  // Harmonic scaling starts from the banks' own default.
  CheckAnalysisSettingItems();
  Analysis_ShowAudioBeatlines_MI->setChecked(ShowAudioBeatLines);
  Analysis_ShowBarTempo_MI->setChecked(ShowBarTempo);
  CheckChordsPerBarItem(*this);
  Analysis_ShowChords_EighthBassNotes_MI->setChecked(ShowEighthBass);
  CheckItemWithTag(Analysis_NumChordNotes_MI, NumChordNotesToDisplay);
  CheckItemWithTag(Analysis_NumBassNotes_MI, NumBassNotesToDisplay);
  Analysis_NoteText_Name_MI->setChecked(ShowNoteName);
  Analysis_NoteText_Octave_MI->setChecked(ShowNoteOctave);
  Analysis_NoteText_MIDINum_MI->setChecked(ShowNoteNum);
  Analysis_NoteText_Vel_MI->setChecked(ShowNoteVel);
  // The per-song settings show their new-song values until a song sets them.
  Analysis_BeatDetSens_3dB_MI->setChecked(true);
  CheckItemWithTag(Analysis_TempoBarTolerance_MI, DefaultTempoBarQuantToleranceTag);
  CheckItemWithTag(AvgTempo_TempoTrackRangePct_MI, DefaultTempoTrackRangePct);
}

void TAudioToMidiForm::CheckAnalysisSettingItems() {
  CheckItemWithTag(Analysis_BassSplit_MI, AnalysisDriver->BassSplitNote);
  Analysis_AttenuateBassHarms_MI->setChecked(AnalysisDriver->AttenuateBassHarmonics);
  Analysis_DeClam_MI->setChecked(AnalysisDriver->DeClam);
  Analysis_HarmScaling_MI->setChecked(FilterBankFgnd->HarmScaling);
}

void TAudioToMidiForm::CheckSongTempoSettingItems() {
  if (!BeatMapStretch) return;
  (BeatMapStretch->CueDetectSensIs3dB ? Analysis_BeatDetSens_3dB_MI : Analysis_BeatDetSens_6dB_MI)->setChecked(true);
  CheckItemWithTag(Analysis_TempoBarTolerance_MI, TempoBarQuantToleranceTagOf(BeatMapStretch->TempoBarQuantTolerance));
  CheckItemWithTag(AvgTempo_TempoTrackRangePct_MI, TempoTrackRangePctOf(AvgTempo_TempoTrackRangeMul));
}

bool TAudioToMidiForm::AnalysisRestart(const std::function<void()>& StoreNewValue) {
  // Not while a command runs or the song is set up: a command relaying the grid would find the
  // worker restarted under it.
  if (!SongIsReady()) return false;
  // Started again from the first bar once the analysis is cleared and drawn, or after an error.
  const TBgndRestartScope Parked;
  {
    // A step of the worker under way finishes first; nothing it computed with the old setting
    // is stored after the clearing.
    std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
    StoreNewValue();
    BeatMapStretch->BarInfoClearAll(false, true, true, false);
  }
  {
    // The repaint lets window messages through while the worker is parked, as a grid edit's.
    const TCommandScope Repaint(*this);
    InvalidateAudioPanelParts(false, false, true, true, true);
  }
  return true;
}

void TAudioToMidiForm::RelayGridForTempoSetting(const std::function<void(TBeatMapStretch&)>& Change) {
  EndBarlineDrag();
  // Parked below, and started again from the first bar once the command has ended, also when it
  // fails: the grid it leaves may be any.
  std::optional<TBgndRestartScope> Parked;
  {
    // A close that arrives meanwhile waits until the new grid is laid out and drawn.
    const TCommandScope Command(*this);
    // An open chord edit belongs to the grid that is replaced; committing it lets window
    // messages through, which the command's scope keeps away from the song.
    if (InplaceEdit_State != 0) PossiblyStopInplaceEditing();
    // The marker follows playback from the grid, which is half laid while the progress rows let
    // messages through: playback pauses first, as for the grid commands.
    PauseIfPlaying();
    TBeatMapStretch& Song = *BeatMapStretch;
    Parked.emplace();
    {
      Platform::TCursorGuard Hourglass;
      {
        // A step of the worker under way finishes first.
        std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
        Song.ReadyToGo = false;
      }
      // Finding the onsets and the tempo again opens progress rows that let window messages
      // through, so the lock is not held across them: the song counts as not ready instead, as
      // while it loads, and the worker, the views and the commands leave it alone.
      struct TReadyAgain {
        TBeatMapStretch& Song;
        ~TReadyAgain() { Song.ReadyToGo = true; }
      } ReadyAgain{Song};
      Change(Song);
    }
    AvgTempoLabel->setText(QString::fromStdString(TempoText(AverageTempo)));
    AssignCSRects();
    SetCurBarAndHalfOfPos(CalcRTSampLoc(Song));
    InvalidateAudioPanelParts(true, true, true, true, true);
  }
}

// ---- Settings of the per-eighth analysis and the key.

namespace {

// With a song the analysis restarts with the new value; without one it is only stored, so the
// menu's check mark and the analysis never disagree when a song opens. While a command runs or
// the song is set up nothing is stored and the check marks go back: False.
bool ApplyAnalysisSetting(TAudioToMidiForm& Form, const std::function<void()>& Store) {
  bool Applied = false;
  if (BeatMapStretch) {
    Applied = Form.AnalysisRestart(Store);
  } else if (!Form.CommandIsRunning()) {
    std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
    Store();
    Applied = true;
  }
  if (!Applied) Form.CheckAnalysisSettingItems();
  return Applied;
}

}  // namespace

void TAudioToMidiForm::Analysis_BassSplit_40_MIClick(QAction* Item) {
  const int32_t Note = Item->data().toInt();
  ApplyAnalysisSetting(*this, [this, Note] { AnalysisDriver->BassSplitNote = Note; });
}

void TAudioToMidiForm::Analysis_AttenuateBassHarms_MIClick() {
  const bool On = Analysis_AttenuateBassHarms_MI->isChecked();
  ApplyAnalysisSetting(*this, [this, On] { AnalysisDriver->AttenuateBassHarmonics = On; });
}

void TAudioToMidiForm::Analysis_DeClam_MIClick() {
  const bool On = Analysis_DeClam_MI->isChecked();
  ApplyAnalysisSetting(*this, [this, On] { AnalysisDriver->DeClam = On; });
}

void TAudioToMidiForm::Analysis_HarmScaling_MIClick() {
  const bool On = Analysis_HarmScaling_MI->isChecked();
  ApplyAnalysisSetting(*this, [this, On] { AnalysisDriver->SetHarmScaling(On); });
}

void TAudioToMidiForm::KeySigComboChange() {
  const int Index = KeySigCombo->currentIndex();
  if (Index < 0 || Index + 1 >= KeyCount) return;
  const auto Key = static_cast<uint8_t>(Index + 1);
  // Every chord the user has not locked is named again in the new key.
  if (!ApplyAnalysisSetting(*this, [Key] { SongKeyNum = Key; })) KeySigCombo->setCurrentIndex(SongKeyNum.load() - 1);
}

// ---- Fine tune: a drag only records the cents and retunes once, on release; a typed value
// retunes at once.

void TAudioToMidiForm::FineTuneCentsTSMouseDown(Qt::MouseButton Button) {
  if (!BeatMapStretch) return;
  // Another button during a drag ends the drag (the slider stops tracking it), and its release
  // would no longer retune: the cents dragged to are applied now, so the banks and the song's
  // value never part.
  if (TrackingFineTune && Button != Qt::LeftButton) FineTuneCentsTSMouseUp();
  TrackingFineTune = Button == Qt::LeftButton;
}

namespace {

// Both banks retuned to the song's cents and the analysis restarted. While a command runs the
// song keeps the tuning its analysis has, and the slider shows it again.
void RetuneToSongCents(TAudioToMidiForm& Form) {
  const bool Retuned = Form.AnalysisRestart([&Form] {
    Form.FilterBankFgnd->SetFineTune(SongFineTuneCents);
    Form.FilterBankBgnd->SetFineTune(SongFineTuneCents);
  });
  if (Retuned) return;
  SongFineTuneCents = static_cast<int32_t>(Form.FilterBankFgnd->FineTuneCents);
  Form.FineTuneCentsTS->SetVal(SongFineTuneCents);
}

}  // namespace

void TAudioToMidiForm::FineTuneCentsTSValueChanged() {
  if (!BeatMapStretch) return;
  SongFineTuneCents = FineTuneCentsTS->GetVal();
  if (TrackingFineTune) return;
  RetuneToSongCents(*this);
}

void TAudioToMidiForm::FineTuneCentsTSMouseUp() {
  if (!BeatMapStretch || !TrackingFineTune) return;
  TrackingFineTune = false;
  SongFineTuneCents = FineTuneCentsTS->GetVal();
  RetuneToSongCents(*this);
}

// ---- View settings: stored in any case, the affected views drawn again with a song.

void TAudioToMidiForm::Analysis_NoteText_Name_MIClick() {
  ShowNoteName = Analysis_NoteText_Name_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, true, false, false);
}

void TAudioToMidiForm::Analysis_NoteText_Octave_MIClick() {
  ShowNoteOctave = Analysis_NoteText_Octave_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, true, false, false);
}

void TAudioToMidiForm::Analysis_NoteText_MIDINum_MIClick() {
  ShowNoteNum = Analysis_NoteText_MIDINum_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, true, false, false);
}

void TAudioToMidiForm::Analysis_NoteText_Vel_MIClick() {
  ShowNoteVel = Analysis_NoteText_Vel_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, true, false, false);
}

void TAudioToMidiForm::Analysis_NumChordNotes_2_MIClick(QAction* Item) {
  NumChordNotesToDisplay = Item->data().toInt();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, true, false, false);
}

void TAudioToMidiForm::Analysis_NumBassNotes_1_MIClick(QAction* Item) {
  NumBassNotesToDisplay = Item->data().toInt();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, true, false, false);
}

void TAudioToMidiForm::Analysis_ShowAudioBeatlines_MIClick() {
  ShowAudioBeatLines = Analysis_ShowAudioBeatlines_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(true, false, false, false, false);
}

void TAudioToMidiForm::Analysis_ShowBarTempo_MIClick() {
  ShowBarTempo = Analysis_ShowBarTempo_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(true, false, false, false, false);
}

void TAudioToMidiForm::Analysis_ShowChords_OneChordPerBar_MIClick() {
  if (ChordsPerBarRefused(*this)) return;
  ShowBarChordsOnly = Analysis_ShowChords_OneChordPerBar_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, false, true, true);
}

void TAudioToMidiForm::Analysis_ShowChords_TwoChordsPerBar_MIClick() {
  if (ChordsPerBarRefused(*this)) return;
  ShowBarChordsOnly = !Analysis_ShowChords_TwoChordsPerBar_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, false, true, true);
}

void TAudioToMidiForm::Analysis_ShowChords_EighthBassNotes_MIClick() {
  ShowEighthBass = Analysis_ShowChords_EighthBassNotes_MI->isChecked();
  if (BeatMapStretch) InvalidateAudioPanelParts(false, false, false, true, false);
}

// ---- Settings that rebuild the bar grid (user-set barlines are lost, bar one stays).

namespace {

// While a command runs or the song is set up, a setting that rebuilds the grid does nothing and
// the menu's check marks go back to the settings in force: True.
bool TempoSettingRefused(TAudioToMidiForm& Form) {
  if (Form.SongIsReady()) return false;
  Form.CheckSongTempoSettingItems();
  return true;
}

}  // namespace

void TAudioToMidiForm::Analysis_BeatDetSens_3dB_MIClick() {
  if (TempoSettingRefused(*this)) return;
  const bool Want3dB = Analysis_BeatDetSens_3dB_MI->isChecked();
  if (BeatMapStretch->CueDetectSensIs3dB == Want3dB) return;
  if (!AskUserIfOkToEraseGbls(PS(15386))) {
    CheckSongTempoSettingItems();
    return;
  }
  RelayGridForTempoSetting([Want3dB](TBeatMapStretch& Song) {
    Song.CueDetectSensIs3dB = Want3dB;
    RedetectOnsetsAndRelayGrid(Song);
  });
}

void TAudioToMidiForm::Analysis_TBTol_16T_MIClick(QAction* Item) {
  if (TempoSettingRefused(*this)) return;
  // Asked also when the chosen item was checked already: the grid is rebuilt all the same.
  if (!AskUserIfOkToEraseGbls(PS(15387))) {
    CheckSongTempoSettingItems();
    return;
  }
  const double Tolerance = TempoBarQuantToleranceOfTag(Item->data().toInt());
  RelayGridForTempoSetting([Tolerance](TBeatMapStretch& Song) {
    Song.TempoBarQuantTolerance = Tolerance;
    RetrackTempoAndRelayGrid(Song);
  });
}

namespace {

// The four tempo items of the average-tempo popup, each asking with its own name.
void StepMedianTempo(TAudioToMidiForm& Form, uint16_t OperationNameId, TTempoStep Step) {
  if (TempoSettingRefused(Form)) return;
  if (!Form.AskUserIfOkToEraseGbls(PS(OperationNameId))) return;
  Form.RelayGridForTempoSetting([Step](TBeatMapStretch& Song) {
    MedianTempo = SteppedMedianTempo(Step, MedianTempo, AvgTempo_TempoTrackRangeMul);
    RetrackTempoAndRelayGrid(Song);
  });
}

}  // namespace

void TAudioToMidiForm::AvgTempo_FasterTempo_MIClick() { StepMedianTempo(*this, 15391, TTempoStep::Faster); }
void TAudioToMidiForm::AvgTempo_SlowerTempo_MIClick() { StepMedianTempo(*this, 15393, TTempoStep::Slower); }
void TAudioToMidiForm::AvgTempo_DoubleTempo_MIClick() { StepMedianTempo(*this, 15390, TTempoStep::Double); }
void TAudioToMidiForm::AvgTempo_HalfTempo_MIClick() { StepMedianTempo(*this, 15392, TTempoStep::Half); }

void TAudioToMidiForm::AvgTempo_TempoTrackRP_1_MIClick(QAction* Item) {
  if (TempoSettingRefused(*this)) return;
  if (!AskUserIfOkToEraseGbls(PS(15394))) {
    CheckSongTempoSettingItems();
    return;
  }
  const double Mul = TempoTrackRangeMulOfPct(Item->data().toInt());
  RelayGridForTempoSetting([Mul](TBeatMapStretch& Song) {
    AvgTempo_TempoTrackRangeMul = Mul;
    RetrackTempoAndRelayGrid(Song);
  });
}

void TAudioToMidiForm::InstallAnalysisSettings() {
  const auto OnItem = [this](QAction* A, void (TAudioToMidiForm::*Handler)()) {
    connect(A, &QAction::triggered, this, [this, Handler] { (this->*Handler)(); });
  };
  const auto OnTagged = [this](QAction* A, void (TAudioToMidiForm::*Handler)(QAction*)) {
    connect(A, &QAction::triggered, this, [this, A, Handler] { (this->*Handler)(A); });
  };
  for (QAction* A : Analysis_BassSplit_Items) OnTagged(A, &TAudioToMidiForm::Analysis_BassSplit_40_MIClick);
  OnItem(Analysis_AttenuateBassHarms_MI, &TAudioToMidiForm::Analysis_AttenuateBassHarms_MIClick);
  OnItem(Analysis_DeClam_MI, &TAudioToMidiForm::Analysis_DeClam_MIClick);
  OnItem(Analysis_HarmScaling_MI, &TAudioToMidiForm::Analysis_HarmScaling_MIClick);
  OnItem(Analysis_NoteText_Name_MI, &TAudioToMidiForm::Analysis_NoteText_Name_MIClick);
  OnItem(Analysis_NoteText_Octave_MI, &TAudioToMidiForm::Analysis_NoteText_Octave_MIClick);
  OnItem(Analysis_NoteText_MIDINum_MI, &TAudioToMidiForm::Analysis_NoteText_MIDINum_MIClick);
  OnItem(Analysis_NoteText_Vel_MI, &TAudioToMidiForm::Analysis_NoteText_Vel_MIClick);
  for (QAction* A : Analysis_NumChordNotes_Items) OnTagged(A, &TAudioToMidiForm::Analysis_NumChordNotes_2_MIClick);
  for (QAction* A : Analysis_NumBassNotes_Items) OnTagged(A, &TAudioToMidiForm::Analysis_NumBassNotes_1_MIClick);
  OnItem(Analysis_ShowAudioBeatlines_MI, &TAudioToMidiForm::Analysis_ShowAudioBeatlines_MIClick);
  OnItem(Analysis_ShowBarTempo_MI, &TAudioToMidiForm::Analysis_ShowBarTempo_MIClick);
  OnItem(Analysis_ShowChords_OneChordPerBar_MI, &TAudioToMidiForm::Analysis_ShowChords_OneChordPerBar_MIClick);
  OnItem(Analysis_ShowChords_TwoChordsPerBar_MI, &TAudioToMidiForm::Analysis_ShowChords_TwoChordsPerBar_MIClick);
  OnItem(Analysis_ShowChords_EighthBassNotes_MI, &TAudioToMidiForm::Analysis_ShowChords_EighthBassNotes_MIClick);
  OnItem(Analysis_BeatDetSens_3dB_MI, &TAudioToMidiForm::Analysis_BeatDetSens_3dB_MIClick);
  OnItem(Analysis_BeatDetSens_6dB_MI, &TAudioToMidiForm::Analysis_BeatDetSens_3dB_MIClick);
  for (QAction* A : Analysis_TempoBarTolerance_MI->actions())
    if (A->isCheckable()) OnTagged(A, &TAudioToMidiForm::Analysis_TBTol_16T_MIClick);
  OnItem(AvgTempo_FasterTempo_MI, &TAudioToMidiForm::AvgTempo_FasterTempo_MIClick);
  OnItem(AvgTempo_SlowerTempo_MI, &TAudioToMidiForm::AvgTempo_SlowerTempo_MIClick);
  OnItem(AvgTempo_DoubleTempo_MI, &TAudioToMidiForm::AvgTempo_DoubleTempo_MIClick);
  OnItem(AvgTempo_HalfTempo_MI, &TAudioToMidiForm::AvgTempo_HalfTempo_MIClick);
  for (QAction* A : AvgTempo_TempoTrackRangePct_Items) OnTagged(A, &TAudioToMidiForm::AvgTempo_TempoTrackRP_1_MIClick);

  // Only the user's choices: filling the list and restoring the host's key change nothing.
  connect(KeySigCombo, &QComboBox::activated, this, [this] { KeySigComboChange(); });
  FineTuneCentsTS->OnValueChanged = [this](TTextSlider*) { FineTuneCentsTSValueChanged(); };
  // The cents typed retune once the box has closed: a close that arrives while it is open waits
  // until then, and sends them.
  FineTuneCentsTS->AroundEditBox = [this](const std::function<int32_t()>& RunBox) { return AskAsCommand(RunBox); };
  FineTuneCentsTS->installEventFilter(new TFineTuneMouseFilter(*this, FineTuneCentsTS));
}
