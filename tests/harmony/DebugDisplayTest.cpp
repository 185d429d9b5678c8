#include "harmony/DebugDisplay.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTestSong.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordRecognition.h"
#include "harmony/ChordTemplates.h"

namespace {

TEST(DumpTexts, NoteNamesRatiosAndHints) {
  EXPECT_EQ(MidiNoteNameFlats[0], "C 0");
  EXPECT_EQ(MidiNoteNameFlats[1], "Db0");
  EXPECT_EQ(MidiNoteNameFlats[45], "A 3");
  EXPECT_EQ(MidiNoteNameFlats[48], "C 4");
  EXPECT_EQ(MidiNoteNameFlats[70], "Bb5");
  EXPECT_EQ(MidiNoteNameFlats[127], "G 10");

  const struct {
    double V;
    const char* Want;
  } Reals[] = {{5.0, "5"}, {2.0, "2"}, {0.0, "0"}, {123456.0, "123456"}, {2.5, "2.50"},
               {1.25, "1.25"}, {0.8, "0.80"}, {-1.5, "-1.50"}, {0.333333, "0.33"}};
  for (const auto& R : Reals) EXPECT_EQ(RealToStr(R.V), R.Want) << R.V;

  EXPECT_EQ(HintToStr(100), "100");
  EXPECT_EQ(HintToStr(101), "* 101");
  EXPECT_EQ(HintToStr(0), "0");
  EXPECT_EQ(HintToStr(-7), "-7");
}

class BarDump : public testing::Test {
 protected:
  TAnalysisTestSong S;
  static constexpr int32_t BarFrames = 88200;

  // Bars of C major (bass C3 under E4 G4 C5) with bar one at index One; all of them analysed.
  void MakeSong(int32_t NumBars, int32_t One, int32_t NumBeats = 4) {
    TAudioFixture Audio(TestRate, 1, static_cast<int64_t>(NumBars + 1) * BarFrames);
    AddTone(Audio, 0, Audio.NumFrames(), 48, 0.3f);
    for (int32_t N : {64, 67, 72}) AddTone(Audio, 0, Audio.NumFrames(), N, 0.1f);
    S.Load(Audio);
    S.LayBars(0, NumBars, BarFrames, NumBeats);
    for (int32_t b = 0; b < NumBars; ++b) BarInfoAry[b].BarNum = b - One;
    for (int32_t b = 0; b < NumBars; ++b) S.Driver.AnalyzeBar(b, false);
  }
};

TEST_F(BarDump, ListsTheRecognitionOfTheBarTypedAsShownWithoutWritingIntoIt) {
  MakeSong(3, 1);
  TBarInfo Before;
  std::memcpy(&Before, &BarInfoAry[2], sizeof Before);

  // Typing 2 is the bar after bar one, stored as 1, at index 2.
  const std::vector<std::string> L = BarAnalysisDump("2");
  EXPECT_EQ(std::memcmp(&Before, &BarInfoAry[2], sizeof Before), 0);
  ASSERT_EQ(L.size(), 44u + 8u + 1u);  // eight eighths and the blank before eighth 4
  const TOVData& O = OVData;  // as the dump left it

  EXPECT_EQ(L[0], "Bar #2,  Idx bar=2");
  EXPECT_EQ(L[1], "Beats=4,  NumEighths=8");
  std::string Bass = "BassNotes=";
  for (int32_t e = 0; e < 8; ++e) Bass += "C 4, ";
  EXPECT_EQ(L[2], Bass);
  EXPECT_EQ(L[3], "FullBar Root chosen is: C , confidence=" + std::to_string(PercentRatio(O.XUltimateWinningRoot[0], 3)));
  EXPECT_EQ(O.XWinningRoot, 0);
  EXPECT_EQ(L[4], " ");
  EXPECT_EQ(L[5].rfind("FirstHalf Root chosen is: C , confidence=", 0), 0u);
  EXPECT_EQ(L[7].rfind("SecondHalf Root chosen is: C , confidence=", 0), 0u);
  EXPECT_EQ(L[9], "*** Chord Chosen based on overall root is ***" + O.WinningChord[2].Str() +
                      " , KordStrength[2] strength=" + std::to_string(O.KordStrength[2]));
  EXPECT_EQ(O.WinningChord[2].Str(), "C");
  EXPECT_EQ(L[11], "Inferred Second half bar strength based on same overall root AND EXT only=KordStrength[2]*2-KordStrength[0] " +
                       std::to_string(2 * O.KordStrength[2] - O.KordStrength[0]));
  EXPECT_EQ(L[17], "One chord strength=" + std::to_string(O.OneKordPerBarStrength) +
                       ",  two chord strength is TwoKordsPerBarstrength" + std::to_string(O.TwoKordsPerBarStrength));
  EXPECT_EQ(L[18], "% ratio odds of one chord vs 2 chords =" + RealToStr(O.KordRatioOneChordPerBarToTWO));
  EXPECT_EQ(L[20], O.BarHasTwoKords ? "**  TWO **** CHORDS PER BAR" : "one chord per bar");
  EXPECT_EQ(L[21], "BarHasTwoKordsMethod=" + std::to_string(O.BarHasTwoKordsMethod) + ":" +
                       O.BarHasTwoKordsMethodString.Str());

  // The comping lists: name, blank, value, ",  " per pitch class, then the sum.
  std::string Total = "CompingMODSBarTotal        ";
  int32_t Sum = 0;
  for (int32_t Pc = 0; Pc < 12; ++Pc) {
    Total += std::string(ModName[Pc]) + " " + HintToStr(O.CompingMODSBarTotal[Pc]) + ",  ";
    Sum += O.CompingMODSBarTotal[Pc];
  }
  EXPECT_GT(Sum, 0);
  EXPECT_EQ(L[28], Total + ", sum=" + std::to_string(Sum));
  EXPECT_EQ(L[34].rfind("CompingMODSINNERTotal C ", 0), 0u);
  EXPECT_EQ(L[34].substr(L[34].size() - 3), ",  ");
  EXPECT_EQ(L[42].rfind("CompingFramesFoundUNIQUESecondHalf C ", 0), 0u);
  EXPECT_EQ(L[43], " ");
  EXPECT_EQ(L[44].rfind("CompingFrame #0 :C ", 0), 0u);
  EXPECT_EQ(L[47].rfind("CompingFrame #3 :", 0), 0u);
  EXPECT_EQ(L[48], " ");
  EXPECT_EQ(L[49].rfind("CompingFrame #4 :", 0), 0u);
  EXPECT_EQ(L[52].rfind("CompingFrame #7 :", 0), 0u);
}

TEST_F(BarDump, TypingZeroIsTheBarBeforeBarOne) {
  MakeSong(2, 1);
  EXPECT_EQ(BarAnalysisDump("0").front(), "Bar #0,  Idx bar=0");
  EXPECT_EQ(BarAnalysisDump(" 1 ").front(), "Bar #1,  Idx bar=1");
}

TEST_F(BarDump, SixEighthsHaveOneBlankAmongTheirLinesBeforeEighthFour) {
  MakeSong(1, 0, 3);
  const std::vector<std::string> L = BarAnalysisDump("1");
  ASSERT_EQ(L.size(), 44u + 6u + 1u);
  EXPECT_EQ(L[1], "Beats=3,  NumEighths=6");
  const std::vector<std::string> Tail(L.begin() + 44, L.end());
  EXPECT_EQ(Tail[4], " ");
  for (size_t i = 0; i < Tail.size(); ++i) {
    if (i == 4) continue;
    EXPECT_EQ(Tail[i].rfind("CompingFrame #", 0), 0u) << i;
  }
}

TEST_F(BarDump, UnknownUnanalysedAndUntypeableBarsGetOneLine) {
  MakeSong(2, 0);
  EXPECT_EQ(BarAnalysisDump("77"), std::vector<std::string>{"Bar #77,  Idx bar= NOT FOUND"});
  EXPECT_EQ(BarAnalysisDump("-2147483648"), std::vector<std::string>{"Bar #-2147483648,  Idx bar= NOT FOUND"});
  S.Song->BarInfoClearOne(1);
  EXPECT_EQ(BarAnalysisDump("2"), std::vector<std::string>{"NO DATA CALCULATED YET For that  bar#2, Idx bar=1"});
  for (const char* Text : {"", "  ", "abc", "1.5", "2x", "+", "99999999999", "0x10"})
    EXPECT_EQ(BarAnalysisDump(Text), std::vector<std::string>{"Bar #" + std::string(Text) + " is not a whole number"})
        << "'" << Text << "'";
}

// Every value of the work record differs from every other, so a line that shows the wrong field,
// or a field in the wrong line, gives a text of its own.
TEST(RecognitionDump, EachLineShowsItsOwnValueOfTheWorkRecord) {
  InitKordStuff();
  SongKeyNum = 1;  // C major: D, F and A as they are
  const auto Record = std::make_unique<TOVData>();
  TOVData& O = *Record;
  O.XWinningRoot = 2;
  O.XUltimateWinningRoot[2] = 1;
  O.FirstHalf_WinningRoot = 5;
  O.FirstHalf_UltimateWinningRoot[5] = 2;
  O.SecondHalf_WinningRoot = 9;
  O.SecondHalf_UltimateWinningRoot[9] = 3;
  const char* Chords[5] = {"Dm7", "Em", "D", "F", "A7"};
  for (int K = 0; K < 5; ++K) {
    O.WinningChord[K].Assign(Chords[K]);
    O.KordStrength[K] = 300 + K + (K == 4);  // 300, 301, 302, 303, 305
  }
  O.OneKordPerBarStrength = 410;
  O.TwoKordsPerBarStrength = 420;
  O.KordRatioOneChordPerBarToTWO = 1.25;
  O.BassNoteMovement = 7;
  O.BarHasTwoKordsMethod = 6;
  O.BarHasTwoKordsMethodString.Assign("two roots");
  O.SpecialFirstHalfBarStrengthOfWholeBarChord = 250;
  O.SpecialRatioFirstHalfBarStrengthOfWholeBarChordToFirstHalfStrengthOfFirstHalfChord = 2.5;
  O.AppearanceOfBRatio = 0.75;
  O.DisAppearanceOfERatio = 4.0;
  for (int Pc = 0; Pc < 12; ++Pc) {
    O.CompingMODSBarTotal[Pc] = 95 + Pc;  // past 100 from B on
    O.CompingMODSFirstHalfTotal[Pc] = 20 + Pc;
    O.CompingMODSSecondHalfTotal[Pc] = 30 + Pc;
    O.CompingMODSINNERTotal[Pc] = 40 + Pc;
    O.CompingFramesFound[Pc] = 50 + Pc;
    O.CompingFramesFoundUNIQUE[Pc] = 60 + Pc;
    O.CompingFramesFoundUNIQUEFirstHalf[Pc] = 70 + Pc;
    O.CompingFramesFoundUNIQUESecondHalf[Pc] = 80 + Pc;
    for (int E = 0; E < 12; ++E) O.CompingMODS[E][Pc] = 200 + 12 * E + Pc;
  }
  O.NumRoots = 5;

  // Name, blank, value (marked past 100) and ",  " for each pitch class from Base + 0 up.
  const auto List = [](int Base) {
    static const char* const Names[12] = {"C", "C#", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
    std::string S;
    for (int Pc = 0; Pc < 12; ++Pc) S += std::string(Names[Pc]) + " " + (Base + Pc > 100 ? "* " : "") + std::to_string(Base + Pc) + ",  ";
    return S;
  };
  const auto Sum = [](int Base) { return ", sum=" + std::to_string(12 * Base + 66); };

  for (const bool Two : {false, true}) {
    SCOPED_TRACE(Two);
    O.BarHasTwoKords = Two;
    O.FirstHalfBarKordIsBestChoiceForWholeBar = !Two;
    const std::vector<std::string> Want = {
        "FullBar Root chosen is: D , confidence=33",  // 4
        " ",
        "FirstHalf Root chosen is: F , confidence=67",  // 6
        " ",
        "SecondHalf Root chosen is: A , confidence=100",  // 8
        " ",
        "*** Chord Chosen based on overall root is ***D , KordStrength[2] strength=302",  // 10
        "first half bar based on overall root only=Dm7 , KordStrength[0] strength=300",
        "Inferred Second half bar strength based on same overall root AND EXT only=KordStrength[2]*2-KordStrength[0] 304",
        " ",
        "second half bar based on overall root, maybe different ext only=KordStrength[1] Em , strength=301",  // 14
        " ",
        "*** first half bar based on FirstHalf root only=*** F , strength=KordStrength[3] 303",  // 16
        "*** second half bar based on SecondHalf root only=*** A7 , strength=KordStrength[4]305",
        "One chord strength=410,  two chord strength is TwoKordsPerBarstrength420",  // 18
        "% ratio odds of one chord vs 2 chords =1.25",
        "Bass Movement semitones=7",  // 20
        Two ? "**  TWO **** CHORDS PER BAR" : "one chord per bar",
        "BarHasTwoKordsMethod=6:two roots",
        " ",
        "Special, for first half bar, wholechord to firsthalfchord = 250/303  = 2.50",  // 24
        Two ? "FirstHalfBarKordIsBestChoiceForWholeBar=false, whole chord is better choice"
            : "FirstHalfBarKordIsBestChoiceForWholeBar=true, SO USING FIRST HALF CHORD",
        "AppearanceOfBRatio:=0.75",
        "DisAppearanceOfERatio:=4",
        " ",
        "CompingMODSBarTotal        " + List(95) + Sum(95),  // 29
        " ",
        "CompingMODSFirstHalfTotal " + List(20) + Sum(20),  // 31
        " ",
        "CompingMODSSecondHalfTotal " + List(30) + Sum(30),  // 33
        " ",
        "CompingMODSINNERTotal " + List(40),  // 35
        " ",
        "CompingFramesFound " + List(50),  // 37
        " ",
        "CompingFramesFoundUNIQUE " + List(60),  // 39
        " ",
        "CompingFramesFoundUNIQUEFirstHalf " + List(70),  // 41
        " ",
        "CompingFramesFoundUNIQUESecondHalf " + List(80),  // 43
        " ",
        "CompingFrame #0 :" + List(200) + Sum(200),  // 45
        "CompingFrame #1 :" + List(212) + Sum(212),
        "CompingFrame #2 :" + List(224) + Sum(224),
        "CompingFrame #3 :" + List(236) + Sum(236),
        " ",
        "CompingFrame #4 :" + List(248) + Sum(248),
    };
    const std::vector<std::string> Got = RecognitionDumpLines(O);
    ASSERT_EQ(Got.size(), Want.size());
    for (size_t I = 0; I < Want.size(); ++I) EXPECT_EQ(Got[I], Want[I]) << "line " << I + 4;
  }
}

TEST(BarDumpBeforeAnySong, AFreshTableHoldsNoBarToRecognise) {
  // Zeroed records carry bar number 0 and look analysed; they are no bars in use.
  InitKordStuff();
  ClearBarTableGlobals();
  EXPECT_EQ(FindIdx(0), 0);
  EXPECT_EQ(BarAnalysisDump("1"), std::vector<std::string>{"NO DATA CALCULATED YET For that  bar#1, Idx bar=0"});
}

TEST(BarDumpBeforeAnySong, FindIdxSearchesTheWholeTableForTheFirstMatch) {
  ClearBarTableGlobals();
  for (int32_t i = 0; i < BarInfoAryLen; ++i) BarInfoAry[i].BarNum = 5000 + i;
  BarInfoAry[7].BarNum = 3;
  BarInfoAry[9].BarNum = 3;
  BarInfoAry[MaxBarIdx].BarNum = -40;
  EXPECT_EQ(FindIdx(3), 7);
  EXPECT_EQ(FindIdx(-40), MaxBarIdx);
  EXPECT_EQ(FindIdx(5001), 1);
  EXPECT_EQ(FindIdx(4), -1);
  ClearBarTableGlobals();
}

}  // namespace
