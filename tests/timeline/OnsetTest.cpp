// Onset detection: the envelope-rise detector on real audio, the band filters, the merge and
// pruning of the four lists, and the nearest-cue lookup.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "SongTestSupport.h"
#include "support/RecordingProgress.h"

using namespace SongTest;

namespace {

constexpr int32_t L = 441;    // 10 ms look-ahead at 44100 Hz
constexpr int32_t M = 1764;   // 40 ms minimum spacing at 44100 Hz

class OnsetTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearBarTableGlobals(); }
  TTempDir Dir;
};

bool HasCueNear(const PCueAr List, int32_t Count, int64_t Frame, int64_t Tolerance) {
  for (int32_t i = 0; i < Count; ++i)
    if (std::llabs(List[i].SampIdx - Frame) <= Tolerance) return true;
  return false;
}

TEST_F(OnsetTest, StepToAConstantGivesOneCueLookAheadBeforeTheRise) {
  const int32_t F = 20000;
  auto Song = ReadMonoSong(Dir, StepSamples(44100, F, 10000));
  // The envelope is 0 before F and 10000 from F on; frames F - L .. F - 1 mark and collapse to
  // the run's first frame.
  ASSERT_EQ(Song->InWavFileNumCues, 2);
  EXPECT_EQ(Song->PCueAry[0].SampIdx, 0);
  EXPECT_EQ(Song->PCueAry[0].Band, CUE_BAND_WAVSTART);
  EXPECT_EQ(Song->PCueAry[0].PeakAmp, 32767);
  EXPECT_EQ(Song->PCueAry[1].SampIdx, F - L);
  EXPECT_EQ(Song->PCueAry[1].Band, CUE_BAND_FULLRANGE);
  EXPECT_EQ(Song->PCueAry[1].PeakAmp, 10000);
  EXPECT_EQ(Song->MinCueDurInSamples, M);

  // After the merge the cues stand at their rises and the marker at 10 ms. The bands see the
  // same rise, so pruning leaves one cue for it: the low band's, whose filters overshoot the
  // step a little and so give it the larger peak.
  Song->MakeMultiBandCueList();
  ASSERT_EQ(Song->InWavFileNumCues, 2);
  EXPECT_EQ(Song->PCueAry[0].SampIdx, L);
  EXPECT_EQ(Song->PCueAry[0].Band, CUE_BAND_WAVSTART);
  EXPECT_GE(Song->PCueAry[1].SampIdx, F);
  EXPECT_LT(Song->PCueAry[1].SampIdx, F + L);
  EXPECT_EQ(Song->PLoCueAry, nullptr);
  EXPECT_EQ(Song->PMidCueAry, nullptr);
  EXPECT_EQ(Song->PHiCueAry, nullptr);
}

TEST_F(OnsetTest, StereoOnsetsAreThoseOfTheHalfSumOfBothChannels) {
  // The channels differ, so each one alone, or any other mix, would find other onsets or other
  // peaks. The mix is (left + right) shifted right with sign, so an odd negative sum rounds
  // down: -10001 becomes -5001.
  const int32_t F1 = 10000, F2 = 25000;
  struct TOnset {
    int32_t SampIdx;
    int16_t PeakAmp;
  };
  struct TCase {
    const char* Name;
    std::vector<int16_t> Left, Right;
    std::vector<TOnset> Expected;  // broadband cues after the song-start marker
  };
  const TCase Cases[] = {
      {"each channel starts its own sound",
       StepSamples(44100, F1, -10001), StepSamples(44100, F2, -7001), {{F1 - L, 5001}, {F2 - L, 8501}}},
      {"channels in opposite phase cancel", StepSamples(44100, F1, 8000), StepSamples(44100, F1, -8000), {}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = ReadStereoSong(Dir, C.Left, C.Right);
    ASSERT_TRUE(Song->IsStereo);
    const std::vector<TCue> Cues = SongCues(*Song);
    ASSERT_EQ(Cues.size(), C.Expected.size() + 1);
    EXPECT_EQ(Cues[0].Band, CUE_BAND_WAVSTART);
    for (size_t k = 0; k < C.Expected.size(); ++k) {
      EXPECT_EQ(Cues[k + 1].SampIdx, C.Expected[k].SampIdx) << k;
      EXPECT_EQ(Cues[k + 1].PeakAmp, C.Expected[k].PeakAmp) << k;
    }
  }
}

TEST_F(OnsetTest, RiseMustReachTheSensitivityFactor) {
  struct TCase {
    int16_t From, To;
    bool Is3dB;
    bool Marks;
  };
  const TCase Cases[] = {
      {100, 150, true, true},  {100, 149, true, false}, {100, 200, false, true},
      {100, 199, false, false}, {1000, 1500, true, true}, {1001, 1501, true, true},  // floor(3003 / 2) = 1501
  };
  const int32_t G = 5000, F = 30000;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.From << " -> " << C.To << (C.Is3dB ? " 3 dB" : " 6 dB"));
    std::vector<int16_t> Samples = StepSamples(44100, G, C.From);
    std::fill(Samples.begin() + F, Samples.end(), C.To);
    auto Song = ReadMonoSong(Dir, Samples);
    Song->CueDetectSensIs3dB = C.Is3dB;
    Song->CalcPCueAry();
    EXPECT_TRUE(HasCueNear(Song->PCueAry, Song->InWavFileNumCues, G - L, 0));
    EXPECT_EQ(HasCueNear(Song->PCueAry, Song->InWavFileNumCues, F - L, 0), C.Marks);
  }
}

TEST_F(OnsetTest, EnvelopeMustExceed33ToMark) {
  for (int16_t Level : {int16_t{33}, int16_t{34}}) {
    SCOPED_TRACE(Level);
    auto Song = ReadMonoSong(Dir, StepSamples(44100, 10000, Level));
    EXPECT_EQ(Song->InWavFileNumCues, Level == 33 ? 1 : 2);
  }
}

TEST_F(OnsetTest, FullScaleNegativePeakStaysTheLoudestCue) {
  // A run of -32768 drives the envelope to 32768, one above the 16-bit peak field.
  const int32_t F = 20000;
  auto Song = ReadMonoSong(Dir, StepSamples(44100, F, -32768));
  ASSERT_EQ(Song->InWavFileNumCues, 2);
  EXPECT_EQ(Song->PCueAry[1].PeakAmp, 32767);

  // Merged with the band onsets at the same rise, the broadband cue must win the pruning as the
  // loudest; a wrapped peak would lose it to a filtered band.
  Song->MakeMultiBandCueList();
  const std::vector<TCue> Cues = SongCues(*Song);
  const auto AtRise = std::find_if(Cues.begin(), Cues.end(), [&](const TCue& C) { return std::abs(C.SampIdx - F) < M; });
  ASSERT_NE(AtRise, Cues.end());
  EXPECT_EQ(AtRise->SampIdx, F);
  EXPECT_EQ(AtRise->PeakAmp, 32767);
  EXPECT_EQ(AtRise->Band, CUE_BAND_FULLRANGE);
}

TEST_F(OnsetTest, MarksWithinTheMinimumSpacingKeepTheLouderOrTheLater) {
  // Single-frame pulses: each lifts the envelope at once, and it falls back far enough in
  // between for the next pulse to mark again.
  struct TCase {
    int32_t Gap;
    int16_t SecondLevel;
    std::vector<int32_t> Expected;  // broadband cues after the marker
  };
  const int32_t P = 10000;
  const TCase Cases[] = {
      {M, 1000, {P + M - L}},             // equal marks exactly the spacing apart: the later wins
      {M + 1, 1000, {P - L, P + M + 1 - L}},  // farther apart: both stay
      {M, 1100, {P + M - L}},             // a louder later mark replaces the kept one
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << "gap " << C.Gap << " level " << C.SecondLevel);
    std::vector<int16_t> Samples(44100, 0);
    Samples[P] = 1000;
    Samples[P + C.Gap] = C.SecondLevel;
    auto Song = ReadMonoSong(Dir, Samples);
    std::vector<int32_t> Positions = CuePositions(*Song);
    ASSERT_FALSE(Positions.empty());
    Positions.erase(Positions.begin());
    EXPECT_EQ(Positions, C.Expected);
  }
}

TEST_F(OnsetTest, EachBandHearsItsOwnBurstsAndNotTheFarOnes) {
  TAudioFixture Audio(44100, 1, 3 * 44100);
  const int64_t Kick = 22050, Snare = 66150, Hat = 110250;
  Audio.AddBurst(Kick, TBurstKind::Kick, 0.3f);
  Audio.AddBurst(Snare, TBurstKind::Snare, 0.06f);
  Audio.AddBurst(Hat, TBurstKind::HiHat, 0.3f);
  auto Song = ReadSong(Dir, Audio);
  const int64_t Tol = 441;  // the filters and the 1 ms rise put a band's cue a few ms late
  // The band lists stand early by the look-ahead, as the broadband list does.
  ASSERT_TRUE(Song->CalcAuxCueAry(CUE_BAND_BASS, 10));
  ASSERT_TRUE(Song->CalcAuxCueAry(CUE_BAND_MID, 10));
  ASSERT_TRUE(Song->CalcAuxCueAry(CUE_BAND_HI, 10));
  EXPECT_TRUE(HasCueNear(Song->PLoCueAry, Song->LoNumCues, Kick - L, Tol));
  EXPECT_FALSE(HasCueNear(Song->PLoCueAry, Song->LoNumCues, Hat - L, Tol));
  EXPECT_TRUE(HasCueNear(Song->PMidCueAry, Song->MidNumCues, Snare - L, Tol));
  EXPECT_FALSE(HasCueNear(Song->PMidCueAry, Song->MidNumCues, Hat - L, Tol));
  EXPECT_TRUE(HasCueNear(Song->PHiCueAry, Song->HiNumCues, Hat - L, Tol));
  EXPECT_FALSE(HasCueNear(Song->PHiCueAry, Song->HiNumCues, Kick - L, Tol));
  for (int32_t i = 0; i < Song->LoNumCues; ++i) EXPECT_EQ(Song->PLoCueAry[i].Band, CUE_BAND_BASS);
  for (int32_t i = 0; i < Song->MidNumCues; ++i) EXPECT_EQ(Song->PMidCueAry[i].Band, CUE_BAND_MID);
  for (int32_t i = 0; i < Song->HiNumCues; ++i) EXPECT_EQ(Song->PHiCueAry[i].Band, CUE_BAND_HI);

  Song->MergeAllBands();
  for (int64_t Burst : {Kick, Snare, Hat}) EXPECT_TRUE(HasCueNear(Song->PCueAry, Song->InWavFileNumCues, Burst, Tol)) << Burst;
  const std::vector<int32_t> Positions = CuePositions(*Song);
  EXPECT_TRUE(std::is_sorted(Positions.begin(), Positions.end()));
}

struct TStage {
  double Fc;
  int32_t Mode;
};

// Gain at Freq of one cookbook low-pass (mode 1) or high-pass (mode 3) biquad at 44100 Hz.
double BiquadGain(double Fc, double Q, int32_t Mode, double Freq) {
  const double Omega = 2.0 * std::numbers::pi * Fc / 44100.0;
  const double Cs = std::cos(Omega), Alpha = std::sin(Omega) / (2.0 * Q);
  const double B0 = Mode == 1 ? (1.0 - Cs) / 2.0 : (1.0 + Cs) / 2.0;
  const double B1 = Mode == 1 ? 1.0 - Cs : -(1.0 + Cs);
  const std::complex<double> z = std::polar(1.0, -2.0 * std::numbers::pi * Freq / 44100.0);
  return std::abs((B0 + B1 * z + B0 * z * z) / ((1.0 + Alpha) - 2.0 * Cs * z + (1.0 - Alpha) * z * z));
}

// Steady tone bursts of amplitude EdgeBurstAmp just inside the band edges. A burst that swells
// in over 10 ms keeps the filters' start-up overshoot out of the envelope.
constexpr double EdgeBurstAmp = 20000;
struct TBurst {
  double Freq;
  int32_t Start;
};
constexpr TBurst EdgeBursts[] = {{180, 11025}, {220, 33075}, {1800, 55125}, {2200, 77175}};

std::vector<int16_t> EdgeBurstSamples() {
  std::vector<int16_t> Samples(99225, 0);
  const int32_t Rise = 441, Len = 8820;
  for (const TBurst& B : EdgeBursts) {
    for (int32_t i = 0; i < Len; ++i) {
      const int32_t Edge = std::min(i, Len - i);
      const double Gain = Edge < Rise ? 0.5 - 0.5 * std::cos(std::numbers::pi * Edge / Rise) : 1.0;
      Samples[B.Start + i] = static_cast<int16_t>(
          std::nearbyint(EdgeBurstAmp * Gain * std::sin(2.0 * std::numbers::pi * B.Freq * i / 44100)));
    }
  }
  return Samples;
}

std::vector<TCue> BandCues(const TBeatMapStretch& Song, int16_t Band) {
  const PCueAr List = Band == CUE_BAND_BASS ? Song.PLoCueAry : Band == CUE_BAND_MID ? Song.PMidCueAry : Song.PHiCueAry;
  const int32_t Count = Band == CUE_BAND_BASS ? Song.LoNumCues : Band == CUE_BAND_MID ? Song.MidNumCues : Song.HiNumCues;
  return List ? std::vector<TCue>(List, List + Count) : std::vector<TCue>{};
}

TEST_F(OnsetTest, EachBandsPeakFollowsItsFilterChainNearTheBandEdges) {
  // A band's onset peak is the burst's amplitude times the chain's gain at that frequency; that
  // gain moves with every edge, Q and filter mode of the chain, where the onset positions would
  // not.
  auto Song = ReadMonoSong(Dir, EdgeBurstSamples());

  struct TCase {
    int16_t Band;
    size_t Burst;               // in EdgeBursts
    std::vector<TStage> Chain;  // in order of application; low-pass is mode 1, high-pass mode 3
  };
  const std::vector<TStage> MidChain = {{2000, 1}, {2000, 1}, {200, 3}, {200, 3}};
  const TCase Cases[] = {
      {CUE_BAND_BASS, 0, {{200, 1}, {200, 1}}},
      {CUE_BAND_MID, 1, MidChain},
      {CUE_BAND_MID, 2, MidChain},
      {CUE_BAND_HI, 3, {{2000, 3}, {2000, 3}}},
  };
  for (const TCase& C : Cases) {
    const TBurst& B = EdgeBursts[C.Burst];
    SCOPED_TRACE(testing::Message() << "band " << C.Band << " at " << B.Freq << " Hz");
    ASSERT_TRUE(Song->CalcAuxCueAry(C.Band, 10));
    const std::vector<TCue> List = BandCues(*Song, C.Band);
    const auto Onset =
        std::find_if(List.begin(), List.end(), [&](const TCue& Cue) { return std::abs(Cue.SampIdx - B.Start) <= L; });
    ASSERT_NE(Onset, List.end());
    double Gain = 1.0;
    for (const TStage& Stage : C.Chain) Gain *= BiquadGain(Stage.Fc, 0.707, Stage.Mode, B.Freq);
    EXPECT_NEAR(Onset->PeakAmp, EdgeBurstAmp * Gain, 0.01 * EdgeBurstAmp * Gain);
  }
}

TEST_F(OnsetTest, MergedBandOnsetsStandAtTheirRise) {
  // Without broadband onsets the merge keeps, for each burst, the onset of the band that hears
  // it loudest. Each band is detected 10 ms early and the merge moves it 10 ms on, so the onset
  // stands where the band's filtered envelope first passes 33, shortly after the burst begins.
  auto Song = ReadMonoSong(Dir, EdgeBurstSamples());
  SetSongCues(*Song, {MakeCue(0, CUE_BAND_WAVSTART, 32767)});
  Song->MakeMultiBandCueList();
  const std::vector<TCue> Cues = SongCues(*Song);
  const int16_t Bands[] = {CUE_BAND_BASS, CUE_BAND_MID, CUE_BAND_MID, CUE_BAND_HI};
  ASSERT_EQ(Cues.size(), 5u);
  EXPECT_EQ(Cues[0].SampIdx, L);
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(EdgeBursts[k].Freq);
    EXPECT_EQ(Cues[k + 1].Band, Bands[k]);
    EXPECT_GE(Cues[k + 1].SampIdx, EdgeBursts[k].Start);
    EXPECT_LE(Cues[k + 1].SampIdx, EdgeBursts[k].Start + 88);  // 2 ms
  }
}

TEST_F(OnsetTest, OnlyTheThreeFilteredBandsCanBeDetected) {
  auto Song = ReadMonoSong(Dir, StepSamples(44100, 1000, 5000));
  for (int16_t Band : {CUE_BAND_FULLRANGE, CUE_BAND_WAVSTART, int16_t{-1}}) EXPECT_FALSE(Song->CalcAuxCueAry(Band, 10));
  EXPECT_EQ(Song->PLoCueAry, nullptr);
}

TEST_F(OnsetTest, BandDetectionReportsItsFiveSteps) {
  auto Song = ReadMonoSong(Dir, StepSamples(44100, 1000, 5000));
  TRecordingProgress2Level Progress;
  TProgress2LevelInstall Install(Progress);
  Song->MakeMultiBandCueList();
  const std::vector<TProgressCall> Opens = Progress.OfKind(TProgressCall::Open2);
  ASSERT_EQ(Opens.size(), 3u);
  EXPECT_EQ(Opens[0].Text, "Finding Low-Frequency Audio Beats\r\nCalculating Peak Envelopes");
  EXPECT_EQ(Opens[1].Text, "Finding Mid-Frequency Audio Beats\r\nCalculating Peak Envelopes");
  EXPECT_EQ(Opens[2].Text, "Finding High-Frequency Audio Beats\r\nCalculating Peak Envelopes");
  for (const TProgressCall& Open : Opens) EXPECT_EQ(Open.Value, 5);
  const std::vector<TProgressCall> Closes = Progress.OfKind(TProgressCall::Close2);
  ASSERT_EQ(Closes.size(), 3u);
  for (const TProgressCall& Close : Closes) EXPECT_EQ(Close.Value, 1);  // each advances row 1
  EXPECT_EQ(Progress.OfKind(TProgressCall::Update2).size(), 12u);
}

TEST_F(OnsetTest, SilentAndVeryShortSongsKeepOnlyStartMarkers) {
  struct TCase {
    uint32_t Frames;
    std::vector<int32_t> Merged;
    int32_t MinCueDur;
  };
  const TCase Cases[] = {
      {44100, {L}, M},           // silence: the first of the four markers survives
      {1984, {}, M},             // 45 ms: that marker lies less than 40 ms before the end
      {1323, {L, L, L, L}, 0},   // 30 ms: too short to detect, so nothing sets the spacing
      {4 * L, {L, L, L, L}, 0},  // 40 ms, exactly four look-aheads: still too short
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Frames);
    auto Song = ReadMonoSong(Dir, std::vector<int16_t>(C.Frames, 0));
    ASSERT_EQ(Song->InWavFileNumCues, 1);
    EXPECT_EQ(Song->PCueAry[0].SampIdx, 0);
    Song->MakeMultiBandCueList();
    EXPECT_EQ(CuePositions(*Song), C.Merged);
    EXPECT_EQ(Song->MinCueDurInSamples, C.MinCueDur);
    for (const TCue& Cue : SongCues(*Song)) EXPECT_EQ(Cue.Band, CUE_BAND_WAVSTART);
  }
}

TEST_F(OnsetTest, MergeInterleavesByPositionAndCountsOnlyWhatItMerged) {
  auto Song = MakeListSong(44100, {MakeCue(0, CUE_BAND_WAVSTART, 32767), MakeCue(1000, CUE_BAND_FULLRANGE, 500)});
  Song->PLoCueAry = MakeCueList({MakeCue(1000, CUE_BAND_BASS, 500), MakeCue(44099, CUE_BAND_BASS, 700)});
  Song->LoNumCues = 2;
  Song->PMidCueAry = MakeCueList({MakeCue(44200, CUE_BAND_MID, 800)});
  Song->MidNumCues = 1;
  Song->PHiCueAry = MakeCueList({MakeCue(999, CUE_BAND_HI, 300), MakeCue(30000, CUE_BAND_HI, 300)});
  Song->HiNumCues = 2;
  Song->MinCueDurInSamples = 0;  // no pruning, so the merged order shows

  Song->MergeAllBands();
  // Cues at or past the last frame (44099, 44200) are not merged, and the count says so.
  ASSERT_EQ(Song->InWavFileNumCues, 5);
  const std::vector<TCue> Cues = SongCues(*Song);
  const std::vector<int32_t> Positions = {441, 1440, 1441, 1441, 30441};
  const std::vector<int16_t> Bands = {CUE_BAND_WAVSTART, CUE_BAND_HI, CUE_BAND_FULLRANGE, CUE_BAND_BASS, CUE_BAND_HI};
  for (size_t i = 0; i < Cues.size(); ++i) {
    EXPECT_EQ(Cues[i].SampIdx, Positions[i]) << i;
    EXPECT_EQ(Cues[i].Band, Bands[i]) << i;
  }
  EXPECT_EQ(Song->PLoCueAry, nullptr);
  EXPECT_EQ(Song->PMidCueAry, nullptr);
  EXPECT_EQ(Song->PHiCueAry, nullptr);
}

TEST_F(OnsetTest, MergeWithoutABroadbandListDoesNothing) {
  auto Song = MakeListSong(44100, {});
  std::free(Song->PCueAry);
  Song->PCueAry = nullptr;
  Song->PLoCueAry = MakeCueList({MakeCue(1000, CUE_BAND_BASS)});
  Song->LoNumCues = 1;
  Song->MergeAllBands();
  EXPECT_EQ(Song->PCueAry, nullptr);
  ASSERT_NE(Song->PLoCueAry, nullptr);
  EXPECT_EQ(Song->LoNumCues, 1);
}

TEST_F(OnsetTest, PruningDropsTheQuieterOfCloseCues) {
  struct TCase {
    const char* Name;
    std::vector<TCue> In;
    std::vector<int32_t> Out;
  };
  const int32_t End = 100000;
  const TCase Cases[] = {
      {"equal peaks: the later goes", {MakeCue(1000, 0, 500), MakeCue(1000 + M - 1, 2, 500)}, {1000}},
      {"exactly the spacing apart: both stay", {MakeCue(1000, 0, 500), MakeCue(1000 + M, 2, 500)}, {1000, 1000 + M}},
      {"louder later: the earlier goes", {MakeCue(1000, 0, 500), MakeCue(1100, 2, 501)}, {1100}},
      {"the marker outlasts louder neighbours", {MakeCue(441, 4, 100), MakeCue(500, 0, 20000), MakeCue(900, 1, 30000)}, {441}},
      {"a run collapses onto its loudest", {MakeCue(1000, 3, 10), MakeCue(1500, 2, 40), MakeCue(2000, 1, 30), MakeCue(2500, 0, 20)}, {1500}},
      {"the last cue too near the end goes", {MakeCue(1000, 0, 500), MakeCue(End - M + 1, 0, 900)}, {1000}},
      {"a last cue exactly the spacing before the end stays", {MakeCue(1000, 0, 500), MakeCue(End - M, 0, 900)}, {1000, End - M}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    auto Song = MakeListSong(End, C.In);
    Song->MinCueDurInSamples = M;
    Song->PruneCues();
    EXPECT_EQ(CuePositions(*Song), C.Out);
  }
}

TEST_F(OnsetTest, NearestCuePrefersBroadbandAndLowBandCues) {
  auto Song = MakeListSong(100000, {MakeCue(5000, CUE_BAND_FULLRANGE), MakeCue(5900, CUE_BAND_MID),
                                    MakeCue(6000, CUE_BAND_FULLRANGE), MakeCue(8000, CUE_BAND_BASS),
                                    MakeCue(9000, CUE_BAND_HI), MakeCue(10000, CUE_BAND_BASS)});
  struct TCase {
    const char* Name;
    int32_t Pos, Window;
    bool Found;
    int32_t Idx, SnapPos;
  };
  const TCase Cases[] = {
      {"mid 10 away loses to broadband 100 away", 5910, 200, true, 2, 6000},
      {"a mid cue alone in the window", 5880, 50, true, 1, 5900},
      {"equal distance between broadband cues: the earlier", 7000, 1000, true, 2, 6000},
      {"high cue nearer, low cue chosen", 8900, 1000, true, 3, 8000},
      {"nearer of the same class", 5400, 1000, true, 0, 5000},
      {"only the later within the window", 8950, 100, true, 4, 9000},
      {"only the earlier within the window", 8050, 100, true, 3, 8000},
      {"neither within the window", 7000, 500, false, -7, 7000},
      {"on a cue", 9000, 0, true, 4, 9000},
      {"past the last cue, inside the window", 10400, 500, true, 5, 10000},
      {"past the last cue, outside: index still the last", 10600, 500, false, 5, 10600},
      {"before the first cue, inside the window", 4800, 300, true, 0, 5000},
      {"before the first cue, only frame 0 inside", 1000, 1500, true, 0, 0},
      {"before the first cue, nothing inside", 3000, 1000, false, -7, 3000},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    int32_t Idx = -7;
    int32_t Pos = C.Pos;
    // The editing commands pass one variable as position and result.
    EXPECT_EQ(Song->FindNearestCue(Pos, C.Window, Idx, Pos), C.Found);
    EXPECT_EQ(Idx, C.Idx);
    EXPECT_EQ(Pos, C.SnapPos);
  }
}

TEST_F(OnsetTest, NearestCueInAnEmptyListFindsNothing) {
  auto Song = MakeListSong(100000, {});
  int32_t Idx = 42, Pos = 0;
  EXPECT_FALSE(Song->FindNearestCue(1234, 1000, Idx, Pos));
  EXPECT_EQ(Idx, 42);
  EXPECT_EQ(Pos, 1234);
}

}  // namespace
