#include "harmony/AnalysisDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "AnalysisTestSong.h"
#include "LockProbe.h"
#include "support/RecordingOneLevelProgress.h"
#include "common/ProgressSink.h"

namespace {

// ---- Picking the notes of an eighth from given levels

struct TPick {
  double Raw[128] = {};
  double Proc[128] = {};
  TAnalysisFrame Frame{};
  TEighthSettings Settings{49, true, true};
  void Run(double RmsMul) { PickEighthNotes(Raw, Proc, Settings, RmsMul, Frame); }
};

TEST(EighthNotes, BassIsTheLoudestAndTheLoudestBelowIt) {
  struct TCase {
    std::vector<std::pair<int32_t, double>> Levels;
    int32_t Bass0, Bass1;
  };
  const TCase Cases[] = {
      {{{28, 5}, {29, 10}, {30, 7}}, 29, 28},             // not 30: it lies above the loudest
      {{{35, 3}, {40, 3}}, 35, -1},                       // a tie goes to the lower note
      {{{30, 2}, {33, 6}, {31, 4}, {45, 9}, {47, 1}}, 45, 33},
      {{{49, 1}}, 49, -1},                                // the split note itself is bass
      {{{50, 7}}, -1, -1},                                // above the split is not bass
      {{}, -1, -1},
  };
  for (const TCase& C : Cases) {
    TPick P;
    P.Settings.AttenuateBassHarmonics = false;
    for (auto [N, L] : C.Levels) P.Raw[N] = L;
    P.Run(100.0);
    EXPECT_EQ(P.Frame.LoudestBassNote[0], C.Bass0);
    EXPECT_EQ(P.Frame.LoudestBassNote[1], C.Bass1);
  }
}

TEST(EighthNotes, BassSplitMovesTheBassRange) {
  TPick P;
  P.Settings.BassSplitNote = 40;
  P.Raw[38] = 2;
  P.Raw[45] = 5;  // a chord note now
  P.Run(100.0);
  EXPECT_EQ(P.Frame.LoudestBassNote[0], 38);
  EXPECT_EQ(P.Frame.LoudestChordNote[0], 45);
}

TEST(EighthNotes, DeClamSoftensTheSofterOfAdjacentSemitones) {
  TPick P;
  P.Settings.AttenuateBassHarmonics = false;
  P.Raw[60] = 2.0;
  P.Raw[61] = 2.0;  // equal: the lower note is the softer
  P.Raw[65] = 4.0;
  P.Raw[66] = 1.0;  // softer than both neighbours
  P.Raw[67] = 4.0;
  P.Raw[75] = 3.0;
  P.Raw[74] = 1.0;
  P.Run(100.0);
  EXPECT_EQ(P.Proc[60], 0.25);
  EXPECT_EQ(P.Proc[61], 2.0);
  EXPECT_EQ(P.Proc[65], 4.0);
  EXPECT_EQ(P.Proc[66], 0.125);
  EXPECT_EQ(P.Proc[67], 4.0);
  EXPECT_EQ(P.Proc[74], 0.125);
  EXPECT_EQ(P.Proc[75], 3.0);
  // The raw levels themselves are untouched, and without de-clam nothing is softened.
  EXPECT_EQ(P.Raw[60], 2.0);
  TPick Q;
  Q.Settings.DeClam = false;
  Q.Settings.AttenuateBassHarmonics = false;
  Q.Raw[60] = Q.Raw[61] = 2.0;
  Q.Run(100.0);
  EXPECT_EQ(Q.Proc[60], 2.0);
  EXPECT_EQ(Q.Proc[61], 2.0);
}

TEST(EighthNotes, BassHarmonicsAboveTheSplitAreHalved) {
  TPick P;
  P.Settings.DeClam = false;
  P.Raw[28] = 10.0;
  for (int32_t n = 40; n <= 75; ++n) P.Raw[n] = 1.0;
  P.Run(100.0);
  const std::set<int32_t> Halved = {52, 59, 64, 71};  // octaves 28+24, 28+36; twelfths 28+31, 28+43
  for (int32_t n = 50; n <= 75; ++n) EXPECT_EQ(P.Proc[n], Halved.count(n) ? 0.5 : 1.0) << n;
  EXPECT_EQ(P.Proc[40], 1.0);  // below the split
  EXPECT_EQ(P.Proc[47], 1.0);
  // It compounds with de-clam: 64 is softer than 65 and a twelfth of the bass.
  TPick Q;
  Q.Raw[28] = 10.0;
  Q.Raw[64] = 1.0;
  Q.Raw[65] = 2.0;
  Q.Run(100.0);
  EXPECT_EQ(Q.Proc[64], 0.0625);
}

TEST(EighthNotes, ChordSlotsAndVelocities) {
  // Three chord notes: the other slots stay empty.
  TPick P;
  P.Raw[60] = 3.0;
  P.Raw[64] = 2.0;
  P.Raw[67] = 1.0;
  P.Run(90.0);
  const int32_t Notes[8] = {60, 64, 67, -1, -1, -1, -1, -1};
  const int32_t Vels[8] = {90, 60, 30, 0, 0, 0, 0, 0};
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(P.Frame.LoudestChordNote[j], Notes[j]) << j;
    EXPECT_EQ(P.Frame.LoudestChordNoteVel[j], Vels[j]) << j;
  }
  EXPECT_EQ(P.Frame.LoudestBassNote[0], -1);
  EXPECT_EQ(P.Frame.LoudestBassNoteVel[0], 0);

  // The loudest note is a bass note: it gets the full velocity, chord notes their share.
  TPick B;
  B.Raw[40] = 8.0;
  B.Raw[38] = 2.0;
  B.Raw[62] = 4.0;
  B.Run(100.0);
  EXPECT_EQ(B.Frame.LoudestBassNote[0], 40);
  EXPECT_EQ(B.Frame.LoudestBassNoteVel[0], 100);
  EXPECT_EQ(B.Frame.LoudestBassNote[1], 38);
  EXPECT_EQ(B.Frame.LoudestBassNoteVel[1], 25);
  EXPECT_EQ(B.Frame.LoudestChordNote[0], 62);
  EXPECT_EQ(B.Frame.LoudestChordNoteVel[0], 50);

  // Velocities round half to even.
  TPick R;
  R.Settings = {49, false, false};
  R.Raw[60] = 127.0;
  R.Raw[64] = 2.5;
  R.Raw[67] = 3.5;
  R.Run(127.0);
  EXPECT_EQ(R.Frame.LoudestChordNoteVel[0], 127);
  EXPECT_EQ(R.Frame.LoudestChordNote[1], 67);
  EXPECT_EQ(R.Frame.LoudestChordNoteVel[1], 4);
  EXPECT_EQ(R.Frame.LoudestChordNote[2], 64);
  EXPECT_EQ(R.Frame.LoudestChordNoteVel[2], 2);
}

// Every level 0 leaves no loudest note to scale by: all notes empty, all velocities 0.
TEST(EighthNotes, NoLevelsGiveNoNotesAndZeroVelocities) {
  TPick P;
  P.Run(127.0);
  for (int b = 0; b < 2; ++b) {
    EXPECT_EQ(P.Frame.LoudestBassNote[b], -1);
    EXPECT_EQ(P.Frame.LoudestBassNoteVel[b], 0);
  }
  for (int j = 0; j < 8; ++j) {
    EXPECT_EQ(P.Frame.LoudestChordNote[j], -1);
    EXPECT_EQ(P.Frame.LoudestChordNoteVel[j], 0);
  }
}

// The slots hold the eight largest processed levels, loudest first, with velocities in
// proportion; checked against a plain sort over many random level tables.
TEST(EighthNotes, SlotsHoldTheEightLoudestInOrder) {
  std::mt19937 Gen(3);
  std::uniform_real_distribution<double> D(0.0, 1.0);
  for (int Round = 0; Round < 300; ++Round) {
    TPick P;
    P.Settings = {40 + Round % 13, Round % 2 == 0, Round % 3 != 0};
    const int32_t Sparse = Round % 4;  // some tables leave most notes silent
    for (int32_t n = 28; n <= 75; ++n) P.Raw[n] = (Sparse == 0 && D(Gen) < 0.8) ? 0.0 : D(Gen);
    const double RmsMul = 127.0 * D(Gen);
    P.Run(RmsMul);
    std::vector<std::pair<double, int32_t>> Chord;
    for (int32_t n = P.Settings.BassSplitNote + 1; n <= 75; ++n)
      if (P.Proc[n] > 0.0) Chord.push_back({P.Proc[n], n});
    std::sort(Chord.begin(), Chord.end(), [](auto A, auto B) { return A.first > B.first; });
    double Loudest = 0.0;
    for (int32_t n = 28; n <= P.Settings.BassSplitNote; ++n) Loudest = std::max(Loudest, P.Raw[n]);
    if (!Chord.empty()) Loudest = std::max(Loudest, Chord[0].first);
    for (int j = 0; j < 8; ++j) {
      if (j < static_cast<int>(Chord.size())) {
        EXPECT_EQ(P.Frame.LoudestChordNote[j], Chord[j].second) << "round " << Round << " slot " << j;
        EXPECT_EQ(P.Frame.LoudestChordNoteVel[j], static_cast<int32_t>(std::nearbyint(RmsMul / Loudest * Chord[j].first)));
      } else {
        EXPECT_EQ(P.Frame.LoudestChordNote[j], -1);
        EXPECT_EQ(P.Frame.LoudestChordNoteVel[j], 0);
      }
    }
  }
}

TEST(EighthNotes, BarNeedsChordNamesFollowsTheLocks) {
  struct TCase {
    const char* Whole;
    const char* First;
    const char* Second;
    uint32_t Locks;
    bool Needed;
  };
  const TCase Cases[] = {
      {"", "", "", 0, true},
      {"C", "C", "", 0, false},  // named as one chord
      {"C", "", "", 0, false},   // unlocked whole text: the bar counts as named
      {"", "F", "G", CSF_LockFirstHalf | CSF_LockSecondHalf, true},
      {"C7", "", "", CSF_LockWholeBar, true},  // locked whole chord, halves cleared since
      {"C7", "C7", "", CSF_LockWholeBar, false},
      {"C7", "F", "", CSF_LockWholeBar | CSF_LockFirstHalf, true},
      {"C7", "F", "G", CSF_LockWholeBar | CSF_LockFirstHalf, false},
      {"C7", "F", "", CSF_LockWholeBar | CSF_LockFirstHalf | CSF_LockSecondHalf, false},
  };
  for (const TCase& C : Cases) {
    TBarInfo Bar{};
    Bar.BarChordStr.Assign(C.Whole);
    Bar.HalfBarChordStr[0].Assign(C.First);
    Bar.HalfBarChordStr[1].Assign(C.Second);
    Bar.CSFlags = C.Locks | 1;  // a part marker changes nothing
    EXPECT_EQ(BarNeedsChordNames(Bar), C.Needed) << C.Whole << "|" << C.First << "|" << C.Second << " " << C.Locks;
  }
}

// ---- The driver on real songs

class TRecordingProgress final : public IProgress {
 public:
  struct TCall {
    char Kind;  // 'O'pen, 'U'pdate, 'C'lose
    std::string Text;
    int32_t Value;
    bool Flag;
    bool DuringFullAnalyze;
  };
  std::vector<TCall> Calls;
  void OpenProgress(const std::string& S, int32_t Max, bool Cancel) override { Calls.push_back({'O', S, Max, Cancel, InFullAnalyze}); }
  void UpdateProgress(bool Msgs, int32_t Amount) override { Calls.push_back({'U', {}, Amount, Msgs, InFullAnalyze}); }
  void CloseProgress() override { Calls.push_back({'C', {}, 0, false, InFullAnalyze}); }
};

struct TProgressInstall {
  explicit TProgressInstall(IProgress& P) { SetProgressForm(&P); }
  ~TProgressInstall() { SetProgressForm(nullptr); }
};

constexpr int32_t BarFrames = 88200;  // 4/4 at 120 quarter notes per minute

// Bass A2 under C4 E4 A4, held for the whole bar.
TEST(AnalysisDriver, ChordOfTonesGivesBassAndChordNotes) {
  TAnalysisTestSong S;
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames + 4410);
  AddTone(Audio, 0, 2 * BarFrames + 4410, 45, 0.3f);
  for (int32_t N : {60, 64, 69}) AddTone(Audio, 0, 2 * BarFrames + 4410, N, 0.12f);
  S.Load(Audio);
  S.LayBars(0, 2, BarFrames);
  S.Driver.AnalyzeBar(0, false);
  const TBarInfo& Bar = BarInfoAry[0];
  for (int32_t e = 0; e < 8; ++e) {
    const TAnalysisFrame& F = Bar.AnalysisFrame[e];
    EXPECT_EQ(F.LoudestBassNote[0], 45) << e;
    // The chord's notes lead; the bass's own octave (57) may sit among them.
    const std::set<int32_t> Top4(F.LoudestChordNote, F.LoudestChordNote + 4);
    for (int32_t N : {60, 64, 69}) EXPECT_TRUE(Top4.count(N)) << e << " " << N;
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(Top4.count(F.LoudestChordNote[j]) && (F.LoudestChordNote[j] % 12 == 9 || F.LoudestChordNote[j] % 12 == 0 || F.LoudestChordNote[j] % 12 == 4)) << e;
    // The loudest note of the eighth gets 127 x RMS / MaxRMS; the rest follow in order.
    const int32_t Top = std::max(F.LoudestBassNoteVel[0], F.LoudestChordNoteVel[0]);
    EXPECT_EQ(Top, static_cast<int32_t>(std::nearbyint(127.0 * F.RMS * InvMaxRMS))) << e;
    EXPECT_GT(Top, 100) << e;
    for (int j = 1; j < 8; ++j) EXPECT_LE(F.LoudestChordNoteVel[j], F.LoudestChordNoteVel[j - 1]) << e;
    EXPECT_GT(F.RMS, 0.0);
    EXPECT_FALSE(std::isnan(F.SpectralFlatness));
  }
  EXPECT_FALSE(Bar.BarChordStr.Empty());
  EXPECT_FALSE(EighthAnalysed(1, 0));  // only the bar asked for
  EXPECT_GT(S.Fgnd.LastAudioSizeInFrames, 0);
  EXPECT_EQ(S.Bgnd.LastAudioSizeInFrames, 0);  // the background bank is not touched
}

TEST(AnalysisDriver, EighthsReachingTheEndStayUnanalysed) {
  // A 12/8 bar that ends exactly at the song's last frame.
  TAnalysisTestSong S;
  const int32_t Frames = 3 * BarFrames / 2;
  TAudioFixture Audio(TestRate, 1, Frames);
  AddTone(Audio, 0, Frames, 40, 0.3f);
  AddTone(Audio, 0, Frames, 64, 0.1f);
  S.Load(Audio);
  S.LayBars(0, 1, Frames, 12, 2);
  ASSERT_EQ(BarInfoAry[0].NumEighths, 12);
  S.Driver.AnalyzeBar(0, false);
  for (int32_t e = 0; e < 11; ++e) EXPECT_TRUE(EighthAnalysed(0, e)) << e;
  EXPECT_FALSE(EighthAnalysed(0, 11));
  EXPECT_EQ(BarInfoAry[0].AnalysisFrame[11].LoudestChordNote[0], -1);
  EXPECT_FALSE(BarInfoAry[0].BarChordStr.Empty());  // named all the same
}

TEST(AnalysisDriver, AnalyzeEighthOnlyForEighthsOfTheBar) {
  TAnalysisTestSong S;
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  AddTone(Audio, 0, 2 * BarFrames, 45, 0.3f);
  S.Load(Audio);
  S.LayBars(0, 1, BarFrames);
  const TBarResults Before = TBarResults::Take();
  for (auto [Bar, Eighth] : {std::pair{0, 8}, {0, -1}, {0, 12}, {1, 0}, {-1, 0}, {2001, 0}}) {
    S.Driver.AnalyzeEighth(Bar, Eighth, true);
    EXPECT_TRUE(TBarResults::Take() == Before) << Bar << " " << Eighth;
  }
  // The background bank does the work; the chords follow the bar's last eighth only.
  S.Driver.AnalyzeEighth(0, 3, true);
  EXPECT_TRUE(EighthAnalysed(0, 3));
  EXPECT_GT(S.Bgnd.LastAudioSizeInFrames, 0);
  EXPECT_EQ(S.Fgnd.LastAudioSizeInFrames, 0);
  EXPECT_TRUE(BarInfoAry[0].BarChordStr.Empty());
  for (int32_t e : {0, 1, 2, 4, 5, 6}) S.Driver.AnalyzeEighth(0, e, true);
  EXPECT_TRUE(BarInfoAry[0].BarChordStr.Empty());
  S.Driver.AnalyzeEighth(0, 7, true);
  EXPECT_FALSE(BarInfoAry[0].BarChordStr.Empty());
}

TEST(AnalysisDriver, NothingHappensWithoutAReadySong) {
  TAnalysisTestSong S;
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  AddTone(Audio, 0, 2 * BarFrames, 45, 0.3f);
  S.Load(Audio);
  S.LayBars(0, 1, BarFrames);
  S.Song->ReadyToGo = false;
  S.Driver.AnalyzeBar(0, false);
  S.Driver.AnalyzeEighth(0, 0, true);
  EXPECT_FALSE(EighthAnalysed(0, 0));
  EXPECT_TRUE(BarInfoAry[0].BarChordStr.Empty());
  S.Song->ReadyToGo = true;
  S.Driver.SetSong(nullptr);
  S.Driver.AnalyzeBar(0, false);
  S.Driver.FullAnalyzeSong();
  EXPECT_FALSE(EighthAnalysed(0, 0));
  EXPECT_TRUE(BarInfoAry[0].BarChordStr.Empty());
}

TEST(AnalysisDriver, SilenceWithAndWithoutHarmonicScaling) {
  TAnalysisTestSong S;
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  S.Load(Audio);
  S.LayBars(0, 1, BarFrames);
  S.Driver.SetHarmScaling(false);
  EXPECT_FALSE(S.Fgnd.HarmScaling);
  EXPECT_FALSE(S.Bgnd.HarmScaling);
  S.Driver.AnalyzeBar(0, false);
  for (int32_t e = 0; e < 8; ++e) {
    const TAnalysisFrame& F = BarInfoAry[0].AnalysisFrame[e];
    for (int b = 0; b < 2; ++b) EXPECT_EQ(F.LoudestBassNote[b], -1);
    for (int j = 0; j < 8; ++j) {
      EXPECT_EQ(F.LoudestChordNote[j], -1);
      EXPECT_EQ(F.LoudestChordNoteVel[j], 0);
    }
    EXPECT_TRUE(std::isnan(F.SpectralFlatness));
  }
  EXPECT_EQ(BarInfoAry[0].BarChordStr.View(), "");  // the recognition found no data

  S.Driver.SetHarmScaling(true);
  S.Driver.AnalyzeBar(0, false);
  for (int32_t e = 0; e < 8; ++e) {
    const TAnalysisFrame& F = BarInfoAry[0].AnalysisFrame[e];
    EXPECT_EQ(F.LoudestBassNote[0], 28) << e;
    EXPECT_EQ(F.LoudestBassNote[1], -1) << e;
    for (int j = 0; j < 8; ++j) {
      EXPECT_NE(F.LoudestChordNote[j], -1) << e;
      EXPECT_EQ(F.LoudestChordNoteVel[j], 0) << e;
    }
    EXPECT_EQ(F.LoudestBassNoteVel[0], 0);
    EXPECT_EQ(F.RMS, 0.0);
  }
}

// A bar whose whole-bar chord the user locked still gets its halves named after a clear.
TEST(AnalysisDriver, LockedWholeBarChordStillGetsItsHalvesNamed) {
  TAnalysisTestSong S;
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames);
  AddTone(Audio, 0, 2 * BarFrames, 45, 0.3f);
  for (int32_t N : {60, 64, 69}) AddTone(Audio, 0, 2 * BarFrames, N, 0.12f);
  S.Load(Audio);
  S.LayBars(0, 1, BarFrames);
  TBarInfo& Bar = BarInfoAry[0];
  Bar.CSFlags = CSF_LockWholeBar;
  Bar.BarChordStr.Assign("D7");
  S.Driver.AnalyzeBar(0, false);
  EXPECT_EQ(Bar.BarChordStr.View(), "D7");
  EXPECT_FALSE(Bar.HalfBarChordStr[0].Empty());

  // A bar with an unlocked whole-bar text counts as named: its analysis is redone, its texts stay.
  Bar.CSFlags = 0;
  S.Song->BarInfoClearOne(0);
  Bar.BarChordStr.Assign("Bb");
  Bar.HalfBarChordStr[0].Assign("Eb");
  S.Driver.AnalyzeBar(0, false);
  EXPECT_TRUE(EighthAnalysed(0, 0));
  EXPECT_EQ(Bar.BarChordStr.View(), "Bb");
  EXPECT_EQ(Bar.HalfBarChordStr[0].View(), "Eb");
}

TEST(AnalysisDriver, FullAnalyzeSongStepsTheProgressPerBar) {
  TAnalysisTestSong S;
  constexpr int32_t NumBars = 120;
  constexpr int32_t ShortBar = 22050;  // 2/8, two eighths
  TAudioFixture Audio(TestRate, 1, NumBars * ShortBar + 1000);
  for (int32_t b = 0; b < NumBars; ++b) AddTone(Audio, b * ShortBar, ShortBar, 36 + b % 12, 0.3f);
  S.Load(Audio);
  S.LayBars(0, NumBars, ShortBar, 2, 2);
  TRecordingProgress P;
  TProgressInstall Install(P);
  S.Driver.FullAnalyzeSong();
  EXPECT_FALSE(InFullAnalyze);
  ASSERT_EQ(P.Calls.size(), NumBars + 2u);
  EXPECT_EQ(P.Calls[0].Kind, 'O');
  EXPECT_EQ(P.Calls[0].Text, "Analyzing Chords for the Entire Song...");
  EXPECT_EQ(P.Calls[0].Value, NumBars);
  EXPECT_FALSE(P.Calls[0].Flag);
  for (int32_t i = 0; i < NumBars; ++i) {
    EXPECT_EQ(P.Calls[1 + i].Kind, 'U');
    EXPECT_EQ(P.Calls[1 + i].Value, i + 1);
    EXPECT_FALSE(P.Calls[1 + i].Flag);  // no window messages
    EXPECT_TRUE(P.Calls[1 + i].DuringFullAnalyze);
  }
  EXPECT_EQ(P.Calls.back().Kind, 'C');
  for (int32_t b = 0; b < NumBars; ++b) {
    for (int32_t e = 0; e < 2; ++e) EXPECT_EQ(BarInfoAry[b].AnalysisFrame[e].LoudestBassNote[0], 36 + b % 12) << b;
    EXPECT_FALSE(BarInfoAry[b].BarChordStr.Empty()) << b;
  }
}

// Opening the progress window processes window messages, so the analysis lock is not held
// then; the bars are analysed under it, which the helper threads rely on.
TEST(AnalysisDriver, FullAnalyzeSongOpensItsProgressBeforeTakingTheLock) {
  TAnalysisTestSong S;
  TAudioFixture Audio(TestRate, 1, 2 * BarFrames + 4410);
  AddTone(Audio, 0, 2 * BarFrames + 4410, 45, 0.3f);
  S.Load(Audio);
  S.LayBars(0, 2, BarFrames);
  TRecordingOneLevelProgress Watch;
  std::vector<bool> FreeAt;  // at the opening and at the first step
  Watch.OnCall = [&](const TRecordingOneLevelProgress::TCall& C) {
    if (C.Kind == TRecordingOneLevelProgress::TCall::Open || (C.Kind == TRecordingOneLevelProgress::TCall::Update && FreeAt.size() == 1))
      FreeAt.push_back(AnalysisLockFreeForOthers());
  };
  S.Driver.FullAnalyzeSong();
  EXPECT_EQ(FreeAt, (std::vector<bool>{true, false}));
  EXPECT_TRUE(EighthAnalysed(1, 7));
}

// Spreading the eighths over threads, each with its own bank, changes nothing: the table ends
// up bit for bit as the plain bar-by-bar loop leaves it.
TEST(AnalysisDriver, FullAnalyzeSongOnManyThreadsMatchesThePlainLoop) {
  TAnalysisTestSong S;
  constexpr int32_t NumBars = 14;
  const int32_t Frames = NumBars * BarFrames / 2 - 3000;  // the last bar runs past the end
  TAudioFixture Audio(TestRate, 1, Frames);
  std::mt19937 Gen(5);
  std::uniform_int_distribution<int32_t> Note(0, 11);
  for (int32_t b = 0; b < NumBars; ++b) {
    const int32_t Root = Note(Gen);
    const int64_t Start = b * BarFrames / 2;
    AddTone(Audio, Start, BarFrames / 4, 36 + Root, 0.25f);
    AddTone(Audio, Start + BarFrames / 4, BarFrames / 4, 43 + Root % 7, 0.25f);
    for (int32_t i : {0, 4, 7}) AddTone(Audio, Start, BarFrames / 2, 60 + Root + i - (Root > 6 ? 12 : 0), 0.1f);
  }
  for (int64_t i = 0; i < Frames; i += 7) Audio.AddClick(i, 0.01f);
  S.Load(Audio);
  S.Fgnd.SetFineTune(-12.0);  // the helper banks must follow the tuning
  S.LayBars(0, NumBars, BarFrames / 2);
  // A few eighths analysed already stay as they are; one bar is locked.
  S.Driver.AnalyzeEighth(2, 1, false);
  S.Driver.AnalyzeEighth(5, 7, false);
  BarInfoAry[6].CSFlags = CSF_LockWholeBar | CSF_LockFirstHalf;
  BarInfoAry[6].BarChordStr.Assign("E7");
  BarInfoAry[6].HalfBarChordStr[0].Assign("E7");
  std::vector<TBarInfo> Start(BarInfoAry, BarInfoAry + NumBars);

  for (int32_t b = 0; b < NumBars; ++b) S.Driver.AnalyzeBar(b, false);
  const TBarResults Plain = TBarResults::Take();
  EXPECT_FALSE(EighthAnalysed(NumBars - 1, 7));

  for (int32_t Threads : {1, 3, 8}) {
    std::copy(Start.begin(), Start.end(), BarInfoAry);
    S.Driver.FullAnalyzeThreadCount = Threads;
    S.Driver.FullAnalyzeSong();
    EXPECT_TRUE(TBarResults::Take() == Plain) << Threads << " threads";
  }
}

}  // namespace
