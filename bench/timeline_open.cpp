// The song-opening steps of the timeline on a generated three-minute stereo song: each step
// alone, then the whole opening, reported as time per second of audio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchSongFile.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

const TBenchSongFile& BenchSong() {
  static const auto Song = WriteBenchDrumSong(180.0, 108.0);
  return *Song;
}

std::unique_ptr<TBeatMapStretch> ReadBenchSong() {
  auto Song = std::make_unique<TBeatMapStretch>();
  Song->ReadAndParseInWavFile(BenchSong().Path);
  return Song;
}

void RunTempoSteps(TBeatMapStretch& Song) {
  AvgTempo_TempoTrackRangeMul = 1.08;
  MedianTempo = Song.CalcMedianTempo(40, 160);
  AverageTempo = Song.CalcTempoMap_CueTempos(static_cast<int32_t>(std::nearbyint(MedianTempo / 1.08)),
                                             static_cast<int32_t>(std::nearbyint(MedianTempo * 1.08)));
}

void LayOut(TBeatMapStretch& Song, int32_t Bar1) {
  Song.BarInfoCalcFull_New(Bar1, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
}

void BM_ReadWithBroadbandOnsets(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(ReadBenchSong());
  BenchSong().ReportPerAudioSecond(State);
}

void BM_BandOnsetsAndMerge(benchmark::State& State) {
  auto Song = ReadBenchSong();
  for (auto _ : State) {
    State.PauseTiming();
    Song->CalcPCueAry();
    State.ResumeTiming();
    Song->MakeMultiBandCueList();
  }
  BenchSong().ReportPerAudioSecond(State);
}

void BM_MedianTempo(benchmark::State& State) {
  auto Song = ReadBenchSong();
  Song->MakeMultiBandCueList();
  for (auto _ : State) benchmark::DoNotOptimize(Song->CalcMedianTempo(40, 160));
  BenchSong().ReportPerAudioSecond(State);
}

void BM_TempoMap(benchmark::State& State) {
  auto Song = ReadBenchSong();
  Song->MakeMultiBandCueList();
  MedianTempo = Song->CalcMedianTempo(40, 160);
  for (auto _ : State) benchmark::DoNotOptimize(Song->CalcTempoMap_CueTempos(100, 117));
  BenchSong().ReportPerAudioSecond(State);
}

void BM_BarOne(benchmark::State& State) {
  auto Song = ReadBenchSong();
  Song->MakeMultiBandCueList();
  RunTempoSteps(*Song);
  for (auto _ : State) benchmark::DoNotOptimize(Song->GuessTheBarOneSample());
  BenchSong().ReportPerAudioSecond(State);
}

void BM_FullLayout(benchmark::State& State) {
  auto Song = ReadBenchSong();
  Song->MakeMultiBandCueList();
  RunTempoSteps(*Song);
  const int32_t Bar1 = Song->GuessTheBarOneSample();
  for (auto _ : State) LayOut(*Song, Bar1);
  BenchSong().ReportPerAudioSecond(State);
}

void OpenWholeSong() {
  auto Song = ReadBenchSong();
  Song->MakeMultiBandCueList();
  RunTempoSteps(*Song);
  LayOut(*Song, Song->GuessTheBarOneSample());
}

void BM_WholeOpening(benchmark::State& State) {
  for (auto _ : State) OpenWholeSong();
  BenchSong().ReportPerAudioSecond(State);
}

BENCHMARK(BM_ReadWithBroadbandOnsets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BandOnsetsAndMerge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MedianTempo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TempoMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeOpening)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchSong();  // generated and written once, outside every timing
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  // The figure the opening is judged by: the best of three whole openings.
  std::vector<double> Seconds;
  for (int Run = 0; Run < 3; ++Run) {
    const auto Start = std::chrono::steady_clock::now();
    OpenWholeSong();
    Seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count());
  }
  const double Best = *std::min_element(Seconds.begin(), Seconds.end());
  std::printf("opening time / audio duration: %.4f (%.3f s for %.1f s of stereo audio)\n", Best / BenchSong().Seconds,
              Best, BenchSong().Seconds);
  return 0;
}
