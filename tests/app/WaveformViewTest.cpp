#include "app/WaveformView.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

#include "app/TempoText.h"

void PrintTo(const TWavTraceStep& S, std::ostream* Os) { *Os << (S.Line ? "line" : "move") << "(" << S.X << "," << S.Y << ")"; }

namespace {

// A window over the whole song: NumFrames frames over Width columns.
TViewGeometry WholeSong(uint32_t NumFrames, int32_t Width) {
  TViewGeometry G;
  CalcPixelScale(G, NumFrames, Width);
  G.WavDisplayStartSamp = 0;
  G.WavDisplayEndSamp = static_cast<int32_t>(NumFrames);
  return G;
}

TEST(WaveformTrace, SilenceIsOneLineAlongTheCentre) {
  const std::vector<float> Audio(1000, 0.0f);
  const std::vector<TWavTraceStep> Steps = BuildWavTrace(WholeSong(1000, 50), Audio.data(), 1000, 50, 64);
  ASSERT_EQ(Steps.size(), 50u);
  EXPECT_EQ(Steps[0], (TWavTraceStep{false, 0, 32}));
  for (int X = 1; X < 50; ++X) EXPECT_EQ(Steps[X], (TWavTraceStep{true, X, 32}));
}

TEST(WaveformTrace, OneSidedColumnsConnectAndTwoSidedColumnsSpanTopToBottom) {
  // 10 frames per column: column 3 holds only positive samples, column 5 both signs at full
  // scale, column 7 only negative ones.
  std::vector<float> Audio(100, 0.0f);
  Audio[33] = 0.5f;
  Audio[52] = 1.0f;
  Audio[55] = -1.0f;
  Audio[74] = -0.25f;
  const std::vector<TWavTraceStep> Steps = BuildWavTrace(WholeSong(100, 10), Audio.data(), 100, 10, 64);
  const std::vector<TWavTraceStep> Expected = {
      {false, 0, 32}, {true, 1, 32}, {true, 2, 32},
      {true, 3, 16},                 // 1 - 0.5 of the half height: a line up to the column's top
      {true, 4, 32},
      {true, 5, 0}, {true, 5, 64},   // +1 reaches the top edge, -1 twice the half height
      {true, 6, 32},
      {true, 7, 40},                 // 0.25 below the centre
      {true, 8, 32}, {true, 9, 32}};
  EXPECT_EQ(Steps, Expected);
}

TEST(WaveformTrace, TwoSidedColumnsBeforeAnyOneSidedColumnEachStartAfresh) {
  std::vector<float> Audio(40, 0.0f);
  for (int S = 0; S < 20; ++S) Audio[S] = (S % 2) ? 0.5f : -0.5f;
  // Column 0 reads frames 0..10 and column 1 frames 10..20 (the shared frame is read by both).
  const std::vector<TWavTraceStep> Steps = BuildWavTrace(WholeSong(40, 4), Audio.data(), 40, 4, 64);
  const std::vector<TWavTraceStep> Expected = {{false, 0, 16}, {true, 0, 48}, {false, 1, 16}, {true, 1, 48},
                                               {false, 2, 32}, {true, 3, 32}};
  EXPECT_EQ(Steps, Expected);
}

TEST(WaveformTrace, ColumnsPastTheEndOfTheAudioRepeatTheLastFrame) {
  // A window twice as long as the song: from column 4 on every column reaches the last frame.
  std::vector<float> Audio(100, 0.0f);
  Audio[99] = 0.5f;
  TViewGeometry G;
  CalcPixelScale(G, 100, 10);
  G.WindowSampSize = 200;
  G.PixelSampSize = 20;
  G.InvPixelSampSize = 1.0 / 20;
  const std::vector<TWavTraceStep> Steps = BuildWavTrace(G, Audio.data(), 100, 10, 64);
  ASSERT_EQ(Steps.size(), 10u);
  EXPECT_EQ(Steps[3], (TWavTraceStep{true, 3, 32}));  // frames 60..80
  for (int X = 4; X < 10; ++X) EXPECT_EQ(Steps[X], (TWavTraceStep{true, X, 16})) << X;
}

TEST(WaveformTrace, WithoutAudioEveryColumnIsSilent) {
  const std::vector<TWavTraceStep> Steps = BuildWavTrace(WholeSong(0, 20), nullptr, 0, 20, 63);
  ASSERT_EQ(Steps.size(), 20u);
  for (const TWavTraceStep& S : Steps) EXPECT_EQ(S.Y, 31);
  EXPECT_TRUE(BuildWavTrace(WholeSong(100, 0), nullptr, 100, 0, 64).empty());
}

TEST(WaveformOnsets, EachBandHasItsColourAndWidth) {
  struct TCase {
    int16_t Band;
    uint32_t Color;
    int32_t Width;
  };
  for (const TCase& C : {TCase{0, 0xFF0000, 2}, TCase{1, 0x0000FF, 2}, TCase{2, 0x00FF00, 1}, TCase{3, 0xFF00FF, 1},
                         TCase{4, 0x000000, 2}}) {
    SCOPED_TRACE(C.Band);
    EXPECT_EQ(OnsetPenOf(C.Band).Color, C.Color);
    EXPECT_EQ(OnsetPenOf(C.Band).Width, C.Width);
  }
}

TEST(WaveformBarTempo, EightEighthsOverTwoSecondsReadOneHundredTwenty) {
  TBarInfo Bar{};
  Bar.NumEighths = 8;
  Bar.BarDurSamps = 88200;
  EXPECT_EQ(TempoText(BarTempoOf(Bar, 44100.0 * 60.0)), "120");
  Bar.NumEighths = 6;  // 6/8 over the same length: three quarter notes in two seconds
  EXPECT_EQ(TempoText(BarTempoOf(Bar, 44100.0 * 60.0)), "90");
  Bar.BarDurSamps = 88201;
  EXPECT_EQ(TempoText(BarTempoOf(Bar, 44100.0 * 60.0)), "89.999");
}

TEST(WaveformBarTempo, BarIndexZeroNeverGetsALabel) {
  EXPECT_EQ(FirstTempoLabelBar(-3), 1);
  EXPECT_EQ(FirstTempoLabelBar(0), 1);
  EXPECT_EQ(FirstTempoLabelBar(7), 7);
}

TEST(TempoText, ThreeOptionalDecimalsWithoutTrailingZeros) {
  struct TCase {
    double Value;
    const char* Text;
  };
  for (const TCase& C : {TCase{120.0, "120"}, TCase{119.99999, "120"}, TCase{123.4567, "123.457"},
                         TCase{100.5, "100.5"}, TCase{100.25, "100.25"}, TCase{0.5, ".5"}, TCase{0.0, ""},
                         TCase{0.0001, ""}, TCase{-12.25, "-12.25"}, TCase{std::numeric_limits<double>::infinity(), "INF"}}) {
    SCOPED_TRACE(C.Value);
    EXPECT_EQ(TempoText(C.Value), C.Text);
  }
}

}  // namespace
