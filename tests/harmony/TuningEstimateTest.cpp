#include "harmony/TuningEstimate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <vector>

#include "AnalysisTestSong.h"
#include "LockProbe.h"
#include "support/RecordingOneLevelProgress.h"

namespace {

// 48 centre slots holding the given centres first and "no centre" after them.
struct TCenters {
  double C[TuningNumCenters];
  TCenters(std::initializer_list<double> Values) {
    std::fill(std::begin(C), std::end(C), -1.0);
    std::copy(Values.begin(), Values.end(), C);
  }
};

TEST(TuningSelection, TrimsOutliersRoundsHalfToEvenAndGradesTheConfidence) {
  struct TCase {
    const char* What;
    std::vector<double> Centers;
    int32_t NumEighths;
    TTuningResult Want;
  } Cases[] = {
      {"no centre at all", {}, 8, {0, 0}},
      {"one centre: itself, no confidence", {137.5}, 8, {38, 0}},
      {"one centre rounds half to even", {100.5}, 1, {0, 0}},
      {"the smallest is the outlier", {120, 119, 118, 90}, 1, {19, 4}},
      {"the same in another order", {90, 118, 120, 119}, 2, {19, 2}},
      {"the largest is the outlier", {150, 101, 100, 99}, 1, {0, 4}},
      {"two centres are never trimmed", {100, 130}, 8, {15, 0}},
      {"two centres 100.5 and 101", {100.5, 101.0}, 2, {1, 2}},
      {"a mean of 100.5 gives 0", {100, 101}, 2, {0, 2}},
      {"a mean of 101.5 gives 2", {101, 102}, 2, {2, 2}},
      {"a flat mean of -37.25", {62.75, 62.75, 62.75}, 4, {-37, 1}},
      {"spread of exactly 16 stays", {116, 100, 100}, 1, {5, 4}},
      {"entries below 0 are no centre", {-1.0, 110, -1.0, 110, -5.0}, 1, {10, 3}},
  };
  for (const TCase& K : Cases) {
    TCenters In({});
    std::copy(K.Centers.begin(), K.Centers.end(), In.C);
    EXPECT_EQ(SelectTuning(In.C, K.NumEighths), K.Want) << K.What;
  }
}

TEST(TuningSelection, EveryCentreAtTheMiddleIsZeroCentsWithTheHighestConfidence) {
  TCenters In({});
  std::fill(std::begin(In.C), std::end(In.C), 100.0);
  EXPECT_EQ(SelectTuning(In.C, 12), (TTuningResult{0, 4}));
}

TEST(TuningSelection, ConfidenceGradesByTheCentresLeftAgainstTheBarsEighths) {
  // Eight eighths: 4 from 24 centres, 3 from 16, 2 from 8, 1 from 4 (8 div 2), else 0.
  const struct {
    int32_t N, Want;
  } Cases[] = {{32, 4}, {24, 4}, {23, 3}, {16, 3}, {15, 2}, {8, 2}, {7, 1}, {4, 1}, {3, 0}, {2, 0}};
  for (const auto& K : Cases) {
    TCenters In({});
    std::fill(In.C, In.C + K.N, 103.0);
    EXPECT_EQ(SelectTuning(In.C, 8), (TTuningResult{3, K.Want})) << K.N << " centres";
  }
  // An odd count: 5 div 2 is 2.
  TCenters Two({103.0, 103.0});
  EXPECT_EQ(SelectTuning(Two.C, 5).Confidence, 1);
}

// Tables in which band b of eighth e had Note as the loudest at the given steps and nothing
// elsewhere.
void SetLoudest(TTuningTables& T, int32_t b, int32_t e, int32_t Note, int32_t FromStep, int32_t ToStep) {
  for (int32_t c = FromStep; c <= ToStep; ++c) T.TmpLoudestOctNoteAry[c][b][e] = Note;
}

TEST(TuningCenters, TakeTheMostFrequentNoteAndTheCentreOfItsOuterSteps) {
  auto T = std::make_unique<TTuningTables>();
  T->Clear();
  // Band 2 of eighth 0: note 57 at steps 70..170, its neighbours on either side.
  SetLoudest(*T, 2, 0, 58, 0, 69);
  SetLoudest(*T, 2, 0, 57, 70, 170);
  SetLoudest(*T, 2, 0, 56, 171, 200);
  // Band 0 of eighth 1: a tie of 60 steps each goes to the lower note.
  SetLoudest(*T, 0, 1, 35, 0, 59);
  SetLoudest(*T, 0, 1, 34, 100, 159);
  // Band 1 of eighth 1: the note's steps need not be contiguous; its outer ones count.
  SetLoudest(*T, 1, 1, 45, 10, 80);
  SetLoudest(*T, 1, 1, 46, 81, 149);
  SetLoudest(*T, 1, 1, 45, 150, 160);
  // Band 3 of eighth 2: 49 steps are too few, 50 are enough in band 3 of eighth 3.
  SetLoudest(*T, 3, 2, 70, 20, 68);
  SetLoudest(*T, 3, 3, 70, 20, 69);
  // Eighth 4 lies beyond the bar's eighths and is never looked at.
  SetLoudest(*T, 0, 4, 30, 0, 200);

  FindTuningCenters(*T, 4);

  EXPECT_EQ(T->MedianNoteAry[2][0], 57);
  EXPECT_EQ(T->LoNoteLim[2][0], 70);
  EXPECT_EQ(T->HiNoteLim[2][0], 170);
  EXPECT_EQ(T->CenterPitch[2 * 12 + 0], 120.0);

  EXPECT_EQ(T->MedianNoteAry[0][1], 34);
  EXPECT_EQ(T->CenterPitch[0 * 12 + 1], 129.5);

  EXPECT_EQ(T->MedianNoteAry[1][1], 45);  // 82 steps beat 69
  EXPECT_EQ(T->LoNoteLim[1][1], 10);
  EXPECT_EQ(T->HiNoteLim[1][1], 160);
  EXPECT_EQ(T->CenterPitch[1 * 12 + 1], 85.0);

  EXPECT_EQ(T->MedianNoteAry[3][2], -1);
  EXPECT_EQ(T->LoNoteLim[3][2], -1);
  EXPECT_EQ(T->CenterPitch[3 * 12 + 2], -1.0);
  EXPECT_EQ(T->MedianNoteAry[3][3], 70);
  EXPECT_EQ(T->CenterPitch[3 * 12 + 3], 44.5);

  EXPECT_EQ(T->MedianNoteAry[0][4], -1);
  EXPECT_EQ(T->CenterPitch[0 * 12 + 4], -1.0);
  // Nothing measured: no note, no centre.
  EXPECT_EQ(T->MedianNoteAry[0][0], -1);
  EXPECT_EQ(T->CenterPitch[0], -1.0);

  // A note range reaching both ends of the sweep centres on the song's own tuning.
  T->Clear();
  SetLoudest(*T, 1, 0, 40, 0, 200);
  FindTuningCenters(*T, 2);
  EXPECT_EQ(T->CenterPitch[1 * 12], 100.0);
}

// ---- On real audio

constexpr int32_t EighthFrames = 4410;  // 300 quarter notes per minute: short, to keep the sweeps quick
constexpr int32_t BarFrames = 8 * EighthFrames;

double DetunedFreq(int32_t Note, double Cents) { return MidiFreq(Note) * std::pow(2.0, Cents / 1200.0); }

// A held chord with a tone in every band (G1, G2, B3, D5), all detuned by Cents, with the
// first two overtones of each.
void AddDetunedChord(TAudioFixture& Audio, int64_t Start, int64_t Len, double Cents) {
  for (int32_t Note : {31, 43, 59, 74}) {
    const double F = DetunedFreq(Note, Cents);
    Audio.AddNote(Start, Len, F, 0.12f);
    Audio.AddNote(Start, Len, 2 * F, 0.06f);
    Audio.AddNote(Start, Len, 3 * F, 0.036f);
  }
}

class TuningOnAudio : public testing::Test {
 protected:
  TAnalysisTestSong S;
  TRecordingOneLevelProgress Progress;
};

TEST_F(TuningOnAudio, FindsTheDetuneOfAHeldChordWithHighConfidence) {
  for (double Cents : {20.0, -35.0, 0.0}) {
    TAnalysisTestSong Song;
    TAudioFixture Audio(TestRate, 1, 3 * BarFrames);
    AddDetunedChord(Audio, 0, 3 * BarFrames, Cents);
    Song.Load(Audio);
    Song.LayBars(BarFrames / 2, 2, BarFrames);
    Progress.Calls.clear();

    const TTuningResult R = EstimateBarTuning(Song.Fgnd, BarInfoAry[0], Song.Song->AudioAryNumSampFrames);
    EXPECT_NEAR(R.Cents, Cents, 2.0) << Cents;
    EXPECT_GE(R.Confidence, 3) << Cents;

    // One progress step per 20 of the 8 x 201 steps, in order, without processing messages.
    ASSERT_FALSE(Progress.Calls.empty());
    EXPECT_EQ(Progress.Calls.front(), (TRecordingOneLevelProgress::TCall{TRecordingOneLevelProgress::TCall::Open,
                                                                          "Estimating Tuning", 80, false}));
    EXPECT_EQ(Progress.Calls.back().Kind, TRecordingOneLevelProgress::TCall::Close);
    std::vector<int32_t> Want(80);
    for (int32_t i = 0; i < 80; ++i) Want[i] = i + 1;
    EXPECT_EQ(Progress.Updates(), Want);
    for (const auto& C : Progress.Calls) EXPECT_FALSE(C.Kind == TRecordingOneLevelProgress::TCall::Update && C.Flag);
  }
}

TEST_F(TuningOnAudio, HelperThreadsMeasureExactlyWhatOneThreadMeasures) {
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  AddDetunedChord(Audio, 0, 2 * BarFrames, 13.0);
  S.Load(Audio);
  S.LayBars(0, 1, 4 * 2205, 2, 1);  // four short eighths
  auto One = std::make_unique<TTuningTables>();
  auto Many = std::make_unique<TTuningTables>();
  One->Clear();
  Many->Clear();
  MeasureBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames, 1, *One);
  const std::vector<int32_t> OneUpdates = Progress.Updates();
  Progress.Calls.clear();
  MeasureBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames, 5, *Many);
  EXPECT_EQ(std::memcmp(One->TmpLoudestOctNoteAry, Many->TmpLoudestOctNoteAry, sizeof One->TmpLoudestOctNoteAry), 0);
  EXPECT_EQ(Progress.Updates(), OneUpdates);
  EXPECT_EQ(OneUpdates.size(), 40u);  // 4 x 201 / 20
  // Eighths past the bar's four were never measured.
  for (int32_t c = 0; c < TuningNumCentsSteps; ++c)
    for (int32_t b = 0; b < TuningNumBands; ++b) EXPECT_EQ(One->TmpLoudestOctNoteAry[c][b][4], -1);
}

// The progress window opens before the analysis lock is taken (opening it processes window
// messages); the sweep runs under the lock, which the helper threads rely on, and the bank is
// back at its own tuning before the lock is released.
TEST_F(TuningOnAudio, TheSweepRunsUnderTheLockAndLeavesTheBanksTuning) {
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  AddDetunedChord(Audio, 0, 2 * BarFrames, 13.0);
  S.Load(Audio);
  S.LayBars(0, 1, 4 * 2205, 2, 1);  // four short eighths
  S.Fgnd.SetFineTune(7);
  std::vector<bool> FreeAt;  // at the opening and at the first step
  double TuningAtClose = 0.0;
  using TCall = TRecordingOneLevelProgress::TCall;
  Progress.OnCall = [&](const TCall& C) {
    if (C.Kind == TCall::Open || (C.Kind == TCall::Update && FreeAt.size() == 1))
      FreeAt.push_back(AnalysisLockFreeForOthers());
    if (C.Kind == TCall::Close) TuningAtClose = S.Fgnd.FineTuneCents;
  };
  EstimateBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames);
  Progress.OnCall = nullptr;
  EXPECT_EQ(FreeAt, (std::vector<bool>{true, false}));
  EXPECT_EQ(TuningAtClose, 7.0);
  EXPECT_EQ(S.Fgnd.FineTuneCents, 7.0);

  // A sweep that fails part way (its progress window, say) leaves the bank at its own tuning too.
  Progress.OnCall = [](const TCall& C) {
    if (C.Kind == TCall::Update && C.Value == 3) throw std::runtime_error("out of memory");
  };
  EXPECT_THROW(EstimateBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames), std::runtime_error);
  Progress.OnCall = nullptr;
  EXPECT_EQ(S.Fgnd.FineTuneCents, 7.0);
  EXPECT_EQ(Progress.Calls.back().Kind, TCall::Close);
}

TEST_F(TuningOnAudio, ABarRunningPastTheEndOfTheAudioCountsOnlyItsMeasuredEighths) {
  // The audio ends inside the bar's fifth eighth: eighths 0..3 are measured, 4..7 are not, and
  // the eight eighths still set the thresholds (16 centres at most: confidence 3, not 4).
  TAudioFixture Audio(TestRate, 1, 4 * EighthFrames + EighthFrames / 2);
  AddDetunedChord(Audio, 0, Audio.NumFrames(), -12.0);
  S.Load(Audio);
  S.LayBars(0, 1, BarFrames);
  auto T = std::make_unique<TTuningTables>();
  T->Clear();
  MeasureBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames, 0, *T);
  for (int32_t e = 0; e < 8; ++e)
    EXPECT_EQ(T->TmpLoudestOctNoteAry[100][2][e] != -1, e < 4) << "eighth " << e;
  EXPECT_EQ(Progress.Updates().size(), 40u);  // 4 x 201 / 20

  Progress.Calls.clear();
  const TTuningResult R = EstimateBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames);
  EXPECT_NEAR(R.Cents, -12, 2);
  EXPECT_LE(R.Confidence, 3);
  EXPECT_GE(R.Confidence, 2);
  EXPECT_EQ(Progress.Calls.front().Value, 80);  // the bar's eight eighths set the bar's length
}

TEST_F(TuningOnAudio, NothingMeasurableGivesZeroCentsWithoutConfidence) {
  struct TCase {
    const char* What;
    int32_t BarStart;
  } Cases[] = {
      {"bar past the end of the audio", 3 * BarFrames},
      {"bar starting on the last frame", 2 * BarFrames - 1},
  };
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  AddDetunedChord(Audio, 0, 2 * BarFrames, 25.0);
  S.Load(Audio);
  for (const TCase& K : Cases) {
    S.LayBars(K.BarStart, 1, BarFrames);
    Progress.Calls.clear();
    EXPECT_EQ(EstimateBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames), (TTuningResult{0, 0})) << K.What;
    ASSERT_EQ(Progress.Calls.size(), 2u) << K.What;
    EXPECT_EQ(Progress.Calls[1].Kind, TRecordingOneLevelProgress::TCall::Close);
  }
  // Silence is measured but no note is ever the loudest.
  TAnalysisTestSong Quiet;
  Quiet.Load(TAudioFixture(TestRate, 1, 2 * BarFrames));
  Quiet.LayBars(0, 1, BarFrames);
  EXPECT_EQ(EstimateBarTuning(Quiet.Fgnd, BarInfoAry[0], Quiet.Song->AudioAryNumSampFrames), (TTuningResult{0, 0}));
}

TEST_F(TuningOnAudio, EighthsThatDoNotEndAfterTheyStartAreSkipped) {
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  AddDetunedChord(Audio, 0, 2 * BarFrames, 8.0);
  S.Load(Audio);
  S.LayBars(0, 1, BarFrames);
  BarInfoAry[0].EighthNoteSamp[3] = BarInfoAry[0].EighthNoteSamp[2];  // eighth 2 has no length
  auto T = std::make_unique<TTuningTables>();
  T->Clear();
  MeasureBarTuning(S.Fgnd, BarInfoAry[0], S.Song->AudioAryNumSampFrames, 0, *T);
  for (int32_t e = 0; e < 8; ++e) EXPECT_EQ(T->TmpLoudestOctNoteAry[100][1][e] != -1, e != 2) << "eighth " << e;
  EXPECT_EQ(Progress.Updates().size(), 70u);  // 7 x 201 / 20
}

}  // namespace
