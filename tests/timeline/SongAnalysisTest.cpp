// The song opening's timeline steps on whole generated songs: read, onsets in four bands, the
// median tempo, the tempo map, the bar-one guess and the full grid.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SongTestSupport.h"

using namespace SongTest;

namespace {

class SongAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBarTableGlobals();
    ClearTempoGlobals();
  }
  TTempDir Dir;
};

// The steps in the order the song opening runs them, with its tempo-tracking range of 8 %.
int32_t OpenSong(TBeatMapStretch& Song) {
  Song.MakeMultiBandCueList();
  AvgTempo_TempoTrackRangeMul = 1.08;
  MedianTempo = Song.CalcMedianTempo(40, 160);
  AverageTempo = Song.CalcTempoMap_CueTempos(static_cast<int32_t>(std::nearbyint(MedianTempo / AvgTempo_TempoTrackRangeMul)),
                                             static_cast<int32_t>(std::nearbyint(MedianTempo * AvgTempo_TempoTrackRangeMul)));
  return Song.GuessTheBarOneSample();
}

TEST_F(SongAnalysisTest, DrumSongGivesItsTempoAndItsFirstDownbeatAsBarOne) {
  // Five bars of kick and bass on every first beat, snares on 2 and 4 and hi-hats on the
  // eighths, optionally after a two-eighth snare pickup.
  //
  // Why bar one is the first downbeat: the held bass note keeps the whole-range and low-band
  // envelopes up through each bar, so only the accented first beats (and the pickup, which
  // follows silence) give broadband or low-band onsets; the rest are mid- and high-band onsets.
  // Only those two bands are candidates, and a candidate scores how well the next four barlines
  // at its own tempo land on onsets of those bands. The first downbeat has four later downbeats
  // to land on (about 4.0); the second has only three before the song ends, the third two. The
  // pickup snares sit a quarter and an eighth of a bar before downbeats, closeness 0.25 (not
  // counted) and 0.5625, so at most 2.25.
  struct TCase {
    double Tempo;
    int32_t Channels;
    bool Pickup;
  };
  const TCase Cases[] = {{108, 2, false}, {108, 1, true}, {93, 1, false}, {125, 2, true}, {150, 1, false}, {70, 2, true}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Tempo << " BPM, " << C.Channels << " channels" << (C.Pickup ? ", pickup" : ""));
    const int64_t FirstBar = 44100;
    TAudioFixture Audio(44100, C.Channels, FirstBar + std::llround(5.5 * 4 * 44100 * 60 / C.Tempo));
    const TDrumSong Drums = AddDrumSong(Audio, C.Tempo, FirstBar, 5, C.Pickup);
    auto Song = ReadSong(Dir, Audio, "drums.wav");
    const int32_t Bar1 = OpenSong(*Song);

    EXPECT_NEAR(MedianTempo, C.Tempo, C.Tempo * 0.005);
    EXPECT_NEAR(Bar1, Drums.FirstBarFrame, 882);  // 20 ms
    EXPECT_TRUE(std::isfinite(AverageTempo));
  }
}

TEST_F(SongAnalysisTest, LongerDrumSongKeepsItsTempoEverywhere) {
  const double Tempo = 108;
  TAudioFixture Audio(44100, 2, 44100 * 40);
  AddDrumSong(Audio, Tempo, 44100, 16, false);
  auto Song = ReadSong(Dir, Audio, "drums16.wav");
  OpenSong(*Song);
  EXPECT_NEAR(MedianTempo, Tempo, Tempo * 0.005);
  EXPECT_NEAR(AverageTempo, Tempo, Tempo * 0.01);
  // Every cue between the first and the last bar has a bar-corrected tempo near the truth.
  for (int32_t i = 1; i + 8 < Song->InWavFileNumCues; ++i) EXPECT_NEAR(Song->PCueAry[i].Tempo, Tempo, Tempo * 0.01) << i;
}

TEST_F(SongAnalysisTest, DegenerateSongsGoThroughTheWholeOpeningWithFiniteValues) {
  struct TCase {
    const char* Name;
    int64_t Frames;
    bool Click;
  };
  const TCase Cases[] = {
      {"no frames", 0, false},         {"one frame", 1, false},         {"shorter than 10 ms", 300, false},
      {"30 ms", 1323, false},          {"45 ms", 1984, false},           {"two seconds of silence", 88200, false},
      {"one click in a second", 44100, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    ClearBarTableGlobals();
    TAudioFixture Audio(44100, 1, C.Frames);
    if (C.Click) Audio.AddClick(20000, 0.5f, 100);
    auto Song = ReadSong(Dir, Audio, std::string("degenerate") + std::to_string(C.Frames) + ".wav");
    const int32_t Bar1 = OpenSong(*Song);
    EXPECT_TRUE(std::isfinite(MedianTempo));
    EXPECT_GT(MedianTempo, 0);
    EXPECT_TRUE(std::isfinite(AverageTempo));
    EXPECT_GT(AverageTempo, 0);
    for (const TCue& Cue : SongCues(*Song)) EXPECT_TRUE(std::isfinite(Cue.Tempo));
    EXPECT_GE(Bar1, 0);

    Song->BarInfoCalcFull_New(Bar1, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
    EXPECT_GE(BarInfoAryNumBars, 1);
    EXPECT_LE(BarInfoAryNumBars, MaxBarsInUse);
  }
}

}  // namespace
