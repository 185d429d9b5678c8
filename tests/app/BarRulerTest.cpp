#include "app/BarRuler.h"

#include <gtest/gtest.h>

namespace {

TBarInfo Bar(int32_t BarNum, int32_t NumEighths, int32_t InvBeatSize, int32_t Start, int32_t EighthLen) {
  TBarInfo B{};
  B.BarNum = BarNum;
  B.NumEighths = NumEighths;
  B.InvBeatSize = InvBeatSize;
  B.BarDurSamps = NumEighths * EighthLen;
  for (int E = 0; E < NumEighths; ++E) B.EighthNoteSamp[E] = Start + E * EighthLen;
  return B;
}

struct TMarkCase {
  int32_t BarNum, NumEighths, InvBeatSize, Eighth;
  TRulerMarkKind Kind;
  const char* Label;
};

TEST(BarRulerMarks, BarlinesBeatsAndLabels) {
  const TMarkCase Cases[] = {
      {0, 8, 1, 0, TRulerMarkKind::Barline, "1:1"},   // bar one
      {-1, 8, 1, 0, TRulerMarkKind::Barline, "0:1"},  // the bar before it
      {4, 8, 1, 4, TRulerMarkKind::Beat, "5:3"},
      {4, 8, 1, 6, TRulerMarkKind::Beat, "5:4"},
      {4, 8, 1, 3, TRulerMarkKind::None, ""},         // between beats in x/4
      {2, 6, 2, 1, TRulerMarkKind::Beat, "3:2"},      // in x/8 every eighth is a beat
      {2, 6, 2, 5, TRulerMarkKind::Beat, "3:6"},
      {-5, 12, 2, 11, TRulerMarkKind::Beat, "-4:12"},
  };
  for (const TMarkCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.BarNum << " " << C.NumEighths << "/" << C.InvBeatSize << " e" << C.Eighth);
    const TRulerMark M = RulerMarkOf(Bar(C.BarNum, C.NumEighths, C.InvBeatSize, 0, 100), C.Eighth);
    EXPECT_EQ(M.Kind, C.Kind);
    EXPECT_EQ(M.Label, C.Label);
  }
}

TEST(BarRulerMarks, EveryEighthOfASixEightBarIsABeat) {
  const TBarInfo B = Bar(0, 6, 2, 0, 100);
  for (int E = 1; E < 6; ++E) EXPECT_EQ(RulerMarkOf(B, E).Kind, TRulerMarkKind::Beat) << E;
  EXPECT_EQ(EighthBeatModOf(1), 2);
  EXPECT_EQ(EighthBeatModOf(2), 1);
  EXPECT_EQ(EighthBeatModOf(0), 2);  // a record with no meter still labels without dividing by zero
  EXPECT_EQ(EighthBeatModOf(4), 1);
}

TEST(BarRulerDrag, GrabIncludesTheBarlineItselfAtEitherEdge) {
  EXPECT_TRUE(BarlineWithinGrab(1000, 1000, 1100));
  EXPECT_TRUE(BarlineWithinGrab(1100, 1000, 1100));
  EXPECT_FALSE(BarlineWithinGrab(999, 1000, 1100));
  EXPECT_FALSE(BarlineWithinGrab(1101, 1000, 1100));
}

TEST(BarRulerDrag, RangeRunsFromThePreviousBarsSecondEighthToTheBarsLastEighth) {
  TBarInfo Bars[3] = {Bar(-1, 8, 1, 0, 1000), Bar(0, 8, 1, 8000, 1000), Bar(1, 6, 2, 16000, 500)};
  int32_t Min = 0, Max = 0;
  BarlineDragRange(Bars, 1, Min, Max);
  EXPECT_EQ(Min, 1000);
  EXPECT_EQ(Max, 15000);
  BarlineDragRange(Bars, 2, Min, Max);
  EXPECT_EQ(Min, 9000);
  EXPECT_EQ(Max, 18500);
}

TEST(BarRulerDrag, DropSnapsOnlyWithinTheRange) {
  struct TCase {
    const char* Name;
    int32_t Drop;
    bool SnapFound;
    int32_t Snap;
    int32_t Expected;
  };
  const TCase Cases[] = {
      {"snap inside the range", 5000, true, 5400, 5400},
      {"no onset near", 5000, false, 5000, 5000},
      {"snap before the range keeps the drop", 1200, true, 900, 1200},
      {"snap past the range keeps the drop", 14900, true, 15100, 14900},
      {"pixel rounding before the range", 990, false, 990, 1000},
      {"pixel rounding past the range", 15004, true, 15004, 15000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(BarlineDropSamp(C.Drop, C.SnapFound, C.Snap, 1000, 15000), C.Expected);
  }
}

TEST(BarRulerDrag, StateStartsAndClearsToMinusOne) {
  MouseMoveBarIdx = 3;
  CurMouseMoveBarTrackPixel = 40;
  MaxMouseMoveBarTrackSamp = 9;
  ClearBarRulerGlobals();
  for (int32_t V : {MouseMoveBarIdx, MouseMoveBarTrackSamp, MinMouseMoveBarTrackSamp, MaxMouseMoveBarTrackSamp,
                    MinMouseMoveBarTrackPixel, MaxMouseMoveBarTrackPixel, CurMouseMoveBarTrackPixel})
    EXPECT_EQ(V, -1);
}

}  // namespace
