#pragma once
// The signal-processing tools of the analysis: a Hamming window over float samples, the
// Goertzel power at one frequency, and an RBJ-cookbook biquad in eight modes.
#include <cstdint>

#include "common/SampleConversion.h"

inline constexpr int HammingGainAryLen = 2049;
// Entry i = 0.54 - 0.46 cos(2 pi i / 2048); entry 0 is 0.08, entry 1024 is 1.0. Filled when the
// program starts, before any thread can read it, and never written afterwards.
extern double HammingGainAry[HammingGainAryLen];

// Writes NumFramesToProc windowed samples from source frame SrcStartSampFrame to destination
// frame DestStartFrame; frame k gets about 0.54 - 0.46 cos(2 pi k / N). Source and destination
// may be the same buffer. N <= 0 writes nothing.
void HammingWin(const float* pSrcSamp, int32_t SrcStartSampFrame, float* pDestSamp, int32_t DestStartFrame,
                int32_t NumFramesToProc);

// Squared magnitude of the single-frequency Fourier sum at Fc of NumFramesToProc samples from
// SrcStartSampFrame, divided by N squared (a sine of amplitude a on a whole bin gives a^2 / 4).
// N <= 0 gives 0.
double GoertzelSquared(const float* pSrcSamp, int32_t SrcStartSampFrame, int32_t NumFramesToProc, double Fc,
                       int32_t SampRate);

// Filter modes of TRBJFilt.
enum : int32_t {
  RBJLowPass = 1,
  RBJBandPass = 2,  // 0 dB peak gain
  RBJHighPass = 3,
  RBJNotch = 4,
  RBJAllPass = 5,
  RBJPeaking = 6,
  RBJLowShelf = 7,
  RBJHighShelf = 8,
};

// Second-order filter, direct form I. Keeps its delays between calls, so consecutive calls
// filter one continuous signal; call InitDelays before an unrelated stretch.
class TRBJFilt {
 public:
  double Fs = 0;        // sample rate in Hz
  double Fc = 0;        // corner or centre frequency in Hz
  double Q = 0;         // 0.5..100
  double GainMult = 0;  // output factor in modes 1..5; peak or shelf gain in modes 6..8
  double B0 = 0, B1 = 0, B2 = 0;
  double A0 = 0, A1 = 0, A2 = 0;
  double B0_div_A0 = 0, B1_div_A0 = 0, B2_div_A0 = 0;
  double A1_div_A0 = 0, A2_div_A0 = 0;
  double LastInSample1 = 0, LastInSample2 = 0;    // x[n-1], x[n-2]
  double LastOutSample1 = 0, LastOutSample2 = 0;  // y[n-1], y[n-2], before the gain
  int32_t FilterMode = RBJLowPass;
  int32_t SampleRate = 0;

  // Stores the settings (Fc at most 0.47619 Fs, Q within 0.5..100, the gain as a linear factor)
  // and recomputes the coefficients; the delays are kept.
  void SetFilter(int32_t NewSampleRate, double NewFc, double NewQ, double NewOutGain, int32_t NewFilterMode);
  void CalcInternalVars();

  // InputNumBytes / 4 floats; the output may be the input buffer.
  void FilterMonoFloatBuf(const float* InFloatPtr, float* OutFloatPtr, int32_t InputNumBytes);
  // InputNumBytes / 2 samples, rounded to nearest and saturated to 16 bits; the output may be the
  // input buffer.
  void FilterMonoShortBuf(const int16_t* InShortPtr, int16_t* OutShortPtr, int32_t InputNumBytes);

  void InitDelays();
};
