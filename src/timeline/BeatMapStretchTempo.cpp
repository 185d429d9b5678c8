// Tempo estimation from the intervals between cues: one estimate per cue over the 32 cues up to
// it, the song's median of those, and the tempo map with its bar-quantized correction.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <new>
#include <vector>

#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/SampleConversion.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t TempoWindowCues = 32;
constexpr int32_t MaxIntervals = TempoWindowCues * (TempoWindowCues - 1) / 2;
constexpr int32_t LowestTestTempo = 30;
constexpr int32_t HighestTestTempo = 300;

bool IsUsableTempo(double Tempo) { return std::isfinite(Tempo) && Tempo > 0.0; }

}  // namespace

double TBeatMapStretch::GuessTempo(int32_t BeatNum, int32_t MinTempo, int32_t MaxTempo,
                                   double& QuarterNotePeriodInSamps, int32_t* ChosenTestTempo) {
  if (MinTempo >= MaxTempo) {
    if (MaxTempo > 1) {
      MinTempo = MaxTempo - 1;
    } else {
      MinTempo = 1;
      MaxTempo = 2;
    }
  }
  MinTempo = std::max(MinTempo, 1);
  MaxTempo = std::min(MaxTempo, HighestTestTempo);
  // A range that starts above 300 would leave nothing to choose from.
  MinTempo = std::min(MinTempo, MaxTempo);

  const int32_t NumCues = PCueAry ? InWavFileNumCues : 0;
  int32_t Start = std::max(BeatNum - (TempoWindowCues - 1), 0);
  int32_t End = Start + (TempoWindowCues - 1);
  if (End >= NumCues) {
    End = NumCues - 1;
    Start = std::max(End - (TempoWindowCues - 1), 0);
  }

  SampsPerMinute = SampRate * 60.0;
  SampsPerMs = SampRate * 0.001;

  std::array<int64_t, MaxIntervals> Intervals{};
  int32_t NumIntervals = 0;
  for (int32_t i = Start; i <= End; ++i)
    for (int32_t j = i + 1; j <= End; ++j)
      Intervals[NumIntervals++] = static_cast<int64_t>(PCueAry[j].SampIdx) - PCueAry[i].SampIdx;
  std::sort(Intervals.begin(), Intervals.end(), std::greater<>());
  const auto FirstZero = std::find_if(Intervals.begin(), Intervals.end(), [](int64_t d) { return d <= 0; });
  NumIntervals = static_cast<int32_t>(FirstZero - Intervals.begin());

  std::array<double, HighestTestTempo + 1> Score;
  std::array<double, HighestTestTempo + 1> IntervalSum{};
  std::array<int32_t, HighestTestTempo + 1> IntervalCount{};
  Score.fill(1.0);

  struct TNoteValue {
    double Mul;        // of the quarter note
    double ErrWeight;
    double QuarterFactor;
  };
  static constexpr TNoteValue NoteValues[3] = {{1.0, 1.0, 1.0}, {2.0, 2.0, 0.5}, {4.0, 4.0, 0.25}};
  const auto IntervalsEnd = Intervals.begin() + NumIntervals;
  for (int32_t T = LowestTestTempo; T <= HighestTestTempo; ++T) {
    const double Q = SampsPerMinute / T;
    const double W = Q / 6.0;
    double Factor[3];
    for (int v = 0; v < 3; ++v) {
      const double Value = NoteValues[v].Mul * Q;
      const int64_t Hi = CheckedRoundToInt64(Value + W);
      const int64_t Lo = CheckedRoundToInt64(Value - W);
      int32_t Matches = 0;
      double ErrSum = 0.0;
      // The intervals are in descending order: start at the first one not above Hi.
      for (auto It = std::lower_bound(Intervals.begin(), IntervalsEnd, Hi, std::greater<>());
           It != IntervalsEnd && *It >= Lo; ++It) {
        const auto d = static_cast<double>(*It);
        ++Matches;
        ErrSum += NoteValues[v].ErrWeight * std::fabs(d - Value) / Value;
        IntervalSum[T] += NoteValues[v].QuarterFactor * d;
        ++IntervalCount[T];
      }
      Factor[v] = ErrSum > 0.0 ? static_cast<double>(Matches) * Matches / ErrSum : 1.0;
    }
    Score[T] = Factor[1] * Factor[0] * Factor[2];
  }

  // Each tempo is reinforced by the score of half its tempo, taken before that one is folded.
  for (int32_t T = HighestTestTempo; T >= MinTempo; --T) Score[T] *= Score[T / 2];

  double BestScore = 0.0;
  int32_t BestT = MinTempo;
  for (int32_t T = MinTempo; T <= MaxTempo; ++T) {
    if (Score[T] > BestScore) {
      BestScore = Score[T];
      BestT = T;
    }
  }
  if (ChosenTestTempo) *ChosenTestTempo = BestT;

  if (IntervalCount[BestT] > 0) {
    const double Tempo = IntervalCount[BestT] * SampsPerMinute / IntervalSum[BestT];
    if (IsUsableTempo(Tempo)) {
      QuarterNotePeriodInSamps = IntervalSum[BestT] / IntervalCount[BestT];
      return Tempo;
    }
  }
  // No interval matched the chosen tempo (too few cues, or none at a musical spacing): the
  // chosen test tempo itself is the estimate, so callers always get a finite tempo in range.
  QuarterNotePeriodInSamps = SampsPerMinute / BestT;
  return BestT;
}

double TBeatMapStretch::CalcMedianTempo(int32_t MinTempo, int32_t MaxTempo) {
  const int32_t NumCues = PCueAry ? InWavFileNumCues : 0;
  const int32_t n = std::max(NumCues - (TempoWindowCues - 1), 1);
  std::vector<double> Estimates;
  try {
    Estimates.resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return 120.0;
  }
  IProgress2Level& Progress = Progress2LevelForm();
  Progress.OpenProgress2(PS(15407), n, false);
  const int32_t ReportEvery = std::max(1, n / 100);
  for (int32_t k = 0; k < n; ++k) {
    double QuarterNote;
    Estimates[static_cast<size_t>(k)] = GuessTempo(k + (TempoWindowCues - 1), MinTempo, MaxTempo, QuarterNote);
    if (k % ReportEvery == 0) Progress.UpdateProgress2(true, k);
  }
  double Result = Estimates[0];
  if (n > 1) {
    // Of an even count, the upper of the two middle values.
    const auto Middle = Estimates.begin() + n / 2;
    std::nth_element(Estimates.begin(), Middle, Estimates.end());
    Result = *Middle;
  }
  Progress.CloseProgress2(true);
  return Result;
}

double TBeatMapStretch::CalcTempoMap_CueTempos(int32_t MinTempo, int32_t MaxTempo) {
  const int32_t NumCues = PCueAry ? InWavFileNumCues : 0;
  IProgress2Level& Progress = Progress2LevelForm();
  Progress.OpenProgress2(PS(15403), NumCues, false);
  const int32_t ReportEvery = std::max(1, NumCues / 100);
  SampsPerMinute = SampRate * 60.0;
  SampsPerMs = SampRate * 0.001;
  MinTempo = std::max(MinTempo, LowestTestTempo);
  MaxTempo = std::min(MaxTempo, HighestTestTempo);

  double WeightedSum = 0.0;
  for (int32_t i = 0; i < NumCues; ++i) {
    TCue& Cue = PCueAry[i];
    Cue.Tempo = GuessTempo(i, MinTempo, MaxTempo, Cue.TempoQNDurInSamps);
    Cue.SampDur = static_cast<int32_t>(i + 1 < NumCues ? static_cast<int64_t>(PCueAry[i + 1].SampIdx) - Cue.SampIdx
                                                       : static_cast<int64_t>(AudioAryNumSampFrames) - Cue.SampIdx);
    WeightedSum += Cue.SampDur * Cue.Tempo;
    if (i % ReportEvery == 0) Progress.UpdateProgress2(true, i);
  }
  AverageTempo = WeightedSum / AudioAryNumSampFrames;
  // An empty song, or one without cues, has no average; take the middle of the searched range.
  if (!IsUsableTempo(AverageTempo)) AverageTempo = (MinTempo + MaxTempo) * 0.5;

  Progress.SetCaption2(PS(15404));
  if (NumCues > 0) PCueAry[0].TempoQNDurInSamps = SampsPerMinute / PCueAry[0].Tempo;
  int32_t LastCorrected = 0;
  for (int32_t i = 0; i + 1 < NumCues; ++i) {
    TCue& Cue = PCueAry[i];
    const double q = SampsPerMinute / Cue.Tempo;
    const double t = q * TempoBarQuantTolerance;
    const double b = DefaultBarSizeInQuarterNotes * q;
    int64_t Hi = CheckedRoundToInt64(t + b);
    int64_t Lo = CheckedRoundToInt64(b - t);
    int32_t Bars = 0;
    double MatchSum = 0.0;
    int32_t MatchCount = 0;
    for (int32_t j = i + 1; j < NumCues; ++j) {
      const int64_t d = static_cast<int64_t>(PCueAry[j].SampIdx) - Cue.SampIdx;
      if (d < Lo) continue;
      if (d > Hi) {
        if (++Bars > 4) break;
        Hi = CheckedRoundToInt64(Hi + b);
        Lo = CheckedRoundToInt64(Lo + b);
        if (d < Lo || d > Hi) continue;
      }
      MatchSum += d - std::nearbyint(Bars * b);
      ++MatchCount;
    }
    if (MatchCount > 0) {
      // Every match lies more than a bar less the tolerance past its whole bars, so the mean
      // is a positive bar length.
      Cue.TempoQNDurInSamps = MatchSum / (MatchCount * DefaultBarSizeInQuarterNotes);
      Cue.Tempo = SampsPerMinute / Cue.TempoQNDurInSamps;
      LastCorrected = i;
    } else {
      Cue.Tempo = PCueAry[LastCorrected].Tempo;
      Cue.TempoQNDurInSamps = PCueAry[LastCorrected].TempoQNDurInSamps;
    }
    if (i % ReportEvery == 0) Progress.UpdateProgress2(true, i);
  }
  Progress.CloseProgress2(true);
  return AverageTempo;
}
