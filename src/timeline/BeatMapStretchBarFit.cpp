// Fitting bars to the cues: the bar-one guess and the refinement of one bar's length.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "common/SampleConversion.h"
#include "timeline/BarInfo.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t MaxScoreGridPoints = 128;
constexpr int32_t MaxBarFitBeats = 2 * MaxEighthsPerBar;  // two bars of at most 12 beats

// How close a cue at offset T lies to the grid of spacing S (half-spacing H): 1 on a grid
// point, 0 halfway between two.
double Closeness(double T, double S, double H) {
  const double r = (std::nearbyint(T / S) * S - T) / H;
  return r * r;
}

}  // namespace

double TBeatMapStretch::ScoreASampSpacing(int32_t StartScanCueIdx, int32_t SampInc, int32_t Iterations,
                                          int32_t MatchBand) const {
  const int32_t NumCues = PCueAry ? InWavFileNumCues : 0;
  if (StartScanCueIdx < 0 || StartScanCueIdx >= NumCues || SampInc <= 0) return 0.0;
  Iterations = std::min(Iterations, MaxScoreGridPoints);

  std::array<double, MaxScoreGridPoints + 1> Best{};
  const TCue& StartCue = PCueAry[StartScanCueIdx];
  const int16_t TargetBand = MatchBand > 0 ? StartCue.Band : CUE_BAND_FULLRANGE;
  const bool TargetIsBassOrFull = TargetBand == CUE_BAND_FULLRANGE || TargetBand == CUE_BAND_BASS;
  const double S = SampInc;
  const double H = S * 0.5;
  const int64_t S0 = StartCue.SampIdx;

  for (int32_t i = StartScanCueIdx + 1; i < NumCues; ++i) {
    const TCue& Cue = PCueAry[i];
    const double D = static_cast<double>(Cue.SampIdx - S0);
    const double T = D - H;
    const int32_t k = CheckedRoundToInt32((H + T) / S);
    if (k > Iterations) break;
    if (k <= 0) continue;
    if (MatchBand == 1 && Cue.Band != TargetBand) continue;
    if (MatchBand == 2) {
      const bool CueIsBassOrFull = Cue.Band == CUE_BAND_FULLRANGE || Cue.Band == CUE_BAND_BASS;
      if (TargetIsBassOrFull ? !CueIsBassOrFull : Cue.Band != TargetBand) continue;
    }
    Best[k] = std::max(Best[k], Closeness(T, S, H));
  }

  double Sum = 0.0;
  for (int32_t k = 1; k <= Iterations; ++k)
    if (Best[k] >= 0.5) Sum += Best[k];
  return Sum;
}

int32_t TBeatMapStretch::GuessTheBarOneSample() const {
  const int32_t NumCues = PCueAry ? InWavFileNumCues : 0;
  // Without a cue after the song-start marker there is nothing to fit: bar one at the start.
  if (NumCues < 2) return 0;

  double BestScore = 0.0;
  int32_t BestCue = 1;
  const int64_t LastFrame = static_cast<int64_t>(AudioAryNumSampFrames) - 1;
  const double BarAtAverage = std::nearbyint(4.0 * SampsPerMinute / AverageTempo);
  int64_t SearchEnd = LastFrame;
  if (std::isfinite(BarAtAverage) && std::fabs(BarAtAverage) < 1e15)
    SearchEnd = std::min<int64_t>(PCueAry[1].SampIdx + 2 * static_cast<int64_t>(BarAtAverage), LastFrame);

  for (int32_t i = 1; i < NumCues && PCueAry[i].SampIdx < SearchEnd; ++i) {
    const TCue& Cue = PCueAry[i];
    if (Cue.Band != CUE_BAND_FULLRANGE && Cue.Band != CUE_BAND_BASS) continue;
    const int32_t BarLen = CheckedRoundToInt32(4.0 * SampsPerMinute / Cue.Tempo);
    const double Score = ScoreASampSpacing(i, BarLen, 4, 2);
    if (Score > BestScore) {
      BestScore = Score;
      BestCue = i;
    }
  }
  return PCueAry[BestCue].SampIdx;
}

void TBeatMapStretch::FindBestBarDur(int32_t NumEighths, int32_t InvBeatSize, int32_t BarStartSamp,
                                     int32_t& BarDurSamps) const {
  TBarDurCandidates Fit;
  if (ScoreBarDurCandidates(NumEighths, InvBeatSize, BarStartSamp, BarDurSamps, Fit))
    BarDurSamps = static_cast<int32_t>(Fit.Len[Fit.Chosen]);
}

bool TBeatMapStretch::ScoreBarDurCandidates(int32_t NumEighths, int32_t InvBeatSize, int32_t BarStartSamp,
                                            int32_t BarDurSamps, TBarDurCandidates& Fit) const {
  Fit = TBarDurCandidates{};
  if (NumEighths <= 0 || NumEighths > MaxEighthsPerBar) return false;
  const int64_t P = BarDurSamps;
  // A proposal of no length has no beat grid to score.
  if (P <= 0) return false;
  const int32_t NumSixteenths = 2 * NumEighths;
  const int64_t MinBarDur = CheckedRoundToInt64(static_cast<double>(P * (NumSixteenths - 1)) / NumSixteenths);
  const int64_t MaxBarDur = CheckedRoundToInt64(static_cast<double>(P * (NumSixteenths + 1)) / NumSixteenths);
  const int32_t NumBeatsInBar = InvBeatSize == 1 ? NumEighths / 2 : NumEighths;
  if (NumBeatsInBar <= 0) return false;

  const int64_t NumFrames = AudioAryNumSampFrames;
  const int64_t BarStart = BarStartSamp;
  const int64_t ProposedBarline = BarStart + P;
  if (ProposedBarline >= NumFrames) {
    // The bar ends at the last frame; it keeps at least one frame even when it starts there.
    Fit.Len[FBBD_MID_IDX] = std::max<int64_t>(NumFrames - BarStart - 1, 1);
    return true;
  }
  const int32_t NumCues = PCueAry ? InWavFileNumCues : 0;
  if (NumCues <= 0) return false;

  int64_t* const Len = Fit.Len;
  bool Valid0 = false, Valid4 = false;
  int32_t ScanFirst = 0, ScanLast = 0;
  const auto SampAt = [this](int32_t Idx) { return static_cast<int64_t>(PCueAry[Idx].SampIdx); };
  if (SampAt(NumCues - 1) <= ProposedBarline) {
    Len[FBBD_LO_IDX] = SampAt(NumCues - 1) - BarStart;
    Valid0 = Len[FBBD_LO_IDX] >= MinBarDur;
  } else if (ProposedBarline <= SampAt(0)) {
    Len[FBBD_HI_IDX] = SampAt(0) - BarStart;
    Valid4 = Len[FBBD_HI_IDX] <= MaxBarDur;
  } else {
    const TCue* After = std::upper_bound(PCueAry, PCueAry + NumCues, ProposedBarline,
                                         [](int64_t Pos, const TCue& C) { return Pos < C.SampIdx; });
    const auto AfterIdx = static_cast<int32_t>(After - PCueAry);
    Len[FBBD_HI_IDX] = SampAt(AfterIdx) - BarStart;
    Valid4 = Len[FBBD_HI_IDX] <= MaxBarDur;
    Len[FBBD_LO_IDX] = SampAt(AfterIdx - 1) - BarStart;
    Valid0 = Len[FBBD_LO_IDX] >= MinBarDur;
    ScanFirst = static_cast<int32_t>(
        std::upper_bound(PCueAry, PCueAry + NumCues, BarStart,
                         [](int64_t Pos, const TCue& C) { return Pos < C.SampIdx; }) -
        PCueAry);
    const int64_t ScanEndFrame = BarStart + 2 * Len[FBBD_HI_IDX];
    const TCue* Beyond = std::upper_bound(PCueAry, PCueAry + NumCues, ScanEndFrame,
                                          [](int64_t Pos, const TCue& C) { return Pos < C.SampIdx; });
    ScanLast = Beyond == PCueAry + NumCues ? NumCues - 1 : static_cast<int32_t>(Beyond - PCueAry);
  }

  if (!Valid0 && !Valid4) {
    Len[FBBD_LO_IDX] = MinBarDur;
    Len[FBBD_HI_IDX] = MaxBarDur;
  } else if (!Valid0) {
    const int64_t Mirror = 2 * P - Len[FBBD_HI_IDX];
    Len[FBBD_LO_IDX] = Mirror > MinBarDur ? Mirror : MinBarDur;
  } else if (!Valid4) {
    const int64_t Mirror = 2 * P - Len[FBBD_LO_IDX];
    Len[FBBD_HI_IDX] = Mirror < MaxBarDur ? Mirror : MaxBarDur;
  }
  if (!Valid4 && BarStart + Len[FBBD_HI_IDX] >= NumFrames) Len[FBBD_HI_IDX] = NumFrames - 1 - BarStart;
  Len[FBBD_MID_IDX] = P;
  Len[FBBD_HI_INTERP_IDX] = (Len[FBBD_HI_IDX] + P) / 2;
  Len[FBBD_LO_INTERP_IDX] = (Len[FBBD_LO_IDX] + P) / 2;

  double BestConfidence = 0.0;
  const int32_t LastBeat = 2 * NumBeatsInBar;
  for (int c = 0; c < FBBD_NUM_CANDIDATES; ++c) {
    std::array<double, MaxBarFitBeats + 1> BeatBest{};
    const double S = static_cast<double>(Len[c]) / NumBeatsInBar;
    const double H = 0.5 * S;
    const int64_t RoundedH = CheckedRoundToInt64(H);
    for (int32_t j = ScanFirst; j <= ScanLast; ++j) {
      const int64_t T = SampAt(j) - BarStart - RoundedH;
      const double v = Closeness(static_cast<double>(T), S, H);
      const int32_t k = CheckedRoundToInt32((static_cast<double>(T) + H) / S);
      if (k > LastBeat) break;
      if (k > 0 && k != NumBeatsInBar) BeatBest[k] = std::max(BeatBest[k], v);
    }
    double Confidence = 0.0;
    for (int32_t k = 0; k <= LastBeat; ++k)
      if (BeatBest[k] >= 0.5) Confidence += BeatBest[k];
    Fit.Confidence[c] = Confidence;
    if (Confidence > BestConfidence) {
      BestConfidence = Confidence;
      Fit.Chosen = c;
    }
  }
  return true;
}
