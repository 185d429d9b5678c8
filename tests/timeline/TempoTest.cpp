// Tempo estimation on hand-made onset lists: the estimate at one cue, the song's median, and
// the tempo map with its average and bar-quantized correction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "SongTestSupport.h"
#include "support/RecordingProgress.h"

using namespace SongTest;

namespace {

class TempoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBarTableGlobals();
    ClearTempoGlobals();
  }
};

std::vector<TCue> EvenCues(int32_t Count, int32_t First, double Spacing) {
  std::vector<TCue> Cues;
  for (int32_t i = 0; i < Count; ++i) Cues.push_back(MakeCue(First + static_cast<int32_t>(std::nearbyint(i * Spacing))));
  return Cues;
}

// Cues on a steady beat, each pushed off it by a few frames in a fixed pattern.
std::vector<TCue> JitteredCues(int32_t Count, int32_t First, int32_t Spacing) {
  static constexpr int32_t Offsets[] = {0, 37, -21, 58, -44, 12, -63, 25, 49, -8, -30, 71, 3};
  std::vector<TCue> Cues;
  for (int32_t i = 0; i < Count; ++i) Cues.push_back(MakeCue(First + i * Spacing + Offsets[i % 13]));
  return Cues;
}

TEST_F(TempoTest, EstimateIsTheMeanOfTheMatchedIntervals) {
  struct TCase {
    int32_t Spacing;
    int32_t TestTempo;
    double Tempo;
  };
  // An exact interval scores low at its own test tempo (no error to divide by), so a
  // neighbouring test tempo wins; its matched intervals still average to the true spacing.
  for (const TCase& C : {TCase{22050, 119, 120.0}, TCase{26460, 99, 100.0}}) {
    SCOPED_TRACE(C.Spacing);
    auto Song = MakeListSong(2000000, EvenCues(40, 441, C.Spacing));
    double QuarterNote = 0;
    int32_t TestTempo = 0;
    EXPECT_EQ(Song->GuessTempo(39, 40, 160, QuarterNote, &TestTempo), C.Tempo);
    EXPECT_EQ(TestTempo, C.TestTempo);
    EXPECT_EQ(QuarterNote, C.Spacing);
    EXPECT_DOUBLE_EQ(Song->SampsPerMinute, 44100 * 60.0);
    EXPECT_DOUBLE_EQ(Song->SampsPerMs, 44.1);
  }
}

TEST_F(TempoTest, ChosenTestTempoDecidesWhichIntervalsAreAveraged) {
  // Six uneven cues. At test tempo 78 (a quarter note of 33923 frames, windows a sixth of that
  // wide) two intervals fall in the quarter-note window and one each in the half-note and
  // whole-note windows, all a little off; a rival such as 155 matches the half-note interval
  // almost exactly as a whole note. The window width and the note values' error weights decide
  // between them, and the estimate, the mean of the winner's matches in quarter notes, shows
  // which one won.
  const std::vector<int32_t> P = {0, 25726, 82113, 106940, 136571, 175222};
  std::vector<TCue> Cues;
  for (int32_t Pos : P) Cues.push_back(MakeCue(Pos));
  auto Song = MakeListSong(2000000, Cues);
  const double Quarters[] = {static_cast<double>(P[5] - P[4]), static_cast<double>(P[4] - P[3])};
  const double Half = P[5] - P[3];
  const double Whole = P[4] - P[0];
  const double Sum = Quarters[0] + Quarters[1] + 0.5 * Half + 0.25 * Whole;
  double QuarterNote = 0;
  int32_t TestTempo = 0;
  const double Tempo = Song->GuessTempo(5, 40, 160, QuarterNote, &TestTempo);
  EXPECT_EQ(TestTempo, 78);
  EXPECT_DOUBLE_EQ(QuarterNote, Sum / 4);
  EXPECT_DOUBLE_EQ(Tempo, 4 * 44100 * 60.0 / Sum);
}

TEST_F(TempoTest, EstimateFollowsTheSpacingOfItsOwnWindow) {
  // 40 cues at 120, then 40 at 100: the windows over either stretch see only that tempo.
  std::vector<TCue> Cues = EvenCues(40, 441, 22050);
  for (const TCue& C : EvenCues(40, Cues.back().SampIdx + 26460, 26460)) Cues.push_back(C);
  auto Song = MakeListSong(5000000, Cues);
  double QuarterNote = 0;
  EXPECT_DOUBLE_EQ(Song->GuessTempo(35, 40, 160, QuarterNote), 120.0);
  EXPECT_DOUBLE_EQ(Song->GuessTempo(79, 40, 160, QuarterNote), 100.0);
  // Early cues share the first full window of 32 cues.
  EXPECT_DOUBLE_EQ(Song->GuessTempo(3, 40, 160, QuarterNote), 120.0);
}

TEST_F(TempoTest, ShortListGivesEveryCueTheSameEstimate) {
  auto Song = MakeListSong(2000000, JitteredCues(20, 441, 24000));
  double QuarterNote = 0;
  const double First = Song->GuessTempo(0, 40, 160, QuarterNote);
  EXPECT_NEAR(First, 44100 * 60.0 / 24000, 0.5);
  for (int32_t i = 1; i < 20; ++i) EXPECT_EQ(Song->GuessTempo(i, 40, 160, QuarterNote), First) << i;
  EXPECT_EQ(Song->CalcMedianTempo(40, 160), First);
}

TEST_F(TempoTest, WithoutAMatchedIntervalTheChosenTestTempoIsTheEstimate) {
  struct TCase {
    const char* Name;
    std::vector<TCue> Cues;
    int32_t MinTempo, MaxTempo;
    double Expected;
  };
  const TCase Cases[] = {
      {"no cues", {}, 40, 160, 40},
      {"one cue", {MakeCue(441)}, 40, 160, 40},
      {"cues too close for any tempo", {MakeCue(441), MakeCue(541), MakeCue(641)}, 40, 160, 40},
      {"an empty range is widened downwards", {MakeCue(441)}, 90, 90, 89},
      {"a range at or below 1 becomes 1..2", {MakeCue(441)}, 0, 1, 1},
      {"a range above 300 keeps its top", {MakeCue(441)}, 500, 400, 300},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = MakeListSong(2000000, C.Cues);
    double QuarterNote = 0;
    const double Tempo = Song->GuessTempo(0, C.MinTempo, C.MaxTempo, QuarterNote);
    EXPECT_EQ(Tempo, C.Expected);
    EXPECT_DOUBLE_EQ(QuarterNote, 44100 * 60.0 / C.Expected);
  }
}

TEST_F(TempoTest, MedianIsTheMiddleOfTheEstimatesFromCue31On) {
  // A slowly widening spacing gives every window its own estimate, so the index taken shows.
  // Of an even count the median is the upper of the two middle estimates.
  struct TCase {
    int32_t NumCues;
    size_t Median;  // index among the estimates in ascending order
  };
  const TCase Cases[] = {
      {40, 4},  // nine estimates at cues 31..39: the fifth smallest
      {41, 5},  // ten: the sixth smallest, not the fifth
      {33, 1},  // two: the larger
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.NumCues);
    std::vector<TCue> Cues;
    double Pos = 441, Spacing = 22050;
    for (int32_t i = 0; i < C.NumCues; ++i) {
      Cues.push_back(MakeCue(static_cast<int32_t>(Pos)));
      Pos += Spacing;
      Spacing += 60 + (i % 3) * 25;
    }
    auto Song = MakeListSong(5000000, Cues);
    std::vector<double> Estimates;
    for (int32_t k = 31; k < C.NumCues; ++k) {
      double QuarterNote;
      Estimates.push_back(Song->GuessTempo(k, 40, 160, QuarterNote));
    }
    std::sort(Estimates.begin(), Estimates.end());
    ASSERT_EQ(std::adjacent_find(Estimates.begin(), Estimates.end()), Estimates.end());

    TRecordingProgress2Level Progress;
    TProgress2LevelInstall Install(Progress);
    EXPECT_EQ(Song->CalcMedianTempo(40, 160), Estimates[C.Median]);

    using P = TProgressCall;
    const auto NumEstimates = static_cast<int32_t>(Estimates.size());
    std::vector<P> Expected = {{P::Open2, "Finding Median Tempo", NumEstimates}};
    for (int32_t k = 0; k < NumEstimates; ++k) Expected.push_back({P::Update2, "", k});
    Expected.push_back({P::Close2, "", 1});
    EXPECT_EQ(Progress.Calls, Expected);
  }
}

TEST_F(TempoTest, MedianProgressStepsInHundredths) {
  auto Song = MakeListSong(50000000, EvenCues(531, 441, 22050));
  TRecordingProgress2Level Progress;
  TProgress2LevelInstall Install(Progress);
  EXPECT_DOUBLE_EQ(Song->CalcMedianTempo(40, 160), 120.0);
  const std::vector<TProgressCall> Updates = Progress.OfKind(TProgressCall::Update2);
  ASSERT_EQ(Updates.size(), 100u);  // 500 estimates, one report every 5
  EXPECT_EQ(Updates[1].Value, 5);
  EXPECT_EQ(Updates.back().Value, 495);
  EXPECT_EQ(Progress.Calls.front().Value, 500);
}

TEST_F(TempoTest, AverageWeightsEachFirstPassTempoByItsSpan) {
  // Two cues 22050 frames apart at 120; the stretch before the first cue counts as no tempo.
  auto Song = MakeListSong(44100, {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(22491)});
  const double Average = Song->CalcTempoMap_CueTempos(111, 130);
  EXPECT_DOUBLE_EQ(Average, 120.0 * 43659 / 44100);
  EXPECT_EQ(AverageTempo, Average);
  EXPECT_EQ(Song->PCueAry[0].SampDur, 22050);
  EXPECT_EQ(Song->PCueAry[1].SampDur, 44100 - 22491);
  EXPECT_DOUBLE_EQ(Song->PCueAry[1].Tempo, 120.0);
}

TEST_F(TempoTest, CorrectionMeasuresWholeBarsAndCarriesTheLastCorrection) {
  // A jittered beat at 120 (quarter 22050, bar 88200), then a sparse tail whose cues lie more
  // than five bars apart, so no bar interval fits after the beat ends.
  std::vector<TCue> Cues = JitteredCues(40, 441, 22050);
  const int32_t LastBeat = 39;
  for (int32_t t = 1; t <= 4; ++t) Cues.push_back(MakeCue(Cues[LastBeat].SampIdx + t * 500000));
  auto Song = MakeListSong(Cues.back().SampIdx + 1000, Cues);
  ASSERT_DOUBLE_EQ(DefaultBarSizeInQuarterNotes, 4.0);
  Song->CalcTempoMap_CueTempos(111, 130);
  const int32_t N = Song->InWavFileNumCues;

  // Early cues are corrected from the later beats one to five bars away: their quarter note is
  // the mean of those intervals less whole bars, over four quarter notes.
  const TCue* P = Song->PCueAry;
  for (int32_t i = 1; i < 30; ++i) {
    EXPECT_NEAR(P[i].TempoQNDurInSamps, 22050, 30) << i;
    EXPECT_DOUBLE_EQ(P[i].Tempo, 44100 * 60.0 / P[i].TempoQNDurInSamps) << i;
  }
  // The last beat cue with a later cue a bar away is 35; after it nothing fits a bar.
  const TCue& LastCorrected = P[LastBeat - 4];
  for (int32_t i = LastBeat - 3; i < N - 1; ++i) {
    EXPECT_EQ(P[i].Tempo, LastCorrected.Tempo) << i;
    EXPECT_EQ(P[i].TempoQNDurInSamps, LastCorrected.TempoQNDurInSamps) << i;
  }
  // The last cue keeps its first-pass estimate.
  double QuarterNote;
  const double FirstPass = Song->GuessTempo(N - 1, 111, 130, QuarterNote);
  EXPECT_EQ(P[N - 1].Tempo, FirstPass);
  EXPECT_EQ(P[N - 1].TempoQNDurInSamps, QuarterNote);
}

TEST_F(TempoTest, CorrectionReducesEachMatchByWholeBarsOfTheFirstPassLength) {
  // 32 cues on an exact beat of 120 (so the last of them, cue 31, has a first-pass quarter of
  // 22050 frames and a 4/4 bar of b = 88200), then a few cues after it. Cue 31's bar window is b
  // plus or minus a sixth of a quarter; a later cue beyond the window moves it one bar on, at
  // most five bars out, and a cue inside counts as its distance less the bars moved. The bar is
  // the song's time signature's: in 3/4 it is b3 = 66150, and the mean match is over three
  // quarter notes. With cue 0 a frame late, cue 31's first pass is a fraction of a frame short of
  // 22050 (its 1-, 2- and 4-beat intervals are a frame short: 1.75 quarter-note frames less over
  // 89 intervals), and the whole bars taken off a match are rounded to whole frames.
  const int32_t b = 88200, b3 = 66150;
  struct TMatch {
    int32_t Dist, Bars;
  };
  struct TCase {
    const char* Name;
    std::vector<int32_t> After;  // distances from cue 31
    std::vector<TMatch> Matches;
    int32_t Numerator = 4;
    int32_t Cue0Late = 0;
    double Quarter = 22050.0;  // cue 31's first-pass quarter note
  };
  const TCase Cases[] = {
      {"one and two bars", {b + 300, 2 * b - 500}, {{b + 300, 0}, {2 * b - 500, 1}}},
      {"one bar per examined cue, so a cue three bars out comes too early",
       {3 * b + 500, 7 * b / 2, 4 * b - 700}, {{4 * b - 700, 3}}},
      {"five bars out is the farthest",
       {3 * b / 2, 5 * b / 2, 7 * b / 2, 9 * b / 2, 5 * b + 600, 11 * b / 2, 6 * b - 900}, {{5 * b + 600, 4}}},
      {"three-four: one and two bars of three quarter notes", {b3 + 300, 2 * b3 - 500},
       {{b3 + 300, 0}, {2 * b3 - 500, 1}}, 3},
      {"a first-pass quarter a fraction of a frame short", {b + 300, 2 * b - 500},
       {{b + 300, 0}, {2 * b - 500, 1}}, 4, 1, (89 * 22050 - 1.75) / 89},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<TCue> Cues = EvenCues(32, 441, 22050);
    Cues[0].SampIdx += C.Cue0Late;
    for (int32_t d : C.After) Cues.push_back(MakeCue(Cues[31].SampIdx + d));
    auto Song = MakeListSong(Cues.back().SampIdx + 100000, Cues);
    // Chosen after the song was made, which set it to 4/4.
    SetDefaultTimeSig(C.Numerator, 4);
    double FirstPass;
    Song->GuessTempo(31, 111, 130, FirstPass);
    ASSERT_DOUBLE_EQ(FirstPass, C.Quarter);
    Song->CalcTempoMap_CueTempos(111, 130);
    double Sum = 0;
    for (const TMatch& M : C.Matches) Sum += M.Dist - std::nearbyint(M.Bars * C.Quarter * C.Numerator);
    const double QuarterNote = Sum / (C.Matches.size() * C.Numerator);
    EXPECT_DOUBLE_EQ(Song->PCueAry[31].TempoQNDurInSamps, QuarterNote);
    EXPECT_DOUBLE_EQ(Song->PCueAry[31].Tempo, 44100 * 60.0 / QuarterNote);
  }
}

TEST_F(TempoTest, CorrectionOfAnExactBeatKeepsItsTempo) {
  auto Song = MakeListSong(2000000, EvenCues(40, 441, 22050));
  EXPECT_DOUBLE_EQ(Song->CalcTempoMap_CueTempos(111, 130), 120.0 * (2000000 - 441) / 2000000);
  for (int32_t i = 0; i < 40; ++i) {
    EXPECT_DOUBLE_EQ(Song->PCueAry[i].Tempo, 120.0) << i;
    EXPECT_DOUBLE_EQ(Song->PCueAry[i].TempoQNDurInSamps, 22050.0) << i;
  }
}

TEST_F(TempoTest, TempoMapReportsBothPasses) {
  auto Song = MakeListSong(2000000, EvenCues(50, 441, 22050));
  TRecordingProgress2Level Progress;
  TProgress2LevelInstall Install(Progress);
  Song->CalcTempoMap_CueTempos(111, 130);
  ASSERT_FALSE(Progress.Calls.empty());
  EXPECT_EQ(Progress.Calls.front(), (TProgressCall{TProgressCall::Open2, "Calculating Tempo Map", 50}));
  EXPECT_EQ(Progress.OfKind(TProgressCall::Caption2),
            std::vector<TProgressCall>{(TProgressCall{TProgressCall::Caption2, "Quantizing Tempo Map", 0})});
  EXPECT_EQ(Progress.OfKind(TProgressCall::Update2).size(), 50u + 49u);
  EXPECT_EQ(Progress.Calls.back(), (TProgressCall{TProgressCall::Close2, "", 1}));
}

TEST_F(TempoTest, SongsWithoutOnsetsStillGetFiniteTempos) {
  struct TCase {
    const char* Name;
    uint32_t Frames;
    std::vector<TCue> Cues;
  };
  const TCase Cases[] = {
      {"no audio, no cues", 0, {}},
      {"audio without cues", 44100, {}},
      {"only the start marker", 44100, {MakeCue(441, CUE_BAND_WAVSTART, 32767)}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = MakeListSong(C.Frames, C.Cues);
    const double Median = Song->CalcMedianTempo(40, 160);
    EXPECT_TRUE(std::isfinite(Median));
    EXPECT_GE(Median, 40);
    const double Average = Song->CalcTempoMap_CueTempos(static_cast<int32_t>(std::nearbyint(Median / 1.08)),
                                                        static_cast<int32_t>(std::nearbyint(Median * 1.08)));
    EXPECT_TRUE(std::isfinite(Average));
    EXPECT_GT(Average, 0);
    for (const TCue& Cue : SongCues(*Song)) {
      EXPECT_TRUE(std::isfinite(Cue.Tempo));
      EXPECT_TRUE(std::isfinite(Cue.TempoQNDurInSamps));
    }
  }
}

}  // namespace
