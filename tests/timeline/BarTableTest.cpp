// The bar table's clears, lookups, numbering, meters, loudness and the figures derived from an
// edited grid, on synthetic tables.
#include <gtest/gtest.h>

#include <cmath>

#include "GridTestSupport.h"

using namespace GridTest;

namespace {

void SetChords(TBarInfo& Bar) {
  Bar.BarChordStr.Assign("Cmaj7");
  Bar.BarTChord = TChord{1, 5, 0, 0, 0};
  Bar.HalfBarChordStr[0].Assign("Dm");
  Bar.HalfBarTChord[0] = TChord{3, 2, 0, 0, 0};
  Bar.HalfBarChordStr[1].Assign("G7/B");
  Bar.HalfBarTChord[1] = TChord{8, 7, 12, 0, 0};
}

TEST(BarTableClear, ChordsOnlyKeepsLockedHalfAndBacksUpEveryText) {
  auto Song = MakeSong(Bar120 * 4);
  LayEvenBars(*Song, 4, Bar120);
  TBarInfo& Bar = BarInfoAry[2];
  SetChords(Bar);
  Bar.CSFlags |= CSF_LockFirstHalf | 2;  // locked first half, part marker 2
  Bar.IsGBL = true;
  MarkAnalysed(2);

  Song->BarInfoClearAll(false, true, false, false);

  EXPECT_EQ(Bar.HalfBarChordStr[0].Str(), "Dm");
  EXPECT_EQ(Bar.HalfBarTChord[0], (TChord{3, 2, 0, 0, 0}));
  EXPECT_TRUE(Bar.BarChordStr.Empty());
  EXPECT_EQ(Bar.BarTChord, TChord{});
  EXPECT_TRUE(Bar.HalfBarChordStr[1].Empty());
  EXPECT_EQ(Bar.HalfBarTChord[1], TChord{});
  EXPECT_EQ(Bar.BarChordStrBack.Str(), "Cmaj7");
  EXPECT_EQ(Bar.HalfBarChordStrBack[0].Str(), "Dm");
  EXPECT_EQ(Bar.HalfBarChordStrBack[1].Str(), "G7/B");
  // Nothing but the chords changed.
  EXPECT_TRUE(Bar.IsGBL);
  EXPECT_TRUE(EighthAnalysed(2, 0));
  EXPECT_EQ(Bar.CSFlags, CSF_LockFirstHalf | 2u);
  EXPECT_EQ(Bar.EighthNoteSamp[0], 2 * Bar120);
}

TEST(BarTableClear, EverythingClearsGridAndAnalysisButKeepsLengthFlagsAndLocks) {
  auto Song = MakeSong(Bar120 * 4);
  LayEvenBars(*Song, 4, Bar120, 1);
  TBarInfo& Bar = BarInfoAry[1];
  SetChords(Bar);
  Bar.CSFlags |= CSF_LockWholeBar;
  Bar.IsGBL = true;
  Bar.RowNum = 3;
  MarkAnalysed(1);
  // A record past the bars in use is cleared too.
  BarInfoAry[MaxBarIdx].IsGBL = true;
  BarInfoAry[MaxBarIdx].NumEighths = 6;

  Song->BarInfoClearAll(true, true, true, true);

  EXPECT_FALSE(Bar.IsGBL);
  EXPECT_FALSE(BarInfoAry[MaxBarIdx].IsGBL);
  EXPECT_EQ(BarInfoAry[MaxBarIdx].NumEighths, 0);
  EXPECT_EQ(Bar.BarChordStr.Str(), "Cmaj7");
  EXPECT_EQ(Bar.BarTChord, (TChord{1, 5, 0, 0, 0}));
  EXPECT_TRUE(Bar.HalfBarChordStr[0].Empty());
  for (int E = 0; E < MaxEighthsPerBar; ++E) {
    EXPECT_FALSE(EighthAnalysed(1, E));
    EXPECT_EQ(Bar.AnalysisFrame[E].LoudestChordNoteVel[7], -1);
    EXPECT_EQ(Bar.AnalysisFrame[E].RMS, 0.0);
    EXPECT_EQ(Bar.EighthNoteSamp[E], 0);
  }
  EXPECT_EQ(Bar.BarNum, 0);
  EXPECT_EQ(Bar.NumBeats, 0);
  EXPECT_EQ(Bar.NumEighths, 0);
  EXPECT_EQ(Bar.InvBeatSize, 0);
  EXPECT_EQ(Bar.BarDurSamps, Bar120);
  EXPECT_EQ(Bar.CSFlags, CSF_LockWholeBar | CSF_Bar1);
  EXPECT_EQ(Bar.RowNum, 3);
}

TEST(BarTableClear, ClearOneDropsAnalysisAndUnlockedChordsOnly) {
  auto Song = MakeSong(Bar120 * 4);
  LayEvenBars(*Song, 4, Bar120);
  TBarInfo& Bar = BarInfoAry[3];
  SetChords(Bar);
  Bar.CSFlags |= CSF_LockSecondHalf;
  Bar.IsGBL = true;
  MarkAnalysed(3);
  MarkAnalysed(2);

  Song->BarInfoClearOne(3);

  for (int E = 0; E < MaxEighthsPerBar; ++E) {
    EXPECT_FALSE(EighthAnalysed(3, E));
    EXPECT_EQ(Bar.AnalysisFrame[E].RMS, 0.0);
  }
  EXPECT_TRUE(Bar.BarChordStr.Empty());
  EXPECT_TRUE(Bar.HalfBarChordStr[0].Empty());
  EXPECT_EQ(Bar.HalfBarChordStr[1].Str(), "G7/B");
  EXPECT_EQ(Bar.HalfBarTChord[1], (TChord{8, 7, 12, 0, 0}));
  EXPECT_EQ(Bar.BarChordStrBack.Str(), "Cmaj7");
  EXPECT_EQ(Bar.HalfBarChordStrBack[0].Str(), "Dm");
  EXPECT_TRUE(Bar.IsGBL);
  EXPECT_EQ(Bar.EighthNoteSamp[4], 3 * Bar120 + 4 * Eighth120);
  EXPECT_EQ(Bar.BarDurSamps, Bar120);
  EXPECT_TRUE(EighthAnalysed(2, 0));  // its neighbour is untouched
}

TEST(BarTableLookup, CountGBLsCountsOnlyBarsInUse) {
  auto Song = MakeSong(Bar120 * 5);
  LayEvenBars(*Song, 5, Bar120);
  BarInfoAry[0].IsGBL = true;
  BarInfoAry[3].IsGBL = true;
  BarInfoAry[5].IsGBL = true;  // a record past the bars in use
  EXPECT_EQ(Song->BarInfoCountGBLs(), 2);
}

TEST(BarTableLookup, FindBarIdxOfSamp) {
  auto Song = MakeSong(Bar120 * 5);
  LayBars(*Song, {0, 1000, 5000, 9000}, 20000);
  const struct {
    int32_t Samp;
    int32_t Bar;
  } Cases[] = {{-50, 0}, {0, 0}, {999, 0}, {1000, 1}, {4999, 1}, {5000, 2},
               {9000, 3}, {19999, 3}, {20000, 3}, {10000000, 3}};
  for (const auto& C : Cases) {
    EXPECT_EQ(Song->BarInfoFindBarIdxOfSamp(C.Samp), C.Bar) << "frame " << C.Samp;
  }
}

TEST(BarTableBarOne, UpdateFlagsExactlyOneRecordAndKeepsOtherBits) {
  auto Song = MakeSong(Bar120 * 5);
  LayEvenBars(*Song, 5, Bar120, 1);
  BarInfoAry[1].CSFlags |= CSF_LockWholeBar;
  BarInfoAry[MaxBarIdx].CSFlags = CSF_Bar1;  // a stale flag past the bars in use

  Song->UpdateBar1IdxAndBar1Samp(3);

  EXPECT_EQ(QVL_Bar1_BarIdx, 3);
  EXPECT_EQ(QVL_Bar1Samp, 3 * Bar120);
  int Flagged = 0;
  for (const TBarInfo& Bar : BarInfoAry) Flagged += (Bar.CSFlags & CSF_Bar1) != 0;
  EXPECT_EQ(Flagged, 1);
  EXPECT_NE(BarInfoAry[3].CSFlags & CSF_Bar1, 0u);
  EXPECT_EQ(BarInfoAry[1].CSFlags, CSF_LockWholeBar);
}

TEST(BarTableBarOne, RenumberMakesTheBarBarOneAndFindsItsOnset) {
  auto Song = MakeSong(Bar120 * 6);
  LayEvenBars(*Song, 6, Bar120, 0);
  TCue OnBar2{};
  OnBar2.SampIdx = 2 * Bar120 + 300;
  OnBar2.Band = CUE_BAND_FULLRANGE;
  TCue Later{};
  Later.SampIdx = 4 * Bar120;
  Later.Band = CUE_BAND_FULLRANGE;
  SetCues(*Song, {OnBar2, Later});

  Song->BarInfoRenumberBars(2);

  for (int32_t B = 0; B < 6; ++B) EXPECT_EQ(BarInfoAry[B].BarNum, B - 2);
  EXPECT_EQ(QVL_Bar1_BarIdx, 2);
  EXPECT_EQ(QVL_Bar1Samp, 2 * Bar120);
  EXPECT_EQ(QVL_Bar1CueAryIdx, 1);
  ExpectSoundGrid(*Song);
}

TEST(BarTableBarOne, RenumberToAnIndexOutsideTheBarsKeepsTheNumbering) {
  auto Song = MakeSong(Bar120 * 4);
  LayEvenBars(*Song, 4, Bar120, 1);
  QVL_Bar1CueAryIdx = 7;
  for (const int32_t Idx : {4, -1, MaxBarIdx}) {
    Song->BarInfoRenumberBars(Idx);
    for (int32_t B = 0; B < 4; ++B) EXPECT_EQ(BarInfoAry[B].BarNum, B - 1) << "index " << Idx;
    EXPECT_EQ(QVL_Bar1_BarIdx, 1);
    EXPECT_EQ(QVL_Bar1CueAryIdx, 7);
  }
}

TEST(BarTableMeter, RangeTimeSigKeepsStartsAndLengthsAndRespacesTheEighths) {
  auto Song = MakeSong(Bar120 * 5, 0.5f);
  LayEvenBars(*Song, 5, Bar120);
  Song->CalcBarInfoRMS();
  BarInfoAry[2].HalfBarChordStr[0].Assign("Am");
  BarInfoAry[2].CSFlags |= CSF_LockFirstHalf;
  BarInfoAry[2].HalfBarChordStr[1].Assign("E");
  MarkAnalysed(1);
  MarkAnalysed(2);
  MarkAnalysed(3);

  Song->SetBarRangeTimeSig(6, 8, 1, 2);

  for (const int32_t B : {1, 2}) {
    const TBarInfo& Bar = BarInfoAry[B];
    SCOPED_TRACE(B);
    EXPECT_EQ(Bar.NumBeats, 6);
    EXPECT_EQ(Bar.NumEighths, 6);
    EXPECT_EQ(Bar.InvBeatSize, 2);
    EXPECT_EQ(Bar.EighthNoteSamp[0], B * Bar120);
    EXPECT_EQ(Bar.BarDurSamps, Bar120);
    for (int E = 1; E < 6; ++E) EXPECT_EQ(Bar.EighthNoteSamp[E], B * Bar120 + E * 14700);
    EXPECT_FALSE(EighthAnalysed(B, 0));
    // The loudness of the re-spaced eighths is measured again, not left at 0.
    for (int E = 0; E < 6; ++E) EXPECT_DOUBLE_EQ(Bar.AnalysisFrame[E].RMS, 0.5);
  }
  EXPECT_EQ(BarInfoAry[2].HalfBarChordStr[0].Str(), "Am");
  EXPECT_TRUE(BarInfoAry[2].HalfBarChordStr[1].Empty());
  EXPECT_EQ(BarInfoAry[3].NumEighths, 8);
  EXPECT_TRUE(EighthAnalysed(3, 0));
}

TEST(BarTableMeter, RangeTimeSigChangesOnlyBarsInUse) {
  auto Song = MakeSong(Bar120 * 3);
  LayEvenBars(*Song, 3, Bar120);
  BarInfoAry[3].NumEighths = 8;
  BarInfoAry[MaxBarIdx].NumEighths = 8;

  Song->SetBarRangeTimeSig(3, 4, 2, MaxBarIdx);

  EXPECT_EQ(BarInfoAry[2].NumEighths, 6);
  EXPECT_EQ(BarInfoAry[3].NumEighths, 8);
  EXPECT_EQ(BarInfoAry[MaxBarIdx].NumEighths, 8);

  Song->SetBarRangeTimeSig(3, 4, 2, 1);  // an end before the start changes nothing
  EXPECT_EQ(BarInfoAry[1].NumEighths, 8);
}

TEST(BarTableMeter, EighthsOfABarReachingPastTheEndStayInsideTheAudio) {
  // The last bar may reach past the end of the audio. Its third eighth of 1199 / 6 frames would
  // lie at 999.5, which rounds to 1000, one past the last frame.
  auto Song = MakeSong(1000);
  LayBars(*Song, {0, 400}, 1599);
  Song->SetBarRangeTimeSig(3, 4, 1, 1);
  const int32_t Expected[6] = {400, 600, 800, 999, 999, 999};
  for (int E = 0; E < 6; ++E) EXPECT_EQ(BarInfoAry[1].EighthNoteSamp[E], Expected[E]) << E;
}

TEST(BarTableLoudness, EighthRmsSongRmsAndMaximum) {
  const uint32_t N = 3 * Bar120 + 5000;
  auto Song = MakeSong(N);
  // Bar 1's first eighth at 0.8, the rest of bar 1 at -0.4, everything else silent.
  for (int32_t S = Bar120; S < 2 * Bar120; ++S) Song->PAudioAryMonoFloat[S] = S < Bar120 + Eighth120 ? 0.8f : -0.4f;
  LayEvenBars(*Song, 3, Bar120);
  MarkAnalysed(0);

  Song->CalcBarInfoRMS();

  EXPECT_NEAR(BarInfoAry[1].AnalysisFrame[0].RMS, 0.8, 1e-6);
  for (int E = 1; E < 8; ++E) EXPECT_NEAR(BarInfoAry[1].AnalysisFrame[E].RMS, 0.4, 1e-6);
  EXPECT_EQ(BarInfoAry[0].AnalysisFrame[3].RMS, 0.0);
  EXPECT_NEAR(MaxRMS, 0.8, 1e-6);
  EXPECT_NEAR(InvMaxRMS, 1.0 / 0.8, 1e-5);
  const double Sum = Eighth120 * 0.8 * 0.8 + 7.0 * Eighth120 * 0.4 * 0.4;
  EXPECT_NEAR(SongRMS, std::sqrt(Sum / N), 1e-6);
}

TEST(BarTableLoudness, LastEighthEndingAtTheFrameCountKeepsItsValue) {
  auto Song = MakeSong(2 * Bar120, 0.25f);
  LayEvenBars(*Song, 2, Bar120);  // the last bar ends exactly at the frame count
  BarInfoAry[1].AnalysisFrame[7].RMS = 0.125;

  Song->CalcBarInfoRMS();

  EXPECT_NEAR(BarInfoAry[1].AnalysisFrame[6].RMS, 0.25, 1e-7);
  EXPECT_EQ(BarInfoAry[1].AnalysisFrame[7].RMS, 0.125);
}

TEST(BarTableLoudness, SilentEmptyAndMissingAudio) {
  {
    auto Song = MakeSong(2 * Bar120);
    LayEvenBars(*Song, 2, Bar120 - 10);
    Song->CalcBarInfoRMS();
    EXPECT_EQ(MaxRMS, 1e-10);
    EXPECT_EQ(SongRMS, 0.0);
    EXPECT_DOUBLE_EQ(InvMaxRMS, 1e10);
  }
  {
    // A song without frames has no loudness, not 0/0.
    auto Song = MakeSong(0);
    LayBars(*Song, {0, 0}, 0);
    Song->CalcBarInfoRMS();
    EXPECT_EQ(SongRMS, 0.0);
    EXPECT_EQ(MaxRMS, 1e-10);
  }
  {
    auto Song = MakeSong(2 * Bar120, 0.5f);
    LayEvenBars(*Song, 2, Bar120 - 10);
    std::free(Song->PAudioAryMonoFloat);
    Song->PAudioAryMonoFloat = nullptr;
    SongRMS = 7.0;
    BarInfoAry[0].AnalysisFrame[0].RMS = 3.0;
    Song->CalcBarInfoRMS();
    EXPECT_EQ(SongRMS, 7.0);
    EXPECT_EQ(BarInfoAry[0].AnalysisFrame[0].RMS, 3.0);
  }
}

TEST(BarTableTempo, AverageFromEditedBarlinesUsesInnerBarsWhenPlausible) {
  const struct {
    std::vector<int32_t> Lens;  // bar lengths in frames, 4/4
    double Expected;
  } Cases[] = {
      // Inner bars at 120 and 100 quarter notes per minute; the partial outer bars do not count.
      {{5000, Bar120, 105840, 3000}, 110.0},
      // An inner mean of 600 or more is implausible and leaves the tempo alone.
      {{5000, 17640, 17640, 3000}, 77.0},
      {{5000, 17641, 17641, 3000}, 8 * (Rate * 60.0) / (2.0 * 17641)},
      // So is one below 30.
      {{5000, 352800 * 2, 3000}, 77.0},
      // Two bars have no inner bar.
      {{Bar120, Bar120}, 77.0},
  };
  for (const auto& C : Cases) {
    auto Song = MakeSong(2000000);
    std::vector<int32_t> Starts;
    int32_t At = 0;
    for (int32_t Len : C.Lens) {
      Starts.push_back(At);
      At += Len;
    }
    LayBars(*Song, Starts, At);
    AverageTempo = 77.0;
    EXPECT_DOUBLE_EQ(Song->CalcAvgTempoFromEditedBarlines(), C.Expected) << C.Lens.size() << " bars";
    EXPECT_DOUBLE_EQ(AverageTempo, C.Expected);
  }
}

// Normal 120 bars, then Fast bars of FastLen frames each; the song ends with the last of them.
std::vector<int32_t> FastTail(int32_t Normal, int32_t Fast, int32_t FastLen) {
  std::vector<int32_t> Starts;
  for (int32_t B = 0; B < Normal; ++B) Starts.push_back(B * Bar120);
  for (int32_t B = 0; B < Fast; ++B) Starts.push_back(Normal * Bar120 + B * FastLen);
  return Starts;
}

TEST(BarTablePrune, DropsFastBarsAtTheEndAndStretchesTheNewLastBar) {
  // Eight normal bars, then three bars far too short for the song's tempo. Each drop stretches
  // the new last bar to the end; at 5000, 10000 and 15000 frames it is still too fast.
  const auto Starts = FastTail(8, 3, 5000);
  const uint32_t N = 8 * Bar120 + 15000;
  auto Song = MakeSong(N, 0.5f);
  LayBars(*Song, Starts, N);
  for (int32_t B = 0; B < 11; ++B) MarkAnalysed(B);
  Song->BarInfoClearOne(7);  // the bar that becomes the last: its loudness was cleared

  EXPECT_TRUE(Song->PruneBadBarlinesFromTheEnd());

  EXPECT_EQ(BarInfoAryNumBars, 8);
  const TBarInfo& Last = BarInfoAry[7];
  EXPECT_EQ(Last.EighthNoteSamp[0], 7 * Bar120);
  EXPECT_EQ(Last.BarDurSamps, Bar120 + 15000);
  for (int E = 1; E < 8; ++E) EXPECT_EQ(Last.EighthNoteSamp[E], 7 * Bar120 + E * 12900);
  // The stretched bar's eighths are measured again; the last one ends at the frame count.
  for (int E = 0; E < 7; ++E) EXPECT_DOUBLE_EQ(Last.AnalysisFrame[E].RMS, 0.5);
  ExpectSoundGrid(*Song);
}

TEST(BarTablePrune, LimitsAndStops) {
  const struct {
    int32_t Normal, Fast;
    int32_t GblIdx;  // -1: none
    bool Result;
    int32_t BarsLeft;
  } Cases[] = {
      {4, 12, -1, true, 8},   // at most 8 bars go
      {1, 4, -1, true, 3},    // never fewer than 3
      {4, 4, 6, true, 7},     // a user-set bar stops it
      {6, 0, -1, false, 6},   // a last bar slower than twice the average tempo stays
      {0, 2, -1, false, 2},   // too few bars to prune
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Normal << " normal, " << C.Fast << " fast");
    const auto Starts = FastTail(C.Normal, C.Fast, 1000);
    const int32_t End = C.Fast > 0 ? Starts.back() + 1000 : Starts.back() + Bar120;
    auto Song = MakeSong(static_cast<uint32_t>(End));
    LayBars(*Song, Starts, End);
    if (C.GblIdx >= 0) BarInfoAry[C.GblIdx].IsGBL = true;
    EXPECT_EQ(Song->PruneBadBarlinesFromTheEnd(), C.Result);
    EXPECT_EQ(BarInfoAryNumBars, C.BarsLeft);
  }
}

TEST(BarTableEighthSpan, RunOfAgreeingBars) {
  auto Song = MakeSong(40 * Bar120);
  // Bar lengths; bars 0 and the last are outside every range.
  const std::vector<int32_t> Lens = {1000, 80000, 88000, 88400, 88200, 90000, 88000, 5000};
  std::vector<int32_t> Starts;
  int32_t At = 0;
  for (int32_t Len : Lens) {
    Starts.push_back(At);
    At += Len;
  }
  LayBars(*Song, Starts, At);
  // Bar 4's eighth is 11025; agreeing bars lie within 11025 x 22/24 .. 11025 x 26/24 per eighth.
  // Backward from 4: 4, 3, 2 agree, 1 (10000 per eighth) does not.
  EXPECT_DOUBLE_EQ(Song->CalcAvgEighthSpanOfABarRange(1, 4, false), (88200.0 + 88400 + 88000) / 24);
  // Forward from 2: 2..6 all agree (bar 5 at 11250 per eighth is inside the tolerance).
  EXPECT_DOUBLE_EQ(Song->CalcAvgEighthSpanOfABarRange(2, 6, true), (88000.0 + 88400 + 88200 + 90000 + 88000) / 40);
  // The range is clamped to bars 1..6: a start below 1 becomes 1 and walks forward from bar 1
  // (10000 per eighth), where bar 2 already disagrees.
  EXPECT_DOUBLE_EQ(Song->CalcAvgEighthSpanOfABarRange(-5, 50, true), 80000.0 / 8);
  EXPECT_DOUBLE_EQ(Song->CalcAvgEighthSpanOfABarRange(-5, 50, false), (88000.0 + 90000 + 88200 + 88400 + 88000) / 40);
  // An end before the start is the start alone.
  EXPECT_DOUBLE_EQ(Song->CalcAvgEighthSpanOfABarRange(5, 2, false), 90000.0 / 8);
}

TEST(BarTableEighthSpan, ToleranceEndsAreIncluded) {
  // Walking back from a 12000-frame eighth in 8ths the limits are exactly 11000 and 13000.
  const struct {
    int32_t Len1, Len2;
    double Expected;
  } Cases[] = {
      {104000, 88000, (104000.0 + 88000 + 96000) / 24},  // 13000 and 11000 agree
      {104000, 87992, 96000.0 / 8},                       // 10999 does not, and stops the walk
      {104008, 88000, (88000.0 + 96000) / 16},            // 13001 does not
  };
  for (const auto& C : Cases) {
    auto Song = MakeSong(40 * Bar120);
    const int32_t S2 = 100 + C.Len1, S3 = S2 + C.Len2, S4 = S3 + 96000;
    LayBars(*Song, {0, 100, S2, S3, S4}, S4 + 500);
    EXPECT_DOUBLE_EQ(Song->CalcAvgEighthSpanOfABarRange(1, 3, false), C.Expected) << C.Len1 << " " << C.Len2;
  }
}

TEST(BarTableEighthSpan, FewBarsGiveTheAverageTempoEighth) {
  auto Song = MakeSong(4 * Bar120);
  LayBars(*Song, {0, 50000}, 100000);
  AverageTempo = 100.0;
  EXPECT_DOUBLE_EQ(Song->CalcAvgEighthSpanOfABarRange(1, 1, false), Rate * 60.0 / 200.0);
}

}  // namespace
