#include "app/AnalysisSettings.h"

#include "common/SampleConversion.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

double TempoBarQuantToleranceOfTag(int32_t Tag) { return Tag == 0 ? 0.0 : 1.0 / Tag; }

int32_t TempoBarQuantToleranceTagOf(double Tolerance) {
  // The tolerance was made from a tag by the same division, so equality is exact.
  for (const int32_t Tag : TempoBarQuantToleranceTags)
    if (TempoBarQuantToleranceOfTag(Tag) == Tolerance) return Tag;
  return -1;
}

double TempoTrackRangeMulOfPct(int32_t Pct) { return Pct / 100.0 + 1.0; }

int32_t TempoTrackRangePctOf(double Mul) {
  for (const int32_t Pct : TempoTrackRangePcts)
    if (TempoTrackRangeMulOfPct(Pct) == Mul) return Pct;
  return -1;
}

double SteppedMedianTempo(TTempoStep Step, double Median, double Mul) {
  double T = Median;
  switch (Step) {
    case TTempoStep::Faster:
    case TTempoStep::Double:
      T = Step == TTempoStep::Faster ? Median * Mul : 2.0 * Median;
      if (Mul * T > TempoRangeCeiling) T = TempoRangeCeiling / Mul;
      break;
    case TTempoStep::Slower:
    case TTempoStep::Half:
      T = Step == TTempoStep::Slower ? Median / Mul : 0.5 * Median;
      if (T / Mul < TempoRangeFloor) T = TempoRangeFloor * Mul;
      break;
  }
  return T;
}

TTempoSearchRange TempoSearchRange(double Median, double Mul) {
  return {CheckedRoundToInt32(Median / Mul), CheckedRoundToInt32(Mul * Median)};
}

void RetrackTempoAndRelayGrid(TBeatMapStretch& Song) {
  const TTempoSearchRange R = TempoSearchRange(MedianTempo, AvgTempo_TempoTrackRangeMul);
  AverageTempo = Song.CalcTempoMap_CueTempos(R.MinTempo, R.MaxTempo);
  Song.BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
}

void RedetectOnsetsAndRelayGrid(TBeatMapStretch& Song) {
  Song.CalcPCueAry();
  Song.MakeMultiBandCueList();
  MedianTempo = Song.CalcMedianTempo(40, 160);
  RetrackTempoAndRelayGrid(Song);
}
