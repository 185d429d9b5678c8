// Moving, inserting and deleting single barlines on synthetic tables. The songs carry only the
// song-start onset, so bar fitting keeps every proposed length except at the end of the audio.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GridTestSupport.h"

using namespace GridTest;

namespace {

void MarkAllAnalysed() {
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) MarkAnalysed(B);
}

void ExpectEighthsEven(int32_t BarIdx, double L) {
  const TBarInfo& Bar = BarInfoAry[BarIdx];
  for (int32_t E = 1; E < Bar.NumEighths; ++E) {
    EXPECT_NEAR(Bar.EighthNoteSamp[E], Bar.EighthNoteSamp[0] + E * L, 1.0) << "bar " << BarIdx << " eighth " << E;
  }
}

TEST(BarlineMove, IndexZeroOrPastTheBarsChangesNothing) {
  auto Song = MakeSong(10 * Bar120);
  LayEvenBars(*Song, 6, Bar120, 1);
  MarkAllAnalysed();
  const TGridSnapshot Before;
  for (const int32_t Idx : {0, -3, 6, 7, MaxBarIdx}) {
    Song->BarInfoMoveBarline(Idx, 3000);
    EXPECT_TRUE(TGridSnapshot() == Before) << "index " << Idx;
  }
}

TEST(BarlineMove, LastBarlineRelaysToTheEndAtTheAgreeingEighth) {
  // Four bars; the song goes on for about four more.
  const uint32_t N = 717601;
  auto Song = MakeSong(N);
  LayEvenBars(*Song, 4, Bar120);
  MarkAllAnalysed();

  Song->BarInfoMoveBarline(3, 3 * Bar120 + 2000);

  // Bar 2 now ends at the moved barline, eighths 90200 / 8 apart.
  EXPECT_EQ(BarInfoAry[2].BarDurSamps, 90200);
  ExpectEighthsEven(2, 11275.0);
  // Bars 1 and 2 agree, so the new eighth is their average, 178400 / 16.
  const double E = 11150.0;
  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 266600);
  EXPECT_TRUE(BarInfoAry[3].IsGBL);
  ASSERT_EQ(BarInfoAryNumBars, 8);
  for (int32_t B = 3; B < 8; ++B) {
    SCOPED_TRACE(B);
    EXPECT_EQ(BarInfoAry[B].EighthNoteSamp[0], 266600 + (B - 3) * 89200);
    ExpectEighthsEven(B, E);
    EXPECT_EQ(BarInfoAry[B].BarNum, B);
    EXPECT_EQ(BarInfoAry[B].NumEighths, 8);
    EXPECT_FALSE(EighthAnalysed(B, 0));
    if (B > 3) {
      EXPECT_FALSE(BarInfoAry[B].IsGBL);
    }
    if (B < 7) {
      EXPECT_EQ(BarInfoAry[B].BarDurSamps, 89200);
    }
  }
  // Less than an eighth was left after the last bar: it is stretched to the last frame.
  EXPECT_EQ(EndOf(7), N - 1);
  EXPECT_TRUE(EighthAnalysed(1, 0));
  ExpectSoundGrid(*Song);
}

TEST(BarlineMove, NextBarlineUserSetKeepsItAndEverythingAfter) {
  auto Song = MakeSong(10 * Bar120);
  LayEvenBars(*Song, 6, Bar120);
  BarInfoAry[3].IsGBL = true;
  MarkAllAnalysed();

  Song->BarInfoMoveBarline(2, 2 * Bar120 - 3000);

  EXPECT_EQ(BarInfoAry[1].BarDurSamps, Bar120 - 3000);
  EXPECT_EQ(BarInfoAry[2].EighthNoteSamp[0], 2 * Bar120 - 3000);
  EXPECT_EQ(BarInfoAry[2].BarDurSamps, Bar120 + 3000);
  EXPECT_TRUE(BarInfoAry[2].IsGBL);
  ExpectEighthsEven(1, (Bar120 - 3000) / 8.0);
  ExpectEighthsEven(2, (Bar120 + 3000) / 8.0);
  EXPECT_FALSE(EighthAnalysed(1, 0));
  EXPECT_FALSE(EighthAnalysed(2, 5));
  for (const int32_t B : {0, 3, 4, 5}) {
    EXPECT_TRUE(EighthAnalysed(B, 0)) << B;
    EXPECT_EQ(BarInfoAry[B].EighthNoteSamp[0], B * Bar120) << B;
  }
  EXPECT_EQ(BarInfoAryNumBars, 6);
  ExpectSoundGrid(*Song);
}

TEST(BarlineMove, BarsUpToAUserSetBarlineFurtherAheadShareOneEighth) {
  for (const int32_t MiddleEighths : {8, 6}) {
    SCOPED_TRACE(MiddleEighths);
    auto Song = MakeSong(10 * Bar120);
    LayEvenBars(*Song, 8, Bar120);
    BarInfoAry[3].NumEighths = MiddleEighths;
    BarInfoAry[3].NumBeats = MiddleEighths;
    BarInfoAry[3].InvBeatSize = MiddleEighths == 6 ? 2 : 1;
    BarInfoAry[5].IsGBL = true;

    const int32_t S = 2 * Bar120 + 8820;
    Song->BarInfoMoveBarline(2, S);

    const double L = (5.0 * Bar120 - S) / (16 + MiddleEighths);
    int64_t At = S;
    for (int32_t B = 2; B < 5; ++B) {
      const TBarInfo& Bar = BarInfoAry[B];
      EXPECT_NEAR(Bar.EighthNoteSamp[0], At, 1.0) << B;
      EXPECT_EQ(Bar.BarDurSamps, std::nearbyint(Bar.NumEighths * L)) << B;
      ExpectEighthsEven(B, L);
      At += Bar.BarDurSamps;
    }
    EXPECT_NEAR(static_cast<double>(EndOf(4)), 5.0 * Bar120, 1.0);
    EXPECT_TRUE(BarInfoAry[2].IsGBL);
    EXPECT_FALSE(BarInfoAry[3].IsGBL);
    EXPECT_EQ(BarInfoAry[3].NumEighths, MiddleEighths);
    EXPECT_EQ(BarInfoAry[5].EighthNoteSamp[0], 5 * Bar120);
    EXPECT_TRUE(BarInfoAry[5].IsGBL);
    EXPECT_EQ(BarInfoAryNumBars, 8);
  }
}

TEST(BarlineMove, WithoutUserBarlinesAheadTheGridEndsWithTheLastBarLaidOut) {
  const uint32_t N = 10 * Bar120;
  auto Song = MakeSong(N);
  LayEvenBars(*Song, 10, Bar120);
  BarInfoAry[9].CSFlags |= 1;  // a part marker on a bar that falls out of use

  // Bar 2 becomes 118200 long; the bars from 3 on follow at its eighth.
  Song->BarInfoMoveBarline(3, 3 * Bar120 + 30000);

  ASSERT_EQ(BarInfoAryNumBars, 8);
  for (int32_t B = 3; B < 7; ++B) {
    EXPECT_EQ(BarInfoAry[B].EighthNoteSamp[0], 294600 + (B - 3) * 118200) << B;
    EXPECT_EQ(BarInfoAry[B].BarDurSamps, 118200) << B;
  }
  EXPECT_TRUE(BarInfoAry[3].IsGBL);
  EXPECT_FALSE(BarInfoAry[4].IsGBL);
  // The last bar is cut by the fit to end at the last frame.
  EXPECT_EQ(EndOf(7), N - 1);
  EXPECT_EQ(BarInfoAry[9].CSFlags, 1u);
  ExpectSoundGrid(*Song);
}

TEST(BarlineMove, MovingBarOnesBarlineMovesBarOne) {
  auto Song = MakeSong(10 * Bar120);
  LayEvenBars(*Song, 6, Bar120, 2);
  BarInfoAry[3].IsGBL = true;

  Song->BarInfoMoveBarline(2, 2 * Bar120 + 500);

  EXPECT_EQ(QVL_Bar1_BarIdx, 2);
  EXPECT_EQ(QVL_Bar1Samp, 2 * Bar120 + 500);
  ExpectSoundGrid(*Song);
}

TEST(BarlineMove, FramesOutsideTheNeighboursKeepTheBarsInOrder) {
  const struct {
    int32_t Idx, Samp, ExpectedStart;
  } Cases[] = {
      {3, 100, 2 * Bar120 + 1},              // before the previous barline
      {3, 2 * Bar120, 2 * Bar120 + 1},       // on it
      {3, 9 * Bar120, 5 * Bar120 - 1},       // past the user-set barline ahead
      {3, -5000, 2 * Bar120 + 1},
      {6, 50 * Bar120, 8 * Bar120 - 1},      // the last barline past the end of the audio
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "move " << C.Idx << " to " << C.Samp);
    auto Song = MakeSong(8 * Bar120);
    LayEvenBars(*Song, 7, Bar120);
    BarInfoAry[5].IsGBL = true;
    Song->BarInfoMoveBarline(C.Idx, C.Samp);
    EXPECT_EQ(BarInfoAry[C.Idx].EighthNoteSamp[0], C.ExpectedStart);
    ExpectSoundGrid(*Song);
  }
}

TEST(BarlineMove, ADeferredLoudnessPassLeavesTheNewBarsUnmeasuredUntilTheSongIsMeasured) {
  const auto LayAndMove = [](TBeatMapStretch::TLoudnessPass Loudness) {
    auto Song = MakeSong(10 * Bar120, 0.5f);
    LayEvenBars(*Song, 8, Bar120, 1);
    Song->CalcBarInfoRMS();
    Song->BarInfoMoveBarline(4, 4 * Bar120 + 3000, Loudness);
    return Song;
  };
  LayAndMove(TBeatMapStretch::TLoudnessPass::Run);
  const TGridSnapshot Measured;
  // The bar before the barline and every bar after it are laid anew.
  for (int32_t B = 3; B < BarInfoAryNumBars; ++B) EXPECT_DOUBLE_EQ(BarInfoAry[B].AnalysisFrame[0].RMS, 0.5) << B;

  auto Song = LayAndMove(TBeatMapStretch::TLoudnessPass::Deferred);
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
    for (int32_t E = 0; E < 8; ++E) EXPECT_EQ(BarInfoAry[B].AnalysisFrame[E].RMS, B < 3 ? 0.5 : 0.0) << B << " " << E;
  }
  Song->CalcBarInfoRMS();
  EXPECT_TRUE(TGridSnapshot() == Measured);
}

TEST(BarlineEditLimit, FullTableTakesNoFurtherBar) {
  const uint32_t N = MaxBarsInUse * 1000 + 500000;
  auto Song = MakeSong(N);
  LayEvenBars(*Song, MaxBarsInUse, 1000);
  const TGridSnapshot Before;

  Song->BarInfoInsertBarline(10, 10 * 1000 + 500);
  EXPECT_TRUE(TGridSnapshot() == Before);

  // The last barline moved: no bar is appended, the last bar reaches to the end instead.
  Song->BarInfoMoveBarline(MaxBarsInUse - 1, (MaxBarsInUse - 1) * 1000 + 100);
  EXPECT_EQ(BarInfoAryNumBars, MaxBarsInUse);
  EXPECT_EQ(EndOf(MaxBarsInUse - 1), N - 1);

  // A barline with no user-set barline ahead re-lays the rest without passing the limit.
  Song->BarInfoMoveBarline(1990, 1990 * 1000 - 200);
  EXPECT_EQ(BarInfoAryNumBars, MaxBarsInUse);
  ExpectSoundGrid(*Song);
}

TEST(BarlineInsert, SplitInsideTheGrid) {
  auto Song = MakeSong(8 * Bar120, 0.5f);
  LayEvenBars(*Song, 6, Bar120, 1);
  MarkAllAnalysed();
  TBarInfo& Bar = BarInfoAry[2];
  Bar.HalfBarChordStr[0].Assign("Am");
  Bar.HalfBarTChord[0] = TChord{10, 2, 0, 0, 0};
  Bar.CSFlags |= CSF_LockFirstHalf;
  Bar.HalfBarChordStr[1].Assign("E7");
  Bar.HalfBarChordStrBack[1].Assign("old");
  BarInfoAry[3].CSFlags |= 2;  // part marker of the bar after the split

  const int32_t S = 2 * Bar120 + 30000;
  Song->BarInfoInsertBarline(2, S);

  ASSERT_EQ(BarInfoAryNumBars, 7);
  EXPECT_EQ(Bar.BarDurSamps, 30000);
  EXPECT_TRUE(Bar.IsGBL);
  ExpectEighthsEven(2, 30000 / 8.0);
  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "Am");
  EXPECT_EQ(Bar.HalfBarTChord[0], (TChord{10, 2, 0, 0, 0}));
  EXPECT_TRUE(Bar.HalfBarChordStr[1].Empty());
  EXPECT_EQ(Bar.HalfBarChordStrBack[1].Str(), "old");  // no back-up is taken

  const TBarInfo& New = BarInfoAry[3];
  EXPECT_EQ(New.EighthNoteSamp[0], S);
  EXPECT_EQ(New.BarDurSamps, Bar120 - 30000);
  EXPECT_EQ(New.BarNum, 2);
  EXPECT_EQ(New.NumEighths, 8);
  EXPECT_TRUE(New.IsGBL);
  ExpectEighthsEven(3, (Bar120 - 30000) / 8.0);

  // The bar that followed the split moved up with its number and flags, and is now user-set.
  EXPECT_EQ(BarInfoAry[4].EighthNoteSamp[0], 3 * Bar120);
  EXPECT_EQ(BarInfoAry[4].BarNum, 3);
  EXPECT_EQ(BarInfoAry[4].CSFlags, 2u);
  EXPECT_TRUE(BarInfoAry[4].IsGBL);
  EXPECT_TRUE(EighthAnalysed(4, 0));

  // Every eighth of both changed bars waits for analysis again, the first one included, and
  // their loudness is measured afresh.
  for (const int32_t B : {2, 3}) {
    for (int32_t E = 0; E < 8; ++E) {
      EXPECT_FALSE(EighthAnalysed(B, E)) << B << " " << E;
      EXPECT_DOUBLE_EQ(BarInfoAry[B].AnalysisFrame[E].RMS, 0.5) << B << " " << E;
    }
  }
  ExpectSoundGrid(*Song);
}

TEST(BarlineInsert, SplitTheLastBar) {
  auto Song = MakeSong(8 * Bar120);
  LayBars(*Song, {0, 66150, 132300, 198450}, 264600, 1, 6);

  Song->BarInfoInsertBarline(3, 198450 + 20000);

  ASSERT_EQ(BarInfoAryNumBars, 5);
  const TBarInfo& New = BarInfoAry[4];
  EXPECT_EQ(New.EighthNoteSamp[0], 218450);
  EXPECT_EQ(EndOf(4), 264600);
  EXPECT_EQ(New.BarNum, 3);
  EXPECT_EQ(New.NumEighths, 6);
  EXPECT_EQ(New.NumBeats, 3);
  ExpectSoundGrid(*Song);
}

TEST(BarlineInsert, SplitBeforeBarOneKeepsBarOneWhereItIs) {
  for (const int32_t Split : {0, 1}) {
    SCOPED_TRACE(Split);
    auto Song = MakeSong(8 * Bar120);
    LayEvenBars(*Song, 5, Bar120, 2);
    Song->BarInfoInsertBarline(Split, Split * Bar120 + 40000);
    EXPECT_EQ(BarInfoAryNumBars, 6);
    EXPECT_EQ(QVL_Bar1_BarIdx, 3);
    EXPECT_EQ(QVL_Bar1Samp, 2 * Bar120);
    ExpectSoundGrid(*Song);
  }
}

TEST(BarlineInsert, FrameOutsideTheBarOrNoBarChangesNothing) {
  auto Song = MakeSong(8 * Bar120);
  LayEvenBars(*Song, 4, Bar120);
  const TGridSnapshot Before;
  for (const int32_t S : {Bar120, 2 * Bar120, 3 * Bar120 + 5, -1}) {
    Song->BarInfoInsertBarline(1, S);
    EXPECT_TRUE(TGridSnapshot() == Before) << S;
  }
  BarInfoAryNumBars = 0;
  Song->BarInfoInsertBarline(0, 100);
  EXPECT_EQ(BarInfoAryNumBars, 0);
}

TEST(BarlineInsert, NoBarlineAfterTheEndOfTheAudio) {
  // The last bar reaches past the end of the audio; the part beyond it takes no barline.
  auto Song = MakeSong(3 * Bar120);
  LayBars(*Song, {0, Bar120, 2 * Bar120}, 3 * Bar120 + 50000);
  const TGridSnapshot Before;
  Song->BarInfoInsertBarline(2, 3 * Bar120 + 1000);
  EXPECT_TRUE(TGridSnapshot() == Before);
  Song->BarInfoInsertBarline(2, 3 * Bar120 - 1);
  EXPECT_EQ(BarInfoAryNumBars, 4);
  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 3 * Bar120 - 1);
}

TEST(BarlineDelete, MergeInsideTheGrid) {
  auto Song = MakeSong(8 * Bar120, 0.5f);
  LayEvenBars(*Song, 6, Bar120, 1);
  MarkAllAnalysed();
  BarInfoAry[2].BarChordStr.Assign("F");
  BarInfoAry[2].CSFlags |= CSF_LockWholeBar;
  BarInfoAry[2].HalfBarChordStr[1].Assign("C");

  Song->BarInfoDeleteBarline(3);

  ASSERT_EQ(BarInfoAryNumBars, 5);
  const TBarInfo& Merged = BarInfoAry[2];
  EXPECT_EQ(Merged.BarDurSamps, 2 * Bar120);
  EXPECT_TRUE(Merged.IsGBL);
  ExpectEighthsEven(2, 2 * Bar120 / 8.0);
  EXPECT_EQ(Merged.BarChordStr.Str(), "F");
  EXPECT_TRUE(Merged.HalfBarChordStr[1].Empty());
  for (int32_t E = 0; E < 8; ++E) {
    EXPECT_FALSE(EighthAnalysed(2, E)) << E;
    EXPECT_DOUBLE_EQ(Merged.AnalysisFrame[E].RMS, 0.5) << E;
  }
  // The bars after it moved down a record, numbered one lower, the first of them user-set.
  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 4 * Bar120);
  EXPECT_EQ(BarInfoAry[3].BarNum, 2);
  EXPECT_TRUE(BarInfoAry[3].IsGBL);
  EXPECT_TRUE(EighthAnalysed(3, 0));
  EXPECT_EQ(BarInfoAry[4].EighthNoteSamp[0], 5 * Bar120);
  ExpectSoundGrid(*Song);
}

TEST(BarlineDelete, LastBarlineMergesAndNothingMoves) {
  auto Song = MakeSong(8 * Bar120);
  LayEvenBars(*Song, 4, Bar120);
  Song->BarInfoDeleteBarline(3);
  ASSERT_EQ(BarInfoAryNumBars, 3);
  EXPECT_EQ(BarInfoAry[2].BarDurSamps, 2 * Bar120);
  EXPECT_EQ(BarInfoAry[1].EighthNoteSamp[0], Bar120);
  // Indices past the bars become the last barline, below 1 the first one after bar 0.
  Song->BarInfoDeleteBarline(50);
  EXPECT_EQ(BarInfoAryNumBars, 2);
  EXPECT_EQ(BarInfoAry[1].BarDurSamps, 3 * Bar120);
  Song->BarInfoDeleteBarline(-4);
  EXPECT_EQ(BarInfoAryNumBars, 1);
  EXPECT_EQ(BarInfoAry[0].BarDurSamps, 4 * Bar120);
  ExpectSoundGrid(*Song);
}

TEST(BarlineDelete, FewerThanTwoBarsChangesNothing) {
  auto Song = MakeSong(2 * Bar120);
  LayEvenBars(*Song, 1, Bar120);
  const TGridSnapshot Before;
  for (const int32_t Idx : {0, 1, 5}) {
    Song->BarInfoDeleteBarline(Idx);
    EXPECT_TRUE(TGridSnapshot() == Before) << Idx;
  }
  BarInfoAryNumBars = 0;
  Song->BarInfoDeleteBarline(1);
  EXPECT_EQ(BarInfoAryNumBars, 0);
}

TEST(BarlineDelete, AtOrBeforeBarOneKeepsOneBarOne) {
  {
    // Bar one's own barline goes: the merged bar, which holds bar one's music, becomes bar one.
    auto Song = MakeSong(8 * Bar120);
    LayEvenBars(*Song, 5, Bar120, 2);
    TCue OnNewBar1{};
    OnNewBar1.SampIdx = Bar120 + 100;
    OnNewBar1.Band = CUE_BAND_FULLRANGE;
    TCue OnOldBar1 = OnNewBar1;
    OnOldBar1.SampIdx = 2 * Bar120;
    SetCues(*Song, {OnNewBar1, OnOldBar1});
    QVL_Bar1CueAryIdx = 2;
    Song->BarInfoDeleteBarline(2);
    EXPECT_EQ(QVL_Bar1_BarIdx, 1);
    EXPECT_EQ(QVL_Bar1Samp, Bar120);
    EXPECT_EQ(QVL_Bar1CueAryIdx, 1);
    EXPECT_EQ(BarInfoAry[2].BarNum, 1);
    ExpectSoundGrid(*Song);
  }
  {
    // An earlier barline goes: bar one moves down a record and keeps its frame.
    auto Song = MakeSong(8 * Bar120);
    LayEvenBars(*Song, 5, Bar120, 3);
    Song->BarInfoDeleteBarline(1);
    EXPECT_EQ(QVL_Bar1_BarIdx, 2);
    EXPECT_EQ(QVL_Bar1Samp, 3 * Bar120);
    ExpectSoundGrid(*Song);
  }
}

}  // namespace

namespace {

// Plays one reproducible sequence of random edits, checking the grid after each.
void RunRandomEdits(uint64_t Seed) {
  const auto Next = [&Seed](int64_t Lo, int64_t Hi) {
    Seed ^= Seed << 13;
    Seed ^= Seed >> 7;
    Seed ^= Seed << 17;
    return Lo + static_cast<int64_t>(Seed % static_cast<uint64_t>(Hi - Lo + 1));
  };
  const uint32_t N = 7 * Bar120 + 1234;
  auto Song = MakeSong(N, 0.1f);
  std::vector<TCue> Cues;
  for (int32_t K = 1; K * 21000 < static_cast<int32_t>(N); ++K) {
    TCue C{};
    C.SampIdx = K * 21000 + static_cast<int32_t>(Next(-800, 800));
    C.Band = static_cast<int16_t>(Next(0, 3));
    C.PeakAmp = 9000;
    C.Tempo = static_cast<double>(Next(90, 140));
    Cues.push_back(C);
  }
  SetCues(*Song, Cues);
  int32_t CueIdx = 0;
  Song->BarInfoCalcFull_New(Bar120 * 2, CueIdx, 4, 4);
  for (int Step = 0; Step < 150; ++Step) {
    const int64_t Op = Next(0, 9);
    const auto AnyIdx = [&] { return static_cast<int32_t>(Next(-2, BarInfoAryNumBars + 2)); };
    const auto AnySamp = [&] { return static_cast<int32_t>(Next(-20000, N + 20000)); };
    SCOPED_TRACE(testing::Message() << "step " << Step << " op " << Op);
    switch (Op) {
      case 0:
      case 1:
      case 2:
        Song->BarInfoMoveBarline(AnyIdx(), AnySamp());
        break;
      case 3:
      case 4: {
        const int32_t B = static_cast<int32_t>(Next(0, BarInfoAryNumBars - 1));
        const int32_t S = BarInfoAry[B].EighthNoteSamp[0] + static_cast<int32_t>(Next(-5, BarInfoAry[B].BarDurSamps + 5));
        Song->BarInfoInsertBarline(B, S);
        break;
      }
      case 5:
      case 6:
        Song->BarInfoDeleteBarline(AnyIdx());
        break;
      case 7: {
        static const int32_t Meters[][2] = {{4, 4}, {3, 4}, {6, 8}, {7, 8}, {12, 8}, {2, 4}};
        const auto& M = Meters[Next(0, 5)];
        const int32_t A = AnyIdx();
        Song->SetBarRangeTimeSig(M[0], M[1], A, A + static_cast<int32_t>(Next(-1, 4)));
        break;
      }
      case 8:
        Song->PruneBadBarlinesFromTheEnd();
        break;
      default: {
        static const int32_t Meters[][2] = {{4, 4}, {3, 4}, {6, 8}, {5, 8}};
        const auto& M = Meters[Next(0, 3)];
        Song->BarInfoCalcFull_New(AnySamp(), QVL_Bar1CueAryIdx, M[0], M[1]);
        break;
      }
    }
    ExpectSoundGrid(*Song, 8.0);
    if (testing::Test::HasFailure()) return;
  }
}

// Any sequence of edits, with frames and indices inside or outside what the callers keep to,
// leaves a grid the rest of the program can rely on.
TEST(BarlineEditSequence, RandomEditsKeepTheGridSound) {
  for (const uint64_t Seed : {0x2545F4914F6CDD1Dull, 0x9E3779B97F4A7C15ull, 0xD1B54A32D192ED03ull}) {
    SCOPED_TRACE(Seed);
    RunRandomEdits(Seed);
  }
}

}  // namespace
