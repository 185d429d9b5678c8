#include "harmony/FilterBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "common/DigFilt.h"
#include "common/SampleConversion.h"

namespace {

constexpr int32_t Rate = 44100;
constexpr int32_t Eighth = 11025;  // one eighth at 120 quarter notes per minute

double NoteFreq(double Note) { return 440.0 * std::pow(2.0, (Note - 69.0) / 12.0); }

// A sum of sines, each given as (frequency, amplitude).
std::vector<float> Sines(int32_t Frames, const std::vector<std::pair<double, double>>& Parts, int32_t SampRate = Rate) {
  std::vector<float> Buf(Frames);
  for (int32_t i = 0; i < Frames; ++i) {
    double S = 0.0;
    for (const auto& [F, A] : Parts) S += A * std::sin(2.0 * std::numbers::pi * F * i / SampRate);
    Buf[i] = static_cast<float>(S);
  }
  return Buf;
}

int32_t LoudestNote(const TFilterBank& Bank, int32_t Lo, int32_t Hi) {
  int32_t Best = Lo;
  for (int32_t n = Lo + 1; n <= Hi; ++n)
    if (Bank.RawLevelAry[n] > Bank.RawLevelAry[Best]) Best = n;
  return Best;
}

// The bank's levels computed the plain way: every note filtered on its own with the biquad into
// a buffer, then measured with GoertzelSquared, then the amplitudes, flatness and scaling.
struct TReference {
  double Level[128] = {};
  double Flatness = 0.0;
};

TReference PlainLevels(const float* Audio, int32_t SampRate, double FineTune, bool HarmScaling, int32_t Start,
                       int32_t N, int32_t Lo, int32_t Hi) {
  TReference R;
  std::vector<float> Src(N), Dest(N);
  HammingWin(Audio, Start, Src.data(), 0, N);
  int32_t HiScan = Hi;
  if (HarmScaling) {
    HiScan = Hi + 19;
    if (HiScan > 127) {
      HiScan = 127;
      Hi = 108;
    }
  }
  TRBJFilt F;
  double Power[128] = {};
  double MinPower = 1e9;
  for (int32_t n = Lo; n <= HiScan; ++n) {
    const double Fc = MidiNoteToFreq(n, FineTune);
    F.SetFilter(SampRate, Fc, 17.31516, 1.0, RBJBandPass);
    F.InitDelays();
    F.FilterMonoFloatBuf(Src.data(), Dest.data(), N * 4);
    Power[n] = GoertzelSquared(Dest.data(), 0, N, Fc, SampRate);
    if (Power[n] < MinPower) MinPower = Power[n];
  }
  double Sum = 0.0, Product = 1.0;
  for (int32_t n = Lo; n <= HiScan; ++n) {
    R.Level[n] = std::sqrt(Power[n]);
    const double V = Power[n] * (1.0 / MinPower) + 1e-13;
    Sum += V;
    Product *= V;
  }
  const double Count = HiScan - Lo + 1;
  R.Flatness = SCPow(Product, 1.0 / Count) / (Sum / Count) + 1e-13;
  if (HarmScaling)
    for (int32_t n = Lo; n <= Hi; ++n) R.Level[n] = SCPow(R.Level[n + 12] * R.Level[n] * R.Level[n + 19], 0.3333333333);
  return R;
}

TEST(FilterBank, CreateGivesDefaults) {
  TFilterBank Bank;
  EXPECT_EQ(Bank.SampRate, 44100);
  EXPECT_TRUE(Bank.HarmScaling);
  EXPECT_EQ(Bank.PMasterAudioAryMono, nullptr);
  EXPECT_EQ(Bank.NumMasterSampFrames, 0);
  EXPECT_EQ(Bank.LastAudioSizeInFrames, 0);
  EXPECT_EQ(Bank.FineTuneCents, 0.0);
  EXPECT_DOUBLE_EQ(Bank.MidiFreqAry[69], 440.0);
  EXPECT_DOUBLE_EQ(Bank.MidiFreqAry[81], 880.0);
}

TEST(FilterBank, FineTuneShiftsEveryFrequency) {
  TFilterBank Bank;
  Bank.SetFineTune(100.0);
  for (int32_t n = 0; n < 127; ++n) EXPECT_NEAR(Bank.MidiFreqAry[n], MidiNoteToFreq(n + 1, 0.0), 1e-9 * Bank.MidiFreqAry[n]) << n;
  Bank.SetFineTune(-37.0);
  for (int32_t n = 0; n < 128; ++n) EXPECT_EQ(Bank.MidiFreqAry[n], MidiNoteToFreq(n, -37.0)) << n;
}

// A pure sine at a note's frequency is loudest at that note, across the analysed range. With
// harmonic scaling a pure sine also lifts the notes an octave and a twelfth below it, so there
// the tone carries its first harmonics, as an instrument's would.
TEST(FilterBank, SineIsFoundAtItsNote) {
  for (int32_t Note : {28, 33, 40, 45, 49, 52, 57, 60, 64, 69, 71, 75}) {
    const double F = NoteFreq(Note);
    auto Pure = Sines(Eighth, {{F, 0.5}});
    auto Rich = Sines(Eighth, {{F, 0.5}, {2 * F, 0.25}, {3 * F, 0.15}});
    for (bool Scaling : {false, true}) {
      TFilterBank Bank;
      Bank.HarmScaling = Scaling;
      Bank.SetMasterParams(Scaling ? Rich.data() : Pure.data(), Eighth, Rate);
      Bank.Calculate(0, Eighth, 28, 75);
      EXPECT_EQ(LoudestNote(Bank, 28, 75), Note) << "note " << Note << " scaling " << Scaling;
    }
  }
}

// A sine half a semitone and more away from the tuned grid moves to the neighbouring note; the
// fine tuning puts it back.
TEST(FilterBank, DetunedSinesAndFineTuning) {
  struct TCase {
    double Cents;        // how far the sine lies above note 69
    double BankTuning;   // the bank's fine tuning
    int32_t Expected;
  };
  const TCase Cases[] = {
      {30.0, 0.0, 69},  {-30.0, 0.0, 69}, {70.0, 0.0, 70},  {-70.0, 0.0, 68},
      {70.0, 70.0, 69}, {-70.0, -70.0, 69}, {100.0, 100.0, 69}, {100.0, 0.0, 70},
  };
  for (const TCase& C : Cases) {
    auto Audio = Sines(Eighth, {{NoteFreq(69.0 + C.Cents / 100.0), 0.5}});
    TFilterBank Bank;
    Bank.HarmScaling = false;
    Bank.SetMasterParams(Audio.data(), Eighth, Rate);
    Bank.SetFineTune(C.BankTuning);
    Bank.Calculate(0, Eighth, 28, 75);
    EXPECT_EQ(LoudestNote(Bank, 28, 75), C.Expected) << C.Cents << " cents, tuning " << C.BankTuning;
  }
  // Tuning the bank to a detuned sine raises the level measured at its note.
  auto Audio = Sines(Eighth, {{NoteFreq(69.4), 0.5}});
  TFilterBank Untuned, Tuned;
  Untuned.HarmScaling = Tuned.HarmScaling = false;
  Untuned.SetMasterParams(Audio.data(), Eighth, Rate);
  Tuned.SetMasterParams(Audio.data(), Eighth, Rate);
  Tuned.SetFineTune(40.0);
  Untuned.Calculate(0, Eighth, 28, 75);
  Tuned.Calculate(0, Eighth, 28, 75);
  EXPECT_GT(Tuned.RawLevelAry[69], 1.5 * Untuned.RawLevelAry[69]);
}

// Without scaling a level is the amplitude at the note's filter output: a sine of amplitude a
// through a 0 dB band-pass, Hamming-weighted (mean weight 0.54), measured on its bin gives about
// 0.54 a / 2.
TEST(FilterBank, UnscaledLevelIsAnAmplitude) {
  for (double Amp : {0.1, 0.8}) {
    auto Audio = Sines(Eighth, {{440.0, Amp}});
    TFilterBank Bank;
    Bank.HarmScaling = false;
    Bank.SetMasterParams(Audio.data(), Eighth, Rate);
    Bank.Calculate(0, Eighth, 28, 75);
    EXPECT_NEAR(Bank.RawLevelAry[69], 0.54 * Amp / 2.0, 0.06 * Amp);
  }
}

TEST(FilterBank, HarmonicScalingIsTheMeanOfNoteOctaveAndTwelfth) {
  auto Audio = Sines(Eighth, {{NoteFreq(45), 0.4}, {NoteFreq(57), 0.2}, {NoteFreq(64), 0.1}, {NoteFreq(60), 0.3}});
  TFilterBank Plain, Scaled;
  Plain.HarmScaling = false;
  Plain.SetMasterParams(Audio.data(), Eighth, Rate);
  Scaled.SetMasterParams(Audio.data(), Eighth, Rate);
  Plain.Calculate(0, Eighth, 28, 94);
  Scaled.Calculate(0, Eighth, 28, 75);
  for (int32_t n = 28; n <= 75; ++n)
    EXPECT_EQ(Scaled.RawLevelAry[n],
              SCPow(Plain.RawLevelAry[n + 12] * Plain.RawLevelAry[n] * Plain.RawLevelAry[n + 19], 0.3333333333))
        << n;
  // Above the range the scan leaves plain amplitudes.
  for (int32_t n = 76; n <= 94; ++n) EXPECT_EQ(Scaled.RawLevelAry[n], Plain.RawLevelAry[n]) << n;
  // The bass note with its octave and twelfth present outscores the lone note a fourth up.
  EXPECT_GT(Scaled.RawLevelAry[45], Scaled.RawLevelAry[50]);
}

TEST(FilterBank, ScalingNearTheTopStopsAt108) {
  auto Audio = Sines(4000, {{NoteFreq(100), 0.3}, {NoteFreq(115), 0.3}});
  TFilterBank Plain, Scaled;
  Plain.HarmScaling = false;
  Plain.SetMasterParams(Audio.data(), 4000, Rate);
  Scaled.SetMasterParams(Audio.data(), 4000, Rate);
  Plain.Calculate(0, 4000, 28, 127);
  Scaled.Calculate(0, 4000, 28, 120);
  for (int32_t n = 28; n <= 108; ++n)
    EXPECT_EQ(Scaled.RawLevelAry[n],
              SCPow(Plain.RawLevelAry[n + 12] * Plain.RawLevelAry[n] * Plain.RawLevelAry[n + 19], 0.3333333333))
        << n;
  for (int32_t n = 109; n <= 127; ++n) EXPECT_EQ(Scaled.RawLevelAry[n], Plain.RawLevelAry[n]) << n;
}

TEST(FilterBank, SilenceGivesZeroOrTheScalingFloorAndNoFlatness) {
  std::vector<float> Audio(Eighth, 0.0f);
  TFilterBank Plain, Scaled;
  Plain.HarmScaling = false;
  Plain.SetMasterParams(Audio.data(), Eighth, Rate);
  Scaled.SetMasterParams(Audio.data(), Eighth, Rate);
  Plain.Calculate(0, Eighth, 28, 75);
  Scaled.Calculate(0, Eighth, 28, 75);
  const double Floor = SCPow(1e-16, 0.3333333333);
  EXPECT_NEAR(Floor, 4.64e-6, 0.01e-6);
  for (int32_t n = 28; n <= 75; ++n) {
    EXPECT_EQ(Plain.RawLevelAry[n], 0.0) << n;
    EXPECT_EQ(Scaled.RawLevelAry[n], Floor) << n;
  }
  for (int32_t n = 76; n <= 94; ++n) EXPECT_EQ(Scaled.RawLevelAry[n], 0.0) << n;
  EXPECT_TRUE(std::isnan(Plain.SpectralFlatness));
  EXPECT_TRUE(std::isnan(Scaled.SpectralFlatness));
}

// A single tone is far from flat; noise is close to flat.
TEST(FilterBank, FlatnessSeparatesToneFromNoise) {
  auto Tone = Sines(Eighth, {{440.0, 0.5}});
  std::vector<float> Noise(Eighth);
  std::mt19937 Gen(7);
  std::uniform_real_distribution<float> D(-0.5f, 0.5f);
  for (float& S : Noise) S = D(Gen);
  TFilterBank A, B;
  A.SetMasterParams(Tone.data(), Eighth, Rate);
  B.SetMasterParams(Noise.data(), Eighth, Rate);
  A.Calculate(0, Eighth, 28, 75);
  B.Calculate(0, Eighth, 28, 75);
  EXPECT_LT(A.SpectralFlatness, 0.1);
  EXPECT_GT(B.SpectralFlatness, 0.3);
  EXPECT_LE(B.SpectralFlatness, 1.0 + 1e-9);
}

TEST(FilterBank, ScratchBufferOnlyGrows) {
  auto Audio = Sines(4000, {{440.0, 0.5}});
  TFilterBank Bank;
  Bank.SetMasterParams(Audio.data(), 4000, Rate);
  Bank.Calculate(0, 1000, 28, 75);
  const float* First = Bank.PTmpSrcAudioAry.get();
  EXPECT_EQ(Bank.LastAudioSizeInFrames, 1000);
  Bank.Calculate(100, 500, 28, 75);
  EXPECT_EQ(Bank.PTmpSrcAudioAry.get(), First);
  EXPECT_EQ(Bank.LastAudioSizeInFrames, 1000);
  Bank.Calculate(0, 2000, 28, 75);
  EXPECT_EQ(Bank.LastAudioSizeInFrames, 2000);
  // The shorter stretch in the grown buffer still measures the same as a fresh bank.
  TFilterBank Fresh;
  Fresh.SetMasterParams(Audio.data(), 4000, Rate);
  Fresh.Calculate(100, 500, 28, 75);
  Bank.Calculate(100, 500, 28, 75);
  for (int32_t n = 28; n <= 94; ++n) EXPECT_EQ(Bank.RawLevelAry[n], Fresh.RawLevelAry[n]) << n;
}

// Calls that cannot measure leave every earlier result in place.
TEST(FilterBank, RefusedCallsKeepThePreviousResults) {
  auto Audio = Sines(4000, {{440.0, 0.5}});
  TFilterBank Bank;
  Bank.HarmScaling = false;
  Bank.Calculate(0, 1000, 28, 75);  // no audio yet
  EXPECT_EQ(Bank.RawLevelAry[69], 0.0);
  EXPECT_EQ(Bank.LastAudioSizeInFrames, 0);
  Bank.SetMasterParams(Audio.data(), 4000, Rate);
  Bank.Calculate(0, 1000, 28, 75);
  double Before[128];
  std::copy(std::begin(Bank.RawLevelAry), std::end(Bank.RawLevelAry), Before);
  const double Flatness = Bank.SpectralFlatness;
  struct TCall {
    int32_t Start, N, Lo, Hi;
  };
  const TCall Refused[] = {
      {0, 0, 28, 75},     {0, -5, 28, 75},    {3500, 1000, 28, 75}, {-1, 100, 28, 75},
      {0, 1000, -1, 75},  {0, 1000, 28, 128}, {0, 1000, 60, 59},    {2147483000, 1000, 28, 75},
  };
  for (const TCall& C : Refused) {
    Bank.Calculate(C.Start, C.N, C.Lo, C.Hi);
    for (int32_t n = 0; n < 128; ++n) EXPECT_EQ(Bank.RawLevelAry[n], Before[n]) << C.Start << " " << C.N << " " << n;
    EXPECT_EQ(Bank.SpectralFlatness, Flatness);
  }
  Bank.SetMasterParams(Audio.data(), 0, Rate);
  Bank.Calculate(0, 1000, 28, 75);
  EXPECT_EQ(Bank.RawLevelAry[69], Before[69]);
}

// The side-by-side filtering gives bit for bit what filtering every note on its own gives,
// across stretch lengths (including ones that leave lanes idle), tunings, rates and ranges, in
// the widest routine this processor runs and in the plain one.
TEST(FilterBank, MatchesPlainPerNoteFiltering) {
  std::mt19937 Gen(11);
  std::uniform_real_distribution<float> D(-0.3f, 0.3f);
  std::vector<float> Audio = Sines(30000, {{NoteFreq(40), 0.3}, {NoteFreq(55), 0.2}, {NoteFreq(67.3), 0.2}});
  for (float& S : Audio) S += D(Gen);
  struct TCase {
    int32_t Rate, Start, N, Lo, Hi;
    double Tune;
    bool Scaling;
  };
  const TCase Cases[] = {
      {44100, 0, 11025, 28, 75, 0.0, true},   {44100, 123, 11025, 28, 75, 0.0, false},
      {44100, 5000, 7001, 28, 75, -23.0, true}, {48000, 17, 1, 28, 75, 55.0, true},
      {22050, 999, 4097, 28, 75, 100.0, false}, {44100, 2000, 2500, 28, 120, 0.0, true},
      {44100, 2000, 2500, 0, 127, -100.0, false}, {8000, 0, 3000, 60, 70, 12.0, true},
  };
  for (const TCase& C : Cases) {
    const TReference R = PlainLevels(Audio.data(), C.Rate, C.Tune, C.Scaling, C.Start, C.N, C.Lo, C.Hi);
    const int32_t HiScan = C.Scaling ? std::min(C.Hi + 19, 127) : C.Hi;
    using TRoutine = TFilterBank::TNotePassRoutine;
    for (TRoutine Routine : {TRoutine::Widest, TRoutine::Plain}) {
      SCOPED_TRACE(testing::Message() << "rate " << C.Rate << " N " << C.N << " tuning " << C.Tune
                                      << (Routine == TRoutine::Plain ? " plain" : " widest"));
      TFilterBank Bank;
      Bank.NotePassRoutine = Routine;
      Bank.HarmScaling = C.Scaling;
      Bank.SetMasterParams(Audio.data(), static_cast<int32_t>(Audio.size()), C.Rate);
      Bank.SetFineTune(C.Tune);
      ASSERT_TRUE(Bank.Calculate(C.Start, C.N, C.Lo, C.Hi));
      for (int32_t n = C.Lo; n <= HiScan; ++n) EXPECT_EQ(Bank.RawLevelAry[n], R.Level[n]) << "note " << n;
      EXPECT_EQ(Bank.SpectralFlatness, R.Flatness);
    }
  }
}

}  // namespace
