#include "app/ChordSheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bar table of NumBars 8-eighth bars of 1000 frames, bar one at Bar1Idx.
std::vector<TBarInfo> MakeBars(int32_t NumBars, int32_t Bar1Idx) {
  std::vector<TBarInfo> Bars(BarInfoAryLen, TBarInfo{});
  for (int32_t I = 0; I < BarInfoAryLen; ++I) {
    TBarInfo& B = Bars[I];
    B.BarNum = I - Bar1Idx;
    B.NumEighths = 8;
    B.InvBeatSize = 1;
    B.BarDurSamps = 1000;
    for (int E = 0; E < 8; ++E) B.EighthNoteSamp[E] = I * 1000 + E * 125;
    if (I == Bar1Idx && I < NumBars) B.CSFlags = CSF_Bar1;
  }
  return Bars;
}

bool SameRect(const TRect32& R, int32_t L, int32_t T, int32_t Rt, int32_t B) {
  return R.Left == L && R.Top == T && R.Right == Rt && R.Bottom == B;
}

class ChordSheetLayout : public testing::Test {
 protected:
  TChordSheetGeometry G;
};

TEST_F(ChordSheetLayout, BarOneBeginsARowWithTheTallStripAndCellsRoundHalvesToEven) {
  auto Bars = MakeBars(12, 5);
  LayOutChordSheet(G, Bars.data(), 12, 400);
  TBarInfo* B = Bars.data();

  EXPECT_DOUBLE_EQ(G.CSWholeBarWidth, 100.0);
  EXPECT_DOUBLE_EQ(G.CSPartMarkerWidth, 12.5);
  EXPECT_DOUBLE_EQ(G.CSHalfBarWidth, 43.75);

  // Row 0: bars 0..3; row 1: bar 4 alone; row 2 starts at bar one.
  for (int I = 0; I < 4; ++I) {
    EXPECT_EQ(B[I].RowNum, 0) << I;
    EXPECT_EQ(B[I].ColNum, I) << I;
  }
  EXPECT_EQ(B[4].RowNum, 1);
  EXPECT_EQ(B[4].ColNum, 0);
  EXPECT_EQ(B[5].RowNum, 2);
  EXPECT_EQ(B[5].ColNum, 0);
  EXPECT_EQ(B[8].RowNum, 2);
  EXPECT_EQ(B[9].RowNum, 3);
  EXPECT_EQ(G.CSLastRowInSong, 3);
  EXPECT_EQ(G.CSRowLeftBarIdxAry[1], 4);
  EXPECT_EQ(G.CSRowLeftBarIdxAry[2], 5);
  EXPECT_EQ(G.CSRowLeftBarIdxAry[3], 9);
  EXPECT_EQ(G.CSRowTopPixelAry[1], 34);
  EXPECT_EQ(G.CSRowTopPixelAry[2], 68);
  EXPECT_EQ(G.CSRowTopPixelAry[3], 108);  // 10-pixel strip above bar one's row

  // 12.5 and 212.5 round to the even neighbour, 56.25 down.
  EXPECT_TRUE(SameRect(B[0].WholeBarRect, 0, 0, 100, 34));
  EXPECT_TRUE(SameRect(B[0].VertSpaceRect, 0, 0, 100, 4));
  EXPECT_TRUE(SameRect(B[0].PartMarkerRect, 0, 4, 12, 34));
  EXPECT_TRUE(SameRect(B[0].HalfBarRect[0], 12, 4, 56, 34));
  EXPECT_TRUE(SameRect(B[0].HalfBarRect[1], 56, 4, 100, 34));
  EXPECT_TRUE(SameRect(B[2].PartMarkerRect, 200, 4, 212, 34));
  EXPECT_TRUE(SameRect(B[5].WholeBarRect, 0, 68, 100, 108));
  EXPECT_TRUE(SameRect(B[5].VertSpaceRect, 0, 68, 100, 78));
  EXPECT_TRUE(SameRect(B[5].HalfBarRect[1], 56, 78, 100, 108));
  // The rows after bar one's go back to the narrow strip.
  EXPECT_TRUE(SameRect(B[9].VertSpaceRect, 0, 108, 100, 112));
}

TEST_F(ChordSheetLayout, OfConsecutiveMarkedBarsOnlyTheLastBeginsARowAndAMarkedLastBarDoesToo) {
  auto Bars = MakeBars(8, 100);  // bar one outside the bars in use
  TBarInfo* B = Bars.data();
  B[2].CSFlags = 1;
  B[3].CSFlags = 2 | CSF_LockWholeBar;
  B[7].CSFlags = 1;
  LayOutChordSheet(G, B, 8, 400);

  EXPECT_EQ(B[2].RowNum, 0);
  EXPECT_EQ(B[2].ColNum, 2);
  EXPECT_EQ(B[3].RowNum, 1);
  EXPECT_EQ(B[3].ColNum, 0);
  EXPECT_EQ(B[3].VertSpaceRect.Bottom - B[3].VertSpaceRect.Top, 10);
  EXPECT_EQ(B[6].RowNum, 1);
  EXPECT_EQ(B[7].RowNum, 2);
  EXPECT_EQ(B[7].ColNum, 0);
  EXPECT_EQ(B[7].VertSpaceRect.Bottom - B[7].VertSpaceRect.Top, 10);
  EXPECT_EQ(G.CSLastRowInSong, 2);
}

TEST_F(ChordSheetLayout, TheRowAfterTheLastStartsAtItsBottomEdge) {
  struct TCase {
    int32_t NumBars;
    int32_t LastRowBottom;
  };
  // 6 bars leave the last row half full; 8 fill it, so the break after the last bar already
  // opened the next row.
  for (const TCase& C : {TCase{6, 68}, TCase{8, 68}}) {
    auto Bars = MakeBars(C.NumBars, 100);
    LayOutChordSheet(G, Bars.data(), C.NumBars, 400);
    EXPECT_EQ(G.CSLastRowInSong, 1) << C.NumBars;
    EXPECT_EQ(G.CSRowTopPixelAry[2], C.LastRowBottom) << C.NumBars;
    for (int Row : {2, 3, 1000, CSRowAryLen - 1})
      EXPECT_EQ(G.CSRowLeftBarIdxAry[Row], C.NumBars) << C.NumBars << " row " << Row;
  }
}

TEST_F(ChordSheetLayout, ALaterLayoutStartsFromScratch) {
  auto Bars = MakeBars(40, 100);
  LayOutChordSheet(G, Bars.data(), 40, 400);
  G.CSNumCols = 8;
  G.CSCellHeight = 20;
  LayOutChordSheet(G, Bars.data(), 40, 400);
  EXPECT_EQ(G.CSLastRowInSong, 4);
  EXPECT_EQ(G.CSRowTopPixelAry[1], 24);
  EXPECT_EQ(G.CSRowTopPixelAry[5], 120);
  EXPECT_EQ(G.CSRowLeftBarIdxAry[5], 40);
  EXPECT_TRUE(SameRect(Bars[9].WholeBarRect, 50, 24, 100, 48));
}

TEST_F(ChordSheetLayout, MoreThanAThousandRowsAndTallSheetsFitTheRowTables) {
  // Two bars per row and a marked bar every third bar: about one row per one and a half bars,
  // far past 1000 rows and 32767 pixels for a full table.
  auto Bars = MakeBars(MaxBarIdx, 100000);
  TBarInfo* B = Bars.data();
  for (int32_t I = 0; I < MaxBarIdx; I += 3) B[I].CSFlags = 1;
  G.CSNumCols = 2;
  G.CSCellHeight = 80;
  LayOutChordSheet(G, B, MaxBarIdx, 200);

  EXPECT_GT(G.CSLastRowInSong, 1300);
  EXPECT_EQ(G.CSLastRowInSong, B[MaxBarIdx - 1].RowNum);
  for (int32_t Row = 0; Row <= G.CSLastRowInSong; ++Row) {
    const TBarInfo& First = B[G.CSRowLeftBarIdxAry[Row]];
    ASSERT_EQ(First.RowNum, Row);
    ASSERT_EQ(First.ColNum, 0);
    ASSERT_EQ(First.WholeBarRect.Top, G.CSRowTopPixelAry[Row]);
  }
  EXPECT_GT(G.CSRowTopPixelAry[G.CSLastRowInSong], 32767);
  EXPECT_EQ(G.CSRowTopPixelAry[G.CSLastRowInSong + 1], B[MaxBarIdx - 1].WholeBarRect.Bottom);
}

TEST_F(ChordSheetLayout, NoBarsLeaveOneEmptyRow) {
  auto Bars = MakeBars(0, 100);
  LayOutChordSheet(G, Bars.data(), 0, 400);
  EXPECT_EQ(G.CSLastRowInSong, 0);
  EXPECT_EQ(G.CSRowLeftBarIdxAry[1], 0);
  EXPECT_EQ(G.CSRowTopPixelAry[1], 34);
}

// Forty bars in ten 34-pixel rows on a sheet 120 pixels high: three whole rows fit.
class ChordSheetRows : public testing::Test {
 protected:
  void SetUp() override {
    Bars = MakeBars(40, 100);
    LayOutChordSheet(G, Bars.data(), 40, 400);
  }
  void FollowBar(int32_t CurBarIdx) { CalcCSheetVOffset(G, Bars.data(), 40, CurBarIdx, 120); }
  std::vector<TBarInfo> Bars;
  TChordSheetGeometry G;
};

TEST_F(ChordSheetRows, TheViewFollowsTheCurrentBarKeepingItsNeighbourRows) {
  struct TStep {
    int32_t CurBarIdx;
    int32_t Top;
    int32_t Bot;
  };
  const TStep Steps[] = {
      {-1, 0, 2},  // before the first position update: as bar 0
      {0, 0, 2},
      {4, 0, 2},   // row 1: its next row is still in view
      {8, 1, 3},   // row 2: the row after it comes into view
      {32, 7, 9},  // a jump down: the previous row on top
      {39, 7, 9},
      {20, 4, 6},  // a jump up: the view ends with the row after the current one
      {0, 0, 1},
      {0, 0, 2},   // the next call counts the rows that fit again
  };
  for (const TStep& S : Steps) {
    FollowBar(S.CurBarIdx);
    EXPECT_EQ(G.CSTopVisibleRow, S.Top) << "bar " << S.CurBarIdx;
    EXPECT_EQ(G.CSBotVisibleRow, S.Bot) << "bar " << S.CurBarIdx;
  }
}

TEST_F(ChordSheetRows, ATopRowLeftBeyondAShorterLayoutIsBroughtBack) {
  FollowBar(39);
  G.CSNumCols = 8;
  LayOutChordSheet(G, Bars.data(), 40, 400);
  FollowBar(0);
  EXPECT_EQ(G.CSTopVisibleRow, 0);
  EXPECT_EQ(G.CSBotVisibleRow, 1);
}

TEST_F(ChordSheetRows, HitTestFindsTheHalfBarAndThePartMarkerCell) {
  FollowBar(0);
  struct TCase {
    int32_t X, Y;
    int32_t BarIdx, EighthIdx, Samp;
    bool PartMarker;
  };
  const TCase Cases[] = {
      {5, 10, 0, 0, 0, true},          // bar-number cell
      {20, 10, 0, 0, 0, false},        // first half
      {160, 10, 1, 4, 1500, false},    // second half of bar 1
      {160, 1, 1, 0, 1000, false},     // strip above the second half: first half
      {5, 1, 0, 0, 0, false},          // strip above the bar-number cell
      {399, 101, 11, 4, 11500, false}, // last pixel of the third row
  };
  for (const TCase& C : Cases) {
    TCSheetHit Hit{-5, -5, -5, true};
    ASSERT_TRUE(CSheetPointToBar(G, Bars.data(), 40, C.X, C.Y, Hit)) << C.X << "," << C.Y;
    EXPECT_EQ(Hit.BarIdx, C.BarIdx) << C.X << "," << C.Y;
    EXPECT_EQ(Hit.EighthIdx, C.EighthIdx) << C.X << "," << C.Y;
    EXPECT_EQ(Hit.SampLocation, C.Samp) << C.X << "," << C.Y;
    EXPECT_EQ(Hit.PartMarkerClicked, C.PartMarker) << C.X << "," << C.Y;
  }
}

TEST_F(ChordSheetRows, HitTestStartsAtTheTopRowAndMissesLeaveTheOutputs) {
  FollowBar(32);  // rows 7..9 in view
  TCSheetHit Hit{-5, -5, -5, true};
  // A sheet point in row 8 (sheet y 272..305).
  ASSERT_TRUE(CSheetPointToBar(G, Bars.data(), 40, 20, G.CSRowTopPixelAry[8] + 10, Hit));
  EXPECT_EQ(Hit.BarIdx, 32);
  // Row 2 lies above the top row, so the search never meets it.
  Hit = {-5, -5, -5, true};
  EXPECT_FALSE(CSheetPointToBar(G, Bars.data(), 40, 20, G.CSRowTopPixelAry[2] + 10, Hit));
  EXPECT_EQ(Hit.BarIdx, 40);
  EXPECT_EQ(Hit.EighthIdx, -5);
  EXPECT_EQ(Hit.SampLocation, -5);
  EXPECT_TRUE(Hit.PartMarkerClicked);
  // Below the last row.
  EXPECT_FALSE(CSheetPointToBar(G, Bars.data(), 40, 20, G.CSRowTopPixelAry[10] + 1, Hit));
}

TEST(ChordSheetPartMarker, CyclesNoneAThenBAndSetsWithinRangeKeepingOtherBits) {
  const uint32_t Other = CSF_Bar1 | CSF_LockWholeBar | CSF_LockSecondHalf;
  uint32_t F = Other;
  F = CSFlagsWithPartMarker(F, true, 0);
  EXPECT_EQ(F, Other | 1);
  F = CSFlagsWithPartMarker(F, true, 0);
  EXPECT_EQ(F, Other | 2);
  F = CSFlagsWithPartMarker(F, true, 0);
  EXPECT_EQ(F, Other);

  EXPECT_EQ(CSFlagsWithPartMarker(Other, false, 1), Other | 1);
  EXPECT_EQ(CSFlagsWithPartMarker(Other | 1, false, 0), Other);
  EXPECT_EQ(CSFlagsWithPartMarker(Other, false, 5), Other | 2);
  EXPECT_EQ(CSFlagsWithPartMarker(Other, false, -1), Other | 2);  // taken as unsigned
  // A stray marker value from elsewhere restarts the cycle.
  EXPECT_EQ(CSFlagsWithPartMarker(0x7F, true, 0), 0u);
}

TEST(ChordSheetLabel, BarNumbersCountFromBarOneWithPartMarkerLetters) {
  struct TCase {
    int32_t BarNum;
    uint32_t Flags;
    const char* Label;
  };
  const TCase Cases[] = {
      {0, CSF_Bar1, "1"},     {0, CSF_Bar1 | 1, "1a"},      {7, 2, "8b"},
      {-1, 0, "0"},           {-2, CSF_LockWholeBar, "-1"}, {3, 5, "4"},
  };
  for (const TCase& C : Cases) {
    TBarInfo B{};
    B.BarNum = C.BarNum;
    B.CSFlags = C.Flags;
    EXPECT_EQ(CSBarLabel(B), C.Label) << C.BarNum << " " << C.Flags;
  }
}

TEST(ChordSheetText, BarNumberLabelSizes) {
  struct TCase {
    int32_t H;
    bool IsGBL;
    double Mul;
    int32_t Desired, F, Y;
  };
  const TCase Cases[] = {
      {30, false, 1.0, 14, 14, 8},   // 15 clamped to 14
      {30, true, 1.0, 16, 16, 7},
      {11, false, 1.0, 10, 10, 0},   // (11 - 10) x 0.5 rounds to even: 0
      {13, false, 1.0, 10, 10, 2},   // 1.5 rounds to 2
      {10, true, 1.0, 9, 9, 0},      // 12 exceeds the cell: one less than it
      {12, true, 1.0, 12, 12, 0},
      {30, false, 1.25, 14, 18, 4},  // 14 x 1.25 = 17.5 rounds to 18
      {80, false, 1.0, 14, 14, 33},
  };
  for (const TCase& C : Cases) {
    const TCSLabelSize L = CSPartMarkerLabelSize(C.H, C.IsGBL, C.Mul);
    EXPECT_EQ(L.Desired, C.Desired) << C.H << " " << C.IsGBL;
    EXPECT_EQ(L.Size.FontHeight, C.F) << C.H << " " << C.IsGBL;
    EXPECT_EQ(L.Size.Y, C.Y) << C.H << " " << C.IsGBL;
  }
}

TEST(ChordSheetText, WideTextsShrinkInProportionAndStayBottomAligned) {
  const TCSLabelSize L = CSPartMarkerLabelSize(30, false, 1.0);
  // Fits, or no width measured: unchanged.
  for (int32_t TextWidth : {0, 12, 20}) {
    const TCSTextSize S = CSShrinkPartMarkerLabel(L, 30, TextWidth, 20);
    EXPECT_EQ(S.FontHeight, 14) << TextWidth;
    EXPECT_EQ(S.Y, 8) << TextWidth;
  }
  const TCSTextSize Half = CSShrinkPartMarkerLabel(L, 30, 40, 20);
  EXPECT_EQ(Half.FontHeight, 7);
  EXPECT_EQ(Half.Y, 27);  // 8 x 0.5 + 30 - 14 x 0.5

  const TCSTextSize Chord = CSChordTextSize(30, 1.2);
  EXPECT_EQ(Chord.FontHeight, 36);
  EXPECT_EQ(Chord.Y, -6);  // its descent below the cell's bottom is the leading it lacks
  EXPECT_EQ(CSShrinkChordText(Chord, 30, 0, 50).FontHeight, 36);
  EXPECT_EQ(CSShrinkChordText(Chord, 30, 50, 50).FontHeight, 36);
  for (int32_t TextWidth : {100, 150, 400}) {
    const TCSTextSize S = CSShrinkChordText(Chord, 30, TextWidth, 50);
    EXPECT_LT(S.FontHeight, 36) << TextWidth;
    EXPECT_NEAR(S.Y + S.FontHeight, 30, 1) << TextWidth;  // still ends at the cell's bottom
  }
  const TCSTextSize HalfChord = CSShrinkChordText(Chord, 30, 100, 50);
  EXPECT_EQ(HalfChord.FontHeight, 18);
  EXPECT_EQ(HalfChord.Y, 12);
}

TEST(ChordSheetText, AscentMultiplierFromTheFontLeadings) {
  EXPECT_DOUBLE_EQ(CSAscentMul(30, 4, 2), 1.25);
  EXPECT_DOUBLE_EQ(CSAscentMul(30, 0, 0), 1.0);
  EXPECT_DOUBLE_EQ(CSAscentMul(30, 30, 0), 1.0);  // nothing left: 1.0
  EXPECT_DOUBLE_EQ(CSAscentMul(30, 25, 10), 1.0);
}

}  // namespace
