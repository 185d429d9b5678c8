#include "app/ViewGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t ThreeMinutes = 44100u * 180u;  // 7,938,000 frames

TEST(ViewGeometry, ScrollUnitsOfAShortSongShownWholeAndZoomedIn) {
  TViewGeometry G;
  THorzScrollUnits U = CalcHorzScrollUnits(G, 60000, 1000);
  EXPECT_EQ(G.HorzScrollMul, 1.0);
  EXPECT_EQ(U.Max, 0);  // the window cannot move
  EXPECT_EQ(U.LargeChange, 30000);
  EXPECT_EQ(U.SmallChange, 3000);
  EXPECT_EQ(U.PageSize, 0);
  EXPECT_DOUBLE_EQ(G.PixelSampSize, 60.0);
  EXPECT_DOUBLE_EQ(G.InvPixelSampSize, 1.0 / 60.0);

  G.ZoomFracOfWavFile = ZoomedInFrac(G.ZoomFracOfWavFile);
  U = CalcHorzScrollUnits(G, 60000, 1000);
  EXPECT_EQ(G.HorzScrollMul, 1.0);  // each unit is one frame
  EXPECT_EQ(U.Max, 30000);
  EXPECT_EQ(U.LargeChange, 15000);
  EXPECT_EQ(U.PageSize, 15000);
  SetWindowFromScrollPos(G, 12345);
  EXPECT_EQ(G.WavDisplayStartSamp, 12345);
  EXPECT_EQ(G.WavDisplayEndSamp, 12345 + 30000);
}

TEST(ViewGeometry, LongSongScrollUnitsStayWithinSixteenBitsAndReachTheEnd) {
  // Zoom fractions from the whole song down to windows of a few hundred frames.
  for (double Zoom : {1.0, 0.5, 352800.0 / ThreeMinutes, 1.0 / 128.0, 1.0 / 1024.0, 0.00001}) {
    SCOPED_TRACE(Zoom);
    TViewGeometry G;
    G.ZoomFracOfWavFile = Zoom;
    const THorzScrollUnits U = CalcHorzScrollUnits(G, ThreeMinutes, 1000);
    EXPECT_LE(U.LargeChange, 32500);
    EXPECT_GE(U.Max, 0);
    if (G.WindowSampSize / 2.0 <= 32500.0) {
      EXPECT_EQ(G.HorzScrollMul, 1.0);
    } else {
      EXPECT_EQ(U.LargeChange, 32500);
      EXPECT_GT(G.HorzScrollMul, 1.0);
    }
    // At the scroll bar's maximum the window ends at the song's end (within one unit's rounding).
    SetWindowFromScrollPos(G, U.Max);
    EXPECT_NEAR(G.WavDisplayEndSamp, static_cast<double>(ThreeMinutes), G.HorzScrollMul / 2.0 + 1.0);
  }
}

TEST(ViewGeometry, ZoomStepsHalveAndDoubleButNeverShowMoreThanTheSong) {
  EXPECT_DOUBLE_EQ(ZoomedInFrac(1.0), 0.5);
  EXPECT_DOUBLE_EQ(ZoomedOutFrac(0.25), 0.5);
  EXPECT_DOUBLE_EQ(ZoomedOutFrac(0.6), 1.0);  // not 1.2
  EXPECT_DOUBLE_EQ(ZoomedOutFrac(1.0), 1.0);
}

TEST(ViewGeometry, ScrollPositionForZoomCentresThePlayPosition) {
  TViewGeometry G;
  G.ZoomFracOfWavFile = 0.5;
  CalcHorzScrollUnits(G, 60000, 1000);
  EXPECT_EQ(ScrollPosCentredOn(G, 40000), 25000);
  // Near the start the position is negative; the scroll bar clamps it to 0.
  EXPECT_EQ(ScrollPosCentredOn(G, 1000), -14000);
  EXPECT_EQ(ScrollPosStartingAt(G, 777), 777);
}

TEST(ViewGeometry, FrameToPixelAtTheWindowsEdgesAndHalves) {
  TViewGeometry G;
  G.ZoomFracOfWavFile = 0.5;
  CalcHorzScrollUnits(G, 4000, 1000);  // 2000 frames over 1000 pixels: 2 frames a pixel
  SetWindowFromScrollPos(G, 100);      // frames 100..2100
  struct TCase {
    int32_t Samp;
    bool In;
    int32_t Pixel;
  };
  const TCase Cases[] = {
      {99, false, 0},      {100, true, 0},   {105, true, 2},  // 2.5 rounds to even
      {107, true, 4},      {2100, true, 1000}, {2101, false, 640},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Samp);
    int32_t Pixel = -1;
    EXPECT_EQ(SampToHorzPixel(G, C.Samp, 640, Pixel), C.In);
    EXPECT_EQ(Pixel, C.Pixel);
  }
}

TEST(ViewGeometry, PixelToFrameStaysInsideTheSong) {
  TViewGeometry G;
  G.ZoomFracOfWavFile = 0.5;
  CalcHorzScrollUnits(G, 4000, 1000);
  SetWindowFromScrollPos(G, 100);
  EXPECT_EQ(HorzPixelToSamp(G, 4000, 0), 100);
  EXPECT_EQ(HorzPixelToSamp(G, 4000, 10), 120);
  EXPECT_EQ(HorzPixelToSamp(G, 4000, -200), 0);
  EXPECT_EQ(HorzPixelToSamp(G, 4000, 5000), 3999);
}

TEST(ViewGeometry, NoWidthOrNoFramesNeverDividesByZero) {
  struct TCase {
    uint32_t Frames;
    int32_t Width;
  };
  for (const TCase C : {TCase{4000, 0}, TCase{4000, -5}, TCase{0, 1000}, TCase{0, 0}}) {
    SCOPED_TRACE(testing::Message() << C.Frames << " frames, width " << C.Width);
    TViewGeometry G;
    const THorzScrollUnits U = CalcHorzScrollUnits(G, C.Frames, C.Width);
    EXPECT_TRUE(std::isfinite(G.PixelSampSize));
    EXPECT_TRUE(std::isfinite(G.InvPixelSampSize));
    EXPECT_GE(U.Max, 0);
    SetWindowFromScrollPos(G, 0);
    for (int32_t Pixel : {0, 1, 500}) {
      const int32_t S = HorzPixelToSamp(G, C.Frames, Pixel);
      EXPECT_GE(S, 0);
      EXPECT_LE(S, C.Frames == 0 ? 0 : static_cast<int32_t>(C.Frames) - 1);
    }
    int32_t Pixel = -1;
    EXPECT_TRUE(SampToHorzPixel(G, 0, 640, Pixel));
    EXPECT_EQ(Pixel, 0);
  }
}

// Three 4/4 bars of 1000 frames from frame 100, eighths 125 frames apart.
std::vector<TBarInfo> ThreeBars() {
  std::vector<TBarInfo> Bars(BarInfoAryLen, TBarInfo{});
  for (int B = 0; B < 3; ++B) {
    Bars[B].NumEighths = 8;
    Bars[B].BarDurSamps = 1000;
    for (int E = 0; E < 8; ++E) Bars[B].EighthNoteSamp[E] = 100 + B * 1000 + E * 125;
  }
  return Bars;
}

TEST(ViewGeometry, FrameToBarAndEighth) {
  const std::vector<TBarInfo> Bars = ThreeBars();
  struct TCase {
    int32_t Samp, Bar, Eighth;
  };
  const TCase Cases[] = {
      {0, 0, 0},      // before the first bar
      {100, 0, 0},    {224, 0, 0}, {225, 0, 1}, {1099, 0, 7},
      {1100, 1, 0},   {1600, 1, 4},
      {9000, 2, 7},   // after the last bar
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Samp);
    int32_t Bar = -1, Eighth = -1;
    SampToBarInfoIdx(Bars.data(), 3, C.Samp, Bar, Eighth);
    EXPECT_EQ(Bar, C.Bar);
    EXPECT_EQ(Eighth, C.Eighth);
  }
}

TEST(ViewGeometry, NearestBarline) {
  const std::vector<TBarInfo> Bars = ThreeBars();
  struct TCase {
    int32_t Samp, Bar;
  };
  const TCase Cases[] = {
      {100, 0}, {599, 0}, {600, 0},  // exactly halfway keeps the earlier barline
      {601, 1}, {1100, 1}, {2600, 2},
      {2601, 2}, {9000, 2},          // after the last bar: the last bar
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Samp);
    EXPECT_EQ(NearestBarlineIdx(Bars.data(), 3, C.Samp), C.Bar);
  }
  // A table without bars still gives an index inside it.
  EXPECT_EQ(NearestBarlineIdx(Bars.data(), 0, 5000), 0);
}

TEST(ViewGeometry, MarkerStaysWithinItsLimits) {
  EXPECT_EQ(PinnedMarkerLeft(-1000, 40, -6, 1018), 40);
  EXPECT_EQ(PinnedMarkerLeft(-1000, -50, -6, 1018), -6);
  EXPECT_EQ(PinnedMarkerLeft(-20, 40, -6, 1018), -6);
  EXPECT_EQ(PinnedMarkerLeft(2000, 40, -6, 1018), 1018);
  EXPECT_EQ(PinnedMarkerLeft(500, 40, -6, 1018), 500);
}

}  // namespace
