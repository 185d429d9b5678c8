#include "harmony/FilterBank.h"

#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "common/DigFilt.h"

namespace {

// The notes are independent, so they are filtered side by side: one pass over the stretch runs
// LanesPerPass notes at once in vector registers. Every lane does exactly the arithmetic of the
// biquad's FilterMonoFloatBuf followed by GoertzelSquared, in the same order and in double
// precision, with the filter output rounded to a float as the stored buffer would hold it; the
// results are therefore bit for bit those of filtering each note on its own.
using v4d = double __attribute__((vector_size(32)));
using v4f = float __attribute__((vector_size(16)));
constexpr int LaneVecs = 3;  // enough independent chains to cover the recurrences' latency
constexpr int LanesPerPass = 4 * LaneVecs;

struct TNotePass {
  double B0[LanesPerPass];
  double B2[LanesPerPass];
  double A1[LanesPerPass];
  double A2[LanesPerPass];
  double RealW[LanesPerPass];
  double D1[LanesPerPass];  // Goertzel state at the end of the stretch
  double D2[LanesPerPass];
};

[[gnu::always_inline]] inline void RunNotePassBody(const float* Src, int32_t N, TNotePass& P) {
  v4d b0[LaneVecs], b2[LaneVecs], a1[LaneVecs], a2[LaneVecs], rw[LaneVecs];
  v4d y1[LaneVecs], y2[LaneVecs], d1[LaneVecs], d2[LaneVecs];
  std::memcpy(b0, P.B0, sizeof b0);
  std::memcpy(b2, P.B2, sizeof b2);
  std::memcpy(a1, P.A1, sizeof a1);
  std::memcpy(a2, P.A2, sizeof a2);
  std::memcpy(rw, P.RealW, sizeof rw);
  for (int v = 0; v < LaneVecs; ++v) y1[v] = y2[v] = d1[v] = d2[v] = v4d{0.0, 0.0, 0.0, 0.0};
  double x1 = 0.0, x2 = 0.0;
  for (int32_t k = 0; k < N; ++k) {
    const double x = Src[k];
    // Unrolled so that the lanes' states stay in registers.
#pragma GCC unroll 8
    for (int v = 0; v < LaneVecs; ++v) {
      // Direct form I; the band-pass has no x[n-1] term (its coefficient is exactly 0, and
      // adding 0 * x[n-1] can change at most the sign of a zero, which no power can show).
      v4d y = b2[v] * x2;
      y = y + b0[v] * x;
      y = y - a2[v] * y2[v];
      y = y - a1[v] * y1[v];
      y2[v] = y1[v];
      y1[v] = y;
      // The filter output as the float buffer would hold it. (Spelt out element-wise: g++
      // compiles a vector-to-vector widening into two half conversions.)
      const v4f f = __builtin_convertvector(y, v4f);
      const v4d g = {f[0], f[1], f[2], f[3]};
      v4d t = g + rw[v] * d1[v];
      t = t - d2[v];
      d2[v] = d1[v];
      d1[v] = t;
    }
    x2 = x1;
    x1 = x;
  }
  std::memcpy(P.D1, d1, sizeof d1);
  std::memcpy(P.D2, d2, sizeof d2);
}

#if defined(__x86_64__) || defined(__i386__)
[[gnu::target("avx2")]] void RunNotePassAvx2(const float* Src, int32_t N, TNotePass& P) {
  RunNotePassBody(Src, N, P);
}
#endif

void RunNotePassBase(const float* Src, int32_t N, TNotePass& P) { RunNotePassBody(Src, N, P); }

using TRunNotePass = void (*)(const float*, int32_t, TNotePass&);

TRunNotePass PickNotePass() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return RunNotePassAvx2;
#endif
  return RunNotePassBase;
}

const TRunNotePass RunNotePass = PickNotePass();

}  // namespace

TFilterBank::TFilterBank() { InitToDefaults(); }

TFilterBank::~TFilterBank() = default;

void TFilterBank::InitToDefaults() {
  PMasterAudioAryMono = nullptr;
  NumMasterSampFrames = 0;
  PTmpSrcAudioAry.reset();
  LastAudioSizeInFrames = 0;
  HarmScaling = true;
  SetFineTune(0.0);
}

void TFilterBank::SetFineTune(double NewFineTuneCents) {
  FineTuneCents = NewFineTuneCents;
  for (int32_t n = 0; n < FilterBankNumNotes; ++n) MidiFreqAry[n] = MidiNoteToFreq(n, FineTuneCents);
  CalcNoteFilters();
}

void TFilterBank::SetMasterParams(PHugeFloatBuf NewPMasterAudioAryMono, int32_t NewNumMasterSampFrames,
                                  int32_t NewSampRate) {
  PMasterAudioAryMono = NewPMasterAudioAryMono;
  NumMasterSampFrames = NewNumMasterSampFrames;
  const bool RateChanged = NewSampRate != SampRate;
  SampRate = NewSampRate;
  if (RateChanged) CalcNoteFilters();
}

void TFilterBank::CalcNoteFilters() {
  // The same biquad the per-note filtering stands for, so the coefficients are its own.
  TRBJFilt BPFilt;
  for (int32_t n = 0; n < FilterBankNumNotes; ++n) {
    BPFilt.SetFilter(SampRate, MidiFreqAry[n], FilterBankQ, 1.0, RBJBandPass);
    BPB0[n] = BPFilt.B0_div_A0;
    BPB2[n] = BPFilt.B2_div_A0;
    BPA1[n] = BPFilt.A1_div_A0;
    BPA2[n] = BPFilt.A2_div_A0;
  }
}

void TFilterBank::MeasureNotePowers(int32_t N, int32_t Lo, int32_t Hi, double* Power) const {
  constexpr double Pi = std::numbers::pi;
  // The Goertzel constants as GoertzelSquared forms them for this stretch length.
  const double InvN = 1.0 / N;
  const double Two_Pi_DivN = Pi * 2.0 * InvN;
  const TRunNotePass Run = NotePassRoutine == TNotePassRoutine::Plain ? RunNotePassBase : RunNotePass;
  TNotePass P;
  for (int32_t First = Lo; First <= Hi; First += LanesPerPass) {
    double ImagW[LanesPerPass];
    for (int j = 0; j < LanesPerPass; ++j) {
      const int32_t n = First + j;
      if (n <= Hi) {
        const double K = N * MidiFreqAry[n] / SampRate;
        const double W = K * Two_Pi_DivN;
        P.B0[j] = BPB0[n];
        P.B2[j] = BPB2[n];
        P.A1[j] = BPA1[n];
        P.A2[j] = BPA2[n];
        P.RealW[j] = 2.0 * std::cos(W);
        ImagW[j] = std::sin(W);
      } else {
        // An idle lane: a filter of all-zero coefficients stays at zero.
        P.B0[j] = P.B2[j] = P.A1[j] = P.A2[j] = P.RealW[j] = 0.0;
        ImagW[j] = 0.0;
      }
    }
    Run(PTmpSrcAudioAry.get(), N, P);
    for (int j = 0; j < LanesPerPass && First + j <= Hi; ++j) {
      const double Re = (P.RealW[j] * 0.5 * P.D1[j] - P.D2[j]) * InvN;
      const double Im = P.D1[j] * ImagW[j] * InvN;
      Power[First + j] = Re * Re + Im * Im;
    }
  }
}

bool TFilterBank::Calculate(int32_t SrcStartSampFrame, int32_t NumFramesToProc, int32_t LoMidiNote,
                            int32_t HiMidiNote) {
  if (NumMasterSampFrames <= 0 || NumFramesToProc <= 0 || PMasterAudioAryMono == nullptr) return false;
  // A stretch outside the audio or a note range outside the tables is refused rather than read.
  if (SrcStartSampFrame < 0 ||
      static_cast<int64_t>(SrcStartSampFrame) + NumFramesToProc > static_cast<int64_t>(NumMasterSampFrames))
    return false;

  int32_t HiScanNote = HiMidiNote;
  if (HarmScaling) {
    // Each scaled note reads its twelfth, 19 semitones up, so the scan reaches that far.
    if (HiMidiNote > FilterBankNumNotes - 1 - 19) {
      HiScanNote = FilterBankNumNotes - 1;
      HiMidiNote = FilterBankNumNotes - 1 - 19;
    } else {
      HiScanNote = HiMidiNote + 19;
    }
  }
  if (LoMidiNote < 0 || HiScanNote >= FilterBankNumNotes || LoMidiNote > HiScanNote) return false;

  if (LastAudioSizeInFrames < NumFramesToProc) {
    PTmpSrcAudioAry.reset();
    LastAudioSizeInFrames = 0;  // no buffer now: a later, shorter stretch must not use it
    PTmpSrcAudioAry.reset(new (std::nothrow) float[NumFramesToProc]);
    if (!PTmpSrcAudioAry) return false;
    LastAudioSizeInFrames = NumFramesToProc;
  }
  HammingWin(PMasterAudioAryMono, SrcStartSampFrame, PTmpSrcAudioAry.get(), 0, NumFramesToProc);

  double Power[FilterBankNumNotes];
  MeasureNotePowers(NumFramesToProc, LoMidiNote, HiScanNote, Power);

  double MinPower = 1000000000.0;
  for (int32_t n = LoMidiNote; n <= HiScanNote; ++n)
    if (Power[n] < MinPower) MinPower = Power[n];

  // A silent stretch has a smallest power of 0: the flatness then comes out as NaN.
  const double InvMinPower = 1.0 / MinPower;
  double Sum = 0.0;
  double Product = 1.0;
  for (int32_t n = LoMidiNote; n <= HiScanNote; ++n) {
    RawLevelAry[n] = std::sqrt(Power[n]);
    const double V = Power[n] * InvMinPower + 1e-13;
    Sum += V;
    Product *= V;
  }
  const double NumScanned = HiScanNote - LoMidiNote + 1;
  SpectralFlatness = SCPow(Product, 1.0 / NumScanned) / (Sum / NumScanned) + 1e-13;

  if (HarmScaling) {
    // Ascending and in place: n + 12 and n + 19 are still unscaled amplitudes when n is scaled.
    for (int32_t n = LoMidiNote; n <= HiMidiNote; ++n)
      RawLevelAry[n] = SCPow(RawLevelAry[n + 12] * RawLevelAry[n] * RawLevelAry[n + 19], HarmScalingExponent);
  }
  return true;
}
