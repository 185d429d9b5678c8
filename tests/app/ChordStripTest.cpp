#include "app/ChordStrip.h"

#include <gtest/gtest.h>

namespace {

TBarInfo Bar(int32_t NumEighths, int32_t Start, int32_t EighthLen, const char* Whole, const char* First,
             const char* Second) {
  TBarInfo B{};
  B.NumEighths = NumEighths;
  B.InvBeatSize = 1;
  B.BarDurSamps = NumEighths * EighthLen;
  for (int E = 0; E < NumEighths; ++E) B.EighthNoteSamp[E] = Start + E * EighthLen;
  B.BarChordStr.Assign(Whole);
  B.HalfBarChordStr[0].Assign(First);
  B.HalfBarChordStr[1].Assign(Second);
  return B;
}

struct TChordCase {
  const char* Name;
  TBarInfo Bar;
  bool BarChordsOnly;
  int32_t Eighth;
  bool Shown;
  const char* Text;
  int32_t EndSamp;
};

TEST(ChordStripNames, OneOrTwoNamesPerBarWithTheirEnds) {
  // Each bar is bar 0 of a two-bar table whose next bar starts at 8000.
  const TChordCase Cases[] = {
      {"two names: the first ends at the half", Bar(8, 0, 1000, "C", "C", "G7"), false, 0, true, "C", 4000},
      {"two names: the second starts at the half", Bar(8, 0, 1000, "C", "C", "G7"), false, 4, true, "G7", 8000},
      {"equal halves: one name over the bar", Bar(8, 0, 1000, "Am", "Am", "Am"), false, 0, true, "Am", 8000},
      {"equal halves: nothing at the half", Bar(8, 0, 1000, "Am", "Am", "Am"), false, 4, false, "", 0},
      {"empty second half: one name over the bar", Bar(8, 0, 1000, "F", "F", ""), false, 0, true, "F", 8000},
      {"empty second half: nothing at the half", Bar(8, 0, 1000, "F", "F", ""), false, 4, false, "", 0},
      {"empty first half writes nothing", Bar(8, 0, 1000, "", "", "D"), false, 0, false, "", 0},
      {"second half alone is still written", Bar(8, 0, 1000, "", "", "D"), false, 4, true, "D", 8000},
      {"odd bar halves at eighth 2", Bar(5, 3000, 1000, "", "E", "B"), false, 2, true, "B", 8000},
      {"one name per bar", Bar(8, 0, 1000, "Dm7", "Dm", "G"), true, 0, true, "Dm7", 8000},
      {"one name per bar: nothing at the half", Bar(8, 0, 1000, "Dm7", "Dm", "G"), true, 4, false, "", 0},
      {"other eighths carry no name", Bar(8, 0, 1000, "C", "C", "G7"), false, 3, false, "", 0},
  };
  for (const TChordCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TBarInfo Bars[2] = {C.Bar, Bar(8, 8000, 1000, "", "", "")};
    std::string Text;
    int32_t End = 0;
    EXPECT_EQ(StripChordAt(Bars, 2, 0, C.Eighth, C.BarChordsOnly, Text, End), C.Shown);
    if (C.Shown) {
      EXPECT_EQ(Text, C.Text);
      EXPECT_EQ(End, C.EndSamp);
    }
  }
}

TEST(ChordStripNames, TheLastBarEndsAtItsOwnEndNotAtStaleFramesAfterIt) {
  // The record after the last bar in use still holds a bar that was removed from the end.
  TBarInfo Bars[3] = {Bar(8, 0, 1000, "C", "C", ""), Bar(8, 8000, 1000, "G", "G", ""), Bar(8, 2000, 10, "", "", "")};
  std::string Text;
  int32_t End = 0;
  ASSERT_TRUE(StripChordAt(Bars, 2, 1, 0, false, Text, End));
  EXPECT_EQ(End, 16000);
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 1, 7), 16000);
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 1, 3), 12000);
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 0, 7), 8000);
}

// Bar 0 before the song's start: its first five eighths all lie at frame 0, so a name or a bass
// note ending at one of them would have no room, and the strip would take it for one without an
// end, drawn over the whole strip. Such ends are the next bar's first frame.
TEST(ChordStripNames, APartialFirstBarsTextsWithoutRoomEndAtTheNextBar) {
  TBarInfo First = Bar(8, 0, 1000, "C", "C", "G7");
  for (int E = 0; E < 8; ++E) First.EighthNoteSamp[E] = E < 5 ? 0 : (E - 4) * 1000;
  TBarInfo Bars[2] = {First, Bar(8, 4000, 1000, "", "", "")};
  std::string Text;
  int32_t End = 0;
  ASSERT_TRUE(StripChordAt(Bars, 2, 0, 0, false, Text, End));
  EXPECT_EQ(Text, "C");
  EXPECT_EQ(End, 4000);
  ASSERT_TRUE(StripChordAt(Bars, 2, 0, 4, false, Text, End));
  EXPECT_EQ(Text, "G7");
  EXPECT_EQ(End, 4000);
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 0, 0), 4000);
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 0, 3), 4000);
  // From the first eighth after the start the bass notes end at the next eighth again.
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 0, 4), 1000);
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 0, 5), 2000);
  EXPECT_EQ(StripBassEndSamp(Bars, 2, 0, 7), 4000);
}

TEST(ChordStripText, RoomEndsAtTheStripsRightEdgeWhenTheEndIsOutside) {
  EXPECT_EQ(StripTextRight(300, 1000), 300);
  EXPECT_EQ(StripTextRight(1000, 1000), 1000);
  EXPECT_EQ(StripTextRight(1001, 1000), 1000);
  EXPECT_EQ(StripTextRight(0, 1000), 1000);
  EXPECT_EQ(StripTextRight(-40, 1000), 1000);
}

TEST(ChordStripText, ALongNameShrinksAndKeepsItsBottom) {
  const double Mul = 1.25;
  const TStripTextFit Full = StripTextFullSize(64, Mul);
  EXPECT_EQ(Full.FontHt, 80);
  EXPECT_EQ(Full.YOffset, -16);
  // Fits: unchanged.
  const TStripTextFit Fits = StripTextFit(64, Mul, 100, 100);
  EXPECT_EQ(Fits.FontHt, 80);
  EXPECT_EQ(Fits.YOffset, -16);
  // Twice as wide as its room: half the height, and its bottom (offset + height) stays at 64.
  const TStripTextFit Half = StripTextFit(64, Mul, 200, 100);
  EXPECT_EQ(Half.FontHt, 40);
  EXPECT_EQ(Half.YOffset, 24);
  EXPECT_EQ(Half.YOffset + Half.FontHt, Full.YOffset + Full.FontHt);
  // A bass note (D = 16) in a short eighth.
  const TStripTextFit Bass = StripTextFit(16, Mul, 30, 10);
  EXPECT_EQ(Bass.FontHt, 7);  // round(20 / 3)
}

TEST(ChordStripText, AscentRatioFromTheFontsLeading) {
  EXPECT_DOUBLE_EQ(StripAscentMulOf(80, 0, 16), 80.0 / 64.0);
  EXPECT_DOUBLE_EQ(StripAscentMulOf(80, 4, 12), 80.0 / 64.0);
  EXPECT_DOUBLE_EQ(StripAscentMulOf(80, 30, 50), 1.0);  // the leading fills the height
  EXPECT_DOUBLE_EQ(StripAscentMulOf(80, 40, 50), 1.0);
}

}  // namespace
