// Bar chord recognition over a table of varied analysed bars. Reports the time per bar and, as
// "compute_per_music", that time over the bar's playing time (a 4/4 bar at 120 BPM lasts 2 s);
// the library prints that ratio in time units, so "690ns" stands for 6.9e-7.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "harmony/ChordNames.h"
#include "harmony/ChordRecognition.h"
#include "harmony/ChordTemplates.h"
#include "timeline/BarTable.h"

namespace {

constexpr int NumBars = 64;
constexpr double BarSeconds = 2.0;

// A repeatable spread of bass lines and chord notes, like a song's eighths.
void FillBars() {
  ClearBarTableGlobals();
  uint32_t Seed = 12345;
  auto Next = [&Seed](uint32_t Mod) {
    Seed = Seed * 1664525u + 1013904223u;
    return static_cast<int>((Seed >> 8) % Mod);
  };
  for (int B = 0; B < NumBars; ++B) {
    TBarInfo& Bar = BarInfoAry[B];
    Bar.NumBeats = 4;
    Bar.InvBeatSize = 1;
    Bar.NumEighths = 8;
    const int Root1 = Next(12);
    const int Root2 = Next(3) == 0 ? Root1 : Next(12);
    for (int E = 0; E < 8; ++E) {
      TAnalysisFrame& F = Bar.AnalysisFrame[E];
      const int Root = E < 4 ? Root1 : Root2;
      F.LoudestBassNote[0] = 36 + Root;
      F.LoudestBassNote[1] = -1;
      for (int S = 0; S < 8; ++S) {
        F.LoudestChordNote[S] = 50 + Next(26);
        F.LoudestChordNoteVel[S] = 20 + Next(108);
      }
      // The chord's own notes sound loudest.
      F.LoudestChordNote[0] = 60 + Root;
      F.LoudestChordNote[1] = 60 + (Root + (Next(2) ? 4 : 3)) % 12;
      F.LoudestChordNote[2] = 60 + (Root + 7) % 12;
    }
  }
  BarInfoAryNumBars = NumBars;
}

void BM_GetNVString(benchmark::State& State) {
  InitKordStuff();
  FillBars();
  int B = 0;
  for (auto _ : State) {
    BarInfoAry[B].BarChordStr.Clear();
    benchmark::DoNotOptimize(GetNVString(B));
    B = (B + 1) % NumBars;
  }
  State.counters["compute_per_music"] = benchmark::Counter(
      static_cast<double>(State.iterations()) * BarSeconds,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_GetNVString);

}  // namespace

BENCHMARK_MAIN();
