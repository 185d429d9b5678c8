#include "app/ChordEdit.h"

#include <gtest/gtest.h>

#include "harmony/ChordNames.h"
#include "harmony/ChordText.h"

namespace {

class ChordEdit : public testing::Test {
 protected:
  void SetUp() override {
    InitNoteNumOf();
    ClearSongKey();
  }
  void TearDown() override { ClearSongKey(); }

  // A bar as the analysis leaves it: whole-bar text, two half texts, back texts, part marker "a"
  // and the bar-one bit.
  static TBarInfo AnalysedBar(const char* First, const char* Second) {
    TBarInfo B{};
    B.NumEighths = 8;
    B.CSFlags = 1 | CSF_Bar1;
    B.BarChordStr.Assign(First);
    B.BarChordStrBack.Assign("old whole");
    B.BarTChord = {1, 1, 0, 0, 0};
    B.HalfBarChordStr[0].Assign(First);
    B.HalfBarChordStr[1].Assign(Second);
    B.HalfBarChordStrBack[0].Assign("old 0");
    B.HalfBarChordStrBack[1].Assign("old 1");
    B.HalfBarTChord[0] = {1, 1, 0, 0, 0};
    B.HalfBarTChord[1] = {8, 1, 0, 0, 0};
    return B;
  }
  static TChord Parsed(const char* Text) {
    TChord C{};
    EXPECT_TRUE(FindChord(Text, C)) << Text;
    return C;
  }
};

TEST_F(ChordEdit, CellsStepAcrossBarsAndStopAtTheSongsEnds) {
  struct TCase {
    int32_t Bar, Half;
    bool Ok;
    int32_t WantBar, WantHalf;
  } Cases[] = {
      {3, 0, true, 3, 0},  {3, 1, true, 3, 1},   {3, -1, true, 2, 1}, {3, 2, true, 4, 0},
      {0, -1, false, -1, 1},  // left of the first half of bar 0
      {9, 2, false, 10, 0},   // right of the last bar's second half
      {9, 1, true, 9, 1},  {10, 0, false, 10, 0}, {-4, 0, false, -4, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Bar << " " << C.Half);
    int32_t Bar = C.Bar, Half = C.Half;
    EXPECT_EQ(StepToInplaceEditCell(Bar, Half, 10), C.Ok);
    EXPECT_EQ(Bar, C.WantBar);
    EXPECT_EQ(Half, C.WantHalf);
  }
}

TEST_F(ChordEdit, TypedTextLosesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(TrimInplaceEditText("  Am7 \t"), "Am7");
  EXPECT_EQ(TrimInplaceEditText("\x01\x1F" "C/E\r\n"), "C/E");
  EXPECT_EQ(TrimInplaceEditText("D m"), "D m");  // inner blanks stay
  EXPECT_EQ(TrimInplaceEditText(" \t "), "");
  EXPECT_EQ(TrimInplaceEditText("\xC3\xA9"), "\xC3\xA9");  // UTF-8 bytes are text, not controls
}

TEST_F(ChordEdit, ATypedFirstHalfIsStoredInTheProgramsSpellingAndLocked) {
  TBarInfo B = AnalysedBar("C", "G");
  std::string First = "C", Last;
  // Typed in lower case, with the digit 3 for the sharp: stored as the program spells it.
  ASSERT_EQ(CommitHalfBarChord(B, 0, " f3m7 ", First, Last), TChordEditCommit::Stored);
  const TChord Want = Parsed("F#m7");
  const std::string Spelled = ChordStringOfTChord(Want);
  EXPECT_EQ(Spelled, "F#m7");
  EXPECT_EQ(B.HalfBarChordStr[0].Str(), Spelled);
  EXPECT_EQ(B.HalfBarTChord[0], Want);
  EXPECT_EQ(B.BarChordStr.Str(), Spelled);
  EXPECT_EQ(B.BarTChord, Want);
  // The second half showed another chord: it keeps it and stays unlocked.
  EXPECT_EQ(B.HalfBarChordStr[1].Str(), "G");
  EXPECT_EQ(B.HalfBarTChord[1], (TChord{8, 1, 0, 0, 0}));
  EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockWholeBar | CSF_LockFirstHalf);
  EXPECT_EQ(Last, "");
}

TEST_F(ChordEdit, AFirstHalfOfABarShowingOneChordChangesBothHalves) {
  // Two equal halves, and a bar whose halves are both empty, show one chord.
  for (const char* Shown : {"C", ""}) {
    SCOPED_TRACE(Shown);
    TBarInfo B = AnalysedBar(Shown, Shown);
    std::string First = Shown, Last;
    ASSERT_EQ(CommitHalfBarChord(B, 0, "Bbmaj7", First, Last), TChordEditCommit::Stored);
    const TChord Want = Parsed("Bbmaj7");
    for (int H = 0; H < 2; ++H) {
      EXPECT_EQ(B.HalfBarChordStr[H].Str(), ChordStringOfTChord(Want)) << H;
      EXPECT_EQ(B.HalfBarTChord[H], Want) << H;
    }
    EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf);
  }
}

TEST_F(ChordEdit, ATypedSecondHalfChangesOnlyItself) {
  TBarInfo B = AnalysedBar("C", "C");
  B.CSFlags |= CSF_LockWholeBar;  // an earlier edit of the first half
  std::string First = "C", Last;
  ASSERT_EQ(CommitHalfBarChord(B, 1, "D/F#", First, Last), TChordEditCommit::Stored);
  EXPECT_EQ(B.HalfBarChordStr[1].Str(), "D/F#");
  EXPECT_EQ(B.HalfBarTChord[1], Parsed("D/F#"));
  EXPECT_EQ(B.HalfBarChordStr[0].Str(), "C");
  EXPECT_EQ(B.BarChordStr.Str(), "C");
  EXPECT_EQ(B.BarTChord, (TChord{1, 1, 0, 0, 0}));
  EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockWholeBar | CSF_LockSecondHalf);
}

TEST_F(ChordEdit, AnUnchangedTextStoresNothingAndForgetsBothTexts) {
  TBarInfo B = AnalysedBar("Am", "G");
  const TBarInfo Before = B;
  std::string First = "Am", Last = "stale";
  EXPECT_EQ(CommitHalfBarChord(B, 0, " Am ", First, Last), TChordEditCommit::Unchanged);
  EXPECT_EQ(First, "");
  EXPECT_EQ(Last, "");
  EXPECT_EQ(B.CSFlags, Before.CSFlags);
  EXPECT_EQ(B.BarChordStrBack.Str(), "old whole");
  EXPECT_EQ(B.HalfBarTChord[0], Before.HalfBarTChord[0]);
}

TEST_F(ChordEdit, ARefusedTextStoresNothingAndIsKeptForTheNextTry) {
  TBarInfo B = AnalysedBar("Am", "G");
  const TBarInfo Before = B;
  std::string First = "Am", Last;
  EXPECT_EQ(CommitHalfBarChord(B, 0, "  Hm7 ", First, Last), TChordEditCommit::Refused);
  EXPECT_EQ(Last, "Hm7");
  EXPECT_EQ(First, "Am");
  EXPECT_EQ(B.CSFlags, Before.CSFlags);
  EXPECT_EQ(B.HalfBarChordStr[0].Str(), "Am");
  EXPECT_EQ(B.BarChordStr.Str(), "Am");
}

TEST_F(ChordEdit, EmptyingTheFirstHalfOfOneChordBarEmptiesAndLocksEverything) {
  TBarInfo B = AnalysedBar("Am", "Am");
  std::string First = "Am", Last;
  ASSERT_EQ(CommitHalfBarChord(B, 0, "   ", First, Last), TChordEditCommit::Emptied);
  EXPECT_TRUE(B.BarChordStr.Empty());
  EXPECT_TRUE(B.BarChordStrBack.Empty());
  EXPECT_EQ(B.BarTChord, TChord{});
  for (int H = 0; H < 2; ++H) {
    EXPECT_TRUE(B.HalfBarChordStr[H].Empty()) << H;
    EXPECT_TRUE(B.HalfBarChordStrBack[H].Empty()) << H;
    EXPECT_EQ(B.HalfBarTChord[H], TChord{}) << H;
  }
  EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf);
}

TEST_F(ChordEdit, EmptyingOneHalfOfATwoChordBarKeepsTheOtherHalfAndItsLock) {
  {
    TBarInfo B = AnalysedBar("Am", "G");
    B.CSFlags |= CSF_LockSecondHalf;
    EmptyHalfBarChord(B, 0);
    EXPECT_EQ(B.HalfBarChordStr[1].Str(), "G");
    EXPECT_EQ(B.HalfBarChordStrBack[1].Str(), "old 1");
    EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf);
  }
  {
    TBarInfo B = AnalysedBar("Am", "G");
    EmptyHalfBarChord(B, 0);
    EXPECT_EQ(B.HalfBarChordStr[1].Str(), "G");
    EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockWholeBar | CSF_LockFirstHalf);
  }
  {
    TBarInfo B = AnalysedBar("Am", "G");
    B.CSFlags |= CSF_LockFirstHalf;
    EmptyHalfBarChord(B, 1);
    EXPECT_TRUE(B.HalfBarChordStr[1].Empty());
    EXPECT_TRUE(B.HalfBarChordStrBack[1].Empty());
    EXPECT_EQ(B.HalfBarTChord[1], TChord{});
    EXPECT_EQ(B.HalfBarChordStr[0].Str(), "Am");
    EXPECT_EQ(B.BarChordStr.Str(), "Am");
    EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockFirstHalf | CSF_LockSecondHalf);
  }
}

TEST_F(ChordEdit, ALongTextIsCutToThirtyTwoCharacters) {
  TBarInfo B = AnalysedBar("C", "G");
  const std::string Long(40, 'x');
  StoreHalfBarChord(B, 1, TChord{1, 1, 0, 0, 0}, Long);
  EXPECT_EQ(B.HalfBarChordStr[1].Str(), std::string(32, 'x'));
}

TEST_F(ChordEdit, RemovingAFirstHalfEditDropsTheWholeBarChordButNotTheSecondHalfLock) {
  TBarInfo B = AnalysedBar("Am", "G");
  B.CSFlags |= CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf;
  RemoveHalfBarChordEdit(B, 0);
  EXPECT_TRUE(B.BarChordStr.Empty());
  EXPECT_TRUE(B.BarChordStrBack.Empty());
  EXPECT_EQ(B.BarTChord, TChord{});
  EXPECT_TRUE(B.HalfBarChordStr[0].Empty());
  EXPECT_TRUE(B.HalfBarChordStrBack[0].Empty());
  EXPECT_EQ(B.HalfBarChordStr[1].Str(), "G");
  EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockSecondHalf);
}

TEST_F(ChordEdit, RemovingASecondHalfEditLeavesTheFirstHalfLocked) {
  TBarInfo B = AnalysedBar("Am", "G");
  B.CSFlags |= CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf;
  RemoveHalfBarChordEdit(B, 1);
  EXPECT_TRUE(B.HalfBarChordStr[1].Empty());
  EXPECT_TRUE(B.HalfBarChordStrBack[1].Empty());
  EXPECT_EQ(B.HalfBarTChord[1], TChord{});
  EXPECT_EQ(B.HalfBarChordStr[0].Str(), "Am");
  EXPECT_EQ(B.BarChordStr.Str(), "Am");
  EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1 | CSF_LockWholeBar | CSF_LockFirstHalf);
}

TEST_F(ChordEdit, RemovingAllEditsTouchesOnlyBarsWithALock) {
  TBarInfo Free = AnalysedBar("Am", "G");
  EXPECT_FALSE(RemoveBarChordEdits(Free));
  EXPECT_EQ(Free.HalfBarChordStr[0].Str(), "Am");
  EXPECT_EQ(Free.BarChordStrBack.Str(), "old whole");

  for (uint32_t Lock : {CSF_LockWholeBar, CSF_LockFirstHalf, CSF_LockSecondHalf}) {
    SCOPED_TRACE(Lock);
    TBarInfo B = AnalysedBar("Am", "G");
    B.CSFlags |= Lock;
    EXPECT_TRUE(RemoveBarChordEdits(B));
    EXPECT_EQ(B.CSFlags, 1 | CSF_Bar1);
    EXPECT_TRUE(B.BarChordStr.Empty());
    EXPECT_TRUE(B.BarChordStrBack.Empty());
    EXPECT_EQ(B.BarTChord, TChord{});
    for (int H = 0; H < 2; ++H) {
      EXPECT_TRUE(B.HalfBarChordStr[H].Empty());
      EXPECT_TRUE(B.HalfBarChordStrBack[H].Empty());
      EXPECT_EQ(B.HalfBarTChord[H], TChord{});
    }
  }
}

TEST_F(ChordEdit, AHitInTheSecondHalfOfAnOddBarCountsFromItsMiddleEighth) {
  TBarInfo B{};
  B.NumEighths = 3;  // 3/8
  EXPECT_EQ(HalfOfHitEighth(B, 0), 0);
  EXPECT_EQ(HalfOfHitEighth(B, 1), 1);
  B.NumEighths = 8;
  EXPECT_EQ(HalfOfHitEighth(B, 3), 0);
  EXPECT_EQ(HalfOfHitEighth(B, 4), 1);
}

}  // namespace
