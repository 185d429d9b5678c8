// The bar table: clearing, lookup, bar one, renumbering, meters of a bar range, loudness, and the
// figures re-derived from an edited grid.
#include "timeline/BarTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "common/SampleConversion.h"
#include "timeline/BarTableDetail.h"
#include "timeline/BeatMapStretch.h"

TBarInfoAry BarInfoAry;
int32_t BarInfoAryNumBars = 0;
int32_t QVL_Bar1_BarIdx = 0;
int32_t QVL_Bar1Samp = 0;
int32_t QVL_Bar1CueAryIdx = 0;
double SongRMS = 0.0;
double MaxRMS = 0.0;
double InvMaxRMS = 0.0;
int32_t DefaultTimeSigNumerator = 4;
int32_t DefaultTimeSigDenominator = 4;
int32_t DefaultInvBeatSize = 1;
double DefaultBeatSize = 1.0;
double DefaultBarSizeInQuarterNotes = 4.0;

void SetDefaultTimeSig(int32_t Numerator, int32_t Denominator) {
  DefaultTimeSigNumerator = Numerator;
  DefaultTimeSigDenominator = Denominator;
  DefaultInvBeatSize = Denominator / 4;
  DefaultBeatSize = 4.0 / Denominator;
  DefaultBarSizeInQuarterNotes = Numerator * DefaultBeatSize;
}

void ClearBarTableGlobals() {
  for (TBarInfo& Bar : BarInfoAry) Bar = TBarInfo{};
  BarInfoAryNumBars = 0;
  QVL_Bar1_BarIdx = 0;
  QVL_Bar1Samp = 0;
  QVL_Bar1CueAryIdx = 0;
  SongRMS = 0.0;
  MaxRMS = 0.0;
  InvMaxRMS = 0.0;
  SetDefaultTimeSig(4, 4);
}

int32_t FrameOf(double A, int64_t NumFrames) {
  return static_cast<int32_t>(std::min<int64_t>(CheckedRoundToInt32(A), LastFrame(NumFrames)));
}

double ReSpaceBarEighths(TBarInfo& Bar, double A, double L, int64_t NumFrames) {
  for (int32_t E = 1; E < Bar.NumEighths; ++E) {
    Bar.EighthNoteSamp[E] = FrameOf(A, NumFrames);
    A += L;
    if (A >= NumFrames) A = static_cast<double>(LastFrame(NumFrames));
  }
  return A;
}

double ReSpaceBarEighthsFromStart(TBarInfo& Bar, double L, int64_t NumFrames) {
  double A = Bar.EighthNoteSamp[0] + L;
  if (A < 0) {
    A = 0;
  } else if (A >= NumFrames) {
    A = static_cast<double>(LastFrame(NumFrames));
  }
  return ReSpaceBarEighths(Bar, A, L, NumFrames);
}

namespace BarTableDetail {

void BackUpChordTexts(TBarInfo& Bar) {
  Bar.BarChordStrBack.Assign(Bar.BarChordStr.View());
  Bar.HalfBarChordStrBack[0] = Bar.HalfBarChordStr[0];
  Bar.HalfBarChordStrBack[1] = Bar.HalfBarChordStr[1];
}

void ClearUnlockedChords(TBarInfo& Bar) {
  if ((Bar.CSFlags & CSF_LockWholeBar) == 0) {
    Bar.BarChordStr.Clear();
    Bar.BarTChord = TChord{};
  }
  if ((Bar.CSFlags & CSF_LockFirstHalf) == 0) {
    Bar.HalfBarChordStr[0].Clear();
    Bar.HalfBarTChord[0] = TChord{};
  }
  if ((Bar.CSFlags & CSF_LockSecondHalf) == 0) {
    Bar.HalfBarChordStr[1].Clear();
    Bar.HalfBarTChord[1] = TChord{};
  }
}

void ClearNoteSlots(TAnalysisFrame& Frame) {
  // Whole arrays at once: a full clear of the table empties 24,012 frames.
  std::fill(std::begin(Frame.LoudestBassNote), std::end(Frame.LoudestBassNote), -1);
  std::fill(std::begin(Frame.LoudestBassNoteVel), std::end(Frame.LoudestBassNoteVel), -1);
  std::fill(std::begin(Frame.LoudestChordNote), std::end(Frame.LoudestChordNote), -1);
  std::fill(std::begin(Frame.LoudestChordNoteVel), std::end(Frame.LoudestChordNoteVel), -1);
}

void ResetAnalysisFrames(TBarInfo& Bar) {
  for (TAnalysisFrame& Frame : Bar.AnalysisFrame) {
    ClearNoteSlots(Frame);
    Frame.RMS = 0.0;
  }
}

double BarTempo(const TBarInfo& Bar, double SampsPerMinute) {
  return Bar.NumEighths * SampsPerMinute / (2.0 * Bar.BarDurSamps);
}

}  // namespace BarTableDetail

using namespace BarTableDetail;

void TBeatMapStretch::BarInfoClearAll(bool ClearGBLs, bool ClearChords, bool ClearAnalysisFrames,
                                      bool ClearEverythingElse) {
  for (TBarInfo& Bar : BarInfoAry) {
    if (ClearGBLs) Bar.IsGBL = false;
    if (ClearChords) {
      // The back-ups are taken whether or not a chord is locked: the chord sheet shows them
      // while the bar waits for new chords.
      BackUpChordTexts(Bar);
      ClearUnlockedChords(Bar);
    }
    if (ClearEverythingElse) {
      Bar.BarNum = 0;
      Bar.NumBeats = 0;
      Bar.NumEighths = 0;
      Bar.InvBeatSize = 0;
      std::memset(Bar.EighthNoteSamp, 0, sizeof Bar.EighthNoteSamp);
    }
    // One pass over the frames for both clears.
    if (ClearAnalysisFrames || ClearEverythingElse) {
      for (TAnalysisFrame& Frame : Bar.AnalysisFrame) {
        if (ClearAnalysisFrames) ClearNoteSlots(Frame);
        if (ClearEverythingElse) Frame.RMS = 0.0;
      }
    }
  }
}

void TBeatMapStretch::BarInfoClearOne(int32_t BarIdx) {
  TBarInfo& Bar = BarInfoAry[BarIdx];
  BackUpChordTexts(Bar);
  ClearUnlockedChords(Bar);
  ResetAnalysisFrames(Bar);
}

int32_t TBeatMapStretch::BarInfoCountGBLs() const {
  int32_t Count = 0;
  for (int32_t I = 0; I < BarInfoAryNumBars; ++I) {
    if (BarInfoAry[I].IsGBL) ++Count;
  }
  return Count;
}

void TBeatMapStretch::UpdateBar1IdxAndBar1Samp(int32_t NewBar1Idx) {
  QVL_Bar1_BarIdx = NewBar1Idx;
  QVL_Bar1Samp = BarInfoAry[NewBar1Idx].EighthNoteSamp[0];
  for (int32_t I = 0; I < BarInfoAryLen; ++I) {
    if (I == NewBar1Idx) {
      BarInfoAry[I].CSFlags |= CSF_Bar1;
    } else {
      BarInfoAry[I].CSFlags &= ~CSF_Bar1;
    }
  }
}

int32_t TBeatMapStretch::BarInfoFindBarIdxOfSamp(int32_t TargetSamp) const {
  int32_t K = 1;
  while (K < BarInfoAryNumBars && BarInfoAry[K].EighthNoteSamp[0] <= TargetSamp) ++K;
  return K - 1;
}

void TBeatMapStretch::BarInfoRenumberBars(int32_t NewBar1Idx) {
  // A bar one outside the bars in use would leave the grid without a bar 0, which every view
  // and the exchange file rely on; the numbering then stays as it is.
  if (NewBar1Idx < 0 || NewBar1Idx >= BarInfoAryNumBars) return;
  RenumberRelativeToBar1(NewBar1Idx);
  int32_t Unused = 0;
  FindNearestCue(QVL_Bar1Samp, CheckedRoundToInt32(SampsPerMinute), QVL_Bar1CueAryIdx, Unused);
}

void TBeatMapStretch::RenumberRelativeToBar1(int32_t Bar1Idx) {
  for (int32_t I = 0; I < BarInfoAryNumBars; ++I) BarInfoAry[I].BarNum = I - Bar1Idx;
  UpdateBar1IdxAndBar1Samp(Bar1Idx);
}

void TBeatMapStretch::SetBarRangeTimeSig(int32_t TSNum, int32_t TSDen, int32_t StartBar,
                                         int32_t EndBar) {
  // Records past the bars in use lie outside the song; only bars in use change.
  StartBar = std::max(StartBar, 0);
  EndBar = std::min(EndBar, BarInfoAryNumBars - 1);
  if (StartBar > EndBar) return;
  const int64_t NumFrames = AudioAryNumSampFrames;
  for (int32_t B = StartBar; B <= EndBar; ++B) {
    TBarInfo& Bar = BarInfoAry[B];
    Bar.InvBeatSize = TSDen / 4;
    Bar.NumBeats = TSNum;
    Bar.NumEighths = (8 * TSNum) / TSDen;
    const double L = static_cast<double>(Bar.BarDurSamps) / Bar.NumEighths;
    BarInfoClearOne(B);
    ReSpaceBarEighthsFromStart(Bar, L, NumFrames);
  }
  // The clear above zeroed the loudness of the re-spaced eighths; the host is sent it.
  CalcBarInfoRMS();
}

void TBeatMapStretch::CalcBarInfoRMS() {
  SCSetRoundMode();
  if (PAudioAryMonoFloat == nullptr) return;
  const int64_t NumFrames = AudioAryNumSampFrames;
  double SongSum = 0.0;
  MaxRMS = 1e-10;
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
    TBarInfo& Bar = BarInfoAry[B];
    for (int32_t E = 0; E < Bar.NumEighths; ++E) {
      const int64_t Start = Bar.EighthNoteSamp[E];
      const int64_t End = E + 1 < Bar.NumEighths
                              ? Bar.EighthNoteSamp[E + 1]
                              : static_cast<int64_t>(Bar.EighthNoteSamp[0]) + Bar.BarDurSamps;
      // An eighth reaching the end of the audio ends the bar's loudness; a start before the
      // audio would read outside the buffer.
      if (Start >= NumFrames || End >= NumFrames || Start < 0) break;
      TAnalysisFrame& Frame = Bar.AnalysisFrame[E];
      if (End - Start <= 0) {
        Frame.RMS = 0.0;
        continue;
      }
      double Sum = 0.0;
      for (int64_t S = Start; S < End; ++S) {
        const double X = PAudioAryMonoFloat[S];
        Sum += X * X;
      }
      SongSum += Sum;
      Frame.RMS = std::sqrt(Sum / static_cast<double>(End - Start));
      if (Frame.RMS > MaxRMS) MaxRMS = Frame.RMS;
    }
  }
  // A song without frames has no loudness rather than 0/0.
  SongRMS = NumFrames > 0 ? std::sqrt(SongSum / static_cast<double>(NumFrames)) : 0.0;
  InvMaxRMS = 1.0 / MaxRMS;
}

double TBeatMapStretch::CalcAvgTempoFromEditedBarlines() {
  if (BarInfoAryNumBars < 3) return AverageTempo;
  // The first and the last bar are usually partial and are left out.
  double Sum = 0.0;
  for (int32_t B = 1; B <= BarInfoAryNumBars - 2; ++B) Sum += BarTempo(BarInfoAry[B], SampsPerMinute);
  const double Mean = Sum / (BarInfoAryNumBars - 2);
  if (Mean >= 30.0 && Mean < 600.0) AverageTempo = Mean;
  return AverageTempo;
}

bool TBeatMapStretch::PruneBadBarlinesFromTheEnd() {
  if (BarInfoAryNumBars < 3) return false;
  const int64_t NumFrames = AudioAryNumSampFrames;
  const double Limit = 2.0 * AverageTempo;
  bool Dropped = false;
  for (int Pass = 0; Pass < 8 && BarInfoAryNumBars > 3; ++Pass) {
    const TBarInfo& Last = BarInfoAry[BarInfoAryNumBars - 1];
    if (Last.IsGBL) break;
    if (BarTempo(Last, SampsPerMinute) < Limit) break;
    --BarInfoAryNumBars;
    Dropped = true;
    TBarInfo& NewLast = BarInfoAry[BarInfoAryNumBars - 1];
    const int64_t Span = NumFrames - NewLast.EighthNoteSamp[0];
    if (Span > 0) {
      NewLast.BarDurSamps = static_cast<int32_t>(Span);
      ReSpaceBarEighthsFromStart(NewLast, static_cast<double>(Span) / NewLast.NumEighths, NumFrames);
    }
  }
  // The stretched last bar's eighths moved; their loudness goes to the host.
  if (Dropped) CalcBarInfoRMS();
  return Dropped;
}

double TBeatMapStretch::CalcAvgEighthSpanOfABarRange(int32_t StartBar, int32_t EndBar,
                                                     bool ForwardDirection) const {
  double Result = SampsPerMinute / (2.0 * AverageTempo);
  if (BarInfoAryNumBars < 3) return Result;
  const int32_t LastInner = BarInfoAryNumBars - 2;
  StartBar = std::clamp(StartBar, 1, LastInner);
  if (EndBar < StartBar) EndBar = StartBar;
  if (EndBar > LastInner) EndBar = LastInner;

  const TBarInfo& Ref = BarInfoAry[ForwardDirection ? StartBar : EndBar];
  const double RefEighth = static_cast<double>(Ref.BarDurSamps) / Ref.NumEighths;
  const double M = 3.0 * Ref.NumEighths;
  const double Lo = RefEighth * (M - 2.0) / M;
  const double Hi = RefEighth * (M + 2.0) / M;

  int64_t EighthSum = 0;
  int64_t FrameSum = 0;
  const int32_t Step = ForwardDirection ? 1 : -1;
  const int32_t Stop = ForwardDirection ? EndBar + 1 : StartBar - 1;
  for (int32_t B = ForwardDirection ? StartBar : EndBar; B != Stop; B += Step) {
    const TBarInfo& Bar = BarInfoAry[B];
    const double Eighth = static_cast<double>(Bar.BarDurSamps) / Bar.NumEighths;
    if (!(Eighth >= Lo && Eighth <= Hi)) break;
    EighthSum += Bar.NumEighths;
    FrameSum += Bar.BarDurSamps;
  }
  if (EighthSum > 0) Result = static_cast<double>(FrameSum) / static_cast<double>(EighthSum);
  return Result;
}
