// Speed of the signal-processing helpers on one second of 44.1 kHz audio. The "x_realtime"
// counter is audio seconds processed per second of work; its inverse is time / audio duration.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "common/DigFilt.h"
#include "common/SampleConversion.h"

namespace {

constexpr int Fs = 44100;

std::vector<float> TestSignal() {
  std::vector<float> v(Fs);
  for (int i = 0; i < Fs; ++i)
    v[i] = static_cast<float>(0.3 * std::sin(2 * std::numbers::pi * 220.0 * i / Fs) +
                              0.2 * std::sin(2 * std::numbers::pi * 1375.0 * i / Fs));
  return v;
}

void Report(benchmark::State& State) {
  State.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_BandPassFloat(benchmark::State& State) {
  const std::vector<float> x = TestSignal();
  std::vector<float> y(x.size());
  TRBJFilt f;
  f.SetFilter(Fs, 440, 17, 1, RBJBandPass);
  for (auto _ : State) {
    f.FilterMonoFloatBuf(x.data(), y.data(), Fs * 4);
    benchmark::DoNotOptimize(y.data());
  }
  Report(State);
}
BENCHMARK(BM_BandPassFloat);

void BM_LowPassShort(benchmark::State& State) {
  const std::vector<float> xf = TestSignal();
  std::vector<int16_t> x(xf.size()), y(xf.size());
  for (size_t i = 0; i < x.size(); ++i) x[i] = SCClipToSmallInt(xf[i], true);
  TRBJFilt f;
  f.SetFilter(Fs, 200, 0.707, 1, RBJLowPass);
  for (auto _ : State) {
    f.FilterMonoShortBuf(x.data(), y.data(), Fs * 2);
    benchmark::DoNotOptimize(y.data());
  }
  Report(State);
}
BENCHMARK(BM_LowPassShort);

void BM_HammingAndGoertzel(benchmark::State& State) {
  const std::vector<float> x = TestSignal();
  std::vector<float> w(x.size());
  for (auto _ : State) {
    HammingWin(x.data(), 0, w.data(), 0, Fs);
    benchmark::DoNotOptimize(GoertzelSquared(w.data(), 0, Fs, 440.0, Fs));
  }
  Report(State);
}
BENCHMARK(BM_HammingAndGoertzel);

void BM_StereoToMonoFloat(benchmark::State& State) {
  std::vector<int16_t> stereo(2 * Fs);
  for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = static_cast<int16_t>((i * 7919) & 0x7FFF);
  std::vector<float> block(Fs);
  for (auto _ : State) {
    uint32_t bytes = 4 * Fs;
    StereoToMonoShort(stereo.data(), reinterpret_cast<int16_t*>(block.data()), bytes);
    ShortToFloat(reinterpret_cast<const int16_t*>(block.data()), block.data(), bytes);
    KillDenormalNanInfInFloatBuf(block.data(), bytes);
    benchmark::DoNotOptimize(block.data());
  }
  Report(State);
}
BENCHMARK(BM_StereoToMonoFloat);

}  // namespace

BENCHMARK_MAIN();
