// Fitting bars to onsets: grid scoring, the bar-one guess and the refinement of a bar's length.
#include <gtest/gtest.h>

#include <vector>

#include "SongTestSupport.h"

using namespace SongTest;

namespace {

class BarFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearBarTableGlobals();
    ClearTempoGlobals();
  }
};

std::unique_ptr<TBeatMapStretch> FitSong(uint32_t Frames, const std::vector<TCue>& Cues) {
  auto Song = MakeListSong(Frames, Cues);
  Song->SampsPerMinute = 44100 * 60.0;
  Song->SampsPerMs = 44.1;
  return Song;
}

TEST_F(BarFitTest, GridScoreCountsOnlyCuesNearAGridPoint) {
  // Closeness (1 - 2|r| / S)^2, counted from 0.5 on.
  const int32_t S = 24000;
  struct TCase {
    int32_t Offset;
    double Score;
  };
  const TCase Cases[] = {
      {0, 1.0},          // on the grid point
      {S / 8, 0.5625},   // an eighth of the spacing away counts
      {-S / 8, 0.5625},
      {S / 6, 0.0},      // (2/3)^2 = 0.444 does not
      {S / 4, 0.0},      // 0.25 does not
      {S / 2, 0.0},      // halfway: 0
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Offset);
    auto Song = FitSong(1000000, {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(10000), MakeCue(10000 + S + C.Offset)});
    EXPECT_DOUBLE_EQ(Song->ScoreASampSpacing(1, S, 4, 0), C.Score);
  }
}

TEST_F(BarFitTest, GridScoreKeepsTheBestCuePerPointUpToTheLastIteration) {
  const int32_t S = 24000;
  auto Song = FitSong(1000000, {MakeCue(10000), MakeCue(10000 + S + S / 8), MakeCue(10000 + S),
                                MakeCue(10000 + 2 * S), MakeCue(10000 + 3 * S - S / 8), MakeCue(10000 + 5 * S)});
  EXPECT_DOUBLE_EQ(Song->ScoreASampSpacing(0, S, 4, 0), 1.0 + 1.0 + 0.5625);
  EXPECT_DOUBLE_EQ(Song->ScoreASampSpacing(0, S, 5, 0), 1.0 + 1.0 + 0.5625 + 1.0);
  EXPECT_DOUBLE_EQ(Song->ScoreASampSpacing(0, S, 1, 0), 1.0);
  // No grid to lay, or no such start cue: nothing scores.
  EXPECT_EQ(Song->ScoreASampSpacing(0, 0, 4, 0), 0.0);
  EXPECT_EQ(Song->ScoreASampSpacing(6, S, 4, 0), 0.0);
}

TEST_F(BarFitTest, GridScoreBandRules) {
  const int32_t S = 24000;
  struct TCase {
    int16_t StartBand;
    int32_t MatchBand;
    double Score;  // cues of bands 0, 1, 2 and 3 on grid points 1 to 4
  };
  const TCase Cases[] = {
      {CUE_BAND_FULLRANGE, 0, 4.0}, {CUE_BAND_MID, 0, 4.0},
      {CUE_BAND_FULLRANGE, 1, 1.0}, {CUE_BAND_BASS, 1, 1.0}, {CUE_BAND_HI, 1, 1.0},
      {CUE_BAND_FULLRANGE, 2, 2.0}, {CUE_BAND_BASS, 2, 2.0}, {CUE_BAND_MID, 2, 1.0}, {CUE_BAND_HI, 2, 1.0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "start band " << C.StartBand << " rule " << C.MatchBand);
    auto Song = FitSong(1000000, {MakeCue(10000, C.StartBand), MakeCue(10000 + S, CUE_BAND_FULLRANGE),
                                  MakeCue(10000 + 2 * S, CUE_BAND_BASS), MakeCue(10000 + 3 * S, CUE_BAND_MID),
                                  MakeCue(10000 + 4 * S, CUE_BAND_HI)});
    EXPECT_DOUBLE_EQ(Song->ScoreASampSpacing(0, S, 4, C.MatchBand), C.Score);
  }
}

TEST_F(BarFitTest, BarOneIsTheEarliestBestScoringLowOrBroadbandCue) {
  AverageTempo = 120.0;
  const int32_t Bar = 88200;
  struct TCase {
    const char* Name;
    std::vector<TCue> Cues;
    int32_t Expected;
  };
  const auto Beat = [](int32_t Pos, int16_t Band) { return MakeCue(Pos, Band, 1000, 120.0); };
  const TCase Cases[] = {
      {"equal scores: the first candidate, which is not cue 1 here",
       {Beat(441, CUE_BAND_WAVSTART), Beat(20000, CUE_BAND_MID), Beat(30000, CUE_BAND_FULLRANGE),
        Beat(30000 + Bar, CUE_BAND_FULLRANGE), Beat(30000 + 2 * Bar, CUE_BAND_BASS), Beat(30000 + 3 * Bar, CUE_BAND_FULLRANGE),
        Beat(30000 + 4 * Bar, CUE_BAND_FULLRANGE), Beat(30000 + 5 * Bar, CUE_BAND_FULLRANGE)},
       30000},
      {"a later candidate that fits better",
       {Beat(441, CUE_BAND_WAVSTART), Beat(5000, CUE_BAND_FULLRANGE), Beat(30000, CUE_BAND_BASS),
        Beat(30000 + Bar, CUE_BAND_FULLRANGE), Beat(30000 + 2 * Bar, CUE_BAND_FULLRANGE)},
       30000},
      {"mid and high cues are no candidates",
       {Beat(441, CUE_BAND_WAVSTART), Beat(5000, CUE_BAND_FULLRANGE), Beat(30000, CUE_BAND_MID),
        Beat(5000 + Bar, CUE_BAND_HI), Beat(30000 + Bar, CUE_BAND_MID), Beat(5000 + 2 * Bar, CUE_BAND_BASS),
        Beat(30000 + 2 * Bar, CUE_BAND_MID), Beat(30000 + 3 * Bar, CUE_BAND_MID)},
       5000},
      {"only low and broadband cues count on a candidate's grid",
       {Beat(441, CUE_BAND_WAVSTART), Beat(5000, CUE_BAND_FULLRANGE), Beat(30000, CUE_BAND_BASS),
        Beat(5000 + Bar, CUE_BAND_MID), Beat(5000 + 2 * Bar, CUE_BAND_HI), Beat(5000 + 3 * Bar, CUE_BAND_MID),
        Beat(30000 + Bar, CUE_BAND_FULLRANGE)},
       30000},
      {"four barlines are scored: the fourth breaks a tie of three",
       {Beat(441, CUE_BAND_WAVSTART), Beat(5000, CUE_BAND_FULLRANGE), Beat(30000, CUE_BAND_FULLRANGE),
        Beat(5000 + Bar, CUE_BAND_FULLRANGE), Beat(30000 + Bar, CUE_BAND_FULLRANGE),
        Beat(5000 + 2 * Bar, CUE_BAND_FULLRANGE), Beat(30000 + 2 * Bar, CUE_BAND_FULLRANGE),
        Beat(5000 + 3 * Bar, CUE_BAND_FULLRANGE), Beat(30000 + 3 * Bar, CUE_BAND_FULLRANGE),
        Beat(30000 + 4 * Bar, CUE_BAND_FULLRANGE)},
       30000},
      {"nothing scores: cue 1, even when it is no candidate",
       {Beat(441, CUE_BAND_WAVSTART), Beat(10000, CUE_BAND_HI), Beat(20000, CUE_BAND_FULLRANGE)},
       10000},
      {"candidates end two average bars after cue 1",
       {Beat(441, CUE_BAND_WAVSTART), Beat(5000, CUE_BAND_FULLRANGE), Beat(5000 + Bar / 2, CUE_BAND_FULLRANGE),
        Beat(5000 + 2 * Bar, CUE_BAND_FULLRANGE), Beat(5000 + 3 * Bar, CUE_BAND_FULLRANGE),
        Beat(5000 + 4 * Bar, CUE_BAND_FULLRANGE), Beat(5000 + 5 * Bar, CUE_BAND_FULLRANGE), Beat(5000 + 6 * Bar, CUE_BAND_FULLRANGE)},
       5000},
      {"candidates end two average bars after cue 1, not after the song-start marker",
       {Beat(441, CUE_BAND_WAVSTART), Beat(30000, CUE_BAND_FULLRANGE), Beat(30000 + 2 * Bar - 1, CUE_BAND_FULLRANGE),
        Beat(30000 + 3 * Bar - 1, CUE_BAND_FULLRANGE), Beat(30000 + 4 * Bar - 1, CUE_BAND_FULLRANGE),
        Beat(30000 + 5 * Bar - 1, CUE_BAND_FULLRANGE), Beat(30000 + 6 * Bar - 1, CUE_BAND_FULLRANGE)},
       30000 + 2 * Bar - 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = FitSong(2000000, C.Cues);
    EXPECT_EQ(Song->GuessTheBarOneSample(), C.Expected);
  }
}

TEST_F(BarFitTest, BarOneOfASongWithoutOnsetsIsTheStart) {
  AverageTempo = 120.0;
  for (const std::vector<TCue>& Cues : {std::vector<TCue>{}, std::vector<TCue>{MakeCue(441, CUE_BAND_WAVSTART)}}) {
    auto Song = FitSong(44100, Cues);
    EXPECT_EQ(Song->GuessTheBarOneSample(), 0);
  }
}

TEST_F(BarFitTest, BarLengthMovesToTheCandidateThatFitsTheBeats) {
  // A 4/4 bar proposed at 88200 frames over beats every 22932 frames from the bar start. The cue
  // before the proposed barline is three beats in, shorter than a bar less a sixteenth (82688),
  // so the short candidate mirrors the long one: 84672, 86436, 88200, 89964, 91728. The long
  // candidate matches seven beats of two bars (its own barline is not scored).
  const int32_t Start = 44100, Beat = 22932;
  std::vector<TCue> Cues = {MakeCue(441, CUE_BAND_WAVSTART)};
  for (int32_t k = 0; k <= 12; ++k) Cues.push_back(MakeCue(Start + k * Beat));
  auto Song = FitSong(2000000, Cues);
  TBarDurCandidates Fit;
  ASSERT_TRUE(Song->ScoreBarDurCandidates(8, 1, Start, 88200, Fit));
  const int64_t Lengths[FBBD_NUM_CANDIDATES] = {84672, 86436, 88200, 89964, 91728};
  for (int c = 0; c < FBBD_NUM_CANDIDATES; ++c) EXPECT_EQ(Fit.Len[c], Lengths[c]) << c;
  // Cues lie exactly on beats 1 to 9 of the long candidate's grid: beat 4 is its own barline and
  // beat 9 lies past the two bars scored, so seven beats of closeness 1 count.
  EXPECT_EQ(Fit.Confidence[FBBD_HI_IDX], 7.0);
  for (int c = 0; c < FBBD_HI_IDX; ++c) EXPECT_LT(Fit.Confidence[c], 7.0) << c;
  EXPECT_EQ(Fit.Chosen, FBBD_HI_IDX);
  int32_t Len = 88200;
  Song->FindBestBarDur(8, 1, Start, Len);
  EXPECT_EQ(Len, 91728);
}

TEST_F(BarFitTest, BarLengthScoresTheCuesUpToTheFirstOnePastTwoLongBars) {
  // A 4/4 bar from frame 44100 proposed at 88200 frames, with a cue on its start, one 90000 frames
  // in (the long candidate, whose own barline is not scored; the short one mirrors it, 86400) and
  // one more near two long bars in. The cues scored end with the first one past the long
  // candidate's two bars, that one included: just past them it lies on beat 8 of the long grid,
  // which then fits best; half a long beat past them it lies beyond the two bars scored, nothing
  // scores and the proposal stays.
  const int32_t Start = 44100;
  struct TCase {
    const char* Name;
    int32_t Last;  // frames after the bar start
    int32_t Expected;
  };
  const TCase Cases[] = {
      {"just past two long bars", 180001, 90000},
      {"half a long beat past them", 191251, 88200},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = FitSong(2000000, {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(Start), MakeCue(Start + 90000),
                                  MakeCue(Start + C.Last)});
    int32_t Len = 88200;
    Song->FindBestBarDur(8, 1, Start, Len);
    EXPECT_EQ(Len, C.Expected);
  }
}

TEST_F(BarFitTest, BarLengthCandidatesAroundTheProposal) {
  // A 4/4 bar from frame 44100 proposed at 88200 frames: a sixteenth shorter is 82688, a
  // sixteenth longer 93712. Candidates 0 and 4 come from the cues on either side of the proposed
  // barline when they lie within those bounds, else from the mirror of the other or the bound; a
  // long candidate made up so is cut to end on the last frame. With no cue after the barline the
  // last cue is the short candidate, with none before it the first cue is the long one.
  const int32_t Start = 44100, P = 88200, Min = 82688, Max = 93712;
  const TCue Marker = MakeCue(441, CUE_BAND_WAVSTART);
  const auto At = [](int32_t Len) { return MakeCue(Start + Len); };  // a cue Len frames after the bar start
  struct TCase {
    const char* Name;
    std::vector<TCue> Cues;
    int64_t Lo, Hi;
    uint32_t Frames = 2000000;
  };
  const TCase Cases[] = {
      {"both cues within the bounds", {Marker, At(0), At(86000), At(90500)}, 86000, 90500},
      {"the early cue a little too early: the mirror of the late one", {Marker, At(0), At(81144), At(91000)},
       2 * P - 91000, 91000},
      {"the late cue a little too late: the mirror of the early one", {Marker, At(0), At(84000), At(95256)},
       84000, 2 * P - 84000},
      {"both a little outside: the bounds", {Marker, At(0), At(81144), At(95256)}, Min, Max},
      {"a cue exactly a sixteenth late is within", {Marker, At(0), At(86000), At(Max)}, 86000, Max},
      {"no cue after the barline: the mirror of the last cue", {Marker, At(0), At(86000)}, 86000, 2 * P - 86000},
      {"that mirror's barline is the last frame: it stays", {Marker, At(0), At(86000)}, 86000, 2 * P - 86000,
       Start + 2 * P - 86000 + 1},
      {"that mirror's barline would be the frame count: cut to the last frame", {Marker, At(0), At(86000)}, 86000,
       2 * P - 86000 - 1, Start + 2 * P - 86000},
      {"no cue in reach: the long bound, cut to the last frame", {Marker, At(0)}, Min, 91999, Start + 92000},
      {"a cue past the audio, as the merge's 10 ms can leave one, is not cut",
       {Marker, At(0), At(86000), At(90500)}, 86000, 90500, Start + 90400},
      {"the first cue after the barline is the long candidate", {At(90000), At(95000)}, 2 * P - 90000, 90000},
      {"the proposed barline on the first cue: that cue, at the proposal", {At(P), At(P + 5000)}, P, P},
      {"the first cue a little too late: the bounds", {At(Max + 1), At(Max + 5000)}, Min, Max},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = FitSong(C.Frames, C.Cues);
    TBarDurCandidates Fit;
    ASSERT_TRUE(Song->ScoreBarDurCandidates(8, 1, Start, P, Fit));
    EXPECT_EQ(Fit.Len[FBBD_LO_IDX], C.Lo);
    EXPECT_EQ(Fit.Len[FBBD_LO_INTERP_IDX], (C.Lo + P) / 2);
    EXPECT_EQ(Fit.Len[FBBD_MID_IDX], P);
    EXPECT_EQ(Fit.Len[FBBD_HI_INTERP_IDX], (C.Hi + P) / 2);
    EXPECT_EQ(Fit.Len[FBBD_HI_IDX], C.Hi);
  }
}

TEST_F(BarFitTest, ConfidenceSumsTheBeatsFromClosenessOneHalf) {
  // A 4/4 bar proposed at 88200 frames (beats of S = 22050): beat 1 exact, beat 2 a sixth of S
  // late (closeness 4/9, not counted), beat 3 an eighth of S late (0.5625, counted), beat 5 exact.
  const int32_t Start = 44100, S = 22050;
  auto Song = FitSong(2000000, {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(Start), MakeCue(Start + S),
                                MakeCue(Start + 2 * S + S / 6), MakeCue(Start + 3 * S + S / 8),
                                MakeCue(Start + 5 * S)});
  TBarDurCandidates Fit;
  ASSERT_TRUE(Song->ScoreBarDurCandidates(8, 1, Start, 4 * S, Fit));
  const double Beat3 = (1.0 - 2.0 * (S / 8) / S) * (1.0 - 2.0 * (S / 8) / S);
  EXPECT_DOUBLE_EQ(Fit.Confidence[FBBD_MID_IDX], 1.0 + Beat3 + 1.0);

  // Cues are measured from the bar start plus a whole number of frames: beats of 22051 frames
  // have a half-beat of 11025.5, taken as 11026, so a cue exactly on a beat lies 11025 frames
  // past that point and scores (11025 / 11025.5)^2, a little short of 1.
  const int32_t Odd = 22051;
  auto OddSong = FitSong(2000000, {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(Start), MakeCue(Start + Odd),
                                   MakeCue(Start + 5 * Odd)});
  ASSERT_TRUE(OddSong->ScoreBarDurCandidates(8, 1, Start, 4 * Odd, Fit));
  const double OnABeat = (11025 / 11025.5) * (11025 / 11025.5);
  EXPECT_DOUBLE_EQ(Fit.Confidence[FBBD_MID_IDX], 2 * OnABeat);
}

TEST_F(BarFitTest, BarLengthInEighthNoteBeats) {
  // 6/8: six eighth-note beats every 12000 frames; a proposal of 70000 moves to 72000.
  const int32_t Start = 30000;
  std::vector<TCue> Cues = {MakeCue(441, CUE_BAND_WAVSTART)};
  for (int32_t k = 0; k <= 20; ++k) Cues.push_back(MakeCue(Start + k * 12000));
  auto Song = FitSong(2000000, Cues);
  int32_t Len = 70000;
  Song->FindBestBarDur(6, 2, Start, Len);
  EXPECT_EQ(Len, 72000);
  // The same cues read as quarter-note beats of a 3/4 bar: three beats of 24000 frames.
  Len = 70000;
  Song->FindBestBarDur(6, 1, Start, Len);
  EXPECT_EQ(Len, 72000);
}

TEST_F(BarFitTest, BarLengthKeepsTheProposalWhenNothingScores) {
  struct TCase {
    const char* Name;
    std::vector<TCue> Cues;
    int32_t NumEighths, Start, Proposal;
  };
  const TCase Cases[] = {
      {"the last cue before the proposed barline, bar after cue 0",
       {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(1000)}, 8, 5000, 88200},
      {"no onsets", {}, 8, 5000, 88200},
      {"no eighths", {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(50000), MakeCue(94000)}, 0, 5000, 88200},
      {"more eighths than a bar holds", {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(50000), MakeCue(94000)}, 13, 5000, 88200},
      {"no length proposed", {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(50000)}, 8, 5000, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = FitSong(2000000, C.Cues);
    int32_t Len = C.Proposal;
    Song->FindBestBarDur(C.NumEighths, 1, C.Start, Len);
    EXPECT_EQ(Len, C.Proposal);
  }
}

TEST_F(BarFitTest, BarRunningPastTheAudioEndsAtTheLastFrame) {
  // Beats every 22550 frames from frame 10000 in a song of 100000 frames, the fourth a cue just
  // past the end, as the merge's 10 ms can leave one: a bar from 10000 fitted to them is 90200.
  const std::vector<TCue> Beats = {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(32550), MakeCue(55100),
                                   MakeCue(77650), MakeCue(100200)};
  const std::vector<TCue> Few = {MakeCue(441, CUE_BAND_WAVSTART), MakeCue(20000)};
  struct TCase {
    const char* Name;
    uint32_t Frames;
    const std::vector<TCue>& Cues;
    int32_t Start, Proposal, Expected;
  };
  const TCase Cases[] = {
      {"a barline past the end", 100000, Few, 50000, 60000, 49999},
      {"a barline on the frame count is at the end", 100000, Beats, 10000, 90000, 89999},
      {"a barline on the last frame is not: the bar is fitted", 100000, Beats, 10000, 89999, 90200},
      {"a bar starting on the last frame keeps one frame", 100000, Few, 99999, 500, 1},
      {"so does a bar of a song without frames", 0, Few, 0, 88200, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = FitSong(C.Frames, C.Cues);
    int32_t Len = C.Proposal;
    Song->FindBestBarDur(8, 1, C.Start, Len);
    EXPECT_EQ(Len, C.Expected);
  }
}

}  // namespace
