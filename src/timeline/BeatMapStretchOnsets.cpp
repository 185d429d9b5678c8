// Onset detection: a peak-envelope rise detector run over the mono mix and over three filtered
// bands, the merge of the four lists into the song's cue list, and the nearest-cue lookup.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "common/DigFilt.h"
#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/SampleConversion.h"
#include "timeline/BeatMapStretch.h"

namespace {

struct TFreeDeleter {
  void operator()(void* P) const { std::free(P); }
};
using TWorkBuf = std::unique_ptr<int16_t, TFreeDeleter>;

// Envelope values 0..32768 are kept in the 16-bit work buffer as unsigned values.
constexpr uint32_t MinMarkEnv = 33;

const std::string LineBreak = "\r\n";

PCueAr AllocCues(int64_t Count) {
  return static_cast<PCueAr>(std::calloc(static_cast<size_t>(Count > 0 ? Count : 1), sizeof(TCue)));
}

// The list that stands for a song without onsets: the song-start marker alone.
bool MakeWavStartOnlyList(PCueAr& ThePCueAry, int32_t& NumCues) {
  std::free(ThePCueAry);
  NumCues = 0;
  ThePCueAry = AllocCues(1);
  if (!ThePCueAry) return false;
  ThePCueAry[0].SampIdx = 0;
  ThePCueAry[0].Band = CUE_BAND_WAVSTART;
  ThePCueAry[0].PeakAmp = 32767;
  NumCues = 1;
  return true;
}

bool IsBassOrFull(int16_t Band) { return Band == CUE_BAND_FULLRANGE || Band == CUE_BAND_BASS; }

}  // namespace

bool TBeatMapStretch::CalcBeatMap(int16_t* PEnvInt, int32_t NumSampFrames, int32_t LookAheadMs,
                                  bool OutputIsEarlyByLookAheadMs, int16_t Band, PCueAr& ThePCueAry,
                                  int32_t& NumCues, const std::string& ProgressStr) {
  SCSetRoundMode();
  IProgress2Level& Progress = Progress2LevelForm();
  const int32_t L = CheckedRoundToInt32(SampRate * static_cast<double>(LookAheadMs) * 0.001);
  const double R = 1.0 / (SampRate * 0.01);
  Progress.OpenProgress2(ProgressStr + LineBreak + PS(15413), 5, false);

  if (4 * static_cast<int64_t>(L) >= NumSampFrames || L < 0) {
    const bool Made = MakeWavStartOnlyList(ThePCueAry, NumCues);
    Progress.CloseProgress2(true);
    return Made;
  }

  // The envelope and the marks share the work buffer; both are unsigned 16-bit values.
  auto* Env = reinterpret_cast<uint16_t*>(PEnvInt);
  const int64_t N = NumSampFrames;

  // Four chained peak followers: instant attack, 10 ms release.
  double A = 0, B = 0, C = 0, D = 0;
  auto Follow = [R](double& Value, double Input) {
    if (Input >= Value)
      Value = Input;
    else
      Value += (Input - Value) * R;
  };
  for (int64_t i = 0; i < N; ++i) {
    const int32_t Samp = PEnvInt[i];
    Follow(A, Samp < 0 ? -Samp : Samp);
    Follow(B, A);
    Follow(C, B);
    Follow(D, C);
    Env[i] = static_cast<uint16_t>(std::nearbyint(D));
  }

  Progress.SetCaption2(ProgressStr + LineBreak + PS(15414));
  Progress.UpdateProgress2(true, 1);
  const int64_t LastMarkIdx = N - L - 1;
  const bool Is3dB = CueDetectSensIs3dB;
  for (int64_t i = 0; i <= LastMarkIdx; ++i) {
    const uint32_t Now = Env[i];
    const uint32_t Ahead = Env[i + L];
    const bool Rises = Is3dB ? (3 * Now) / 2 <= Ahead : 2 * Now <= Ahead;
    Env[i] = (Ahead > MinMarkEnv && Rises) ? static_cast<uint16_t>(Ahead) : 0;
  }
  std::fill(Env + LastMarkIdx + 1, Env + N, uint16_t{0});

  Progress.SetCaption2(ProgressStr + LineBreak + PS(15415));
  Progress.UpdateProgress2(true, 2);
  for (int64_t i = 0; i <= LastMarkIdx;) {
    if (Env[i] == 0) {
      ++i;
      continue;
    }
    const int64_t RunStart = i;
    uint16_t RunMax = 0;
    for (; i <= LastMarkIdx && Env[i] != 0; ++i) {
      RunMax = std::max(RunMax, Env[i]);
      Env[i] = 0;
    }
    Env[RunStart] = RunMax;
  }

  Progress.UpdateProgress2(true, 3);
  MinCueDurInSamples = CheckedRoundToInt32(SampRate * 0.04);
  int64_t Kept = -1;
  for (int64_t i = 0; i <= LastMarkIdx; ++i) {
    if (Env[i] == 0) continue;
    if (Kept < 0 || i - Kept > MinCueDurInSamples) {
      Kept = i;
    } else if (Env[i] >= Env[Kept]) {
      Env[Kept] = 0;  // a tie goes to the later mark
      Kept = i;
    } else {
      Env[i] = 0;
    }
  }

  Progress.SetCaption2(ProgressStr + LineBreak + PS(15416));
  Progress.UpdateProgress2(true, 4);
  int64_t NumMarks = 0;
  for (int64_t i = 0; i <= LastMarkIdx; ++i)
    if (Env[i] != 0) ++NumMarks;

  bool Result;
  if (NumMarks == 0) {
    Result = MakeWavStartOnlyList(ThePCueAry, NumCues);
  } else {
    const bool WithStartMarker = Band == CUE_BAND_FULLRANGE;
    std::free(ThePCueAry);
    NumCues = 0;
    ThePCueAry = AllocCues(NumMarks + (WithStartMarker ? 1 : 0));
    Result = ThePCueAry != nullptr;
    if (Result) {
      int32_t Count = 0;
      if (WithStartMarker) {
        ThePCueAry[0].Band = CUE_BAND_WAVSTART;
        ThePCueAry[0].PeakAmp = 32767;
        Count = 1;
      }
      for (int64_t i = 0; i <= LastMarkIdx; ++i) {
        if (Env[i] == 0) continue;
        TCue& Cue = ThePCueAry[Count++];
        Cue.SampIdx = static_cast<int32_t>(OutputIsEarlyByLookAheadMs ? i : i + L);
        Cue.Band = Band;
        // A full-scale negative peak can reach 32768, one above what the field holds.
        Cue.PeakAmp = static_cast<int16_t>(std::min<uint32_t>(Env[i], 32767));
      }
      NumCues = Count;
    }
  }
  Progress.CloseProgress2(true);
  return Result;
}

void TBeatMapStretch::CalcPCueAry() {
  TWorkBuf Work(MakeMonoWorkCopy());
  if (!Work) return;
  InWavFileCueSuccessfullyParsed =
      CalcBeatMap(Work.get(), static_cast<int32_t>(AudioAryNumSampFrames), 10, true, CUE_BAND_FULLRANGE, PCueAry,
                  InWavFileNumCues, PS(15412));
}

bool TBeatMapStretch::CalcAuxCueAry(int16_t Band, int32_t LookAheadMs) {
  struct TBandSetup {
    PCueAr* List;
    int32_t* Count;
    uint16_t TextId;
  };
  TBandSetup Setup;
  switch (Band) {
    case CUE_BAND_BASS: Setup = {&PLoCueAry, &LoNumCues, 15409}; break;
    case CUE_BAND_MID: Setup = {&PMidCueAry, &MidNumCues, 15410}; break;
    case CUE_BAND_HI: Setup = {&PHiCueAry, &HiNumCues, 15411}; break;
    default: return false;
  }

  auto FailEmpty = [&] {
    std::free(*Setup.List);
    *Setup.List = nullptr;
    *Setup.Count = 0;
    return false;
  };
  TWorkBuf Work(MakeMonoWorkCopy());
  if (!Work) return FailEmpty();

  struct TStage {
    double Fc;
    int32_t Mode;
  };
  static constexpr TStage LoChain[] = {{200, RBJLowPass}, {200, RBJLowPass}};
  static constexpr TStage MidChain[] = {{2000, RBJLowPass}, {2000, RBJLowPass}, {200, RBJHighPass}, {200, RBJHighPass}};
  static constexpr TStage HiChain[] = {{2000, RBJHighPass}, {2000, RBJHighPass}};
  const TStage* Chain = Band == CUE_BAND_BASS ? LoChain : Band == CUE_BAND_MID ? MidChain : HiChain;
  const int NumStages = Band == CUE_BAND_MID ? 4 : 2;
  const auto NumBytes = static_cast<int32_t>(AudioAryNumSampFrames * 2u);
  for (int s = 0; s < NumStages; ++s) {
    TRBJFilt Filt;
    Filt.SetFilter(SampRate, Chain[s].Fc, 0.707, 1.0, Chain[s].Mode);
    Filt.FilterMonoShortBuf(Work.get(), Work.get(), NumBytes);
  }
  return CalcBeatMap(Work.get(), static_cast<int32_t>(AudioAryNumSampFrames), LookAheadMs, true, Band, *Setup.List,
                     *Setup.Count, PS(Setup.TextId));
}

void TBeatMapStretch::MakeMultiBandCueList() {
  CalcAuxCueAry(CUE_BAND_BASS, 10);
  CalcAuxCueAry(CUE_BAND_MID, 10);
  CalcAuxCueAry(CUE_BAND_HI, 10);
  MergeAllBands();
}

void TBeatMapStretch::MergeAllBands() {
  if (!PCueAry) return;
  const int32_t Offset = CheckedRoundToInt32(SampRate * 0.01);
  struct TSource {
    const TCue* Cues;
    int32_t Count;
    int32_t Next;
  };
  TSource Sources[4] = {{PCueAry, InWavFileNumCues, 0},
                        {PLoCueAry, PLoCueAry ? LoNumCues : 0, 0},
                        {PMidCueAry, PMidCueAry ? MidNumCues : 0, 0},
                        {PHiCueAry, PHiCueAry ? HiNumCues : 0, 0}};
  int64_t Total = 0;
  for (const TSource& S : Sources) Total += S.Count;
  PCueAr Merged = AllocCues(Total);
  if (!Merged) return;

  // Cues at or past the last frame are left out; the count is what was actually merged.
  const int64_t Limit = static_cast<int64_t>(AudioAryNumSampFrames) - 1;
  int32_t NumMerged = 0;
  for (;;) {
    int Best = -1;
    for (int s = 0; s < 4; ++s) {
      const TSource& S = Sources[s];
      if (S.Next >= S.Count) continue;
      const int32_t Pos = S.Cues[S.Next].SampIdx;
      if (Pos >= Limit) continue;
      if (Best < 0 || Pos < Sources[Best].Cues[Sources[Best].Next].SampIdx) Best = s;
    }
    if (Best < 0) break;
    TCue Cue = Sources[Best].Cues[Sources[Best].Next++];
    Cue.SampIdx += Offset;
    Merged[NumMerged++] = Cue;
  }

  std::free(PCueAry);
  PCueAry = Merged;
  InWavFileNumCues = NumMerged;
  PruneCues();
  FreeBandCueLists();
}

void TBeatMapStretch::PruneCues() {
  if (!PCueAry) return;
  const int64_t m = MinCueDurInSamples;
  const int64_t NumFrames = AudioAryNumSampFrames;
  int32_t n = InWavFileNumCues;
  auto RemoveAt = [&](int32_t Idx) {
    std::memmove(PCueAry + Idx, PCueAry + Idx + 1, static_cast<size_t>(n - Idx - 1) * sizeof(TCue));
    --n;
  };
  int32_t i = 0;
  // After a removal the same position is examined again, the last cue's gap to the end of the
  // audio included.
  while (i < n) {
    const bool IsLast = i == n - 1;
    const int64_t Gap = IsLast ? NumFrames - PCueAry[i].SampIdx
                               : static_cast<int64_t>(PCueAry[i + 1].SampIdx) - PCueAry[i].SampIdx;
    if (Gap >= m) {
      ++i;
      continue;
    }
    if (IsLast)
      RemoveAt(i);
    else if (PCueAry[i].PeakAmp >= PCueAry[i + 1].PeakAmp || PCueAry[i].Band == CUE_BAND_WAVSTART)
      RemoveAt(i + 1);
    else
      RemoveAt(i);
  }
  InWavFileNumCues = n;
}

bool TBeatMapStretch::FindNearestCue(int32_t InSampPos, int32_t WindSizeInSamps, int32_t& OutCueIdx,
                                     int32_t& OutCueSampPos) const {
  OutCueSampPos = InSampPos;
  const int32_t N = PCueAry ? InWavFileNumCues : 0;
  if (N <= 0) return false;
  const int64_t Pos = InSampPos;
  const int64_t Window = WindSizeInSamps;

  const int64_t LastPos = PCueAry[N - 1].SampIdx;
  if (Pos >= LastPos) {
    OutCueIdx = N - 1;
    if (Pos - LastPos > Window) return false;
    OutCueSampPos = PCueAry[N - 1].SampIdx;
    return true;
  }

  int32_t LaterIdx, EarlierIdx;
  int64_t LaterPos, EarlierPos;
  bool EarlierIsBassOrFull;
  if (Pos <= PCueAry[0].SampIdx) {
    if (PCueAry[0].SampIdx - Pos <= Window) {
      OutCueIdx = 0;
      OutCueSampPos = PCueAry[0].SampIdx;
      return true;
    }
    // Frame 0 stands in for a cue before the first one, in the first cue's class.
    LaterIdx = 0;
    LaterPos = PCueAry[0].SampIdx;
    EarlierIdx = 0;
    EarlierPos = 0;
    EarlierIsBassOrFull = IsBassOrFull(PCueAry[0].Band);
  } else {
    const TCue* Later = std::upper_bound(PCueAry, PCueAry + N, InSampPos,
                                         [](int32_t P, const TCue& C) { return P < C.SampIdx; });
    LaterIdx = static_cast<int32_t>(Later - PCueAry);
    LaterPos = Later->SampIdx;
    EarlierIdx = LaterIdx - 1;
    EarlierPos = PCueAry[EarlierIdx].SampIdx;
    EarlierIsBassOrFull = IsBassOrFull(PCueAry[EarlierIdx].Band);
  }
  const bool LaterIsBassOrFull = IsBassOrFull(PCueAry[LaterIdx].Band);

  const int64_t Future = LaterPos - Pos;
  const int64_t Past = Pos - EarlierPos;
  bool TakeLater;
  if (Future <= Window && Past <= Window) {
    if (LaterIsBassOrFull == EarlierIsBassOrFull)
      TakeLater = Future < Past;
    else
      TakeLater = LaterIsBassOrFull;
  } else if (Future <= Window) {
    TakeLater = true;
  } else if (Past <= Window) {
    TakeLater = false;
  } else {
    return false;
  }
  OutCueIdx = TakeLater ? LaterIdx : EarlierIdx;
  OutCueSampPos = static_cast<int32_t>(TakeLater ? LaterPos : EarlierPos);
  return true;
}
