// Speed of playback rendering: a three-minute 44.1 kHz stereo song rendered whole in 512-frame
// buffers, as the audio callback asks for them, plain and with a crossfaded jump in every
// buffer. The "time_per_audio" counter is rendering time / audio duration.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "timeline/BeatMapStretch.h"

namespace {

constexpr int32_t Fs = 44100;
constexpr double Seconds = 180.0;
constexpr int32_t BufferFrames = 512;

std::unique_ptr<TBeatMapStretch> MakeSong() {
  auto Song = std::make_unique<TBeatMapStretch>();
  const auto N = static_cast<uint32_t>(Fs * Seconds);
  Song->SampRate = Fs;
  Song->NChannels = 2;
  Song->IsStereo = true;
  Song->AudioAryNumSampFrames = N;
  Song->MaxXFadeNumSamples = Fs / 100;
  Song->MaxXFadeInc = 1.0 / Song->MaxXFadeNumSamples;
  Song->PAudioAryLeft = static_cast<int16_t*>(std::malloc(N * sizeof(int16_t)));
  Song->PAudioAryRight = static_cast<int16_t*>(std::malloc(N * sizeof(int16_t)));
  for (uint32_t I = 0; I < N; ++I) {
    Song->PAudioAryLeft[I] = static_cast<int16_t>(I % 20000 - 10000);
    Song->PAudioAryRight[I] = static_cast<int16_t>(10000 - I % 20000);
  }
  Song->JumpToSrcMeasure(1, 0.0, false);
  return Song;
}

void Report(benchmark::State& State) {
  State.counters["time_per_audio"] =
      benchmark::Counter(Seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RenderWholeSong(benchmark::State& State, bool JumpEveryBuffer) {
  auto Song = MakeSong();
  std::vector<int16_t> Buf(BufferFrames * 2);
  const int32_t NumBuffers = static_cast<int32_t>(Fs * Seconds / BufferFrames);
  for (auto _ : State) {
    Song->SetOutIdx(0, false);
    for (int32_t B = 0; B < NumBuffers; ++B) {
      if (JumpEveryBuffer) Song->SetOutIdx(static_cast<double>(B) * BufferFrames, true);
      benchmark::DoNotOptimize(Song->GetStretchSamples(Buf.data(), BufferFrames * 4, false));
    }
    benchmark::ClobberMemory();
  }
  Report(State);
}

void BM_RenderPlain(benchmark::State& State) { RenderWholeSong(State, false); }
void BM_RenderCrossfadedJumps(benchmark::State& State) { RenderWholeSong(State, true); }

BENCHMARK(BM_RenderPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCrossfadedJumps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
