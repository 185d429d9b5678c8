// Bar chord recognition over bars whose analysis frames are written straight into the bar table.
#include "harmony/ChordRecognition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ChordPictures.h"
#include "ChordTestBars.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "timeline/BarTable.h"

namespace {

using namespace ChordTestBars;
using namespace KordInterval;

constexpr int Idx = 3;
constexpr int NoNote = -1;

class ChordRecognition : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBarTableGlobals();
    InitKordStuff();
    ClearSongKey();
  }
  void TearDown() override { ClearBarTableGlobals(); }
};

// Fills eighths First..Last with one bass pitch class and one set of chord notes.
void Fill(TBarInfo& Bar, int First, int Last, int BassPc, const std::vector<TNoteVel>& N) {
  for (int E = First; E <= Last; ++E) SetEighth(Bar, E, BassPc < 0 ? NoNote : BassOf(BassPc), N);
}

// A chord with every byte given, to see whether a field was replaced.
TChord Chord(uint8_t Root, uint8_t Type, uint8_t Slash = 0, uint8_t Push = 0, uint8_t Rest = 0) {
  return TChord{Root, Type, Slash, Push, Rest};
}

void PresetChords(TBarInfo& Bar) {
  Bar.BarChordStr.Assign("Am");
  Bar.BarTChord = Chord(10, 16, 0, 1, 31);
  Bar.HalfBarChordStr[0].Assign("F");
  Bar.HalfBarTChord[0] = Chord(6, 1, 0, 2, 0);
  Bar.HalfBarChordStr[1].Assign("Dm");
  Bar.HalfBarTChord[1] = Chord(3, 16, 0, 0, 63);
}

// C major for four eighths over a C bass, G major for four over a G bass.
TBarInfo& CThenG() {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  Fill(Bar, 0, 3, C, Notes({C, E, G}, 100));
  Fill(Bar, 4, 7, G, Notes({G, B, D}, 100));
  return Bar;
}

TEST_F(ChordRecognition, PercentRatioRoundsHalfToEvenAndIsZeroWithoutDivisor) {
  const struct {
    int Num, Denom, Percent;
  } Cases[] = {{1, 8, 12}, {3, 8, 38}, {5, 8, 62}, {7, 8, 88}, {1, 3, 33},
               {2, 3, 67}, {3, 3, 100}, {0, 5, 0}, {4, 0, 0},  {0, 0, 0}};
  for (const auto& T : Cases) EXPECT_EQ(PercentRatio(T.Num, T.Denom), T.Percent) << T.Num << "/" << T.Denom;
}

TEST_F(ChordRecognition, ChordBassAndEquality) {
  EXPECT_EQ(BassNoteOfChord(Chord(8, 64)), 7);        // G7: its root
  EXPECT_EQ(BassNoteOfChord(Chord(1, 1, 15)), 6);     // C/F#: its slash bass
  EXPECT_EQ(BassNoteOfChord(Chord(13, 16)), 1);       // C#m
  EXPECT_TRUE(ChordsEqual(Chord(3, 19, 5, 1, 2), Chord(3, 19, 5, 1, 2)));
  EXPECT_FALSE(ChordsEqual(Chord(3, 19, 5, 1, 2), Chord(3, 19, 5, 0, 2)));
  EXPECT_FALSE(ChordsEqual(Chord(3, 19, 5, 1, 2), Chord(3, 19, 5, 1, 0)));
}

TEST_F(ChordRecognition, SteadyBassVotesItsRootInEveryMethodAndScope) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  Fill(Bar, 0, 7, D, Notes({D, Gb, A}, 90));
  PresetChords(Bar);

  EXPECT_EQ(GetNVString(Idx), "D");
  const TOVData& O = OVData;
  for (const int32_t* Votes : {O.XUltimateWinningRoot, O.FirstHalf_UltimateWinningRoot,
                               O.SecondHalf_UltimateWinningRoot})
    EXPECT_EQ(Votes[D], 3);
  for (const int32_t* Methods : {O.XWinningRootMethodForMethod,
                                 O.FirstHalf_WinningRootMethodForMethod,
                                 O.SecondHalf_WinningRootMethodForMethod})
    for (int M = 1; M <= 3; ++M) EXPECT_EQ(Methods[M], D) << M;
  EXPECT_EQ(O.XWinningRootPercentConfidence, 100);
  EXPECT_EQ(O.FirstHalf_WinningRootPercentConfidence, 100);
  EXPECT_EQ(O.SecondHalf_WinningRootPercentConfidence, 100);
  for (int C5 = 0; C5 < 5; ++C5) EXPECT_TRUE(ChordsEqual(O.WinningTChord[C5], Chord(3, 1))) << C5;
  EXPECT_EQ(O.HalfBarNumRoots, 4);
  EXPECT_EQ(O.FramesPerBeat, 2);
  // Same chord in both halves: one chord, by the unmoving bass.
  EXPECT_FALSE(O.BarHasTwoKords);
  EXPECT_EQ(O.BarHasTwoKordsMethod, 1);
  EXPECT_EQ(O.BarHasTwoKordsMethodString.Str(), "MovementzeroOK=false, BassNoteMovement=0");

  EXPECT_EQ(Bar.BarChordStr.Str(), "D");
  EXPECT_EQ(Bar.BarTChord, Chord(3, 1));
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "D");
  EXPECT_EQ(Bar.HalfBarTChord[0], Chord(3, 1));
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "");
  EXPECT_EQ(Bar.HalfBarTChord[1], TChord{});
}

TEST_F(ChordRecognition, EveryTemplateOverSeveralRoots) {
  for (const ChordPictures::TLeafCase& L : ChordPictures::LeafCases) {
    for (int Root : {C, E, A}) {
      SCOPED_TRACE(std::string(L.Name) + " over root " + std::to_string(Root));
      TBarInfo& Bar = MakeBar(Idx, 4, 4);
      std::vector<TNoteVel> N;
      for (const ChordPictures::TIv& I : L.Ivs)
        N.emplace_back(NoteOf((Root + I.Interval) % 12), I.Strength / 8);
      Fill(Bar, 0, 7, Root, N);

      const std::string S = GetNVString(Idx);
      ASSERT_EQ(OVData.WinningKordNum[2], L.Template);
      const TKord& K = Kord[L.Template];
      EXPECT_EQ(ModNoteOfKeyNum[Bar.BarTChord.NoteNum], (Root + K.KordRoot) % 12);
      EXPECT_EQ(Bar.BarTChord.ChordNum, K.KordExtNum);
      EXPECT_EQ(BassNoteOfChord(Bar.BarTChord), Root);
      EXPECT_EQ(Bar.BarTChord.SlashNum != 0, K.KordSlash != 0);
      EXPECT_EQ(Bar.BarChordStr.Str(), S);
      EXPECT_FALSE(OVData.BarHasTwoKords);
      EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), S);
      if (Root == C) {
        EXPECT_EQ(S, L.TextOverC);
      }
    }
  }
}

TEST_F(ChordRecognition, ChordChangeAtTheHalf) {
  TBarInfo& Bar = CThenG();
  EXPECT_EQ(GetNVString(Idx), "C");
  const TOVData& O = OVData;
  // Each G of the second half, the fifth of the C heard first, adds 2 to C's weighted votes.
  EXPECT_EQ(O.BoostedNumWinningRootsOfMod[C], 4 * 5 + 4 * 2);
  EXPECT_EQ(O.BoostedNumWinningRootsOfMod[G], 3 + 1 + 2 + 1);
  EXPECT_EQ(O.XWinningRoot, C);
  EXPECT_EQ(O.FirstHalf_WinningRoot, C);
  EXPECT_EQ(O.SecondHalf_WinningRoot, G);
  EXPECT_EQ(O.BassNoteMovement, 7);
  EXPECT_TRUE(O.BarHasTwoKords);
  EXPECT_EQ(O.BarHasTwoKordsMethod, 0);
  EXPECT_EQ(O.BarHasTwoKordsMethodString.Str(), "");
  // A two-chord bar shows the whole-bar chord over the whole-bar root.
  EXPECT_EQ(Bar.BarChordStr.Str(), "C");
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "C");
  EXPECT_EQ(Bar.HalfBarTChord[0], Chord(1, 1));
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "G");
  EXPECT_EQ(Bar.HalfBarTChord[1], Chord(8, 1));
}

// C major, then G major with E held over: the bass goes down a fourth. The bar keeps two chords
// only when the major seventh of C (the B of G) comes in five times as strong as before, 5 added
// to both sides: at 20 it is (20 + 5) / (0 + 5) = 5, at 19 short of it. Or when the third of C
// fades to a fifth of its strength: held at 19 in each eighth it goes from 400 to 76, and
// (400 + 5) / (76 + 5) = 5.
TEST_F(ChordRecognition, DownAFourthIsTwoChordsWhenTheMajorSeventhComesIn) {
  struct TCase {
    int BVel, EVel;
    bool Two;
    int Method;
    const char* Half1;
    double EGone;
  };
  for (const TCase& T : {TCase{20, 100, true, 0, "G", 1.0}, TCase{19, 100, false, 4, "", 1.0},
                         TCase{0, 19, true, 0, "G", 5.0}}) {
    SCOPED_TRACE(testing::Message() << "B " << T.BVel << ", E " << T.EVel);
    TBarInfo& Bar = MakeBar(Idx, 4, 4);
    Fill(Bar, 0, 3, C, Notes({C, E, G}, 100));
    auto Second = Notes({G, D}, 100);
    Second.emplace_back(NoteOf(E), T.EVel);
    Fill(Bar, 4, 7, G, Second);
    if (T.BVel > 0) {
      Second.emplace_back(NoteOf(B), T.BVel);
      SetEighth(Bar, 4, BassOf(G), Second);
    }

    EXPECT_EQ(GetNVString(Idx), "C");
    const TOVData& O = OVData;
    EXPECT_EQ(O.BassNoteMovement, 7);
    EXPECT_DOUBLE_EQ(O.DisAppearanceOfERatio, T.EGone);
    EXPECT_EQ(O.BarHasTwoKords, T.Two);
    EXPECT_EQ(O.BarHasTwoKordsMethod, T.Method);
    EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "C");
    EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), T.Half1);
  }
}

TEST_F(ChordRecognition, ChordMovesOverTheSameRoot) {
  struct TCase {
    const char* Name;
    std::vector<TNoteVel> First, Second;
    bool Two;
    int Method;
    const char* Whole;
    const char* Half0;
    const char* Half1;
  };
  const std::vector<TCase> Cases = {
      // The seventh comes in loud over a fading triad: two chords although the bass stays.
      {"C then C7 over a fading triad", Notes({C, E, G}, 120),
       [] {
         auto N = Notes({C, E, G}, 5);
         N.emplace_back(NoteOf(Bb), 60);
         return N;
       }(),
       true, 0, "C7", "C", "C7"},
      // Evenly loud: the bar's C7 is strong enough to stand for both halves.
      {"C then C7 evenly", Notes({C, E, G}, 100), Notes({C, E, G, Bb}, 100), false, 1, "C7", "C7",
       ""},
      // The same family in both halves over one bass is one chord.
      {"C then a softer C", Notes({C, E, G}, 100), Notes({C, E, G}, 50), false, 1, "C", "C", ""},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    TBarInfo& Bar = MakeBar(Idx, 4, 4);
    Fill(Bar, 0, 3, C, T.First);
    Fill(Bar, 4, 7, C, T.Second);
    EXPECT_EQ(GetNVString(Idx), T.Whole);
    EXPECT_EQ(OVData.BassNoteMovement, 0);
    EXPECT_EQ(OVData.BarHasTwoKords, T.Two);
    EXPECT_EQ(OVData.BarHasTwoKordsMethod, T.Method);
    EXPECT_EQ(Bar.BarChordStr.Str(), T.Whole);
    EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), T.Half0);
    EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), T.Half1);
  }
}

TEST_F(ChordRecognition, MeterSelectsTheBassWeights) {
  // Bass C C E | D D D. Over eighth-note beats every eighth weighs 5, so the three Ds outweigh
  // the two Cs; in 3/4 the later eighths weigh 5, 3, 1 and the Cs win.
  struct TCase {
    int NumBeats, Denominator;
    int BoostC, BoostD, Root, FramesPerBeat;
  };
  for (const TCase& T : {TCase{6, 8, 10, 15, D, 1}, TCase{3, 4, 10, 9, C, 2}}) {
    SCOPED_TRACE(std::to_string(T.NumBeats) + "/" + std::to_string(T.Denominator));
    TBarInfo& Bar = MakeBar(Idx, T.NumBeats, T.Denominator);
    ASSERT_EQ(Bar.NumEighths, 6);
    Fill(Bar, 0, 1, C, Notes({C, E, G}, 80));
    Fill(Bar, 2, 2, E, Notes({C, E, G}, 80));
    Fill(Bar, 3, 5, D, Notes({D, Gb, A}, 80));
    GetNVString(Idx);
    const TOVData& O = OVData;
    EXPECT_EQ(O.NumRoots, 6);
    EXPECT_EQ(O.HalfBarNumRoots, 3);
    EXPECT_EQ(O.SecondHalfBarNumRoots, 3);
    EXPECT_EQ(O.FramesPerBeat, T.FramesPerBeat);
    EXPECT_EQ(O.BoostedNumWinningRootsOfMod[C], T.BoostC);
    EXPECT_EQ(O.BoostedNumWinningRootsOfMod[D], T.BoostD);
    EXPECT_EQ(O.BoostedNumWinningRootsOfMod[E], 5);
    EXPECT_EQ(O.XWinningRoot, T.Root);
    EXPECT_EQ(O.FirstHalf_WinningRoot, C);
    EXPECT_EQ(O.SecondHalf_WinningRoot, D);
    // The chords change with the bass: C for the first half, D for the second.
    EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "C");
    EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "D");
  }
}

TEST_F(ChordRecognition, TiedPitchClassesBothGetTheMajorityVote) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  const int Bass[8] = {C, C, G, G, C, C, G, G};
  for (int E = 0; E < 8; ++E) SetEighth(Bar, E, BassOf(Bass[E]), Notes({C, E, G}, 100));
  GetNVString(Idx);
  const TOVData& O = OVData;
  // 2 of 4 first-half eighths and 4 of 8 in the bar: both C and G get a method-2 vote.
  EXPECT_EQ(O.XUltimateWinningRoot[C], 2);
  EXPECT_EQ(O.XUltimateWinningRoot[G], 1);
  EXPECT_EQ(O.XWinningRootMethodForMethod[2], G);  // the last pitch class it voted for
  EXPECT_EQ(O.XWinningRootMethodForMethod[3], C);
  EXPECT_EQ(O.XWinningRoot, C);
  EXPECT_EQ(O.XWinningRootPercentConfidence, 67);
}

// How many of the three methods of each scope vote for one pitch class, where a share or a
// weighted count sits at its limit.
TEST_F(ChordRecognition, RootVotesAtTheirBounds) {
  struct TCase {
    const char* Name;
    int NumBeats, Denominator;
    std::vector<int> Bass;
    int Pc;
    int Whole, First, Second;
  };
  const std::vector<TCase> Cases = {
      // The whole bar's first method needs 70 % of the first half: three of four eighths give
      // 75 %, two of three 67 %.
      {"C in three of four first-half eighths", 4, 4, {C, C, C, D, D, D, D, D}, C, 2, 3, 0},
      {"C in two of three first-half eighths", 3, 4, {C, C, D, D, D, D}, C, 0, 3, 0},
      // A half's second method needs over 55 % of the half: two of four give 50 %, three of
      // five 60 %.
      {"C in two of four first-half eighths", 4, 4, {C, C, D, D, E, E, E, E}, C, 1, 2, 0},
      {"C in three of five first-half eighths", 5, 4, {C, C, C, D, D, E, E, E, E, E}, C, 1, 3, 0},
      // 12/8 weighs the second half 3, 1, 1, 2, 1, 1. D on eighths 2, 6 and 9 weighs 5 + 3 + 2,
      // level with the two Cs that start the bar, which keep the whole bar's third method; one
      // more D on eighth 7 wins it.
      {"12/8, D level with the start", 12, 8, {C, C, D, E, E, F, D, Ab, Ab, D, Ab, Ab}, D, 0, 0,
       0},
      {"12/8, D one ahead of the start", 12, 8, {C, C, D, E, E, F, D, D, Ab, D, Ab, Ab}, D, 1, 0,
       2},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    TBarInfo& Bar = MakeBar(Idx, T.NumBeats, T.Denominator);
    ASSERT_EQ(Bar.NumEighths, static_cast<int>(T.Bass.size()));
    for (int Eighth = 0; Eighth < Bar.NumEighths; ++Eighth)
      SetEighth(Bar, Eighth, BassOf(T.Bass[Eighth]), Notes({C, E, G}, 100));
    CalcDataForIdx(Idx);
    EXPECT_EQ(OVData.XUltimateWinningRoot[T.Pc], T.Whole);
    EXPECT_EQ(OVData.FirstHalf_UltimateWinningRoot[T.Pc], T.First);
    EXPECT_EQ(OVData.SecondHalf_UltimateWinningRoot[T.Pc], T.Second);
  }
}

// Eighths without a bass note: eighths past the end of the song stay unanalysed (-1 in every
// slot), and an analysed eighth can still have no bass note. Neither enters a bass count or vote.
TEST_F(ChordRecognition, BarCutShortByTheEndOfTheSong) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  Fill(Bar, 0, 5, G, Notes({G, B, D}, 100));
  EXPECT_EQ(GetNVString(Idx), "G");
  const TOVData& O = OVData;
  int Counted = 0;
  for (int Pc = 0; Pc < 12; ++Pc) Counted += O.NumWinningRootsOfMod[Pc];
  EXPECT_EQ(Counted, 6);
  EXPECT_EQ(O.NumLateWinningRootsOfMod[G], 2);
  EXPECT_EQ(O.WinningModRoots[6], -1);
  EXPECT_EQ(O.WinningModRoots[7], -1);
  EXPECT_EQ(O.Roots[7], -1);
  // Two Gs of four second-half eighths are not a majority of the half.
  EXPECT_EQ(O.SecondHalf_UltimateWinningRoot[G], 2);
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "G");
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "");
}

TEST_F(ChordRecognition, BarWhoseSecondHalfIsPastTheEndGetsTheFirstHalfChord) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  PresetChords(Bar);
  Fill(Bar, 0, 3, G, Notes({G, B, D}, 100));
  EXPECT_EQ(GetNVString(Idx), "G");
  const TOVData& O = OVData;
  for (int Pc = 0; Pc < 12; ++Pc) EXPECT_EQ(O.SecondHalf_UltimateWinningRoot[Pc], 0) << Pc;
  EXPECT_FALSE(O.BarHasTwoKords);
  EXPECT_EQ(O.BarHasTwoKordsMethod, 3);
  EXPECT_EQ(O.BarHasTwoKordsMethodString.Str(), "Second Root is 33%");
  EXPECT_EQ(Bar.BarChordStr.Str(), "G");
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "G");
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "");
  EXPECT_EQ(Bar.HalfBarTChord[1], TChord{});
}

TEST_F(ChordRecognition, TwelveEighthBarWithoutItsLastEighth) {
  TBarInfo& Bar = MakeBar(Idx, 12, 8);
  ASSERT_EQ(Bar.NumEighths, 12);
  Fill(Bar, 0, 10, A, Notes({A, C, E}, 100));
  EXPECT_EQ(GetNVString(Idx), "Am");
  EXPECT_EQ(OVData.NumWinningRootsOfMod[A], 11);
  EXPECT_EQ(OVData.FramesPerBeat, 1);
}

TEST_F(ChordRecognition, AnalysedEighthsWithoutABassNote) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  Fill(Bar, 0, 7, D, Notes({D, Gb, A}, 100));
  // Eighth 1 and the second half's first eighth have chord notes but no bass note.
  SetEighth(Bar, 1, NoNote, Notes({D, Gb, A}, 100));
  Fill(Bar, 4, 7, G, Notes({G, B, D}, 100));
  SetEighth(Bar, 4, NoNote, Notes({G, B, D}, 100));

  GetNVString(Idx);
  const TOVData& O = OVData;
  // Chord notes count whether or not the eighth has a bass.
  EXPECT_EQ(O.CompingFramesFoundUNIQUE[D], 8);
  EXPECT_EQ(O.CompingMODSFirstHalfTotal[Gb], 400);
  EXPECT_EQ(O.WinningModRoots[1], -1);
  EXPECT_EQ(O.XNumEarlyWinningRootsOfMod[D], 3);
  EXPECT_EQ(O.NumLateWinningRootsOfMod[G], 3);
  // The first two eighths of a half must both have the bass for the first method to vote.
  EXPECT_EQ(O.FirstHalf_UltimateWinningRoot[D], 2);
  EXPECT_EQ(O.FirstHalf_WinningRootMethodForMethod[1], 0);
  EXPECT_EQ(O.FirstHalf_WinningRootMethodForMethod[2], D);
  // Without a bass on the half's first eighth, the count argmax takes the largest count.
  EXPECT_EQ(O.SecondHalf_UltimateWinningRoot[G], 2);
  EXPECT_EQ(O.SecondHalf_WinningRootMethodForMethod[1], 0);
  EXPECT_EQ(O.SecondHalf_WinningRootMethodForMethod[3], G);
  EXPECT_EQ(O.SecondHalf_WinningRoot, G);
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "D");
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "G");
}

// The comping totals and counts of the work record: a pitch class in two octaves of one eighth
// adds both velocities and counts as two slots but as one eighth; the halves split at eighth 4,
// the inner total leaves out the bar's first and last eighth, and a slot without velocity counts
// nowhere.
TEST_F(ChordRecognition, CompingTotalsAndCountsOfTheWorkRecord) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  const std::vector<TNoteVel> Eighths[8] = {
      {{60, 100}, {64, 90}},            {{60, 50}, {72, 70}, {67, 30}}, {{60, 10}, {84, 20}},
      {{64, 40}, {67, 0}},              {{72, 25}, {60, 25}, {64, 5}},  {{67, 60}},
      {{60, 7}},                        {{60, 11}, {72, 13}, {76, 17}},
  };
  for (int Eighth = 0; Eighth < 8; ++Eighth) SetEighth(Bar, Eighth, BassOf(C), Eighths[Eighth]);
  GetNVString(Idx);
  const TOVData& O = OVData;

  const int WantModsC[8] = {100, 120, 30, 0, 50, 0, 7, 24};
  for (int Eighth = 0; Eighth < 8; ++Eighth) {
    EXPECT_EQ(O.CompingMODS[Eighth][C], WantModsC[Eighth]) << "eighth " << Eighth;
    EXPECT_EQ(O.CompingFramesFoundArray[Eighth][C], WantModsC[Eighth] > 0) << "eighth " << Eighth;
  }
  EXPECT_EQ(O.CompingMODS[3][G], 0);
  EXPECT_FALSE(O.CompingFramesFoundArray[3][G]);

  struct TTotals {
    int Pc, First, Second, Bar, Inner, Slots, Eighths, EighthsFirst, EighthsSecond;
  };
  const TTotals Want[] = {
      {C, 250, 81, 331, 207, 10, 6, 3, 3},
      {E, 130, 22, 152, 45, 4, 4, 2, 2},
      {G, 30, 60, 90, 90, 2, 2, 1, 1},
      {D, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const TTotals& T : Want) {
    SCOPED_TRACE(testing::Message() << "pitch class " << T.Pc);
    EXPECT_EQ(O.CompingMODSFirstHalfTotal[T.Pc], T.First);
    EXPECT_EQ(O.CompingMODSSecondHalfTotal[T.Pc], T.Second);
    EXPECT_EQ(O.CompingMODSBarTotal[T.Pc], T.Bar);
    EXPECT_EQ(O.CompingMODSINNERTotal[T.Pc], T.Inner);
    EXPECT_EQ(O.CompingFramesFound[T.Pc], T.Slots);
    EXPECT_EQ(O.CompingFramesFoundUNIQUE[T.Pc], T.Eighths);
    EXPECT_EQ(O.CompingFramesFoundUNIQUEFirstHalf[T.Pc], T.EighthsFirst);
    EXPECT_EQ(O.CompingFramesFoundUNIQUESecondHalf[T.Pc], T.EighthsSecond);
  }
}

TEST_F(ChordRecognition, LockedChordsAreSpared) {
  struct TCase {
    uint32_t Flags;
    bool KeepWhole, KeepFirst, KeepSecond;
  };
  const TCase Cases[] = {
      {0, false, false, false},
      {CSF_LockWholeBar, true, false, false},
      {CSF_LockFirstHalf, false, true, false},
      {CSF_LockSecondHalf, false, false, true},
      {CSF_LockFirstHalf | CSF_LockSecondHalf, false, true, true},
      {CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf, true, true, true},
      {CSF_Bar1 | 2, false, false, false},  // bar one and a part marker lock nothing
  };
  for (bool TwoChords : {true, false}) {
    for (const TCase& T : Cases) {
      SCOPED_TRACE((TwoChords ? "two chords, flags " : "one chord, flags ") +
                   std::to_string(T.Flags));
      TBarInfo& Bar = TwoChords ? CThenG() : MakeBar(Idx, 4, 4);
      if (!TwoChords) Fill(Bar, 0, 7, E, Notes({E, Ab, B}, 100));
      PresetChords(Bar);
      Bar.CSFlags = T.Flags;
      const TBarInfo Before = Bar;

      const std::string S = GetNVString(Idx);
      EXPECT_EQ(S, TwoChords ? "C" : "E");
      EXPECT_EQ(Bar.CSFlags, T.Flags);
      if (T.KeepWhole) {
        EXPECT_EQ(Bar.BarChordStr.Str(), Before.BarChordStr.Str());
        EXPECT_EQ(Bar.BarTChord, Before.BarTChord);
      } else {
        EXPECT_EQ(Bar.BarChordStr.Str(), S);
        EXPECT_EQ(Bar.BarTChord, OVData.WinningTChord[5]);
      }
      if (T.KeepFirst) {
        EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "F");
        EXPECT_EQ(Bar.HalfBarTChord[0], Before.HalfBarTChord[0]);
      } else {
        EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), TwoChords ? "C" : "E");
        EXPECT_EQ(Bar.HalfBarTChord[0], TwoChords ? Chord(1, 1) : Chord(5, 1));
      }
      if (T.KeepSecond) {
        EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "Dm");
        EXPECT_EQ(Bar.HalfBarTChord[1], Before.HalfBarTChord[1]);
      } else {
        EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), TwoChords ? "G" : "");
        EXPECT_EQ(Bar.HalfBarTChord[1], TwoChords ? Chord(8, 1) : TChord{});
      }
    }
  }
}

TEST_F(ChordRecognition, BarNotYetAnalysedIsLeftAlone) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  Fill(Bar, 1, 7, C, Notes({C, E, G}, 100));  // every eighth but the first
  PresetChords(Bar);
  EXPECT_FALSE(DataCalculatedForIdx(Idx));
  EXPECT_EQ(GetNVString(Idx), "NO DATA");
  EXPECT_EQ(Bar.BarChordStr.Str(), "Am");
  EXPECT_EQ(Bar.BarTChord, Chord(10, 16, 0, 1, 31));
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "F");
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "Dm");
  EXPECT_EQ(Bar.HalfBarTChord[1], Chord(3, 16, 0, 0, 63));
}

// Strength ratios whose divisor is 0 follow their own rules instead of NaN or infinity.
TEST_F(ChordRecognition, BarWithBassButNoChordNotesGetsOneChord) {
  TBarInfo& Bar = MakeBar(Idx, 4, 4);
  Fill(Bar, 0, 3, C, {});
  Fill(Bar, 4, 7, G, {});
  EXPECT_EQ(GetNVString(Idx), "C");
  const TOVData& O = OVData;
  for (int C5 = 0; C5 < 5; ++C5) {
    EXPECT_EQ(O.KordStrength[C5], 0) << C5;
    EXPECT_EQ(O.WinningKordNum[C5], 0) << C5;
  }
  EXPECT_EQ(O.WinningChord[3].Str(), "C");
  EXPECT_EQ(O.WinningChord[4].Str(), "G");
  EXPECT_EQ(O.TwoKordsPerBarStrength, 0);
  // The one-to-two ratio does not exist and counts as above every threshold.
  EXPECT_FALSE(O.BarHasTwoKords);
  EXPECT_EQ(O.BarHasTwoKordsMethod, 4);
  EXPECT_EQ(O.BarHasTwoKordsMethodString.Str(), "Downa4th");
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "C");
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "");
}

TEST_F(ChordRecognition, FirstHalfOverrideWithoutFirstHalfStrength) {
  // Bass D D C C | C C C C, nothing in the first half, C major in the second: the first-half
  // chord and the whole-bar chord both score 0 over the first half, which counts as the
  // whole-bar chord being the weaker one there.
  {
    TBarInfo& Bar = MakeBar(Idx, 4, 4);
    Fill(Bar, 0, 1, D, {});
    Fill(Bar, 2, 3, C, {});
    Fill(Bar, 4, 7, C, Notes({C, E, G}, 100));
    CalcDataForIdx(Idx);
    EXPECT_EQ(OVData.FirstHalf_WinningRoot, D);
    EXPECT_EQ(OVData.XWinningRoot, C);
    EXPECT_EQ(OVData.KordStrength[3], 0);
    EXPECT_EQ(OVData.SpecialFirstHalfBarStrengthOfWholeBarChord, 0);
    EXPECT_TRUE(OVData.FirstHalfBarKordIsBestChoiceForWholeBar);
    EXPECT_TRUE(OVData.BarHasTwoKords);
    EXPECT_EQ(OVData.WinningChord[5].Str(), "C");
  }
  // Only Db in the first half, C E G Bb in the second, bass C: the whole bar is C7b9, which
  // scores over the first half while the first-half C scores nothing; that is no reason to
  // prefer the first-half chord.
  {
    TBarInfo& Bar = MakeBar(Idx, 4, 4);
    Fill(Bar, 0, 3, C, Notes({Db}, 100));
    Fill(Bar, 4, 7, C, Notes({C, E, G, Bb}, 100));
    EXPECT_EQ(GetNVString(Idx), "C7b9");
    EXPECT_EQ(OVData.KordStrength[3], 0);
    EXPECT_GT(OVData.SpecialFirstHalfBarStrengthOfWholeBarChord, 0);
    EXPECT_FALSE(OVData.FirstHalfBarKordIsBestChoiceForWholeBar);
    EXPECT_FALSE(OVData.BarHasTwoKords);
    EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "C7b9");
  }
}

TEST_F(ChordRecognition, FirstHalfChordNamesAOneChordBarWhenItFitsBetter) {
  // C major in the first half; the walking second half has no root of its own, so the bar gets
  // one chord.
  // Bass C C C C | E F G A: the second half adds a ninth (whole bar C9) or a seventh (whole bar
  // C7). The C9 scores less over the first half than the first-half C and is the more complex
  // chord, so the C names the bar; the C7 is as simple as the C and stays.
  // Bass E E C C | D C A C, C major throughout: two of the three first-half methods choose E
  // (first-half chord C/E), two of the whole bar's choose C. The first half's root is no surer
  // than the whole bar's, and C/E scores the same as C over the first half, so C stays.
  // 3/4, bass D E E | A A A under D F# A: one method chooses D for the whole bar (the As, its
  // fifth, support it), two choose E for the first half, where the notes make E7sus. The whole
  // bar's D is much the stronger chord, so the bar has one; it scores more over the first half
  // than E7sus too, but the first half's root is the surer one (two votes of three against one),
  // so E7sus names the bar.
  // Bass C throughout, C E G then C E G A: the whole bar's chord is the sixth chord, which names
  // itself C as the first half's does. It scores less over the first half and is the more complex
  // template, but a first-half chord no different from the whole bar's is not taken for it.
  struct TCase {
    const char* Name;
    int NumBeats;
    std::vector<int> Bass;
    std::vector<int> FirstHalf, SecondHalf;
    const char* WholeBarChord;
    bool FirstHalfBest;
    int Method;
    const char* Shown;
  };
  const std::vector<TCase> Cases = {
      {"C9", 4, {C, C, C, C, E, F, G, A}, {C, E, G}, {C, E, G, Bb, D}, "C9", true, 3, "C"},
      {"C7", 4, {C, C, C, C, E, F, G, A}, {C, E, G}, {C, E, G, Bb}, "C7", false, 3, "C7"},
      {"E on two first-half methods", 4, {E, E, C, C, D, C, A, C}, {C, E, G}, {C, E, G}, "C", false, 3, "C"},
      {"3/4, E on two first-half methods", 3, {D, E, E, A, A, A}, {D, Gb, A}, {D, Gb, A}, "D", true, 5,
       "E7sus"},
      {"C then C with a sixth", 4, {C, C, C, C, C, C, C, C}, {C, E, G}, {C, E, G, A}, "C", false, 1, "C"},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    TBarInfo& Bar = MakeBar(Idx, T.NumBeats, 4);
    ASSERT_EQ(Bar.NumEighths, static_cast<int>(T.Bass.size()));
    const int Half = Bar.NumEighths / 2;
    for (int Eighth = 0; Eighth < Bar.NumEighths; ++Eighth)
      SetEighth(Bar, Eighth, BassOf(T.Bass[Eighth]), Notes(Eighth < Half ? T.FirstHalf : T.SecondHalf, 100));
    EXPECT_EQ(GetNVString(Idx), T.Shown);
    const TOVData& O = OVData;
    EXPECT_FALSE(O.BarHasTwoKords);
    EXPECT_EQ(O.BarHasTwoKordsMethod, T.Method);
    EXPECT_EQ(O.WinningChord[2].Str(), T.WholeBarChord);
    EXPECT_EQ(O.FirstHalfBarKordIsBestChoiceForWholeBar, T.FirstHalfBest);
    EXPECT_EQ(Bar.BarChordStr.Str(), T.Shown);
    EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), T.Shown);
  }
}

// The one-or-two rules, on a prepared work record.
TEST_F(ChordRecognition, OneOrTwoChordRules) {
  struct TCase {
    const char* Name;
    int Movement;
    int Kord3, Kord4;
    int One, Two;
    int FirstVotes, SecondVotes;
    double EGone, BCome;
    uint8_t Slash3, Slash4;
    int Method;  // 0: two chords
    const char* Text = "";
  };
  const char* Still = "MovementzeroOK=false, BassNoteMovement=0";
  const char* Even = "BassNoteMovement=0 (KordRatioOneChordPerBarToTWO>0.8)";
  const char* Stronger = "KordRatioOneChordPerBarToTWO>1.2";
  const std::vector<TCase> Cases = {
      {"unmoving bass, same family", 0, 0, 4, 500, 1000, 3, 3, 1, 1, 0, 0, 1, Still},
      {"unmoving bass, major then seventh, even", 0, 0, 6, 810, 1000, 3, 3, 1, 1, 0, 0, 1, Even},
      {"unmoving bass, major then seventh, ratio 0.8", 0, 0, 6, 800, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"unmoving bass, major then minor", 0, 0, 1, 500, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"unmoving bass, minor then major", 0, 1, 0, 500, 1000, 3, 3, 1, 1, 0, 0, 1, Still},
      {"unmoving bass, minor then seventh", 0, 5, 6, 500, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"unmoving bass, seventh then major", 0, 6, 0, 500, 1000, 3, 3, 1, 1, 0, 0, 1, Still},
      {"unmoving bass, F/C then major", 0, 11, 0, 500, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"unmoving bass, major then F/C", 0, 3, 11, 500, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"unmoving bass, Ab/C then major", 0, 10, 0, 500, 1000, 3, 3, 1, 1, 0, 0, 1, Still},
      {"unmoving bass, 7sus then major", 0, 7, 0, 500, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"unmoving bass, major then sus", 0, 0, 2, 500, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"weak first root", 2, 0, 0, 810, 1000, 1, 3, 1, 1, 0, 0, 2, "First Root is 33%"},
      {"weak first root, ratio 0.8", 2, 0, 0, 800, 1000, 1, 3, 1, 1, 0, 0, 0},
      {"weak second root", 2, 0, 0, 500, 1000, 3, 1, 1, 1, 0, 0, 3, "Second Root is 33%"},
      {"down a fourth", 7, 0, 0, 810, 1000, 3, 3, 2, 2.49, 0, 0, 4, "Downa4th"},
      {"down a fourth, product 5", 7, 0, 0, 810, 1000, 3, 3, 2, 2.5, 0, 0, 0},
      {"down a fourth, ratio 0.8", 7, 0, 0, 800, 1000, 3, 3, 2, 2.49, 0, 0, 0},
      {"down a fourth, first chord a slash chord", 7, 0, 0, 810, 1000, 3, 3, 1, 1, 5, 0, 0},
      {"down a fourth to a slash chord", 7, 0, 0, 500, 1000, 3, 3, 9, 9, 0, 3, 4,
       "Downa4th to a slash chord"},
      {"one chord much stronger", 3, 0, 0, 1210, 1000, 3, 3, 1, 1, 0, 0, 5, Stronger},
      {"ratio exactly 1.2", 3, 0, 0, 1200, 1000, 3, 3, 1, 1, 0, 0, 0},
      {"no two-chord strength", 3, 0, 0, 0, 0, 3, 3, 1, 1, 0, 0, 5, Stronger},
      {"no two-chord strength, weak first root", 3, 0, 0, 0, 0, 1, 3, 1, 1, 0, 0, 2,
       "First Root is 33%"},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    OVData = TOVData{};
    TOVData& O = OVData;
    O.BassNoteMovement = T.Movement;
    O.WinningKordNum[3] = T.Kord3;
    O.WinningKordNum[4] = T.Kord4;
    O.OneKordPerBarStrength = T.One;
    O.TwoKordsPerBarStrength = T.Two;
    O.KordRatioOneChordPerBarToTWO = T.Two ? static_cast<double>(T.One) / T.Two : 0.0;
    O.FirstHalf_WinningRoot = 4;
    O.FirstHalf_UltimateWinningRoot[4] = T.FirstVotes;
    O.SecondHalf_WinningRoot = 9;
    O.SecondHalf_UltimateWinningRoot[9] = T.SecondVotes;
    O.DisAppearanceOfERatio = T.EGone;
    O.AppearanceOfBRatio = T.BCome;
    O.WinningTChord[3].SlashNum = T.Slash3;
    O.WinningTChord[4].SlashNum = T.Slash4;
    int32_t Method = 99;
    const bool Two = GetBarHasTwoKords(Idx, Method);
    EXPECT_EQ(Two, T.Method == 0);
    EXPECT_EQ(Method, T.Method);
    EXPECT_EQ(O.BarHasTwoKordsMethodString.Str(), T.Text);
  }
}

}  // namespace
