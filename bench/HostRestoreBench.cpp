// Putting back the host's user barlines when a ten-minute song opens, with a user barline on
// every bar, against the opening itself (reading, onsets in all bands, tempo, bar one and the
// grid). Both are reported as time over audio duration, and at the end side by side with the
// restore's share of the opening.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "BenchSongFile.h"
#include "app/HostRestore.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

const TBenchSongFile& BenchSong() {
  static const auto Song = WriteBenchDrumSong(600.0, 120.0);
  return *Song;
}

// The opening as the main window runs it, without any host data.
std::unique_ptr<TBeatMapStretch> OpenSong() {
  ClearQVLExchange();
  ClearBarTableGlobals();
  auto Song = std::make_unique<TBeatMapStretch>();
  Song->ReadAndParseInWavFile(BenchSong().Path);
  SetUpSongTimeline(*Song);
  return Song;
}

void BM_Opening(benchmark::State& State) {
  for (auto _ : State) benchmark::DoNotOptimize(OpenSong());
  BenchSong().ReportPerAudioSecond(State);
}

int32_t StoredBarlines = 0;

void BM_RestoreABarlineOnEveryBar(benchmark::State& State) {
  auto Song = OpenSong();
  const double Average = AverageTempo;
  // What the host sends back after a user set every barline: each bar's start, a few
  // milliseconds off the grid the program lays itself.
  QVLExchangeS.FileVersion = 3;
  StoredBarlines = 0;
  for (int32_t B = 1; B < BarInfoAryNumBars; ++B) {
    if (B == QVL_Bar1_BarIdx) continue;
    QVLExchangeS.GblSampPos[B] = BarInfoAry[B].EighthNoteSamp[0] + (B % 2 == 0 ? 150 : -150);
    ++StoredBarlines;
  }
  int32_t Moved = 0;
  for (auto _ : State) {
    State.PauseTiming();
    AverageTempo = Average;
    Song->BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
    State.ResumeTiming();
    Moved = RestoreUserBarlines(*Song);
  }
  if (Moved != StoredBarlines) State.SkipWithError("not every stored barline was put back");
  State.counters["barlines"] = Moved;
  BenchSong().ReportPerAudioSecond(State);
}

BENCHMARK(BM_Opening)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RestoreABarlineOnEveryBar)->Unit(benchmark::kMillisecond)->UseRealTime();

// The console output (coloured on a terminal only), keeping the fastest time per iteration of
// each benchmark, in seconds.
class TRecordingReporter : public benchmark::ConsoleReporter {
 public:
  TRecordingReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}
  std::map<std::string, double> Seconds;
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& R : Runs) {
      if (R.error_occurred || R.run_type != Run::RT_Iteration || R.iterations <= 0) continue;
      const double PerIteration = R.real_accumulated_time / static_cast<double>(R.iterations);
      auto [It, New] = Seconds.emplace(R.run_name.function_name, PerIteration);
      if (!New) It->second = std::min(It->second, PerIteration);
    }
    ConsoleReporter::ReportRuns(Runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  BenchSong();  // generated and written once, outside every timing
  TRecordingReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();

  const auto Opening = Reporter.Seconds.find("BM_Opening");
  const auto Restore = Reporter.Seconds.find("BM_RestoreABarlineOnEveryBar");
  if (Opening == Reporter.Seconds.end() || Restore == Reporter.Seconds.end()) return 0;
  const double Audio = BenchSong().Seconds;
  std::printf("opening / audio duration: %.5f; restoring %d user barlines / audio duration: %.5f "
              "(restore / opening: %.3f) for %.0f s of stereo audio\n",
              Opening->second / Audio, StoredBarlines, Restore->second / Audio, Restore->second / Opening->second,
              Audio);
  return 0;
}
