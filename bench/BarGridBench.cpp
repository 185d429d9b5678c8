// Speed of the bar grid on a three-minute 44.1 kHz song with an onset on every quarter note at
// 120 per minute: the full layout, one dragged barline re-laying the rest of the song, and the
// loudness of every eighth. The "time_per_audio" counter is work time / audio duration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>

#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t Fs = 44100;
constexpr double Seconds = 180.0;
constexpr int32_t Quarter = Fs / 2;

std::unique_ptr<TBeatMapStretch> MakeSong() {
  ClearBarTableGlobals();
  ClearTempoGlobals();
  AverageTempo = 120.0;
  auto Song = std::make_unique<TBeatMapStretch>();
  const auto N = static_cast<uint32_t>(Fs * Seconds);
  Song->SampRate = Fs;
  Song->SampsPerMinute = Fs * 60.0;
  Song->SampsPerMs = Fs * 0.001;
  Song->AudioAryNumSampFrames = N;
  Song->PAudioAryMonoFloat = static_cast<float*>(std::calloc(N, sizeof(float)));
  for (uint32_t I = 0; I < N; ++I) {
    const double Decay = std::exp(-static_cast<double>(I % Quarter) / 2000.0);
    Song->PAudioAryMonoFloat[I] = static_cast<float>(0.5 * Decay * std::sin(2 * std::numbers::pi * 110.0 * I / Fs));
  }
  const int32_t NumCues = static_cast<int32_t>(N / Quarter) + 1;
  Song->PCueAry = static_cast<TCue*>(std::calloc(NumCues, sizeof(TCue)));
  Song->PCueAry[0].Band = CUE_BAND_WAVSTART;
  for (int32_t K = 1; K < NumCues; ++K) {
    TCue& C = Song->PCueAry[K];
    C.SampIdx = K * Quarter;
    C.Band = CUE_BAND_FULLRANGE;
    C.PeakAmp = 20000;
    C.Tempo = 120.0;
    C.TempoQNDurInSamps = Quarter;
  }
  Song->InWavFileNumCues = NumCues;
  return Song;
}

void Report(benchmark::State& State) {
  State.counters["time_per_audio"] =
      benchmark::Counter(Seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_FullLayout(benchmark::State& State) {
  auto Song = MakeSong();
  for (auto _ : State) {
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(3 * Quarter, CueIdx, 4, 4);
    benchmark::DoNotOptimize(BarInfoAryNumBars);
  }
  Report(State);
}
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);

void BM_MoveBarlineRelaysTheRest(benchmark::State& State) {
  auto Song = MakeSong();
  int32_t CueIdx = 0;
  Song->BarInfoCalcFull_New(0, CueIdx, 4, 4);
  const int32_t Bar = 10;
  const int32_t Start = BarInfoAry[Bar].EighthNoteSamp[0];
  for (auto _ : State) {
    Song->BarInfoMoveBarline(Bar, Start + 200);
    Song->BarInfoMoveBarline(Bar, Start);
    benchmark::DoNotOptimize(BarInfoAryNumBars);
  }
  State.counters["time_per_audio"] =
      benchmark::Counter(2 * Seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MoveBarlineRelaysTheRest)->Unit(benchmark::kMillisecond);

void BM_EighthLoudness(benchmark::State& State) {
  auto Song = MakeSong();
  int32_t CueIdx = 0;
  Song->BarInfoCalcFull_New(0, CueIdx, 4, 4);
  for (auto _ : State) {
    Song->CalcBarInfoRMS();
    benchmark::DoNotOptimize(SongRMS);
  }
  Report(State);
}
BENCHMARK(BM_EighthLoudness)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
