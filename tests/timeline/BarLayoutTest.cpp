// The full bar-grid layout from bar one: backwards to the start of the audio, forwards to its end.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "GridTestSupport.h"
#include "SongTestSupport.h"
#include "common/SampleConversion.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"

using namespace GridTest;

namespace {

TEST(BarLayout, BarOneWithinTheFirst15msStartsAtFrameZero) {
  const uint32_t N = 8 * Bar120 + 5000;
  auto Song = MakeSong(N, 0.5f);
  BarInfoAry[1].IsGBL = true;  // left over from an earlier grid
  int32_t CueIdx = 5;

  Song->BarInfoCalcFull_New(600, CueIdx, 4, 4);

  EXPECT_EQ(CueIdx, 0);
  EXPECT_EQ(QVL_Bar1_BarIdx, 0);
  EXPECT_EQ(QVL_Bar1Samp, 0);
  ASSERT_EQ(BarInfoAryNumBars, 8);
  for (int32_t B = 0; B < 8; ++B) {
    SCOPED_TRACE(B);
    const TBarInfo& Bar = BarInfoAry[B];
    EXPECT_EQ(Bar.BarNum, B);
    EXPECT_EQ(Bar.NumEighths, 8);
    EXPECT_EQ(Bar.NumBeats, 4);
    EXPECT_EQ(Bar.InvBeatSize, 1);
    EXPECT_EQ(Bar.IsGBL, B == 0);
    for (int32_t E = 0; E < 8; ++E) EXPECT_EQ(Bar.EighthNoteSamp[E], B * Bar120 + E * Eighth120);
    if (B < 7) {
      EXPECT_EQ(Bar.BarDurSamps, Bar120);
    }
    // The move that finishes the layout measures the loudness.
    EXPECT_DOUBLE_EQ(Bar.AnalysisFrame[3].RMS, 0.5);
  }
  // Less than an eighth is left after bar 7: it reaches to the last frame.
  EXPECT_EQ(EndOf(7), N - 1);
  ExpectSoundGrid(*Song);
}

TEST(BarLayout, TheFirst15msEndAtFrame662) {
  // 15 ms at 44100 Hz is 661.5 frames, rounded half to even: 662 is the last frame inside.
  struct TCase {
    int32_t Bar1Samp;
    int32_t Bar1Idx, LaidAt;
  };
  for (const TCase& C : {TCase{662, 0, 0}, TCase{663, 1, 663}}) {
    SCOPED_TRACE(C.Bar1Samp);
    auto Song = MakeSong(8 * Bar120);
    int32_t CueIdx = 5;
    Song->BarInfoCalcFull_New(C.Bar1Samp, CueIdx, 4, 4);
    EXPECT_EQ(CueIdx, 0);
    EXPECT_EQ(QVL_Bar1_BarIdx, C.Bar1Idx);
    EXPECT_EQ(QVL_Bar1Samp, C.LaidAt);
    ExpectSoundGrid(*Song);
  }
}

TEST(BarLayout, BarOneTakesTheLengthFittedForTheBarAfterIt) {
  // Onsets that all claim 120 quarter notes per minute (88200-frame bars) on beats that are
  // 23000 frames apart from bar two on. Bar one is fitted from the proposal, the bar after it
  // from bar one's end; moving the barline after bar one to bar one's start plus the second
  // length gives bar one that length too.
  struct TCase {
    const char* Name;
    int32_t FirstBarBeat;  // beat spacing within bar one
    int32_t SecondBarStart;
  };
  const TCase Cases[] = {
      {"bar one on the proposed 22050 frames: only the bar after it moves to 92000", 22050, Bar120},
      {"bar one on 23000 frames too: bar one moves to 92000 first", 23000, 92000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = MakeSong(12 * 92000);
    std::vector<TCue> Cues;
    const auto Beat = [&](int32_t Pos) { Cues.push_back(SongTest::MakeCue(Pos, CUE_BAND_FULLRANGE, 10000, 120.0)); };
    for (int32_t K = 1; K < 4; ++K) Beat(K * C.FirstBarBeat);
    for (int32_t Pos = C.SecondBarStart; Pos < 12 * 92000; Pos += 23000) Beat(Pos);
    SetCues(*Song, Cues);
    int32_t CueIdx = 0;

    Song->BarInfoCalcFull_New(0, CueIdx, 4, 4);

    ASSERT_EQ(QVL_Bar1_BarIdx, 0);
    EXPECT_EQ(BarInfoAry[0].BarDurSamps, 92000);
    EXPECT_EQ(BarInfoAry[1].EighthNoteSamp[0], 92000);
    EXPECT_TRUE(BarInfoAry[0].IsGBL);
    EXPECT_FALSE(BarInfoAry[1].IsGBL);
    ExpectSoundGrid(*Song);
  }
}

TEST(BarLayout, BarsBeforeBarOneFillBackwardsToFrameZero) {
  auto Song = MakeSong(10 * Bar120);
  int32_t CueIdx = 3;

  Song->BarInfoCalcFull_New(Bar120 * 3 / 2, CueIdx, 4, 4);

  EXPECT_EQ(CueIdx, 0);
  ASSERT_EQ(QVL_Bar1_BarIdx, 2);
  EXPECT_EQ(QVL_Bar1Samp, 132300);
  // Bar 1 (number -1) is a whole bar from half a bar in.
  EXPECT_EQ(BarInfoAry[1].BarNum, -1);
  EXPECT_EQ(BarInfoAry[1].EighthNoteSamp[0], 44100);
  EXPECT_EQ(BarInfoAry[1].BarDurSamps, Bar120);
  // Bar 0 (number -2) is half a bar from frame 0, its first eighths piled up there.
  const TBarInfo& First = BarInfoAry[0];
  EXPECT_EQ(First.BarNum, -2);
  EXPECT_EQ(First.BarDurSamps, Bar120 / 2);
  const int32_t Expected[8] = {0, 0, 0, 0, 0, 11025, 22050, 33075};
  for (int32_t E = 0; E < 8; ++E) EXPECT_EQ(First.EighthNoteSamp[E], Expected[E]) << E;
  EXPECT_FALSE(BarInfoAry[0].IsGBL);
  EXPECT_FALSE(BarInfoAry[1].IsGBL);
  EXPECT_TRUE(BarInfoAry[2].IsGBL);
  EXPECT_FALSE(BarInfoAry[3].IsGBL);
  EXPECT_EQ(BarInfoAry[3].EighthNoteSamp[0], 132300 + Bar120);
  ExpectSoundGrid(*Song);
}

TEST(BarLayout, EveryBarGetsTheMeter) {
  const struct {
    int32_t Num, Den, Eighths, Inv;
  } Cases[] = {{4, 4, 8, 1}, {3, 4, 6, 1}, {6, 8, 6, 2}, {7, 8, 7, 2}, {12, 8, 12, 2}, {2, 4, 4, 1}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Num << "/" << C.Den);
    auto Song = MakeSong(20 * Bar120);
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(Bar120 * 5 / 2, CueIdx, C.Num, C.Den);
    // A bar holds Num beats of 4/Den quarter notes at 120 quarter notes per minute.
    const int32_t Len = 22050 * 4 * C.Num / C.Den;
    for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
      EXPECT_EQ(BarInfoAry[B].NumEighths, C.Eighths) << B;
      EXPECT_EQ(BarInfoAry[B].InvBeatSize, C.Inv) << B;
      EXPECT_EQ(BarInfoAry[B].NumBeats, C.Num) << B;
      if (B > 0 && B + 1 < BarInfoAryNumBars) {
        EXPECT_EQ(BarInfoAry[B].BarDurSamps, Len) << B;
      }
    }
    ExpectSoundGrid(*Song);
  }
}

TEST(BarLayout, BarsFollowTheOnsetsRatherThanTheOnsetTempo) {
  // Quarter notes every 21168 frames (125 per minute) while every onset claims 120: fitting
  // bar one and the bar after it to the onsets gives 84672-frame bars, and the rest follow them.
  constexpr int32_t Quarter = 21168, Bar125 = 4 * Quarter;
  const uint32_t N = 20 * Bar125 + 1000;
  auto Song = MakeSong(N);
  std::vector<TCue> Cues;
  for (int32_t K = 1; K * Quarter < static_cast<int32_t>(N); ++K) {
    TCue C{};
    C.SampIdx = K * Quarter;
    C.Band = CUE_BAND_FULLRANGE;
    C.PeakAmp = 10000;
    C.Tempo = 120.0;
    Cues.push_back(C);
  }
  SetCues(*Song, Cues);
  int32_t CueIdx = 0;

  Song->BarInfoCalcFull_New(2 * Bar125, CueIdx, 4, 4);

  EXPECT_EQ(CueIdx, 8);
  EXPECT_EQ(QVL_Bar1_BarIdx, 2);
  ASSERT_GE(BarInfoAryNumBars, 19);
  for (int32_t B = 0; B + 1 < BarInfoAryNumBars; ++B) {
    EXPECT_EQ(BarInfoAry[B].EighthNoteSamp[0], B * Bar125) << B;
    EXPECT_EQ(BarInfoAry[B].BarDurSamps, Bar125) << B;
  }
  ExpectSoundGrid(*Song);
}

TEST(BarLayout, NeverMoreThan2000BarsBeforeOrAfterBarOne) {
  // 1764-frame bars (4/4 at 6000 quarter notes per minute) keep the song small.
  constexpr int32_t Len = 1764;
  {
    // Bar one 2500 bars in: only the 1998 bars nearest it are kept, the first reaching back to 0.
    const int32_t Bar1 = 2500 * Len;
    const uint32_t N = Bar1 + 20 * Len;
    auto Song = MakeSong(N);
    AverageTempo = 6000.0;
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(Bar1, CueIdx, 4, 4);
    EXPECT_EQ(BarInfoAryNumBars, MaxBarsInUse);
    EXPECT_EQ(QVL_Bar1_BarIdx, MaxBarsInUse - 2);
    EXPECT_EQ(QVL_Bar1Samp, Bar1);
    EXPECT_EQ(BarInfoAry[1].EighthNoteSamp[0], Bar1 - 1997 * Len);
    EXPECT_EQ(BarInfoAry[0].BarDurSamps, Bar1 - 1997 * Len);
    EXPECT_EQ(EndOf(MaxBarsInUse - 1), N - 1);
    ExpectSoundGrid(*Song);
  }
  {
    // Bar one at the start of a song of 2100 bars: the grid stops at 2000, the last bar
    // reaching to the end.
    const uint32_t N = 2100 * Len;
    auto Song = MakeSong(N);
    AverageTempo = 6000.0;
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(0, CueIdx, 4, 4);
    EXPECT_EQ(BarInfoAryNumBars, MaxBarsInUse);
    EXPECT_EQ(BarInfoAry[MaxBarsInUse - 2].EighthNoteSamp[0], (MaxBarsInUse - 2) * Len);
    EXPECT_EQ(EndOf(MaxBarsInUse - 1), N - 1);
    ExpectSoundGrid(*Song);
  }
}

TEST(BarLayout, BarOnePastTheEndIsClampedToTheLastFrame) {
  const uint32_t N = 5 * Bar120;
  for (const int32_t Bar1 : {static_cast<int32_t>(N), 10 * Bar120, 2147483000}) {
    SCOPED_TRACE(Bar1);
    auto Song = MakeSong(N);
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(Bar1, CueIdx, 4, 4);
    EXPECT_EQ(QVL_Bar1Samp, static_cast<int32_t>(N) - 1);
    ExpectSoundGrid(*Song);
    EXPECT_LT(BarInfoAryNumBars, 10);
  }
}

TEST(BarLayout, SongsWithoutUsableOnsetTempo) {
  {
    // A silent song keeps only the song-start onset: the layout starts from the song's tempo.
    auto Song = MakeSong(6 * Bar120);
    AverageTempo = 100.0;
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(Bar120, CueIdx, 4, 4);
    EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].BarDurSamps, 105840);
    ExpectSoundGrid(*Song);
  }
  {
    // An onset without a tempo of its own counts as no onset tempo.
    auto Song = MakeSong(6 * Bar120);
    TCue C{};
    C.SampIdx = 70000;
    C.Band = CUE_BAND_FULLRANGE;
    SetCues(*Song, {C});
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(0, CueIdx, 4, 4);
    EXPECT_EQ(BarInfoAry[0].BarDurSamps, Bar120);
    ExpectSoundGrid(*Song);
  }
  {
    // No tempo anywhere: 120.
    auto Song = MakeSong(6 * Bar120);
    AverageTempo = 0.0;
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(Bar120 * 3 / 2, CueIdx, 4, 4);
    EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].BarDurSamps, Bar120);
  }
}

TEST(BarLayout, TinySongsGiveAGridInsideTheAudio) {
  for (const uint32_t N : {0u, 1u, 2u, 500u, 11025u}) {
    SCOPED_TRACE(N);
    auto Song = MakeSong(N);
    int32_t CueIdx = 0;
    Song->BarInfoCalcFull_New(0, CueIdx, 4, 4);
    ExpectSoundGrid(*Song);
    EXPECT_LE(BarInfoAryNumBars, 2);
  }
}

TEST(BarLayout, ANewLayoutDropsTheOldUserBarlinesButKeepsLocks) {
  auto Song = MakeSong(10 * Bar120);
  int32_t CueIdx = 0;
  Song->BarInfoCalcFull_New(0, CueIdx, 4, 4);
  Song->BarInfoMoveBarline(4, 4 * Bar120 + 3000);
  BarInfoAry[6].BarChordStr.Assign("Bb");
  BarInfoAry[6].CSFlags |= CSF_LockWholeBar | 1;
  MarkAnalysed(6);

  Song->BarInfoCalcFull_New(Bar120, CueIdx, 4, 4);

  EXPECT_EQ(Song->BarInfoCountGBLs(), 1);
  EXPECT_TRUE(BarInfoAry[QVL_Bar1_BarIdx].IsGBL);
  EXPECT_EQ(BarInfoAry[6].BarChordStr.Str(), "Bb");
  EXPECT_EQ(BarInfoAry[6].CSFlags, CSF_LockWholeBar | 1u);
  EXPECT_FALSE(EighthAnalysed(6, 0));
  ExpectSoundGrid(*Song);
}

TEST(BarLayout, GridOfARecordedDrumSongLandsOnItsDownbeats) {
  // Sixteen bars of drums at 108 quarter notes per minute (98000-frame bars) after a pickup,
  // written to a file and opened the way the song opening does; the grid is laid from the
  // guessed bar one. Bar one and the bar after it are fitted to the onsets, and every later bar
  // follows their eighth, so each barline sits on its downbeat (within 2 ms).
  ClearBarTableGlobals();
  ClearTempoGlobals();
  TTempDir Dir;
  TAudioFixture Audio(Rate, 2, 57330 + 16 * 98000 + 30000);
  const TDrumSong Drums = AddDrumSong(Audio, 108, 57330, 16, true);
  const std::string Path = Dir.File("drums.wav");
  ASSERT_TRUE(WriteAudioFile(Path, Audio));
  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  Song.MakeMultiBandCueList();
  AvgTempo_TempoTrackRangeMul = 1.08;
  MedianTempo = Song.CalcMedianTempo(40, 160);
  AverageTempo = Song.CalcTempoMap_CueTempos(CheckedRoundToInt32(MedianTempo / 1.08),
                                             CheckedRoundToInt32(MedianTempo * 1.08));
  QVL_Bar1Samp = Song.GuessTheBarOneSample();

  Song.BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, 4, 4);

  ExpectSoundGrid(Song);
  ASSERT_GE(QVL_Bar1_BarIdx, 1);  // the pickup lies in a bar before bar one
  ASSERT_GE(BarInfoAryNumBars, QVL_Bar1_BarIdx + 16);
  for (int32_t K = 0; K < 16; ++K) {
    EXPECT_NEAR(BarInfoAry[QVL_Bar1_BarIdx + K].EighthNoteSamp[0], Drums.BarFrames[K], 0.002 * Rate) << "bar " << K;
  }
  EXPECT_NEAR(BarInfoAry[QVL_Bar1_BarIdx + 3].BarDurSamps, 98000, 0.005 * 98000);
}

}  // namespace
