// The user-action fuzzer's checks of intent: an edit lands where the user aimed it. A barline
// dropped on the ruler goes to the frame that was under the pointer, an item of the audio popup
// acts on the frame the popup opened over, and the host's second start on the files sent shows
// the grid the user sent.
#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <sstream>

#include "app/BarRuler.h"
#include "app/GridCommands.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/PaintBox.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "app/uifuzz/FuzzRun.h"
#include "common/Language.h"
#include "common/SampleConversion.h"
#include "common/ui/TextSlider2.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/FilterBank.h"
#include "platform/ui/GestureEnd.h"
#include "support/ByteFile.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace FuzzUi {

TGridPrint GridNow() {
  TGridPrint G;
  const int32_t N = std::clamp(BarInfoAryNumBars, 0, MaxBarsInUse);
  for (int32_t B = 0; B < N; ++B) {
    G.Starts.push_back(BarInfoAry[B].EighthNoteSamp[0]);
    G.Eighths.push_back(BarInfoAry[B].NumEighths);
  }
  if (N > 0) G.Starts.push_back(BarInfoAry[N - 1].EighthNoteSamp[0] + BarInfoAry[N - 1].BarDurSamps);
  G.Bar1Samp = QVL_Bar1Samp;
  G.Bar1Idx = QVL_Bar1_BarIdx;
  return G;
}

namespace {

TViewPrint ViewOf(const TAudioToMidiForm& F) { return {F.WavDisplayStartSamp, F.PixelSampSize}; }

int32_t FrameUnder(const TViewGeometry& G, int32_t Pixel) {
  return HorzPixelToSamp(G, BeatMapStretch->AudioAryNumSampFrames, Pixel);
}

// Where the ruler puts a barline dropped at frame F of a drag over [Min, Max]: on the onset
// within 60 ms, held within the range.
int32_t DropFrameOf(const TBeatMapStretch& Song, int32_t F, int32_t Min, int32_t Max) {
  int32_t CueIdx = 0, Snap = F;
  const bool Found = Song.FindNearestCue(F, CheckedRoundToInt32(Song.SampRate * BarlineSnapSeconds), CueIdx, Snap);
  return BarlineDropSamp(F, Found, Snap, Min, Max);
}

// Bar one set within 15 ms of the start goes to the start: a grid laid afresh from it, or a
// barline Set Bar One moves once bar one is set.
int32_t BarOneFrame(const TBeatMapStretch& Song, int32_t F) { return F <= StartSnapFrames(Song.SampRate) ? 0 : F; }

std::string Frames(const std::vector<int32_t>& Fs) {
  std::string S;
  for (int32_t F : Fs) S += (S.empty() ? "" : " or ") + std::to_string(F);
  return S;
}

}  // namespace

// ---- The drop lands where the pointer was

TRulerEvent TRun::BeforeRulerEvent(const QObject* Receiver, const QEvent& E) {
  TRulerEvent R;
  const QEvent::Type T = E.type();
  if (T != QEvent::MouseButtonPress && T != QEvent::MouseButtonDblClick && T != QEvent::MouseMove &&
      T != QEvent::MouseButtonRelease)
    return R;
  if (!Form || !BeatMapStretch || !BeatMapStretch->ReadyToGo) return R;
  R.Strip = Receiver == Form->CStripPB;
  if (Receiver != Form->PosPB && !(R.Strip && (T == QEvent::MouseButtonPress || T == QEvent::MouseButtonDblClick))) return R;
  R.Watched = true;
  R.Type = T;
  R.Button = static_cast<const QMouseEvent&>(E).button();
  // The window takes no press while a command runs.
  R.Refused = T != QEvent::MouseButtonRelease && T != QEvent::MouseMove && Form->CommandIsRunning();
  if (R.Strip) return R;
  R.View = ViewOf(*Form);
  R.Geometry = *Form;
  R.Grid = GridNow();
  if (T != QEvent::MouseButtonRelease) return R;
  R.BarIdx = Drag.BarIdx;
  R.Orphan = Drag.Orphan;
  // A drag that ended first (a grid change, a view move, a release lost elsewhere, a play key),
  // or one released while a command runs, drops nothing.
  if (!Drag.Active || Form->PosPBTag == 0) {
    R.WhyNoDrop = "no drag was held";
  } else if (!Form->SongIsReady()) {
    R.WhyNoDrop = "a command was running";
  } else if (!(R.View == Drag.ViewAtPress)) {
    R.WhyNoDrop = "the view had moved from frame " + std::to_string(Drag.ViewAtPress.StartSamp) + " to " +
                  std::to_string(R.View.StartSamp) + " since the press";
  } else if (!(R.Grid == Drag.GridAtPress)) {
    R.WhyNoDrop = "the grid had changed since the press";
  } else {
    const TBeatMapStretch& Song = *BeatMapStretch;
    R.ExpectDrop = true;
    R.Bar1Drop = !Form->UserHasDefinedTheBar1;
    R.Expected.push_back(DropFrameOf(Song, Drag.Frame, Drag.MinSamp, Drag.MaxSamp));
    // A pixel accepted while the view stood elsewhere, the view back where it was at the press:
    // the pixel read in the view as it stands is as good.
    if (Drag.AcceptedInAnotherView)
      R.Expected.push_back(DropFrameOf(Song, FrameUnder(R.Geometry, Drag.Pixel), Drag.MinSamp, Drag.MaxSamp));
    if (R.Bar1Drop)
      for (int32_t& F : R.Expected) F = BarOneFrame(Song, F);
  }
  return R;
}

void TRun::AfterRulerEvent(const TRulerEvent& E) {
  if (!Form || !BeatMapStretch) {
    Drag = {};
    return;
  }
  // The strip's press moves the play position, whose scroll lets steps through: a scrub it starts
  // once its button has come up is held by no button.
  if (E.Strip) {
    if (!E.Refused && Form->CStripPBTag != 0 && !(QGuiApplication::mouseButtons() & E.Button))
      Fault("a press on the chord strip started a scrub after its button had come up");
    return;
  }
  switch (E.Type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (E.Refused) return;
      Drag = {};
      if (Form->PosPBTag == 0) return;
      // A press whose button came up while it paused (a step let through) holds nothing.
      if (!(QGuiApplication::mouseButtons() & E.Button)) {
        Fault("a press on the ruler started a drag after its button had come up (barline " + std::to_string(MouseMoveBarIdx) + ")");
        Drag.Orphan = true;
        return;
      }
      // The user pressed in the view as it stood before the press (a pause may move it).
      Drag.Active = true;
      Drag.BarIdx = MouseMoveBarIdx;
      Drag.MinSamp = MinMouseMoveBarTrackSamp;
      Drag.MaxSamp = MaxMouseMoveBarTrackSamp;
      Drag.ViewAtPress = E.View;
      Drag.GeometryAtPress = E.Geometry;
      Drag.GridAtPress = E.Grid;
      Drag.Pixel = CurMouseMoveBarTrackPixel;
      Drag.Frame = FrameUnder(E.Geometry, Drag.Pixel);
      return;
    case QEvent::MouseMove:
      if (!Drag.Active || Form->PosPBTag == 0 || CurMouseMoveBarTrackPixel == Drag.Pixel) return;
      Drag.Pixel = CurMouseMoveBarTrackPixel;
      Drag.Frame = FrameUnder(E.Geometry, Drag.Pixel);
      if (!(E.View == Drag.ViewAtPress)) Drag.AcceptedInAnotherView = true;
      return;
    default:
      break;
  }
  // Steps the release let through (the drop's repaint) may have pressed again meanwhile: what
  // was held is what the release found.
  const int32_t BarIdx = E.BarIdx;
  const bool Orphan = E.Orphan;
  if (!(Form->PosPBTag != 0 && Drag.Active)) Drag = {};
  const TGridPrint After = GridNow();
  if (!E.ExpectDrop) {
    if (!(After == E.Grid) && !Orphan) Fault("a release on the ruler moved the grid, though " + E.WhyNoDrop);
    return;
  }
  const int32_t Landed =
      E.Bar1Drop ? QVL_Bar1Samp : (BarIdx >= 0 && BarIdx < BarInfoAryNumBars ? BarInfoAry[BarIdx].EighthNoteSamp[0] : -1);
  if (std::find(E.Expected.begin(), E.Expected.end(), Landed) == E.Expected.end())
    Fault(std::string(E.Bar1Drop ? "a barline dropped as bar one put bar one at frame " : "a barline dropped on the ruler went to frame ") +
          std::to_string(Landed) + ", not to frame " + Frames(E.Expected) + " where the pointer was (barline " +
          std::to_string(BarIdx) + ")");
}

TRulerEvent TRun::BeforeGestureEnd(const QObject* Receiver, const QEvent& E) {
  if (E.type() != QEvent::MetaCall || !Form || Form->PosPBTag == 0 || !dynamic_cast<const Platform::TGestureEndWatch*>(Receiver))
    return {};
  // The end acts as a release of the held button in the ruler would.
  const QMouseEvent Up(QEvent::MouseButtonRelease, QPointF(), QPointF(), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  TRulerEvent R = BeforeRulerEvent(Form->PosPB, Up);
  R.DropOwnBar = HeldDropOwnBar();
  // Under way until it has been looked at: the drop's repaint lets steps through, which must not
  // take the bars it lays for a layout of the program's own.
  if (R.Watched) ++StepNesting;
  return R;
}

void TRun::AfterGestureEnd(const TRulerEvent& E) {
  --StepNesting;
  // A call that found the mouse back in the window (a press meanwhile) ended nothing.
  if (!Form || Form->PosPBTag != 0) return;
  AfterRulerEvent(E);
  NoteDrop(E.DropOwnBar);
}

// ---- The popup acts on the frame it opened on

void TRun::PopupOpened() {
  Popup = {};
  Popup.Open = true;
  if (!Form->SongIsReady() || BarInfoAryNumBars <= 0) {
    Popup.NoSong = true;
    return;
  }
  Popup.Frame = Form->HorzPixelToSamp(Form->WavPB->mapFromGlobal(QCursor::pos()).x());
  Popup.View = ViewOf(*Form);
}

bool TRun::ViewMovedUnderThePopup() const { return Popup.Open && !Popup.NoSong && Form && !(ViewOf(*Form) == Popup.View); }

void TRun::ChoosePopupItem(const QAction* Item, const std::function<void()>& Click) {
  enum TItem { Other, SetBarOne, Insert, Delete, TimeSig, Tuning };
  const TItem Kind = Item == Form->AudRtClickMenu_SetBarOne_MI       ? SetBarOne
                     : Item == Form->AudRtClickMenu_InsertBarline_MI ? Insert
                     : Item == Form->AudRtClickMenu_DeleteBar_MI     ? Delete
                     : Item == Form->AudRtClickMenu_ChangeTimesig_MI ? TimeSig
                     : Item == Form->AudRtClickMenu_EstimateTuning_MI ? Tuning
                                                                      : Other;
  if (Kind == Other || !Popup.Open || !BeatMapStretch) {
    Click();
    return;
  }
  const TPopupWatch At = Popup;
  const TGridPrint Before = GridNow();
  const int32_t N = BarInfoAryNumBars;
  int32_t Bar = 0, Eighth = 0;
  if (!At.NoSong && N > 0) SampToBarInfoIdx(BarInfoAry, N, At.Frame, Bar, Eighth);
  const std::string Over = "the popup opened over frame " + std::to_string(At.Frame) + " (the view then from frame " +
                           std::to_string(At.View.StartSamp) + ", now from " + std::to_string(Form->WavDisplayStartSamp) + ")";
  // What the item must do with that frame, worked out on the grid it acts on.
  const TBeatMapStretch& Song = *BeatMapStretch;
  const int32_t Snapped = At.NoSong ? 0 : SnapToNearestOnset(Song, At.Frame);
  std::optional<int32_t> Bar1At;  // Set Bar One: bar one's frame
  bool EditsNothing = At.NoSong;
  if (Kind == SetBarOne && !At.NoSong) {
    if (!Form->UserHasDefinedTheBar1) {
      Bar1At = BarOneFrame(Song, Snapped);
    } else {
      const int32_t P = BarOneFrame(Song, Snapped);
      int32_t I = 0;
      if (!NearestBarlineForCommand(BarInfoAry, N, P, I) || I >= N)
        EditsNothing = true;
      else
        Bar1At = I == 0 ? Before.Starts[0] : P;  // bar 0's barline keeps its place
    }
  }
  if (Kind == TimeSig || Kind == Tuning) PopupDialog = {true, At.NoSong, Kind == TimeSig, N > 0 ? BarInfoAry[Bar].BarNum + 1 : 0};
  Click();
  PopupDialog = {};
  if (!Form || !BeatMapStretch) return;
  const TGridPrint After = GridNow();
  // Nothing edited: the item was refused (a command ran), or had nothing to do.
  if (After == Before) return;
  if (EditsNothing) {
    Fault(std::string("an item of the audio popup edited the grid where it had nothing to do: ") +
          (At.NoSong ? "the popup opened without a song ready" : Over));
    return;
  }
  const auto HoldsFrameFrom = [&](int32_t Start) {
    int32_t B = 0, E = 0;
    SampToBarInfoIdx(BarInfoAry, BarInfoAryNumBars, At.Frame, B, E);
    return BarInfoAryNumBars > 0 && BarInfoAry[B].EighthNoteSamp[0] == Start;
  };
  const std::vector<int32_t>& S = Before.Starts;
  switch (Kind) {
    case SetBarOne:
      if (Bar1At && QVL_Bar1Samp != *Bar1At)
        Fault("Set Bar One from the audio popup put bar one at frame " + std::to_string(QVL_Bar1Samp) + ", not at frame " +
              std::to_string(*Bar1At) + ": " + Over);
      break;
    case Insert:
      // A frame outside the bar under the popup is the caller's to avoid; none is looked at.
      if (N < MaxBarsInUse && Snapped > S[Bar] && Snapped < S[Bar + 1]) {
        const auto& A = After.Starts;
        const auto It = std::find(A.begin(), A.end(), Snapped);
        if (It == A.end() || It == A.begin() || *(It - 1) != S[Bar])
          Fault("Insert Barline from the audio popup split no bar at frame " + std::to_string(Snapped) +
                ", the onset it snaps to: " + Over);
      }
      break;
    case Delete:
      if (N >= 2) {
        const int32_t D = std::clamp(Bar, 1, N - 1);
        const bool Gone = std::find(After.Starts.begin(), After.Starts.end(), S[D]) == After.Starts.end();
        if (!Gone || !HoldsFrameFrom(S[D - 1]))
          Fault("Delete Bar from the audio popup merged another bar than bar " + std::to_string(Bar) + " under it: " + Over);
      }
      break;
    default:
      break;
  }
}

void TRun::CheckPopupDialog(QDialog& D) {
  if (!PopupDialog.Active) return;
  auto* T = dynamic_cast<TSetTimeSigDlg*>(&D);
  auto* E = dynamic_cast<TEstimateTuningDlgForm*>(&D);
  if (PopupDialog.TimeSig ? !T : !E) return;
  const TPopupDialogCheck C = PopupDialog;
  PopupDialog = {};
  const std::string What = C.TimeSig ? "Change Bar Time Sig" : "Estimate Tuning";
  if (C.NoSong) {
    Fault(What + " from an audio popup that opened without a song ready opened its dialog");
    return;
  }
  const std::string Over = ", the bar the popup opened over (frame " + std::to_string(Popup.Frame) + ")";
  if (T) {
    if (T->BeginBarTS->GetVal() != C.ShownBar || T->EndBarTS->GetVal() != C.ShownBar)
      Fault(What + " from the audio popup offered bars " + std::to_string(T->BeginBarTS->GetVal()) + " to " +
            std::to_string(T->EndBarTS->GetVal()) + ", not bar " + std::to_string(C.ShownBar) + Over);
    return;
  }
  const std::string Memo = E->ConfidenceMemo->toPlainText().toStdString();
  const std::string Measured = PS(15439) + " " + std::to_string(C.ShownBar) + " " + PS(15440);
  if (Memo.rfind(Measured, 0) != 0)
    Fault(What + " from the audio popup measured another bar than bar " + std::to_string(C.ShownBar) + Over + ": " +
          Memo.substr(0, Memo.find('\n')));
}

// ---- The host's second run

bool TRun::StartAgainOnTheSentFiles() {
  if (RunNumber > 1 || !SentThisWindow || !Result.Faults.empty() || !Form) return false;
  SentMain = ReadAll(Dir.File(QVLExchangeFileName));
  SentSecond = ReadAll(Dir.File(QVLExchangeSFileName));
  if (SentMain.size() != QVLExchangeFmtSize || SentSecond.size() != QVLExchangeFmtSSize) return false;
  SentStarts.clear();
  for (int32_t B = 0; B <= std::min(BarInfoAryNumBars, MaxBarIdx); ++B) SentStarts.push_back(BarInfoAry[B].EighthNoteSamp[0]);
  FreeWindow();
  // A fresh start of the program, on what the host hands back: the results sent, with the song
  // named again (the program writes no name of its own).
  ClearFormTestGlobals();
  SongFineTuneCents = 0;
  Fake.InitializeCount = Fake.TerminateCount = Fake.OpenCount = Fake.StartCount = Fake.StopCount = Fake.CloseCount = 0;
  Fake.IsOpen = Fake.IsRunning = false;
  Fake.Callback = nullptr;
  Fake.Clock = 0.0;
  static TQVLExchangeFmt X;
  DecodeQVLExchange(SentMain.data(), X);
  X.InWavFileName.Assign(SongPath);
  EncodeQVLExchange(X, HostMain);
  HostSecond = SentSecond;
  WriteAll(Dir.File(QVLExchangeFileName), HostMain);
  Writes = std::make_unique<TWriteCounter>(Dir.Path().string());
  // The second window's own run: as long as the first was meant to be, for half the seeds.
  RunNumber = 2;
  FuzzReopenedSong = Seed % 2 == 1;
  if (!Replay) StepBudget = Result.Steps + (FuzzReopenedSong ? StepBudget / 2 : 0);
  AwaitingReopenedSong = true;
  Ending = false;
  WayOutTries = 0;
  StreamTime = 0.0;
  DecidedAccepted = true;
  PressedOn = nullptr;
  PressedButton = Qt::NoButton;
  Drag = {};
  Popup = {};
  PopupDialog = {};
  Elsewhere = {};
  GestureHeldAtRest = 0;
  SnapshotStarts.clear();
  DropLaidOut = false;
  SentThisWindow = false;
  StartShownWindow();
  return true;
}

void TRun::CheckReopenedSong() {
  static TQVLExchangeFmt X;
  static TQVLExchangeFmtS S;
  DecodeQVLExchange(SentMain.data(), X);
  DecodeQVLExchangeS(SentSecond.data(), S);
  const TBeatMapStretch& Song = *BeatMapStretch;
  const double Rate = Song.SampRate;
  const auto F = [Rate](double Ms) { return CheckedRoundToInt32(Ms * Rate / 1000.0); };
  // The window's worker names chords meanwhile; the bars it writes are read under its lock.
  std::lock_guard Lock(AnalysisLock);
  std::ostringstream Why;
  const bool Accepted = X.FileVersion > 0 && X.QVLDataIncluded != 0;
  const uint8_t KeyByte = static_cast<uint8_t>(static_cast<uint32_t>(X.SongKeyNum) & 0xFFu);
  const uint8_t Key = !Accepted ? FirstMajorKeyNum : KeyByte < FirstMajorKeyNum || KeyByte > LastKeyNum ? FirstMajorKeyNum : KeyByte;
  const int32_t Cents = !Accepted || X.SongFineTuneCents < -100 || X.SongFineTuneCents > 100 ? 0 : X.SongFineTuneCents;
  if (Form->UserHasDefinedTheBar1 != Accepted) Why << "bar one counts as " << (Accepted ? "not " : "") << "set by the user; ";
  if (SongKeyNum.load() != Key) Why << "the key is " << int(SongKeyNum.load()) << ", not " << int(Key) << "; ";
  if (SongFineTuneCents != Cents || Form->FineTuneCentsTS->GetVal() != Cents || Form->FilterBankFgnd->FineTuneCents != Cents ||
      Form->FilterBankBgnd->FineTuneCents != Cents)
    Why << "the tuning is " << SongFineTuneCents << " (shown " << Form->FineTuneCentsTS->GetVal() << "), not " << Cents << "; ";
  // The flag words and locked chords come back with results, and only then.
  for (int32_t I = 0; I < BarInfoAryLen; ++I) {
    const TBarInfo& Bar = BarInfoAry[I];
    const TQVLBar& Q = X.QVLBarAry[I];
    const uint32_t Flags = Accepted ? X.CSFlagsAry[I] & ~CSF_Bar1 : 0;
    std::string Diff;
    if ((Bar.CSFlags & ~CSF_Bar1) != Flags) Diff += " flags";
    const auto Same = [](const TChord& A, const TChord& B) { return std::memcmp(&A, &B, sizeof A) == 0; };
    const int32_t Second = Q.NumEighths / 2;
    if ((Flags & CSF_LockWholeBar) && !Same(Bar.BarTChord, Q.TChords[0])) Diff += " whole-bar chord";
    if ((Flags & CSF_LockFirstHalf) && !Same(Bar.HalfBarTChord[0], Q.TChords[0])) Diff += " first-half chord";
    if ((Flags & CSF_LockSecondHalf) &&
        !Same(Bar.HalfBarTChord[1], Second >= 0 && Second < MaxEighthsPerBar ? Q.TChords[Second] : TChord{}))
      Diff += " second-half chord";
    if (!Diff.empty()) {
      Why << "bar entry " << I << " came back otherwise:" << Diff << "; ";
      break;
    }
  }
  // The window seeds start on a grid laid by hand from the song's first chord, 100 ms in, which
  // no layout of the program makes (its bar 0 starts at frame 0) and an opening need not take as
  // sent. Every grid the program lays comes back as the user sent it, as far as it is seen: bar
  // one at the song's last frame leaves bars of no length there, which show nothing.
  const bool HandLaid = F(X.QVLBarAry[0].EighthNoteMs[0]) != 0;
  int32_t Seen = 0;
  while (Seen < std::min(X.QVLBarAry_NumBars, MaxBarsInUse) && F(X.QVLBarAry[Seen].MsDuration) > 0) ++Seen;
  if (Accepted && !HandLaid) {
    // The grid the user sent, bar for bar.
    if (Seen == X.QVLBarAry_NumBars ? BarInfoAryNumBars != Seen : BarInfoAryNumBars < Seen)
      Why << "bars " << BarInfoAryNumBars << " of " << X.QVLBarAry_NumBars << " sent; ";
    if (QVL_Bar1_BarIdx != X.QVLBarAry_Bar1Idx || QVL_Bar1Samp != X.Bar1Samp)
      Why << "bar one is bar " << QVL_Bar1_BarIdx << " at " << QVL_Bar1Samp << ", sent as bar " << X.QVLBarAry_Bar1Idx << " at "
          << X.Bar1Samp << "; ";
    if (DefaultTimeSigNumerator != X.DefaultTimeSigNumerator || DefaultTimeSigDenominator != X.DefaultTimeSigDenominator)
      Why << "the default time signature is " << DefaultTimeSigNumerator << "/" << DefaultTimeSigDenominator << ", sent as "
          << X.DefaultTimeSigNumerator << "/" << X.DefaultTimeSigDenominator << "; ";
    int32_t Differ = 0;
    for (int32_t B = 0; B < std::min(BarInfoAryNumBars, Seen); ++B) {
      const TBarInfo& Bar = BarInfoAry[B];
      const TQVLBar& Q = X.QVLBarAry[B];
      std::string Diff;
      if (Bar.EighthNoteSamp[0] != F(Q.EighthNoteMs[0])) Diff += " start";
      if (Bar.BarDurSamps != F(Q.MsDuration)) Diff += " length";
      if (Bar.NumEighths != Q.NumEighths) Diff += " eighths";
      for (int E = 1; E < std::clamp(Q.NumEighths, 0, MaxEighthsPerBar); ++E)
        if (Bar.EighthNoteSamp[E] != F(Q.EighthNoteMs[E])) {
          Diff += " eighth " + std::to_string(E);
          break;
        }
      if (Bar.NumBeats != Q.TSNumerator || 4 * Bar.InvBeatSize != Q.TSDenominator) Diff += " meter";
      if (Bar.BarNum != Q.BarNum) Diff += " number";
      if (Bar.IsGBL != (Q.IsGBL != 0)) Diff += " user barline";
      if (Diff.empty()) continue;
      if (Differ++ == 0) Why << "bar " << B << " came back otherwise:" << Diff;
    }
    if (Differ > 1) Why << " (and " << Differ - 1 << " bars more)";
    if (Differ > 0) Why << "; ";
  }
  // What the window shows of it.
  if (Form->TimeSigNumCombo->currentIndex() != DefaultTimeSigNumerator - 2 ||
      Form->TimeSigDenomCombo->currentIndex() != DefaultTimeSigDenominator / 4 - 1)
    Why << "the time-signature lists show items " << Form->TimeSigNumCombo->currentIndex() << " and "
        << Form->TimeSigDenomCombo->currentIndex() << "; ";
  if (Form->KeySigCombo->currentIndex() != SongKeyNum.load() - 1)
    Why << "the key list shows item " << Form->KeySigCombo->currentIndex() << "; ";
  if (!Why.str().empty())
    Fault(std::string("at the host's second opening, after results sent ") +
          (!Accepted ? "not accepted" : HandLaid ? "accepted, of the grid laid by hand" : "accepted") +
          ": " + Why.str());
  // The bars as the first window left them carry their history on.
  SnapshotStarts = SentStarts;
}

}  // namespace FuzzUi
