#include "app/AnalysisSettings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/HostRestore.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

TEST(AnalysisSettingValues, ToleranceItemsAndTheirTolerancesFindEachOther) {
  struct TCase {
    int32_t Tag;
    double Tolerance;
  };
  const TCase Cases[] = {{2, 0.5}, {3, 1.0 / 3.0}, {4, 0.25}, {6, 1.0 / 6.0}, {8, 0.125}, {12, 1.0 / 12.0}, {0, 0.0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Tag);
    EXPECT_EQ(TempoBarQuantToleranceOfTag(C.Tag), C.Tolerance);
    EXPECT_EQ(TempoBarQuantToleranceTagOf(C.Tolerance), C.Tag);
  }
  // A tolerance no item shows (a fifth of a quarter) picks no item.
  EXPECT_EQ(TempoBarQuantToleranceTagOf(0.2), -1);
  EXPECT_EQ(TempoBarQuantToleranceOfTag(DefaultTempoBarQuantToleranceTag), 1.0 / 6.0);
}

TEST(AnalysisSettingValues, TrackingRangeItemsAndTheirMultipliersFindEachOther) {
  for (const int32_t Pct : TempoTrackRangePcts) {
    SCOPED_TRACE(Pct);
    EXPECT_EQ(TempoTrackRangePctOf(TempoTrackRangeMulOfPct(Pct)), Pct);
  }
  EXPECT_DOUBLE_EQ(TempoTrackRangeMulOfPct(8), 1.08);
  EXPECT_DOUBLE_EQ(TempoTrackRangeMulOfPct(50), 1.5);
  // Before any song the multiplier is 0, which no item shows.
  EXPECT_EQ(TempoTrackRangePctOf(0.0), -1);
  EXPECT_EQ(TempoTrackRangePctOf(1.12), -1);
}

TEST(AnalysisSettingValues, TempoStepsMoveTheMedianAndHoldTheSearchRangeInside30To300) {
  struct TCase {
    TTempoStep Step;
    double Median, Mul, Expected;
  };
  const TCase Cases[] = {
      {TTempoStep::Faster, 100.0, 1.08, 108.0},
      {TTempoStep::Faster, 280.0, 1.08, 300.0 / 1.08},  // 302.4 x 1.08 would pass 300
      {TTempoStep::Double, 100.0, 1.08, 200.0},
      {TTempoStep::Double, 150.0, 1.08, 300.0 / 1.08},
      {TTempoStep::Slower, 108.0, 1.08, 100.0},
      {TTempoStep::Slower, 30.0, 1.08, 32.4},
      {TTempoStep::Half, 100.0, 1.08, 50.0},
      {TTempoStep::Half, 50.0, 1.08, 32.4},             // 25 / 1.08 would pass under 30
      {TTempoStep::Faster, 200.0, 1.5, 200.0},          // 300 / 1.5: the range tops out at 300
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(C.Step) << " from " << C.Median << " x" << C.Mul);
    EXPECT_NEAR(SteppedMedianTempo(C.Step, C.Median, C.Mul), C.Expected, 1e-9);
  }
  EXPECT_NEAR(SteppedMedianTempo(TTempoStep::Faster, 280.0, 1.08), 277.78, 0.005);

  // From any range inside the bounds, the range searched afterwards is inside them too.
  for (const TTempoStep Step : {TTempoStep::Faster, TTempoStep::Slower, TTempoStep::Double, TTempoStep::Half}) {
    for (const int32_t Pct : TempoTrackRangePcts) {
      const double M = TempoTrackRangeMulOfPct(Pct);
      for (double Median = 30.0 * M; Median <= 300.0 / M; Median += 2.5) {
        const double T = SteppedMedianTempo(Step, Median, M);
        EXPECT_LE(T * M, TempoRangeCeiling + 1e-9);
        EXPECT_GE(T / M, TempoRangeFloor - 1e-9);
      }
    }
  }
}

TEST(AnalysisSettingValues, SearchRangeRoundsBothEndsHalvesToEven) {
  const TTempoSearchRange A = TempoSearchRange(108.0, 1.08);
  EXPECT_EQ(A.MinTempo, 100);
  EXPECT_EQ(A.MaxTempo, 117);  // 116.64
  const TTempoSearchRange B = TempoSearchRange(51.0, 1.5);
  EXPECT_EQ(B.MinTempo, 34);
  EXPECT_EQ(B.MaxTempo, 76);  // 76.5
  const TTempoSearchRange C = TempoSearchRange(45.0, 1.5);
  EXPECT_EQ(C.MaxTempo, 68);  // 67.5
}

TEST(MedianTempoRange, OpeningAndRedetectionBothSearch40To160) {
  // Clicks 17000 frames apart (155.6 quarter notes per minute) lie just inside the range the
  // median searches; a silent song has no interval to measure and gets the range's lowest tempo.
  struct TCase {
    const char* Name;
    int32_t Spacing;  // 0: silence
    double Median, Tolerance;
  };
  const TCase Cases[] = {{"clicks at 155.6", 17000, 44100 * 60.0 / 17000, 0.5}, {"silence", 0, 40.0, 0.0}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearBarTableGlobals();
    ClearTempoGlobals();
    AvgTempo_TempoTrackRangeMul = TempoTrackRangeMulOfPct(DefaultTempoTrackRangePct);
    TTempDir Dir;
    TAudioFixture Audio(44100, 1, 44100 * 16);
    for (int64_t Frame = 20000; C.Spacing > 0 && Frame < Audio.NumFrames(); Frame += C.Spacing)
      Audio.AddClick(Frame, 0.5f, 20);
    const std::string Path = Dir.File("clicks.wav");
    ASSERT_TRUE(WriteAudioFile(Path, Audio));
    TBeatMapStretch Song;
    ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
    AnalyseSongOnsetsAndTempo(Song);
    EXPECT_NEAR(MedianTempo, C.Median, C.Tolerance);
    MedianTempo = 0;
    RedetectOnsetsAndRelayGrid(Song);
    EXPECT_NEAR(MedianTempo, C.Median, C.Tolerance);
  }
  ClearBarTableGlobals();
  ClearTempoGlobals();
}

int32_t UserBarlineCount() {
  int32_t N = 0;
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) N += BarInfoAry[B].IsGBL;
  return N;
}

// A drum song at 120 BPM, opened as a song is: onsets, median tempo, tempo map and a grid.
class TempoSettingSong : public testing::Test {
 protected:
  void SetUp() override {
    ClearBarTableGlobals();
    ClearTempoGlobals();
    TAudioFixture Audio(44100, 1, 44100 * 20);
    Drums = AddDrumSong(Audio, 120.0, 88200 + 22050, 8, false);
    const std::string Path = Dir.File("song.wav");
    ASSERT_TRUE(WriteAudioFile(Path, Audio));
    ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
    SetUpSongTimeline(Song);
  }
  void TearDown() override {
    ClearBarTableGlobals();
    ClearTempoGlobals();
  }

  // The user drags the barline after bar one a little later.
  void MoveABarline() {
    const int32_t Idx = QVL_Bar1_BarIdx + 2;
    Song.BarInfoMoveBarline(Idx, BarInfoAry[Idx].EighthNoteSamp[0] + 2000);
    ASSERT_GT(UserBarlineCount(), 1);
  }

  TTempDir Dir;
  TDrumSong Drums;
  TBeatMapStretch Song;
};

TEST_F(TempoSettingSong, DoubleTempoRelaysTheGridFromBarOneAtTwiceTheTempo) {
  const double Median = MedianTempo;
  ASSERT_NEAR(Median, 120.0, 3.0);
  const int32_t Bar1Samp = QVL_Bar1Samp;
  const int32_t BarsBefore = BarInfoAryNumBars;
  MoveABarline();

  MedianTempo = SteppedMedianTempo(TTempoStep::Double, MedianTempo, AvgTempo_TempoTrackRangeMul);
  RetrackTempoAndRelayGrid(Song);

  EXPECT_NEAR(MedianTempo, 2 * Median, 1e-9);
  EXPECT_NEAR(AverageTempo, 240.0, 240.0 * 0.08);
  // Bar one stays; the user's barline is gone and the bars are half as long.
  EXPECT_EQ(QVL_Bar1Samp, Bar1Samp);
  EXPECT_EQ(BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0], Bar1Samp);
  EXPECT_EQ(UserBarlineCount(), 1);
  EXPECT_NEAR(BarInfoAryNumBars, 2 * BarsBefore, 3);
  EXPECT_NEAR(BarInfoAry[QVL_Bar1_BarIdx].BarDurSamps, 44100, 441);
}

TEST_F(TempoSettingSong, NewToleranceRetracksAtTheSameMedianAndDropsUserBarlines) {
  const double Median = MedianTempo;
  MoveABarline();
  Song.TempoBarQuantTolerance = TempoBarQuantToleranceOfTag(0);
  RetrackTempoAndRelayGrid(Song);
  EXPECT_EQ(MedianTempo, Median);
  EXPECT_NEAR(AverageTempo, 120.0, 3.0);
  EXPECT_EQ(UserBarlineCount(), 1);
  EXPECT_NEAR(BarInfoAry[QVL_Bar1_BarIdx].BarDurSamps, 88200, 882);
}

TEST_F(TempoSettingSong, RedetectingAtTheOtherSensitivityFindsTheOnsetsAgain) {
  const int32_t Cues3dB = Song.InWavFileNumCues;
  ASSERT_GT(Cues3dB, 8);
  MoveABarline();

  Song.CueDetectSensIs3dB = false;
  RedetectOnsetsAndRelayGrid(Song);
  const int32_t Cues6dB = Song.InWavFileNumCues;
  EXPECT_GT(Cues6dB, 8);
  EXPECT_LE(Cues6dB, Cues3dB);
  EXPECT_NEAR(MedianTempo, 120.0, 3.0);
  EXPECT_EQ(UserBarlineCount(), 1);

  // Back at 3 dB the first detection comes out again.
  Song.CueDetectSensIs3dB = true;
  RedetectOnsetsAndRelayGrid(Song);
  EXPECT_EQ(Song.InWavFileNumCues, Cues3dB);
}

}  // namespace
