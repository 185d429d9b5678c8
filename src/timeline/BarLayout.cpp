// The full bar-grid layout: bar one at a given frame, the bars before it filled backwards to
// the start of the audio, and the rest laid out to the end by moving the barline after bar one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/SampleConversion.h"
#include "timeline/BarTable.h"
#include "timeline/BarTableDetail.h"
#include "timeline/BeatMapStretch.h"

namespace {

// Fills the eighths of Bar from the last to the first, stepping the running position A back by L
// and never below frame 0, so eighths that would fall before the audio pile up at frame 0.
void FillEighthsBackwards(TBarInfo& Bar, double& A, double L) {
  for (int32_t E = Bar.NumEighths - 1; E >= 0; --E) {
    Bar.EighthNoteSamp[E] = CheckedRoundToInt32(A);
    A -= L;
    if (A < 0) A = 0;
  }
}

void SetMeter(TBarInfo& Bar, int32_t TSNumerator, int32_t TSDenominator) {
  Bar.InvBeatSize = TSDenominator / 4;
  Bar.NumBeats = TSNumerator;
  Bar.NumEighths = (2 * TSNumerator) / Bar.InvBeatSize;
}

}  // namespace

int32_t TBeatMapStretch::BarLenAtTempo(double Tempo, int32_t TSNumerator, int32_t TSDenominator) const {
  const double Len = 4.0 * SampsPerMinute * TSNumerator / (TSDenominator * Tempo);
  // A bar of no frames would make the count of bars before bar one a division by zero.
  if (!(Len >= 1.0)) return 1;
  if (Len >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return CheckedRoundToInt32(Len);
}

double TBeatMapStretch::LayoutStartTempo(int32_t CueIdx) const {
  // Onset 0 is the song-start marker and carries no tempo of its own.
  const int32_t Idx = CueIdx == 0 ? 1 : CueIdx;
  if (PCueAry != nullptr && Idx < InWavFileNumCues) {
    const double T = PCueAry[Idx].Tempo;
    if (std::isfinite(T) && T > 0) return T;
  }
  // A song with too few onsets (silence keeps only the marker) starts from the song's tempo.
  if (std::isfinite(AverageTempo) && AverageTempo > 0) return AverageTempo;
  return 120.0;
}

void TBeatMapStretch::FitBarDur(int32_t NumEighths, int32_t InvBeatSize, int32_t BarStartSamp,
                                int32_t& BarDurSamps) const {
  // A barline at or past the end of the audio has no onsets to fit to; the fit would only cut
  // the bar to the audio's end, and bar one's length, which sets how many bars lie before it,
  // would shrink to a few frames.
  if (static_cast<int64_t>(BarStartSamp) + BarDurSamps >= AudioAryNumSampFrames) return;
  FindBestBarDur(NumEighths, InvBeatSize, BarStartSamp, BarDurSamps);
  BarDurSamps = std::max(BarDurSamps, 1);
}

void TBeatMapStretch::BarInfoCalcFull_New(int32_t Bar1Samp, int32_t& Bar1CueAryIdx,
                                          int32_t TSNumerator, int32_t TSDenominator) {
  BarInfoClearAll(true, true, true, true);
  const int64_t NumFrames = AudioAryNumSampFrames;
  // A bar one stored for another file can lie past the end of this one.
  if (Bar1Samp > LastFrame(NumFrames)) Bar1Samp = static_cast<int32_t>(LastFrame(NumFrames));

  int32_t Len;
  if (Bar1Samp <= CheckedRoundToInt32(SampRate * 0.015)) {
    // Bar one at the very start.
    Bar1Samp = 0;
    Bar1CueAryIdx = 0;
    QVL_Bar1_BarIdx = 0;
    TBarInfo& Bar = BarInfoAry[0];
    BarInfoClearOne(0);
    Bar.IsGBL = true;
    Bar.BarNum = 0;
    SetMeter(Bar, TSNumerator, TSDenominator);
    Len = BarLenAtTempo(LayoutStartTempo(1), TSNumerator, TSDenominator);
    FitBarDur(Bar.NumEighths, Bar.InvBeatSize, 0, Len);
    Bar.BarDurSamps = Len;
    const double L = static_cast<double>(Len) / Bar.NumEighths;
    double A = static_cast<double>(Bar1Samp) + Len - L;
    FillEighthsBackwards(Bar, A, L);
  } else {
    int32_t CueIdx = 0;
    int32_t Unused = 0;
    FindNearestCue(Bar1Samp, CheckedRoundToInt32(SampsPerMinute), CueIdx, Unused);
    Bar1CueAryIdx = CueIdx;
    const int32_t NumEighths = (2 * TSNumerator) / (TSDenominator / 4);
    Len = BarLenAtTempo(LayoutStartTempo(CueIdx), TSNumerator, TSDenominator);
    FitBarDur(NumEighths, TSDenominator / 4, Bar1Samp, Len);

    int32_t P = SCTruncToInteger(static_cast<double>(Bar1Samp) / Len);
    if (static_cast<int64_t>(P) * Len < Bar1Samp) ++P;
    // Bar one and the bar after it must fit in the table: keep the bars nearest bar one and let
    // the first bar reach back to frame 0.
    const bool TooManyBefore = P > MaxBarsInUse - 2;
    if (TooManyBefore) P = MaxBarsInUse - 2;
    QVL_Bar1_BarIdx = P;

    TBarInfo& Bar1 = BarInfoAry[P];
    BarInfoClearOne(P);
    Bar1.IsGBL = true;
    Bar1.BarNum = 0;
    SetMeter(Bar1, TSNumerator, TSDenominator);
    Bar1.BarDurSamps = Len;
    const double L = static_cast<double>(Len) / Bar1.NumEighths;
    double A = static_cast<double>(Bar1Samp) + Len - L;
    if (A < 0) A = 0;
    FillEighthsBackwards(Bar1, A, L);
    for (int32_t Idx = P - 1; Idx >= 0; --Idx) {
      TBarInfo& Bar = BarInfoAry[Idx];
      BarInfoClearOne(Idx);
      Bar.BarNum = BarInfoAry[Idx + 1].BarNum - 1;
      SetMeter(Bar, TSNumerator, TSDenominator);
      FillEighthsBackwards(Bar, A, L);
      Bar.BarDurSamps = BarInfoAry[Idx + 1].EighthNoteSamp[0] - Bar.EighthNoteSamp[0];
    }
    if (TooManyBefore) {
      TBarInfo& First = BarInfoAry[0];
      First.EighthNoteSamp[0] = 0;
      First.BarDurSamps = BarInfoAry[1].EighthNoteSamp[0];
      ReSpaceBarEighthsFromStart(First, static_cast<double>(First.BarDurSamps) / First.NumEighths,
                                 NumFrames);
    }
  }

  UpdateBar1IdxAndBar1Samp(QVL_Bar1_BarIdx);

  // The bar after bar one, fitted from bar one's end.
  const int32_t Next = QVL_Bar1_BarIdx + 1;
  {
    TBarInfo& Bar = BarInfoAry[Next];
    BarInfoClearOne(Next);
    Bar.BarNum = 1;
    SetMeter(Bar, TSNumerator, TSDenominator);
    double A = static_cast<double>(Bar1Samp) + BarInfoAry[QVL_Bar1_BarIdx].BarDurSamps;
    FitBarDur(Bar.NumEighths, Bar.InvBeatSize, CheckedRoundToInt32(A), Len);
    Bar.BarDurSamps = Len;
    const double L = static_cast<double>(Len) / Bar.NumEighths;
    for (int32_t E = 0; E < Bar.NumEighths; ++E) {
      Bar.EighthNoteSamp[E] = FrameOf(A, NumFrames);
      A += L;
      if (A >= NumFrames) A = static_cast<double>(LastFrame(NumFrames));
    }
  }
  BarInfoAryNumBars = Next + 1;

  // Moving the barline after bar one sets bar one's length to the length just fitted and, that
  // barline being the last, lays the grid out to the end of the song.
  BarInfoMoveBarline(Next, static_cast<int32_t>(std::min<int64_t>(
                               static_cast<int64_t>(Bar1Samp) + Len, std::numeric_limits<int32_t>::max())));
  BarInfoAry[Next].IsGBL = false;
}
