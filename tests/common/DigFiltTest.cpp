#include "common/DigFilt.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <numbers>
#include <thread>
#include <vector>

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int Fs = 44100;

std::vector<float> Sine(double Freq, double Amp, int N, int SampRate = Fs, double Phase = 0.0) {
  std::vector<float> v(N);
  for (int i = 0; i < N; ++i) v[i] = static_cast<float>(Amp * std::sin(2.0 * Pi * Freq * i / SampRate + Phase));
  return v;
}

int32_t Bytes(const std::vector<float>& V) { return static_cast<int32_t>(V.size() * sizeof(float)); }
int32_t Bytes(const std::vector<int16_t>& V) { return static_cast<int32_t>(V.size() * sizeof(int16_t)); }

// Gain of the filter for a steady sine: one second of input, then the amplitude of the last
// 4410 samples (whole cycles for every multiple of 10 Hz) from their RMS.
double SteadyGain(TRBJFilt& F, double Freq) {
  constexpr double amp = 0.25;
  std::vector<float> x = Sine(Freq, amp, Fs);
  std::vector<float> y(x.size());
  F.InitDelays();
  F.FilterMonoFloatBuf(x.data(), y.data(), Bytes(x));
  double sumSq = 0;
  for (size_t i = y.size() - 4410; i < y.size(); ++i) sumSq += static_cast<double>(y[i]) * y[i];
  return std::sqrt(2.0 * sumSq / 4410) / amp;
}

// Rounding toward zero, worked out under round-to-nearest from the exact error of each step:
// a result rounded away from zero steps one place back toward it.
double ChopSum(double A, double B) {
  const double S = A + B;
  const double Bb = S - A;
  const double Err = (A - (S - Bb)) + (B - Bb);  // S + Err is the exact sum
  return (S > 0 && Err < 0) || (S < 0 && Err > 0) ? std::nextafter(S, 0.0) : S;
}
double ChopProduct(double A, double B) {
  const double P = A * B;
  const double Err = std::fma(A, B, -P);  // P + Err is the exact product
  return (P > 0 && Err < 0) || (P < 0 && Err > 0) ? std::nextafter(P, 0.0) : P;
}
float ChopToFloat(double D) {
  const float F = static_cast<float>(D);
  return std::fabs(static_cast<double>(F)) > std::fabs(D) ? std::nextafter(F, 0.0f) : F;
}

// The window as its loop computes it with every step truncated: the accumulated position, the
// index, the interpolation, the product and the store.
std::vector<float> ChoppedWindow(const std::vector<float>& Src) {
  const int n = static_cast<int>(Src.size());
  const double inc = 2048.0 / n;
  double idx = 0.0;
  std::vector<float> Out(n);
  for (int k = 0; k < n; ++k) {
    const int i = static_cast<int>(ChopSum(idx, 1e-13));
    const double frac = ChopSum(idx, -static_cast<double>(i));
    const double gain =
        ChopSum(ChopProduct(ChopSum(1.0, -frac), HammingGainAry[i]), ChopProduct(frac, HammingGainAry[i + 1]));
    Out[k] = ChopToFloat(ChopProduct(gain, Src[k]));
    idx = ChopSum(idx, inc);
  }
  return Out;
}

TEST(HammingGainAry, IsFilledBeforeFirstUse) {
  EXPECT_NEAR(HammingGainAry[0], 0.08, 1e-15);
  EXPECT_EQ(HammingGainAry[1024], 1.0);
  EXPECT_NEAR(HammingGainAry[2048], 0.08, 1e-15);
  EXPECT_NEAR(HammingGainAry[512], 0.54, 1e-15);
  for (int i = 0; i <= 2048; ++i) ASSERT_NEAR(HammingGainAry[i], HammingGainAry[2048 - i], 1e-15) << i;
}

TEST(HammingWin, OneFrameIsScaledByTheEdgeGain) {
  const float src[1] = {2.0f};
  float dest[3] = {7, 7, 7};
  HammingWin(src, 0, dest, 1, 1);
  EXPECT_EQ(dest[0], 7.0f);
  EXPECT_EQ(dest[1], static_cast<float>(HammingGainAry[0] * 2.0));
  EXPECT_NEAR(dest[1], 0.16f, 1e-7);
  EXPECT_EQ(dest[2], 7.0f);
}

TEST(HammingWin, WindowOf2048FramesUsesEachTableEntryExactly) {
  // The gain is the entry itself; storing it as a float truncates.
  std::vector<float> ones(2048, 1.0f), dest(2048, 0.0f);
  HammingWin(ones.data(), 0, dest.data(), 0, 2048);
  for (int k = 0; k < 2048; ++k) ASSERT_EQ(dest[k], ChopToFloat(HammingGainAry[k])) << k;
}

TEST(HammingWin, ShapeOfAnyLengthInPlaceWithOffsets) {
  // Frame k of N gets about 0.54 - 0.46 cos(2 pi k / N), read and written at the given frames.
  for (int n : {4, 100, 441, 5513}) {
    std::vector<float> buf(n + 10, 1.0f);
    HammingWin(buf.data(), 5, buf.data(), 5, n);
    for (int i = 0; i < 5; ++i) {
      ASSERT_EQ(buf[i], 1.0f);
      ASSERT_EQ(buf[n + 5 + i], 1.0f);
    }
    for (int k = 0; k < n; ++k)
      ASSERT_NEAR(buf[5 + k], 0.54 - 0.46 * std::cos(2.0 * Pi * k / n), 2e-6) << n << " " << k;
  }
}

TEST(HammingWin, SourceAndDestinationAtDifferentFrames) {
  const std::vector<float> src = {9, 9, 3, 3, 3, 3};
  std::vector<float> dest(4, 0.0f);
  HammingWin(src.data(), 2, dest.data(), 0, 4);
  EXPECT_NEAR(dest[0], 3 * 0.08, 1e-6);
  EXPECT_NEAR(dest[1], 3 * 0.54, 1e-6);
  EXPECT_NEAR(dest[2], 3 * 1.0, 1e-6);
  EXPECT_NEAR(dest[3], 3 * 0.54, 1e-6);
}

// The whole loop runs rounding toward zero, whatever mode the caller had, and leaves rounding
// to nearest behind. Round to nearest would give about half of these samples one place higher.
TEST(HammingWin, EverySampleIsTruncatedAsTheLoopRunsTowardZero) {
  for (int n : {7, 441, 1000, 11025}) {
    SCOPED_TRACE(testing::Message() << n << " frames");
    std::vector<float> src(n);
    for (int k = 0; k < n; ++k)
      src[k] = static_cast<float>((k % 2 ? -1.0 : 1.0) * (0.001 + 0.9 * std::fabs(std::sin(0.37 * k + 0.1))));
    const std::vector<float> want = ChoppedWindow(src);
    int differsFromNearest = 0;
    for (int k = 0; k < n; ++k) {
      const double inc = 2048.0 / n, idx = k * inc;
      const int i = static_cast<int>(idx);
      const double frac = idx - i;
      const double gain = (1.0 - frac) * HammingGainAry[i] + frac * HammingGainAry[i + 1];
      const float nearest = static_cast<float>(gain * src[k]);
      differsFromNearest += nearest != want[k];
    }
    if (n >= 441) {
      EXPECT_GT(differsFromNearest, n / 4);
    }
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD}) {
      std::vector<float> dest(n, 0.0f);
      std::fesetround(mode);
      HammingWin(src.data(), 0, dest.data(), 0, n);
      EXPECT_EQ(std::fegetround(), FE_TONEAREST);
      for (int k = 0; k < n; ++k) ASSERT_EQ(dest[k], want[k]) << "frame " << k << ", caller's mode " << mode;
    }
  }
}

TEST(HammingWin, NothingToDoLeavesBufferAndFloatModeAlone) {
  float buf[2] = {5, 6};
  std::fesetround(FE_UPWARD);
  HammingWin(buf, 0, buf, 0, 0);
  HammingWin(buf, 0, buf, 0, -3);
  EXPECT_EQ(std::fegetround(), FE_UPWARD);
  EXPECT_EQ(buf[0], 5.0f);
  EXPECT_EQ(buf[1], 6.0f);
  HammingWin(buf, 0, buf, 0, 2);  // a real window puts round-to-nearest back
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

TEST(GoertzelSquared, PowerOfConstantAndOfSinesOnAndOffTheirBin) {
  const std::vector<float> dc(1000, 0.375f);
  EXPECT_NEAR(GoertzelSquared(dc.data(), 0, 1000, 0.0, Fs), 0.375 * 0.375, 1e-12);

  // 100 Hz is bin 10 of 4410 frames at 44100 Hz; the sine starts at frame 7 of the buffer.
  std::vector<float> buf(7, 5.0f);
  const std::vector<float> s = Sine(100.0, 0.8, 4410);
  buf.insert(buf.end(), s.begin(), s.end());
  EXPECT_NEAR(GoertzelSquared(buf.data(), 7, 4410, 100.0, Fs), 0.8 * 0.8 / 4, 1e-9);
  EXPECT_NEAR(GoertzelSquared(buf.data(), 7, 4410, 1000.0, Fs), 0.0, 1e-9);

  const std::vector<float> c = Sine(2000.0, 0.5, 4410, Fs, Pi / 2);  // a cosine: phase does not matter
  EXPECT_NEAR(GoertzelSquared(c.data(), 0, 4410, 2000.0, Fs), 0.0625, 1e-9);
}

TEST(GoertzelSquared, NoFramesGiveZero) {
  const float x[1] = {1.0f};
  EXPECT_EQ(GoertzelSquared(x, 0, 0, 440.0, Fs), 0.0);
  EXPECT_EQ(GoertzelSquared(x, 0, -5, 440.0, Fs), 0.0);
}

TEST(TRBJFilt, SetFilterClampsCornerAndQuality) {
  TRBJFilt f;
  f.SetFilter(44100, 30000, 0.1, 1, 1);
  EXPECT_EQ(f.SampleRate, 44100);
  EXPECT_EQ(f.Fs, 44100.0);
  EXPECT_NEAR(f.Fc, 20999.979, 1e-6);
  EXPECT_EQ(f.Q, 0.5);
  f.SetFilter(44100, 1000, 500, 1, 1);
  EXPECT_EQ(f.Fc, 1000.0);
  EXPECT_EQ(f.Q, 100.0);
  f.SetFilter(44100, 1000, std::nan(""), 1, 1);
  EXPECT_EQ(f.Q, 0.5);
  f.SetFilter(44100, 1000, 3.0, 0.25, 2);
  EXPECT_EQ(f.Q, 3.0);
  EXPECT_EQ(f.GainMult, 0.25);
}

TEST(TRBJFilt, UnknownModeBecomesLowPass) {
  TRBJFilt f, lowPass;
  f.SetFilter(44100, 800, 0.707, 1, 9);
  lowPass.SetFilter(44100, 800, 0.707, 1, RBJLowPass);
  EXPECT_EQ(f.FilterMode, RBJLowPass);
  EXPECT_EQ(f.B0_div_A0, lowPass.B0_div_A0);
  EXPECT_EQ(f.A1_div_A0, lowPass.A1_div_A0);
  EXPECT_NEAR(SteadyGain(f, 50), 1.0, 0.01);
}

TEST(TRBJFilt, NewFilterWritesZerosUntilSet) {
  TRBJFilt f;
  EXPECT_EQ(f.FilterMode, RBJLowPass);
  std::vector<float> x(16, 0.5f), y(16, 3.0f);
  f.FilterMonoFloatBuf(x.data(), y.data(), Bytes(x));
  for (float v : y) EXPECT_EQ(v, 0.0f);
  std::vector<int16_t> xs(16, 1000), ys(16, 7);
  f.FilterMonoShortBuf(xs.data(), ys.data(), Bytes(xs));
  for (int16_t v : ys) EXPECT_EQ(v, 0);
}

struct ResponseCase {
  const char* What;
  int32_t Mode;
  double Fc, Q, Gain;
  double Freq;
  double WantGain, Tol;
};

TEST(TRBJFilt, SteadyResponseOfEachModeToSines) {
  const ResponseCase cases[] = {
      {"low-pass at its corner gives Q", RBJLowPass, 1000, 0.7071, 1, 1000, 0.7071, 1e-3},
      {"resonant low-pass at its corner", RBJLowPass, 1000, 4, 1, 1000, 4.0, 1e-3},
      {"low-pass passes low notes", RBJLowPass, 1000, 0.7071, 1, 50, 1.0, 0.01},
      {"low-pass stops high notes", RBJLowPass, 1000, 0.7071, 1, 15000, 0.0, 0.01},
      {"low-pass output gain", RBJLowPass, 1000, 0.7071, 0.5, 50, 0.5, 0.01},
      {"high-pass at its corner gives Q", RBJHighPass, 1000, 0.7071, 1, 1000, 0.7071, 1e-3},
      {"high-pass passes high notes", RBJHighPass, 1000, 0.7071, 1, 15000, 1.0, 0.01},
      {"high-pass stops low notes", RBJHighPass, 1000, 0.7071, 1, 50, 0.0, 0.01},
      {"band-pass peak is 0 dB", RBJBandPass, 1000, 5, 1, 1000, 1.0, 1e-3},
      {"band-pass output gain", RBJBandPass, 1000, 5, 2, 1000, 2.0, 2e-3},
      {"band-pass rejects far notes", RBJBandPass, 1000, 5, 1, 100, 0.0, 0.03},
      {"notch removes its centre", RBJNotch, 1000, 1, 1, 1000, 0.0, 1e-3},
      {"notch passes far notes", RBJNotch, 1000, 1, 1, 100, 1.0, 0.02},
      {"all-pass keeps level at the centre", RBJAllPass, 1000, 1, 1, 1000, 1.0, 1e-3},
      {"all-pass keeps level elsewhere", RBJAllPass, 1000, 1, 1, 5000, 1.0, 1e-3},
      {"all-pass output gain", RBJAllPass, 1000, 1, 0.5, 5000, 0.5, 1e-3},
      {"notch output gain", RBJNotch, 1000, 1, 0.5, 100, 0.5, 0.02},
      {"peaking boost at the centre", RBJPeaking, 1000, 1, 2, 1000, 2.0, 1e-3},
      {"peaking cut at the centre", RBJPeaking, 1000, 1, 0.5, 1000, 0.5, 1e-3},
      {"peaking leaves far notes", RBJPeaking, 1000, 1, 2, 20, 1.0, 0.01},
      {"low shelf lifts the bass", RBJLowShelf, 1000, 1, 4, 20, 4.0, 0.02},
      {"low shelf at the corner is half way", RBJLowShelf, 1000, 1, 4, 1000, 2.0, 1e-3},
      {"low shelf leaves the treble", RBJLowShelf, 1000, 1, 4, 18000, 1.0, 0.02},
      {"high shelf leaves the bass", RBJHighShelf, 1000, 1, 4, 20, 1.0, 0.02},
      {"high shelf at the corner is half way", RBJHighShelf, 1000, 1, 4, 1000, 2.0, 1e-3},
      {"high shelf lifts the treble", RBJHighShelf, 1000, 1, 4, 20000, 4.0, 0.05},
  };
  for (const ResponseCase& c : cases) {
    TRBJFilt f;
    f.SetFilter(Fs, c.Fc, c.Q, c.Gain, c.Mode);
    EXPECT_NEAR(SteadyGain(f, c.Freq), c.WantGain, c.Tol) << c.What;
  }
}

// The raw coefficients of every mode against the cookbook table, worked out here from the
// settings (A the square root of the gain, Beta the square root of 2 A), and their division by A0.
TEST(TRBJFilt, CoefficientsOfEveryModeFollowTheCookbook) {
  constexpr double Fc = 1000.0, Q = 0.8, Gain = 2.0;
  const double w = 2.0 * Pi * Fc / Fs, sn = std::sin(w), cs = std::cos(w), al = sn / (2.0 * Q);
  const double A = std::sqrt(Gain), Be = std::sqrt(2.0 * A);
  struct TCoeffs {
    int32_t Mode;
    double B0, B1, B2, A0, A1, A2;
  };
  const TCoeffs Want[] = {
      {RBJLowPass, (1 - cs) / 2, 1 - cs, (1 - cs) / 2, 1 + al, -2 * cs, 1 - al},
      {RBJBandPass, al, 0, -al, 1 + al, -2 * cs, 1 - al},
      {RBJHighPass, (1 + cs) / 2, -(1 + cs), (1 + cs) / 2, 1 + al, -2 * cs, 1 - al},
      {RBJNotch, 1, -2 * cs, 1, 1 + al, -2 * cs, 1 - al},
      {RBJAllPass, 1 - al, -2 * cs, 1 + al, 1 + al, -2 * cs, 1 - al},
      {RBJPeaking, 1 + al * A, -2 * cs, 1 - al * A, 1 + al / A, -2 * cs, 1 - al / A},
      {RBJLowShelf, A * ((A + 1) - (A - 1) * cs + Be * sn), 2 * A * ((A - 1) - (A + 1) * cs),
       A * ((A + 1) - (A - 1) * cs - Be * sn), (A + 1) + (A - 1) * cs + Be * sn, -2 * ((A - 1) + (A + 1) * cs),
       (A + 1) + (A - 1) * cs - Be * sn},
      {RBJHighShelf, A * ((A + 1) + (A - 1) * cs + Be * sn), -2 * A * ((A - 1) + (A + 1) * cs),
       A * ((A + 1) + (A - 1) * cs - Be * sn), (A + 1) - (A - 1) * cs + Be * sn, 2 * ((A - 1) - (A + 1) * cs),
       (A + 1) - (A - 1) * cs - Be * sn},
  };
  const auto Near = [](double Got, double Expected) { return std::fabs(Got - Expected) <= 1e-12 * (1.0 + std::fabs(Expected)); };
  for (const TCoeffs& W : Want) {
    SCOPED_TRACE(testing::Message() << "mode " << W.Mode);
    TRBJFilt f;
    f.SetFilter(Fs, Fc, Q, Gain, W.Mode);
    EXPECT_PRED2(Near, f.B0, W.B0);
    EXPECT_PRED2(Near, f.B1, W.B1);
    EXPECT_PRED2(Near, f.B2, W.B2);
    EXPECT_PRED2(Near, f.A0, W.A0);
    EXPECT_PRED2(Near, f.A1, W.A1);
    EXPECT_PRED2(Near, f.A2, W.A2);
    EXPECT_PRED2(Near, f.B0_div_A0, W.B0 / W.A0);
    EXPECT_PRED2(Near, f.B1_div_A0, W.B1 / W.A0);
    EXPECT_PRED2(Near, f.B2_div_A0, W.B2 / W.A0);
    EXPECT_PRED2(Near, f.A1_div_A0, W.A1 / W.A0);
    EXPECT_PRED2(Near, f.A2_div_A0, W.A2 / W.A0);
  }
}

// The all-pass keeps every level but turns the phase: by half a cycle at its centre, hardly at
// all far below it. The correlation of the settled output with the input shows the turn.
TEST(TRBJFilt, AllPassTurnsThePhaseByHalfACycleAtItsCentre) {
  const auto Correlation = [](double Freq) {
    TRBJFilt f;
    f.SetFilter(Fs, 1000, 1, 1, RBJAllPass);
    const std::vector<float> x = Sine(Freq, 0.25, Fs);
    std::vector<float> y(x.size());
    f.FilterMonoFloatBuf(x.data(), y.data(), Bytes(x));
    double xy = 0, xx = 0, yy = 0;
    for (size_t i = x.size() - 4410; i < x.size(); ++i) {
      xy += static_cast<double>(x[i]) * y[i];
      xx += static_cast<double>(x[i]) * x[i];
      yy += static_cast<double>(y[i]) * y[i];
    }
    return xy / std::sqrt(xx * yy);
  };
  EXPECT_NEAR(Correlation(1000), -1.0, 1e-3);
  EXPECT_GT(Correlation(20), 0.99);
  // A quarter cycle where the phase passes -90 degrees, at Fc (sqrt(1 + 1/4Q^2) - 1/2Q), with Q 1.
  EXPECT_NEAR(Correlation(1000 * (std::sqrt(1.25) - 0.5)), 0.0, 0.02);
}

TEST(TRBJFilt, BandPassSettlesToZeroOnAConstant) {
  TRBJFilt f;
  f.SetFilter(Fs, 440, 10, 1, RBJBandPass);
  std::vector<float> x(Fs, 0.7f), y(Fs);
  f.FilterMonoFloatBuf(x.data(), y.data(), Bytes(x));
  EXPECT_NEAR(y.back(), 0.0f, 1e-5);
}

TEST(TRBJFilt, ShortLowPassPassesAConstantOnceSettled) {
  TRBJFilt f;
  f.SetFilter(Fs, 200, 0.707, 1, RBJLowPass);
  std::vector<int16_t> x(8000, 1000);
  f.FilterMonoShortBuf(x.data(), x.data(), Bytes(x));  // in place
  for (size_t i = 4000; i < x.size(); ++i) ASSERT_EQ(x[i], 1000) << i;
}

TEST(TRBJFilt, ShortOutputSaturatesInsteadOfWrapping) {
  // A resonant low-pass fed a loud sine at its corner rings to ten times full scale.
  TRBJFilt fs, ff;
  fs.SetFilter(Fs, 1000, 10, 1, RBJLowPass);
  ff.SetFilter(Fs, 1000, 10, 1, RBJLowPass);
  const std::vector<float> sf = Sine(1000, 30000, 8820);
  std::vector<int16_t> xs(sf.size());
  for (size_t i = 0; i < sf.size(); ++i) xs[i] = static_cast<int16_t>(std::lrint(sf[i]));
  std::vector<float> xf(xs.begin(), xs.end()), yf(xf.size());
  std::vector<int16_t> ys(xs.size());
  fs.FilterMonoShortBuf(xs.data(), ys.data(), Bytes(xs));
  ff.FilterMonoFloatBuf(xf.data(), yf.data(), Bytes(xf));
  int clippedHigh = 0, clippedLow = 0;
  for (size_t i = 0; i < ys.size(); ++i) {
    if (yf[i] >= 32767.5f) {
      ASSERT_EQ(ys[i], 32767) << i;
      ++clippedHigh;
    } else if (yf[i] <= -32768.5f) {
      ASSERT_EQ(ys[i], -32768) << i;
      ++clippedLow;
    } else if (std::fabs(yf[i]) < 32000.0f) {
      ASSERT_NEAR(ys[i], yf[i], 1.0) << i;
    }
  }
  EXPECT_GT(clippedHigh, 0);
  EXPECT_GT(clippedLow, 0);
}

TEST(TRBJFilt, FlatModesWithUnitGainCopyInputAndKeepDelays) {
  for (int32_t mode : {RBJPeaking, RBJLowShelf, RBJHighShelf}) {
    TRBJFilt f;
    f.SetFilter(Fs, 1000, 1, 1.0, mode);
    f.LastInSample1 = 0.1;
    f.LastInSample2 = 0.2;
    f.LastOutSample1 = 0.3;
    f.LastOutSample2 = 0.4;
    const std::vector<float> x = Sine(300, 0.5, 500);
    std::vector<float> y(x.size(), 9.0f);
    f.FilterMonoFloatBuf(x.data(), y.data(), Bytes(x));
    EXPECT_EQ(y, x) << mode;
    const std::vector<int16_t> xs = {1, -2, 32767, -32768, 5};
    std::vector<int16_t> ys(xs.size(), 9);
    f.FilterMonoShortBuf(xs.data(), ys.data(), Bytes(xs));
    EXPECT_EQ(ys, xs) << mode;
    EXPECT_EQ(f.LastInSample1, 0.1);
    EXPECT_EQ(f.LastInSample2, 0.2);
    EXPECT_EQ(f.LastOutSample1, 0.3);
    EXPECT_EQ(f.LastOutSample2, 0.4);
  }
}

TEST(TRBJFilt, StateCarriesAcrossCallsUntilInitDelays) {
  const std::vector<float> x = Sine(700, 0.5, 2000);
  TRBJFilt whole, halves, restarted;
  for (TRBJFilt* f : {&whole, &halves, &restarted}) f->SetFilter(Fs, 900, 2, 1.5, RBJBandPass);
  std::vector<float> yWhole(x.size()), yHalves(x.size()), yRestarted(x.size());
  whole.FilterMonoFloatBuf(x.data(), yWhole.data(), Bytes(x));
  constexpr int split = 777;
  halves.FilterMonoFloatBuf(x.data(), yHalves.data(), split * 4);
  halves.FilterMonoFloatBuf(x.data() + split, yHalves.data() + split, (2000 - split) * 4);
  EXPECT_EQ(yHalves, yWhole);
  restarted.FilterMonoFloatBuf(x.data(), yRestarted.data(), split * 4);
  restarted.InitDelays();
  EXPECT_EQ(restarted.LastInSample1, 0.0);
  EXPECT_EQ(restarted.LastOutSample2, 0.0);
  restarted.FilterMonoFloatBuf(x.data() + split, yRestarted.data() + split, (2000 - split) * 4);
  EXPECT_NE(yRestarted[split], yWhole[split]);
  // Filtering in place gives the same as into another buffer.
  TRBJFilt inPlace;
  inPlace.SetFilter(Fs, 900, 2, 1.5, RBJBandPass);
  std::vector<float> buf = x;
  inPlace.FilterMonoFloatBuf(buf.data(), buf.data(), Bytes(buf));
  EXPECT_EQ(buf, yWhole);
}

}  // namespace

namespace {

// Both analysis threads window and filter at once, each with its own filter; the shared gain
// table must already be complete when they start.
TEST(DigFiltThread, TwoThreadsWindowAndFilterAtOnce) {
  const std::vector<float> x = Sine(523.25, 0.4, 4096);
  auto work = [&x](std::vector<float>& Out) {
    TRBJFilt f;
    f.SetFilter(Fs, 523.25, 17, 1, RBJBandPass);
    std::vector<float> w(x.size());
    HammingWin(x.data(), 0, w.data(), 0, static_cast<int32_t>(x.size()));
    f.FilterMonoFloatBuf(w.data(), Out.data(), Bytes(w));
  };
  std::vector<float> a(x.size()), b(x.size()), single(x.size());
  std::thread ta([&] { work(a); });
  std::thread tb([&] { work(b); });
  ta.join();
  tb.join();
  work(single);
  EXPECT_EQ(a, single);
  EXPECT_EQ(b, single);
}

}  // namespace
