#pragma once
// A song generated for the benchmarks that open songs as the program does, written once to a
// temporary folder, with the counter that turns time per iteration into time over the song's
// duration; and the drum song most of them open: 16-bit stereo at 44.1 kHz, a 4/4 drum bar after
// bar from half a second in.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "support/AudioFixture.h"
#include "support/TempDir.h"

struct TBenchSongFile {
  TTempDir Dir;
  std::string Path;
  double Seconds = 0;

  // Time per iteration divided by the song's length.
  void ReportPerAudioSecond(benchmark::State& State) const {
    State.counters["per_audio_s"] =
        benchmark::Counter(Seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  }
};

inline std::unique_ptr<TBenchSongFile> WriteBenchDrumSong(double Seconds, double Tempo) {
  constexpr int32_t Rate = 44100;
  auto S = std::make_unique<TBenchSongFile>();
  TAudioFixture Audio(Rate, 2, static_cast<int64_t>(Seconds * Rate));
  const double BarSeconds = 4 * 60.0 / Tempo;
  AddDrumSong(Audio, Tempo, Rate / 2, static_cast<int32_t>((Seconds - 1.0) / BarSeconds), true);
  S->Path = S->Dir.File("bench.wav");
  WriteAudioFile(S->Path, Audio);
  S->Seconds = Audio.Seconds();
  return S;
}
