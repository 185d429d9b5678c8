// Tuning estimate speed: the 201-step sweep over one 4/4 bar of two seconds (a detuned chord
// with a tone in every band), on one core and on all. "time/audio" is the estimate's time over
// the bar's playing time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "harmony/FilterBank.h"
#include "harmony/TuningEstimate.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t BarFrames = 88200;
constexpr int32_t EighthFrames = BarFrames / 8;

struct TBenchBar {
  TTempDir Dir;
  TBeatMapStretch Song;
  TFilterBank Bank;
  TBarInfo Bar{};

  TBenchBar() {
    TAudioFixture Audio(Rate, 1, 2 * BarFrames);
    for (int32_t Note : {31, 43, 59, 74}) {
      const double F = 440.0 * std::pow(2.0, (Note - 69 + 0.17) / 12.0);
      Audio.AddNote(0, 2 * BarFrames, F, 0.12f);
      Audio.AddNote(0, 2 * BarFrames, 2 * F, 0.06f);
    }
    const std::string Path = Dir.File("bench.wav");
    if (!WriteAudioFile(Path, Audio) || !Song.ReadAndParseInWavFile(Path)) std::abort();
    Bank.SetMasterParams(Song.PAudioAryMonoFloat, static_cast<int32_t>(Song.AudioAryNumSampFrames), Rate);
    Bar.NumBeats = 4;
    Bar.InvBeatSize = 1;
    Bar.NumEighths = 8;
    Bar.BarDurSamps = BarFrames;
    for (int32_t e = 0; e < 8; ++e) Bar.EighthNoteSamp[e] = BarFrames / 2 + e * EighthFrames;
  }
};

// Argument: threads (0 = one per core).
void BM_EstimateBarTuning(benchmark::State& State) {
  static TBenchBar B;
  const auto Threads = static_cast<int32_t>(State.range(0));
  for (auto _ : State) {
    const TTuningResult R = EstimateBarTuning(B.Bank, B.Bar, B.Song.AudioAryNumSampFrames, Threads);
    benchmark::DoNotOptimize(R.Cents);
  }
  State.counters["time/audio"] = benchmark::Counter(static_cast<double>(BarFrames) / Rate,
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  State.counters["threads"] = Threads > 0 ? Threads : std::thread::hardware_concurrency();
}
BENCHMARK(BM_EstimateBarTuning)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
