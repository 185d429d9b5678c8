#include "common/SampleConversion.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

TEST(SCTruncToInteger, AddsTheAdjustmentAndTruncatesTowardZero) {
  struct Case {
    double In;
    int32_t Want;
  };
  const Case cases[] = {
      {2.9999999999999996, 3}, {2.5, 2},   {-0.5, 0},  {-1.0, 0},           {-1.5, -1},
      {0.0, 0},                {7.0, 7},   {-2.0, -1}, {2147483647.0, INT32_MAX},
      {-2147483647.0, -2147483647},  // too large for the adjustment to count
  };
  for (const Case& c : cases) EXPECT_EQ(SCTruncToInteger(c.In), c.Want) << c.In;
}

TEST(SCTruncToInteger, NanAndOutOfRangeGiveTheMostNegativeInteger) {
  for (double v : {std::numeric_limits<double>::quiet_NaN(), 2147483648.0, -2147483650.0, 1e300,
                   std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
    EXPECT_EQ(SCTruncToInteger(v), INT32_MIN) << v;
}

TEST(SCTruncToInteger, LeavesRoundToNearestInForce) {
  std::fesetround(FE_UPWARD);
  SCTruncToInteger(1.25);
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
  EXPECT_EQ(std::nearbyint(2.5), 2.0);
}

TEST(CheckedConversions, RoundHalvesToEvenAndRefuseWhatDoesNotFit) {
  EXPECT_EQ(CheckedRoundToInt32(2.5), 2);
  EXPECT_EQ(CheckedRoundToInt32(3.5), 4);
  EXPECT_EQ(CheckedRoundToInt32(-2.5), -2);
  EXPECT_EQ(CheckedRoundToInt32(2147483647.4), INT32_MAX);
  EXPECT_EQ(CheckedRoundToInt32(2147483647.5), INT32_MIN);
  EXPECT_EQ(CheckedRoundToInt32(-2147483648.4), INT32_MIN);
  EXPECT_EQ(CheckedRoundToInt32(std::nan("")), INT32_MIN);
  EXPECT_EQ(CheckedTruncToInt32(-2147483648.9), INT32_MIN);
  EXPECT_EQ(CheckedTruncToInt32(-2147483647.9), -2147483647);
  EXPECT_EQ(CheckedTruncToInt32(2147483647.9), INT32_MAX);
  EXPECT_EQ(CheckedRoundToInt64(1e10 + 0.5), 10000000000LL);
  EXPECT_EQ(CheckedRoundToInt64(9.3e18), INT64_MIN);
  EXPECT_EQ(CheckedRoundToInt64(std::nan("")), INT64_MIN);
}

TEST(SCClipToSmallInt, ScalesRoundsToEvenAndClips) {
  struct Case {
    double In;
    bool DoScaling;
    int16_t Want;
  };
  const Case cases[] = {
      {0.5, true, 16384},        {1.0, true, 32767},  // 1.0 lies above the positive limit
      {PosClipLimitShort, true, 32767},
      {-1.0, true, -32768},      {-1.0000001, true, -32768},
      {40000.0, false, 32767},   {-40000.0, false, -32768},
      {1234.5, false, 1234},     {1235.5, false, 1236},
      {-1234.5, false, -1234},   {0.0, false, 0},
      {std::numeric_limits<double>::quiet_NaN(), true, -32768},
      {std::numeric_limits<double>::quiet_NaN(), false, -32768},
  };
  for (const Case& c : cases) EXPECT_EQ(SCClipToSmallInt(c.In, c.DoScaling), c.Want) << c.In << " " << c.DoScaling;
}

TEST(SCPow, NeverFailsOnZeroOrNegativeBases) {
  EXPECT_DOUBLE_EQ(SCPow(0.0, 2.0), 1e-32);
  EXPECT_EQ(SCPow(-8.0, 1.0 / 3.0), SCPow(1e-16, 1.0 / 3.0));
  EXPECT_TRUE(std::isfinite(SCPow(-8.0, 1.0 / 3.0)));
  EXPECT_EQ(SCPow(0.0, 0.0), 1.0);
  EXPECT_EQ(SCPow(12345.678, 0.0), 1.0);
  EXPECT_EQ(SCPow(2.0, 10.0), 1024.0);
  EXPECT_DOUBLE_EQ(SCPow(9.0, 0.5), 3.0);
  EXPECT_DOUBLE_EQ(SCPow(10.0, -2.0), 0.01);
}

TEST(MidiNoteToFreq, FollowsEqualTemperamentAndFineTuning) {
  EXPECT_EQ(MidiNoteToFreq(69, 0), 440.0);
  EXPECT_DOUBLE_EQ(MidiNoteToFreq(81, 0), 880.0);
  EXPECT_DOUBLE_EQ(MidiNoteToFreq(57, 0), 220.0);
  EXPECT_DOUBLE_EQ(MidiNoteToFreq(69, 1200), 880.0);
  EXPECT_NEAR(MidiNoteToFreq(60, 0), 261.6255653, 1e-6);
  EXPECT_DOUBLE_EQ(MidiNoteToFreq(69, 100), MidiNoteToFreq(70, 0));
  EXPECT_DOUBLE_EQ(MidiNoteToFreq(69, -100), MidiNoteToFreq(68, 0));
}

TEST(KillDenormalNanInfInFloatBuf, ClearsOnlyZeroDenormalInfAndNan) {
  const float minNormal = std::numeric_limits<float>::min();
  std::vector<float> buf = {-0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            -minNormal / 2,
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN(),
                            minNormal,
                            -minNormal,
                            0.25f,
                            std::numeric_limits<float>::max(),
                            123.0f /* beyond the byte count: left alone */};
  const std::vector<float> want = {0, 0, 0, 0, 0, 0, minNormal, -minNormal, 0.25f, std::numeric_limits<float>::max()};
  buf.back() = std::numeric_limits<float>::quiet_NaN();
  KillDenormalNanInfInFloatBuf(buf.data(), static_cast<uint32_t>(want.size() * 4 + 3));  // a partial float is not touched
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(buf[i], want[i]) << i;
    EXPECT_FALSE(std::signbit(buf[i]) && buf[i] == 0.0f) << "negative zero left at " << i;
  }
  EXPECT_TRUE(std::isnan(buf.back()));
}

TEST(KillDenormalNanInfInFloatBuf, ZeroBytesChangesNothing) {
  float v = std::numeric_limits<float>::quiet_NaN();
  KillDenormalNanInfInFloatBuf(&v, 0);
  EXPECT_TRUE(std::isnan(v));
}

TEST(ShortToFloat, ScalesAndDoublesTheByteCount) {
  const int16_t in[3] = {-32768, 32767, -1};
  float out[4] = {9, 9, 9, 9};
  uint32_t bytes = 6;
  ShortToFloat(in, out, bytes);
  EXPECT_EQ(bytes, 12u);
  EXPECT_EQ(out[0], -1.0f);
  EXPECT_EQ(out[1], 0.999969482421875f);
  EXPECT_EQ(out[2], -1.0f / 32768.0f);
  EXPECT_EQ(out[3], 9.0f);
}

TEST(ShortToFloat, WidensInPlaceInsideOneBlock) {
  // The song reader puts the 16-bit samples at the start of the float block and widens there.
  constexpr int n = 1001;
  std::vector<float> block(n, 0.0f);
  std::vector<int16_t> src(n);
  for (int i = 0; i < n; ++i) src[i] = static_cast<int16_t>(i * 65 - 32768);
  std::memcpy(block.data(), src.data(), n * sizeof(int16_t));
  uint32_t bytes = n * 2;
  ShortToFloat(reinterpret_cast<const int16_t*>(block.data()), block.data(), bytes);
  EXPECT_EQ(bytes, static_cast<uint32_t>(n * 4));
  for (int i = 0; i < n; ++i) ASSERT_EQ(block[i], static_cast<float>(src[i] / 32768.0)) << i;
}

TEST(StereoToMonoShort, HalfSumRoundsTowardMinusInfinity) {
  struct Case {
    int16_t L, R, Want;
  };
  const Case cases[] = {{-1, 0, -1},         {1, 0, 0},           {32767, 32767, 32767}, {-32768, -32768, -32768},
                        {-32768, 32767, -1}, {100, -300, -100},   {3, 4, 3},             {-3, -4, -4}};
  std::vector<int16_t> in;
  for (const Case& c : cases) {
    in.push_back(c.L);
    in.push_back(c.R);
  }
  std::vector<int16_t> out(std::size(cases), 0);
  uint32_t bytes = static_cast<uint32_t>(in.size() * 2);
  StereoToMonoShort(in.data(), out.data(), bytes);
  EXPECT_EQ(bytes, in.size());
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(out[i], cases[i].Want) << i;

  // In place, as the song reader does it.
  uint32_t inPlaceBytes = static_cast<uint32_t>(in.size() * 2);
  StereoToMonoShort(in.data(), in.data(), inPlaceBytes);
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(in[i], cases[i].Want) << i;
}

TEST(StereoToMonoShort, EightBytesGiveTwoSamples) {
  int16_t in[4] = {10, 20, -10, -21};
  int16_t out[3] = {7, 7, 7};
  uint32_t bytes = 8;
  StereoToMonoShort(in, out, bytes);
  EXPECT_EQ(bytes, 4u);
  EXPECT_EQ(out[0], 15);
  EXPECT_EQ(out[1], -16);
  EXPECT_EQ(out[2], 7);
}

TEST(InterleavedStereoShortToSplitStereoShort, SplitsIntoChannelsAlsoWithLeftInPlace) {
  std::vector<int16_t> in = {1, -1, 2, -2, 3, -3, 32767, -32768};
  std::vector<int16_t> right(4, 0);
  uint32_t bytes = 16;
  InterleavedStereoShortToSplitStereoShort(in.data(), in.data(), right.data(), bytes);
  EXPECT_EQ(bytes, 8u);
  EXPECT_EQ(std::vector<int16_t>(in.begin(), in.begin() + 4), (std::vector<int16_t>{1, 2, 3, 32767}));
  EXPECT_EQ(right, (std::vector<int16_t>{-1, -2, -3, -32768}));
  // The second half of the input block is not written.
  EXPECT_EQ(std::vector<int16_t>(in.begin() + 4, in.end()), (std::vector<int16_t>{3, -3, 32767, -32768}));
}

TEST(SplitStereoShortToMonoShort, MixesChannelsKeepingTheByteCount) {
  std::vector<int16_t> left = {-1, 32767, -32768, 5};
  const std::vector<int16_t> right = {0, 32767, -32768, -8};
  uint32_t bytes = 8;
  SplitStereoShortToMonoShort(left.data(), right.data(), left.data(), bytes);
  EXPECT_EQ(bytes, 8u);
  EXPECT_EQ(left, (std::vector<int16_t>{-1, 32767, -32768, -2}));
}

TEST(SleepAtLeastThisLong, ZeroReturnsAtOnceAndOtherwiseWaitsAtLeastTheTime) {
  using Clock = std::chrono::steady_clock;
  SleepAtLeastThisLong(0);  // must not block: nothing to measure, a hang would fail the run
  const auto t0 = Clock::now();
  SleepAtLeastThisLong(30);
  EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(30));
}

}  // namespace

namespace {

TEST(SCSetRoundMode, MasksExceptionsSoADivisionByZeroGivesInfinity) {
  feenableexcept(FE_DIVBYZERO | FE_INVALID);
  SCSetRoundMode();
  EXPECT_EQ(fegetexcept(), 0);
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
  EXPECT_TRUE(std::isnan(zero / zero));
}

}  // namespace
