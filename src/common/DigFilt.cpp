#include "common/DigFilt.h"

#include <cmath>
#include <numbers>

double HammingGainAry[HammingGainAryLen];

namespace {

constexpr double Pi = std::numbers::pi;
constexpr double FcCeilingOfFs = 0.47619;  // just under half the sample rate

// Both analysis threads read the table; filling it during static initialisation means no thread
// can ever see it half filled.
const bool HammingGainAryFilled = [] {
  const double step = 2.0 * Pi / 2048.0;
  for (int i = 0; i < HammingGainAryLen; ++i) HammingGainAry[i] = 0.54 - 0.46 * std::cos(i * step);
  return true;
}();

}  // namespace

void HammingWin(const float* pSrcSamp, int32_t SrcStartSampFrame, float* pDestSamp, int32_t DestStartFrame,
                int32_t NumFramesToProc) {
  if (NumFramesToProc <= 0) return;
  const float* src = pSrcSamp + SrcStartSampFrame;
  float* dest = pDestSamp + DestStartFrame;
  // The step is taken to nearest; everything in the loop truncates: the position as it
  // accumulates, the interpolation, the product and its store as a float. This file is built
  // with -frounding-math, so none of it is folded as if it rounded to nearest. GCC may still move
  // arithmetic that touches no memory past the mode change, so the step goes through a volatile
  // before it.
  const volatile double gainTableIncNearest = 2048.0 / NumFramesToProc;
  SCSetChopMode();
  const double gainTableInc = gainTableIncNearest;
  double gainTableIdx = 0.0;
  for (int32_t k = 0; k < NumFramesToProc; ++k) {
    int i = static_cast<int>(gainTableIdx + SCTruncAdjust);
    // The accumulated position never passes the exact one, but keep the pair of entries read
    // inside the table whatever the step.
    if (i > HammingGainAryLen - 2) i = HammingGainAryLen - 2;
    const double frac = gainTableIdx - i;
    const double gain = (1.0 - frac) * HammingGainAry[i] + frac * HammingGainAry[i + 1];
    dest[k] = static_cast<float>(gain * src[k]);
    gainTableIdx += gainTableInc;
  }
  SCSetRoundMode();
}

double GoertzelSquared(const float* pSrcSamp, int32_t SrcStartSampFrame, int32_t NumFramesToProc, double Fc,
                       int32_t SampRate) {
  if (NumFramesToProc <= 0) return 0.0;
  const double invNumFramesToProc = 1.0 / NumFramesToProc;
  const double two_Pi_DivN = Pi * 2.0 * invNumFramesToProc;
  const double k = NumFramesToProc * Fc / SampRate;
  const double two_Pi_DivN_X_K = k * two_Pi_DivN;
  const double realW = 2.0 * std::cos(two_Pi_DivN_X_K);
  const double imagW = std::sin(two_Pi_DivN_X_K);
  const float* src = pSrcSamp + SrcStartSampFrame;
  double d1 = 0.0, d2 = 0.0;
  for (int32_t n = 0; n < NumFramesToProc; ++n) {
    const double y = src[n] + realW * d1 - d2;
    d2 = d1;
    d1 = y;
  }
  const double re = (realW * 0.5 * d1 - d2) * invNumFramesToProc;
  const double im = d1 * imagW * invNumFramesToProc;
  return re * re + im * im;
}

void TRBJFilt::SetFilter(int32_t NewSampleRate, double NewFc, double NewQ, double NewOutGain,
                         int32_t NewFilterMode) {
  SampleRate = NewSampleRate;
  Fs = NewSampleRate;
  Fc = NewFc;
  if (Fc > FcCeilingOfFs * Fs) Fc = FcCeilingOfFs * Fs;
  Q = NewQ;
  if (!(Q >= 0.5)) Q = 0.5;  // a NaN too
  if (Q > 100.0) Q = 100.0;
  GainMult = NewOutGain;
  FilterMode = NewFilterMode;
  CalcInternalVars();
}

void TRBJFilt::CalcInternalVars() {
  if (FilterMode > RBJHighShelf) FilterMode = RBJLowPass;
  const double a = SCPow(GainMult, 0.5);
  const double omega = 2.0 * Pi * Fc / Fs;
  const double sn = std::sin(omega);
  const double cs = std::cos(omega);
  const double alpha = sn / (2.0 * Q);
  // The cookbook's shelf term with the slope fixed at 1: sqrt(2 A).
  const double beta = SCPow((a * a + 1.0) - (a - 1.0) * (a - 1.0), 0.5);
  switch (FilterMode) {
    case RBJLowPass:
      B0 = (1.0 - cs) / 2.0;
      B1 = 1.0 - cs;
      B2 = (1.0 - cs) / 2.0;
      A0 = 1.0 + alpha;
      A1 = -2.0 * cs;
      A2 = 1.0 - alpha;
      break;
    case RBJBandPass:
      B0 = alpha;
      B1 = 0.0;
      B2 = -alpha;
      A0 = 1.0 + alpha;
      A1 = -2.0 * cs;
      A2 = 1.0 - alpha;
      break;
    case RBJHighPass:
      B0 = (1.0 + cs) / 2.0;
      B1 = -(1.0 + cs);
      B2 = (1.0 + cs) / 2.0;
      A0 = 1.0 + alpha;
      A1 = -2.0 * cs;
      A2 = 1.0 - alpha;
      break;
    case RBJNotch:
      B0 = 1.0;
      B1 = -2.0 * cs;
      B2 = 1.0;
      A0 = 1.0 + alpha;
      A1 = -2.0 * cs;
      A2 = 1.0 - alpha;
      break;
    case RBJAllPass:
      B0 = 1.0 - alpha;
      B1 = -2.0 * cs;
      B2 = 1.0 + alpha;
      A0 = 1.0 + alpha;
      A1 = -2.0 * cs;
      A2 = 1.0 - alpha;
      break;
    case RBJPeaking:
      B0 = 1.0 + alpha * a;
      B1 = -2.0 * cs;
      B2 = 1.0 - alpha * a;
      A0 = 1.0 + alpha / a;
      A1 = -2.0 * cs;
      A2 = 1.0 - alpha / a;
      break;
    case RBJLowShelf:
      B0 = a * ((a + 1.0) - (a - 1.0) * cs + beta * sn);
      B1 = 2.0 * a * ((a - 1.0) - (a + 1.0) * cs);
      B2 = a * ((a + 1.0) - (a - 1.0) * cs - beta * sn);
      A0 = (a + 1.0) + (a - 1.0) * cs + beta * sn;
      A1 = -2.0 * ((a - 1.0) + (a + 1.0) * cs);
      A2 = (a + 1.0) + (a - 1.0) * cs - beta * sn;
      break;
    case RBJHighShelf:
      B0 = a * ((a + 1.0) + (a - 1.0) * cs + beta * sn);
      B1 = -2.0 * a * ((a - 1.0) + (a + 1.0) * cs);
      B2 = a * ((a + 1.0) + (a - 1.0) * cs - beta * sn);
      A0 = (a + 1.0) - (a - 1.0) * cs + beta * sn;
      A1 = 2.0 * ((a - 1.0) - (a + 1.0) * cs);
      A2 = (a + 1.0) - (a - 1.0) * cs - beta * sn;
      break;
    default:  // modes below 1 are never used: only the division below is repeated
      break;
  }
  B0_div_A0 = B0 / A0;
  B1_div_A0 = B1 / A0;
  B2_div_A0 = B2 / A0;
  A1_div_A0 = A1 / A0;
  A2_div_A0 = A2 / A0;
}

namespace {

// With unit gain the peaking and shelf modes are flat: their output is their input.
inline bool IsFlatMode(const TRBJFilt& F) { return F.FilterMode > RBJAllPass && F.GainMult == 1.0; }

// Runs n samples through the biquad, carrying its delays across calls; Store turns each
// output value, already scaled by the gain, into the buffer's sample type.
template <typename TSample, typename TStore>
void FilterMonoBuf(TRBJFilt& F, const TSample* In, TSample* Out, int32_t n, TStore Store) {
  if (IsFlatMode(F)) {
    if (Out != In)
      for (int32_t i = 0; i < n; ++i) Out[i] = In[i];
    return;
  }
  const double outGain = F.FilterMode > RBJAllPass ? 1.0 : F.GainMult;
  double x1 = F.LastInSample1, x2 = F.LastInSample2, y1 = F.LastOutSample1, y2 = F.LastOutSample2;
  for (int32_t i = 0; i < n; ++i) {
    const double x = In[i];
    double y = F.B2_div_A0 * x2 + F.B1_div_A0 * x1;
    y = y + F.B0_div_A0 * x;
    y = y - F.A2_div_A0 * y2;
    y = y - F.A1_div_A0 * y1;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    Out[i] = Store(y * outGain);
  }
  F.LastInSample1 = x1;
  F.LastInSample2 = x2;
  F.LastOutSample1 = y1;
  F.LastOutSample2 = y2;
}

}  // namespace

void TRBJFilt::FilterMonoFloatBuf(const float* InFloatPtr, float* OutFloatPtr, int32_t InputNumBytes) {
  FilterMonoBuf(*this, InFloatPtr, OutFloatPtr, InputNumBytes / 4, [](double v) { return static_cast<float>(v); });
}

void TRBJFilt::FilterMonoShortBuf(const int16_t* InShortPtr, int16_t* OutShortPtr, int32_t InputNumBytes) {
  FilterMonoBuf(*this, InShortPtr, OutShortPtr, InputNumBytes / 2, [](double v) -> int16_t {
    // Saturate rather than wrap: a resonant filter can overshoot full scale.
    const double out = std::nearbyint(v);
    if (out >= 32767.0) return 32767;
    if (out > -32768.0) return static_cast<int16_t>(out);
    return -32768;  // a NaN too, as the checked conversions give
  });
}

void TRBJFilt::InitDelays() {
  LastInSample1 = 0.0;
  LastInSample2 = 0.0;
  LastOutSample1 = 0.0;
  LastOutSample2 = 0.0;
}
