// Chord editing in the chord sheet: the in-place editor that opens over a half-bar cell, the
// commit that parses and locks the typed chord, and the popup's Edit Chord, Remove Chord Edit
// and Remove All Chord Edits. All on the user-interface thread; the background analysis keeps
// running, and every change of chords and locks, with the re-analysis that follows it, is made
// under the analysis lock.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <algorithm>
#include <mutex>

#include "app/AudioOutput.h"
#include "app/ChordEdit.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/PaintBox.h"
#include "harmony/AnalysisDriver.h"
#include "platform/MessageBoxes.h"
#include "platform/ui/CursorGuard.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

// A chord-sheet menu command works on the cell under the right-click, with playback paused and
// any in-place edit finished first; false when there is no ready song or no cell there.
bool ChordMenuHit(TAudioToMidiForm& F, int32_t& Bar, int32_t& Eighth) {
  if (!F.SongIsReady()) return false;
  F.PauseIfPlaying();
  F.PossiblyStopInplaceEditing();
  int32_t Samp = 0;
  bool PartMarker = false;
  return F.CSheetPixelToBarAndEighthIdx(F.CSRtClickPt.x(), F.CSRtClickPt.y(), Bar, Eighth, Samp, PartMarker);
}

}  // namespace

void TAudioToMidiForm::InstallChordEditing() {
  connect(CSRtClickMenu_EditChord_MI, &QAction::triggered, this, [this] { CSRtClickMenu_EditChord_MIClick(); });
  connect(CSRtClickMenu_UnEditChord_MI, &QAction::triggered, this, [this] { CSRtClickMenu_UnEditChord_MIClick(); });
  connect(CSRtClickMenu_RemoveAllChordEdits_MI, &QAction::triggered, this,
          [this] { CSRtClickMenu_RemoveAllChordEdits_MIClick(); });
  // Enter only marks the edit; it is committed once the key's own handling is over and the
  // event queue has emptied.
  if (auto* Dispatcher = QAbstractEventDispatcher::instance()) {
    // The idle pass also comes inside a command's questions and progress windows; the edit is
    // committed at the first idle moment after the command, not into what the command is doing.
    // Nothing is posted meanwhile, or each posted call would wake the loop for the next one; a
    // call posted before a command began waits for a later pass too.
    connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (!NeedToHideInplaceEdit || CommandIsRunning()) return;
      const auto Commit = [this] {
        if (!CommandIsRunning()) CommitEnteredInplaceEdit();
      };
      QMetaObject::invokeMethod(this, Commit, Qt::QueuedConnection);
    });
  }
}

void TAudioToMidiForm::CommitEnteredInplaceEdit() {
  if (!NeedToHideInplaceEdit) return;
  if (BeatMapStretch && !PossiblyStopInplaceEditing()) Platform::MessageBoxes().Beep();
  // Cleared even without a song, or every idle moment would ask for the commit again.
  NeedToHideInplaceEdit = false;
}

void TAudioToMidiForm::EnterInplaceEditing(int32_t EditState, int32_t BarIdx, int32_t HalfBarIdx,
                                           const std::string& AlternateInputText, bool SelectTheText) {
  NeedToHideInplaceEdit = false;
  if (PlayState.load() == 2) PlayButtonClick(this);
  if (!BeatMapStretch || !StepToInplaceEditCell(BarIdx, HalfBarIdx, BarInfoAryNumBars)) {
    LastInplaceEditText.clear();
    FirstInplaceEditText.clear();
    return;
  }
  if (EditState != 1) return;

  // Paused, the half bar becomes the current one at once, so the sheet brings its row into view
  // and draws the cell highlighted.
  const TBarInfo& Bar = BarInfoAry[BarIdx];
  int64_t Start = Bar.EighthNoteSamp[0];
  if (HalfBarIdx == 1) Start += Bar.BarDurSamps / 2;
  BSetOutIdx(static_cast<int32_t>(std::clamp<int64_t>(Start, 0, INT32_MAX)), PlayState.load() == 2);

  std::string HalfText;
  {
    // The worker may be naming this bar's chords at this moment.
    std::lock_guard Lock(AnalysisLock);
    HalfText = Bar.HalfBarChordStr[HalfBarIdx].Str();
  }
  FirstInplaceEditText = HalfText;
  InplaceEdit->setText(QString::fromStdString(AlternateInputText.empty() ? HalfText : AlternateInputText));

  // Exactly over the cell: its sheet rectangle moved by the rows scrolled away and by where the
  // sheet lies in its panel.
  CalcCSheetVOffset();
  const TRect32& R = Bar.HalfBarRect[HalfBarIdx];
  const int32_t Top = R.Top - CSRowTopPixelAry[CSTopVisibleRow];
  const int32_t Height = R.Bottom - R.Top;
  InplaceEdit->setGeometry(CSheetPB->x() + R.Left, CSheetPB->y() + Top, R.Right - R.Left, Height);
  QFont F = InplaceEdit->font();
  F.setPixelSize(std::max(1, (4 * Height) / 5));
  InplaceEdit->setFont(F);

  InplaceEdit->show();
  InplaceEdit->raise();
  InplaceEdit->setFocus();
  InplaceEdit_State = EditState;
  InplaceEdit_BarIdx = BarIdx;
  InplaceEdit_HalfBarIdx = HalfBarIdx;
  if (SelectTheText)
    InplaceEdit->selectAll();
  else
    InplaceEdit->end(false);
}

bool TAudioToMidiForm::PossiblyStopInplaceEditing() {
  // Letting the hide be drawn lets window messages through: input that arrives then is kept out,
  // and a close waits until the edit is stored, and sends it.
  const TCommandScope Committing(*this);
  InplaceEdit->hide();
  QCoreApplication::processEvents();
  if (InplaceEdit_State == 0) return false;
  if (InplaceEdit_State != 1) {
    InplaceEdit_State = 0;
    return false;
  }
  NeedToHideInplaceEdit = false;

  bool Result = false;
  // The bar the edit opened on may have gone meanwhile (a barline deleted, another song): the
  // text then has no bar to go to.
  if (BeatMapStretch && InplaceEdit_BarIdx >= 0 && InplaceEdit_BarIdx < BarInfoAryNumBars) {
    std::lock_guard Lock(AnalysisLock);
    const TChordEditCommit Commit =
        CommitHalfBarChord(BarInfoAry[InplaceEdit_BarIdx], InplaceEdit_HalfBarIdx, InplaceEdit->text().toStdString(),
                           FirstInplaceEditText, LastInplaceEditText);
    // The locks keep the emptied cells empty through the analysis; a typed chord only replaces
    // the names.
    if (Commit == TChordEditCommit::Emptied) AnalysisDriver->AnalyzeBar(InplaceEdit_BarIdx, false);
    Result = Commit != TChordEditCommit::Refused;
  }
  InvalidateAudioPanelParts(false, false, false, true, true);
  InplaceEdit_State = 0;
  return Result;
}

void TAudioToMidiForm::CSRtClickMenu_EditChord_MIClick() {
  int32_t Bar = 0, Eighth = 0;
  if (!ChordMenuHit(*this, Bar, Eighth)) return;
  EnterInplaceEditing(1, Bar, HalfOfHitEighth(BarInfoAry[Bar], Eighth), {}, true);
}

void TAudioToMidiForm::CSRtClickMenu_UnEditChord_MIClick() {
  int32_t Bar = 0, Eighth = 0;
  if (!ChordMenuHit(*this, Bar, Eighth)) return;
  {
    std::lock_guard Lock(AnalysisLock);
    TBarInfo& Info = BarInfoAry[Bar];
    const int32_t Half = HalfOfHitEighth(Info, Eighth);
    RemoveHalfBarChordEdit(Info, Half);
    // The analysis names the bar again only when its whole-bar text is empty, which removing the
    // first half ensures; after the second half the bar is named again here, so the cell gets
    // the analysed chord back instead of staying empty.
    const bool NamedByAnalysis = BarNeedsChordNames(Info);
    AnalysisDriver->AnalyzeBar(Bar, false);
    if (Half == 1 && !NamedByAnalysis) AnalysisDriver->GetChordNamesForBarNum(Bar);
  }
  InvalidateAudioPanelParts(false, false, false, true, true);
}

void TAudioToMidiForm::CSRtClickMenu_RemoveAllChordEdits_MIClick() {
  if (!SongIsReady()) return;
  PauseIfPlaying();
  {
    const Platform::TCursorGuard Hourglass;
    for (int32_t Bar = 0; Bar < BarInfoAryNumBars; ++Bar) {
      std::lock_guard Lock(AnalysisLock);
      if (RemoveBarChordEdits(BarInfoAry[Bar])) AnalysisDriver->AnalyzeBar(Bar, false);
    }
  }
  InvalidateAudioPanelParts(false, false, false, true, true);
}
