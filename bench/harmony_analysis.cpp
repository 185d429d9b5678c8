// Harmony analysis speed on a generated three-minute song (4/4 at 120 quarter notes per minute,
// a bass note and a triad per bar). Every figure is reported as time over audio duration:
// "time/audio" of the whole-song analysis on one core and on all cores, and of one eighth and
// one bar against their own length.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>

#include "harmony/AnalysisDriver.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "harmony/FilterBank.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t BarFrames = 88200;   // two seconds
constexpr int32_t NumBars = 90;        // three minutes
constexpr int32_t EighthFrames = BarFrames / 8;

double MidiFreq(int32_t Note) { return 440.0 * std::pow(2.0, (Note - 69) / 12.0); }

void AddTone(TAudioFixture& Audio, int64_t Start, int64_t Len, int32_t Note, float Amp) {
  const double F = MidiFreq(Note);
  Audio.AddNote(Start, Len, F, Amp);
  Audio.AddNote(Start, Len, 2 * F, Amp * 0.5f);
  Audio.AddNote(Start, Len, 3 * F, Amp * 0.3f);
}

// The song, read back through the song object, with an even bar grid and both banks set up.
struct TBenchSong {
  TTempDir Dir;
  TBeatMapStretch Song;
  TFilterBank Fgnd, Bgnd;
  TAnalysisDriver Driver{Fgnd, Bgnd};
  double Seconds = 0.0;

  TBenchSong() {
    InitKordStuff();
    TAudioFixture Audio(Rate, 1, static_cast<int64_t>(NumBars) * BarFrames + Rate);
    const int32_t Roots[4] = {48, 45, 41, 43};  // C Am F G
    const int32_t Thirds[4] = {4, 3, 4, 4};
    for (int32_t b = 0; b < NumBars; ++b) {
      const int64_t Start = static_cast<int64_t>(b) * BarFrames;
      const int32_t R = Roots[b % 4];
      AddTone(Audio, Start, BarFrames, R - 12, 0.3f);
      for (int32_t i : {0, Thirds[b % 4], 7}) AddTone(Audio, Start, BarFrames, R + 12 + i, 0.1f);
    }
    const std::string Path = Dir.File("bench.wav");
    if (!WriteAudioFile(Path, Audio) || !Song.ReadAndParseInWavFile(Path)) std::abort();
    Seconds = static_cast<double>(Song.AudioAryNumSampFrames) / Rate;
    for (TFilterBank* Bank : {&Fgnd, &Bgnd})
      Bank->SetMasterParams(Song.PAudioAryMonoFloat, static_cast<int32_t>(Song.AudioAryNumSampFrames), Rate);
    for (int32_t b = 0; b < NumBars; ++b) {
      TBarInfo& Bar = BarInfoAry[b];
      Bar.BarNum = b;
      Bar.NumBeats = 4;
      Bar.InvBeatSize = 1;
      Bar.NumEighths = 8;
      Bar.BarDurSamps = BarFrames;
      for (int32_t e = 0; e < 8; ++e) Bar.EighthNoteSamp[e] = b * BarFrames + e * EighthFrames;
    }
    BarInfoAryNumBars = NumBars;
    Song.BarInfoClearAll(false, true, true, false);
    Song.CalcBarInfoRMS();
    Song.ReadyToGo = true;
    Driver.SetSong(&Song);
  }
};

TBenchSong& BenchSong() {
  static TBenchSong S;
  return S;
}

void BM_CalculateEighth(benchmark::State& State) {
  TBenchSong& S = BenchSong();
  int32_t Bar = 0;
  for (auto _ : State) {
    S.Fgnd.Calculate(Bar * BarFrames + 3 * EighthFrames, EighthFrames, AnalysisLoMidiNote, AnalysisHiMidiNote);
    benchmark::DoNotOptimize(S.Fgnd.RawLevelAry[40]);
    Bar = (Bar + 1) % NumBars;
  }
  State.counters["time/audio"] = benchmark::Counter(static_cast<double>(EighthFrames) / Rate,
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculateEighth)->Unit(benchmark::kMicrosecond);

void BM_AnalyzeBar(benchmark::State& State) {
  TBenchSong& S = BenchSong();
  int32_t Bar = 0;
  for (auto _ : State) {
    State.PauseTiming();
    S.Song.BarInfoClearOne(Bar);
    State.ResumeTiming();
    S.Driver.AnalyzeBar(Bar, false);
    Bar = (Bar + 1) % NumBars;
  }
  State.counters["time/audio"] = benchmark::Counter(static_cast<double>(BarFrames) / Rate,
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AnalyzeBar)->Unit(benchmark::kMillisecond);

// Argument: threads (0 = one per core).
void BM_FullAnalyzeSong(benchmark::State& State) {
  TBenchSong& S = BenchSong();
  S.Driver.FullAnalyzeThreadCount = static_cast<int32_t>(State.range(0));
  double Elapsed = 0.0;
  for (auto _ : State) {
    State.PauseTiming();
    S.Song.BarInfoClearAll(false, true, true, false);
    State.ResumeTiming();
    const auto T0 = std::chrono::steady_clock::now();
    S.Driver.FullAnalyzeSong();
    Elapsed += std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
  }
  State.counters["time/audio"] = Elapsed / (static_cast<double>(State.iterations()) * S.Seconds);
  State.counters["threads"] = S.Driver.FullAnalyzeThreadCount > 0 ? S.Driver.FullAnalyzeThreadCount
                                                                  : std::thread::hardware_concurrency();
}
BENCHMARK(BM_FullAnalyzeSong)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
