// The invariants of the user-action fuzzer: the song is sound whenever the program is at rest, and
// the host's files hold what the window showed once it has closed.
#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/AudioOutput.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/uifuzz/FuzzRun.h"
#include "common/ui/TextSlider2.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/FilterBank.h"
#include "support/ByteFile.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace FuzzUi {

namespace {

// An eighth at the average tempo, less the 60 ms a dropped barline may snap to an onset.
double ShortestBar(const TBeatMapStretch& Song) {
  return Song.SampsPerMinute / (2.0 * AverageTempo) - 0.06 * Song.SampRate;
}

}  // namespace

void TRun::TrackGrid() {
  if (!BeatMapStretch || !BeatMapStretch->ReadyToGo) {
    SnapshotStarts.clear();
    return;
  }
  std::vector<int32_t> Starts;
  for (int32_t B = 0; B <= std::min(BarInfoAryNumBars, MaxBarIdx); ++B) Starts.push_back(BarInfoAry[B].EighthNoteSamp[0]);
  // The bars that changed since the last look, from a frame on.
  const auto TouchFrom = [&](int32_t From) {
    std::set<std::pair<int32_t, int32_t>> Old;
    for (size_t I = 0; I + 1 < SnapshotStarts.size(); ++I) Old.emplace(SnapshotStarts[I], SnapshotStarts[I + 1]);
    for (size_t I = 0; I + 1 < Starts.size(); ++I)
      if (Starts[I] >= From && !Old.count({Starts[I], Starts[I + 1]})) TouchedBars.emplace(Starts[I], Starts[I + 1]);
  };
  const bool Licensed = LicensedEdits.Take(), Moved = BarlineMoves.Take();
  const bool Edited = Licensed || Moved || DropLaidOut;
  if (Licensed) TouchFrom(0);
  if (DropLaidOut) {
    TouchFrom(DropFrom);
    DropLaidOut = false;
  }
  // A grid laid out afresh (the first one, a rebuild, a tempo setting's relay, the host's
  // restore) shares few barlines with the one before, and came from no drop or licensed edit:
  // its bars are the program's own layout, which the floor is about. Bars that a later edit
  // makes are held to that edit's own rules.
  {
    const std::set<int32_t> Old(SnapshotStarts.begin(), SnapshotStarts.end());
    size_t Kept = 0;
    for (int32_t S : Starts) Kept += Old.count(S);
    if (SnapshotStarts.empty() || (!Edited && 2 * Kept < Starts.size())) {
      LaidBars.clear();
      for (size_t I = 0; I + 1 < Starts.size(); ++I) LaidBars.emplace(Starts[I], Starts[I + 1]);
    }
  }
  SnapshotStarts = std::move(Starts);
}

void TRun::ReportExceptions() {
  if (ExceptionsSeen.load() == 0) return;
  Fault("an exception reached the program's handler: " + LastException);
  ExceptionsSeen = 0;
}

void TRun::CheckAtRest() {
  ReportExceptions();
  TBeatMapStretch* Song = BeatMapStretch;
  if (!Song || !Song->ReadyToGo) return;
  const int64_t Frames = Song->AudioAryNumSampFrames;
  std::ostringstream Why;
  if (BarInfoAryNumBars < 1 || BarInfoAryNumBars > MaxBarsInUse) Why << "bars in use: " << BarInfoAryNumBars << "; ";
  const int32_t N = std::clamp(BarInfoAryNumBars, 0, MaxBarsInUse);
  for (int32_t B = 0; B < N; ++B) {
    const TBarInfo& Bar = BarInfoAry[B];
    if (B > 0 && Bar.EighthNoteSamp[0] < BarInfoAry[B - 1].EighthNoteSamp[0]) Why << "bar " << B << " starts before bar " << B - 1 << "; ";
    for (int E = 0; E < std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar); ++E)
      if (Bar.EighthNoteSamp[E] < 0 || Bar.EighthNoteSamp[E] >= Frames)
        Why << "bar " << B << " eighth " << E << " at frame " << Bar.EighthNoteSamp[E] << "; ";
  }
  // Bar one is the bar numbered 0, and it starts at bar one's frame; after a tap or bar one in
  // the last bar's second half no bar may be bar one.
  int32_t Bar1 = -1;
  for (int32_t B = 0; B < N && Bar1 < 0; ++B)
    if (BarInfoAry[B].BarNum == 0) Bar1 = B;
  if (Bar1 >= 0 && (QVL_Bar1_BarIdx != Bar1 || QVL_Bar1Samp != BarInfoAry[Bar1].EighthNoteSamp[0]))
    Why << "bar one is bar " << Bar1 << " at " << BarInfoAry[Bar1].EighthNoteSamp[0] << ", but recorded as bar "
        << QVL_Bar1_BarIdx << " at " << QVL_Bar1Samp << "; ";
  // Up to the last barline the user set, no bar untouched by a tap, an insert, a delete or a
  // time-signature change is shorter than an eighth at the average tempo, less the 60 ms a
  // dropped barline may snap to an onset. Bar 0 is left out: before bar one it is the partial
  // first bar, and Set Bar One at the song's start makes it bar one as it stands, however short.
  // So are the bars the song's end cuts.
  if (AverageTempo > 0) {
    const double Shortest = ShortestBar(*Song);
    int32_t LastSet = N - 1;
    while (LastSet > 0 && !BarInfoAry[LastSet].IsGBL) --LastSet;
    int32_t Short = 0;
    for (int32_t B = 1; B < LastSet; ++B) {
      const TBarInfo& Bar = BarInfoAry[B];
      const int32_t End = BarInfoAry[B + 1].EighthNoteSamp[0];
      if (TouchedBars.count({Bar.EighthNoteSamp[0], End}) || !LaidBars.count({Bar.EighthNoteSamp[0], End})) continue;
      // The song's end cuts the bars that reach it, as bar one laid at its last frame does.
      if (End >= Frames - 1) continue;
      if (End - Bar.EighthNoteSamp[0] >= Shortest) continue;
      if (Short++ == 0)
        Why << "bar " << B << " is " << End - Bar.EighthNoteSamp[0] << " frames long, shorter than an eighth at "
            << AverageTempo << " BPM";
    }
    if (Short > 1) Why << " (and " << Short - 1 << " bars more)";
    if (Short > 0) Why << "; ";
  }
  if (PlayState.load() != 2) {
    const int32_t At = CalcRTSampLoc(*Song);
    if (At < 0 || At > Frames) Why << "the play position " << At << " lies outside the song; ";
  }
  if (BgndBarIdx() == BgndParkedBarIdx) Why << "the background worker is left parked; ";
  // A gesture whose release went elsewhere may be ended by a call the program queues: held at two
  // looks in a row, it is held for good.
  const std::string Held = GesturesAndTuningAtRest();
  GestureHeldAtRest = Held.empty() ? 0 : GestureHeldAtRest + 1;
  if (GestureHeldAtRest >= 2) Why << Held;
  if (!Why.str().empty()) Fault("at rest after step " + std::to_string(Result.Steps) + ": " + Why.str());
}

// Whether the program has ended every gesture, and the tuning the slider shows is the song's and
// both banks'.
std::string TRun::GesturesAndTuningAtRest() const {
  std::ostringstream Why;
  if (Form->PosPBTag != 0) Why << "a barline drag is still held (ruler Tag " << Form->PosPBTag << "); ";
  if (Form->CStripPBTag != 0) Why << "the chord strip still scrubs; ";
  if (Form->TrackingFineTune || Form->FineTuneCentsTS->IsTracking())
    Why << "the fine-tune slider still follows the mouse (window " << Form->TrackingFineTune << ", slider "
        << Form->FineTuneCentsTS->IsTracking() << "); ";
  if (const QCursor* C = QApplication::overrideCursor()) Why << "the pointer keeps cursor shape " << C->shape() << "; ";
  if (const QWidget* G = QWidget::mouseGrabber()) Why << "the mouse is held by " << G->metaObject()->className() << "; ";
  const int32_t Shown = Form->FineTuneCentsTS->GetVal();
  const double Fg = Form->FilterBankFgnd->FineTuneCents, Bg = Form->FilterBankBgnd->FineTuneCents;
  if (Shown != SongFineTuneCents || Fg != SongFineTuneCents || Bg != SongFineTuneCents)
    Why << "the tuning shown is " << Shown << " cents, the song's " << SongFineTuneCents << ", the banks' " << Fg << " and "
        << Bg << "; ";
  return Why.str();
}

void TRun::NoteEnding(const std::string& How) {
  Result.Ending = RunNumber == 1 ? How : Result.Ending + "; opened again, " + How;
}

void TRun::AfterClose() {
  // The window has closed and its event loop has returned: what the host finds.
  const std::string MainPath = Dir.File(QVLExchangeFileName), SecondPath = Dir.File(QVLExchangeSFileName);
  const int Written = Writes->Writes(QVLExchangeFileName);
  SentThisWindow = Written > 0;
  if (Written > 1) Fault("the host's files were written " + std::to_string(Written) + " times");
  ReportExceptions();
  if (Written == 0) {
    const bool Untouched = (HostMain.empty() ? !std::filesystem::exists(MainPath) : ReadAll(MainPath) == HostMain) &&
                           (HostSecond.empty() ? !std::filesystem::exists(SecondPath) : ReadAll(SecondPath) == HostSecond);
    if (!Untouched) Fault("the host's files changed without being written");
    NoteEnding("left without sending");
  } else {
    CheckSentFiles(ReadAll(MainPath), ReadAll(SecondPath));
  }
}

void TRun::CheckSentFiles(const std::vector<uint8_t>& M, const std::vector<uint8_t>& S) {
  if (M.size() != QVLExchangeFmtSize || S.size() != QVLExchangeFmtSSize) {
    Fault("the host's files have the wrong sizes");
    return;
  }
  static TQVLExchangeFmt X;
  static TQVLExchangeFmtS Y, Host;
  DecodeQVLExchange(M.data(), X);
  DecodeQVLExchangeS(S.data(), Y);
  std::memset(static_cast<void*>(&Host), 0, sizeof Host);
  if (!HostSecond.empty()) DecodeQVLExchangeS(HostSecond.data(), Host);
  std::ostringstream Why;
  const bool Accepted = X.QVLDataIncluded != 0;
  NoteEnding(Accepted ? "sent, accepted" : "sent, not accepted");
  if (Accepted != DecidedAccepted) Why << "the results were sent " << (Accepted ? "" : "not ") << "accepted against the user's answer; ";
  if (!BeatMapStretch) {
    Why << "no song left to compare with; ";
  } else {
    const double Rate = BeatMapStretch->SampRate;
    if (X.QVLBarAry_NumBars != BarInfoAryNumBars) Why << "bars sent " << X.QVLBarAry_NumBars << " of " << BarInfoAryNumBars << "; ";
    if (X.QVLBarAry_Bar1Idx != QVL_Bar1_BarIdx) Why << "bar one sent as bar " << X.QVLBarAry_Bar1Idx << "; ";
    const int32_t N = std::clamp(BarInfoAryNumBars, 0, QVLExchangeNumBars);
    for (int32_t B = 0; B < N; ++B) {
      const TBarInfo& Bar = BarInfoAry[B];
      const TQVLBar& Q = X.QVLBarAry[B];
      std::string Diff;
      if (Q.NumEighths != Bar.NumEighths) Diff += " eighths";
      if ((Q.IsGBL != 0) != Bar.IsGBL) Diff += " user barline";
      if (X.CSFlagsAry[B] != Bar.CSFlags)
        Diff += " flags (sent " + std::to_string(X.CSFlagsAry[B]) + ", standing " + std::to_string(Bar.CSFlags) + ")";
      for (int E = 0; E < std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar); ++E)
        if (Q.EighthNoteMs[E] != Bar.EighthNoteSamp[E] * 1000.0 / Rate) {
          Diff += " eighth " + std::to_string(E);
          break;
        }
      const TChord First = Form && Form->ShowBarChordsOnly ? Bar.BarTChord : Bar.HalfBarTChord[0];
      // Results sent unaccepted, without the whole-song analysis, hold the bars not analysed yet
      // without a chord. The window's views may still scroll while it closes (its stop places
      // the play position), and a scroll analyses the bars shown: such a bar may have been
      // named since, its flags unchanged.
      const bool NamedSince = !Accepted && Q.TChords[0] == TChord{} && X.CSFlagsAry[B] == Bar.CSFlags;
      if (!NamedSince && std::memcmp(&Q.TChords[0], &First, sizeof First) != 0) Diff += " chord";
      if (!Diff.empty()) {
        Why << "bar " << B << " was sent otherwise than it stands:" << Diff << "; ";
        break;
      }
    }
    for (int32_t I = N; I <= MaxBarIdx; ++I)
      if (Y.GblSampPos[I] != Host.GblSampPos[I]) {
        Why << "the host's barline value past the bars, at " << I << ", was overwritten; ";
        break;
      }
  }
  // The chords sent were analysed at the banks' tuning: the tuning sent is that one, whatever a
  // drag of the slider under way at the close showed.
  if (Form && Form->FilterBankFgnd && Form->FilterBankBgnd &&
      (X.SongFineTuneCents != static_cast<int32_t>(Form->FilterBankFgnd->FineTuneCents) ||
       X.SongFineTuneCents != static_cast<int32_t>(Form->FilterBankBgnd->FineTuneCents)))
    Why << "the tuning sent is " << X.SongFineTuneCents << " cents, the chords were analysed at "
        << Form->FilterBankFgnd->FineTuneCents << " and " << Form->FilterBankBgnd->FineTuneCents << "; ";
  if (std::memcmp(Y.OVUseOnly, Host.OVUseOnly, sizeof Host.OVUseOnly) != 0) Why << "the host's own bytes were overwritten; ";
  if (!Why.str().empty()) Fault("after sending: " + Why.str());
}

}  // namespace FuzzUi
