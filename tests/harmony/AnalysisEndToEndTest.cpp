// A generated song with a known chord in every bar goes the whole way: written to a WAV file,
// read by the song object, onsets, tempo, bar one and the full bar grid from the timeline, then
// the whole-song analysis and the bar chord recognition. Where a laid-out bar lies inside one
// generated bar, its chord must be the one played there.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AnalysisTestSong.h"

namespace {

struct TPlayedChord {
  const char* Name;
  int32_t Bass;                // MIDI note of the bass
  std::vector<int32_t> Notes;  // the chord above it
};

TEST(AnalysisEndToEnd, NamesThePlayedChordOfEveryBar) {
  const TPlayedChord Chords[] = {
      {"C", 36, {60, 64, 67}}, {"Am", 45, {60, 64, 69}}, {"F", 41, {60, 65, 69}}, {"G", 43, {59, 62, 67}},
      {"Dm", 38, {62, 65, 69}}, {"E", 40, {59, 64, 68}}, {"Am", 45, {60, 64, 69}}, {"C", 36, {60, 64, 67}},
  };
  constexpr int32_t Rounds = 2;
  constexpr int32_t NumBars = Rounds * 8;
  constexpr double Tempo = 120.0;
  const double QuarterFrames = 60.0 * TestRate / Tempo;
  const int64_t FirstBar = TestRate;  // a second of silence first
  const auto BarStart = [&](int32_t b) { return FirstBar + std::llround(b * 4 * QuarterFrames); };

  TAudioFixture Audio(TestRate, 1, BarStart(NumBars) + TestRate);
  for (int32_t b = 0; b < NumBars; ++b) {
    const TPlayedChord& C = Chords[b % 8];
    const int64_t Start = BarStart(b);
    const int64_t Len = BarStart(b + 1) - Start - TestRate / 10;  // a short gap before the next bar
    Audio.AddBurst(Start, TBurstKind::Kick, 0.4f);
    for (int32_t e = 0; e < 8; ++e) {
      const int64_t At = Start + std::llround(e * QuarterFrames / 2);
      Audio.AddBurst(At, TBurstKind::HiHat, 0.04f);
      if (e == 2 || e == 6) Audio.AddBurst(At, TBurstKind::Snare, 0.1f);
    }
    AddTone(Audio, Start, Len, C.Bass, 0.3f);
    for (int32_t N : C.Notes) AddTone(Audio, Start, Len, N, 0.1f);
  }

  TAnalysisTestSong S;
  S.Load(Audio);
  TBeatMapStretch& Song = *S.Song;
  // The song opening's steps, in its order.
  Song.MakeMultiBandCueList();
  AvgTempo_TempoTrackRangeMul = 1.08;
  MedianTempo = Song.CalcMedianTempo(40, 160);
  AverageTempo = Song.CalcTempoMap_CueTempos(static_cast<int32_t>(std::nearbyint(MedianTempo / AvgTempo_TempoTrackRangeMul)),
                                             static_cast<int32_t>(std::nearbyint(MedianTempo * AvgTempo_TempoTrackRangeMul)));
  EXPECT_NEAR(AverageTempo, Tempo, 2.0);
  QVL_Bar1Samp = Song.GuessTheBarOneSample();
  QVL_Bar1CueAryIdx = 0;
  QVL_Bar1_BarIdx = 0;
  Song.BarInfoCalcFull_New(QVL_Bar1Samp, QVL_Bar1CueAryIdx, DefaultTimeSigNumerator, DefaultTimeSigDenominator);
  ASSERT_GT(BarInfoAryNumBars, NumBars / 2);
  Song.ReadyToGo = true;

  S.Driver.FullAnalyzeSong();

  // Tolerance of a laid-out bar against the generated grid: a sixteenth.
  const int64_t Slack = std::llround(QuarterFrames / 4);
  int32_t Checked = 0;
  for (int32_t i = 0; i < BarInfoAryNumBars; ++i) {
    const TBarInfo& Bar = BarInfoAry[i];
    const int64_t Start = Bar.EighthNoteSamp[0];
    for (int32_t b = 0; b < NumBars; ++b) {
      if (std::llabs(Start - BarStart(b)) > Slack || std::llabs(Start + Bar.BarDurSamps - BarStart(b + 1)) > Slack) continue;
      EXPECT_EQ(Bar.BarChordStr.Str(), Chords[b % 8].Name) << "bar " << b << " (table index " << i << ")";
      EXPECT_EQ(Bar.AnalysisFrame[2].LoudestBassNote[0], Chords[b % 8].Bass) << "bar " << b;
      ++Checked;
    }
  }
  // Nearly every generated bar must have been laid out where it was played.
  EXPECT_GE(Checked, NumBars - 2);
}

}  // namespace
