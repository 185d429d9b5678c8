#include "common/SampleConversion.h"

#include <bit>
#include <cfenv>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/Clock.h"

// The buffer helpers may be called with the float and the 16-bit view of one block (in-place
// widening and mixing). Loads and stores go through memcpy so the compiler never assumes the two
// views are separate and reorders a write ahead of a read it covers.
namespace {

inline int16_t LoadShort(const int16_t* Buf, uint32_t Idx) {
  int16_t v;
  std::memcpy(&v, reinterpret_cast<const unsigned char*>(Buf) + 2u * static_cast<size_t>(Idx), sizeof v);
  return v;
}

inline void StoreShort(int16_t* Buf, uint32_t Idx, int16_t V) {
  std::memcpy(reinterpret_cast<unsigned char*>(Buf) + 2u * static_cast<size_t>(Idx), &V, sizeof V);
}

inline void StoreFloat(float* Buf, uint32_t Idx, float V) {
  std::memcpy(reinterpret_cast<unsigned char*>(Buf) + 4u * static_cast<size_t>(Idx), &V, sizeof V);
}

inline int16_t HalfSum(int16_t L, int16_t R) {
  // Arithmetic shift: the half-sum rounded toward minus infinity, always within 16 bits.
  return static_cast<int16_t>((static_cast<int32_t>(L) + static_cast<int32_t>(R)) >> 1);
}

}  // namespace

void SCSetRoundMode() {
  // Reading the mode is cheap; writing the control registers is not, and the helpers that call
  // this run once per frame in places.
  if (std::fegetround() != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  if (fegetexcept() != 0) fedisableexcept(FE_ALL_EXCEPT);
}

void SCSetChopMode() {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TOWARDZERO);
  if (fegetexcept() != 0) fedisableexcept(FE_ALL_EXCEPT);
}

int32_t CheckedTruncToInt32(double X) {
  // The bounds are exact in double: anything that truncates into the range lies strictly
  // between INT32_MIN - 1 and INT32_MAX + 1. NaN fails both comparisons.
  if (X > -2147483649.0 && X < 2147483648.0) return static_cast<int32_t>(X);
  return INT32_MIN;
}

int32_t CheckedRoundToInt32(double X) { return CheckedTruncToInt32(std::nearbyint(X)); }

int64_t CheckedRoundToInt64(double X) {
  const double r = std::nearbyint(X);
  // 2^63 is exact in double; -2^63 itself is representable as int64.
  if (r >= -9223372036854775808.0 && r < 9223372036854775808.0) return static_cast<int64_t>(r);
  return INT64_MIN;
}

int32_t SCTruncToInteger(double InDbl) {
  const double x = InDbl + SCTruncAdjust;
  const int32_t result = CheckedTruncToInt32(x);
  SCSetRoundMode();
  return result;
}

int16_t SCClipToSmallInt(double InDbl, bool DoScaling) {
  double x = InDbl;
  if (!DoScaling) x = x * ShortToFloatMul;
  if (x > PosClipLimitShort) return 32767;
  if (x < NegClipLimit) return -32768;
  // Within the limits the rounded value fits 16 bits; only a NaN gets here unordered.
  const int32_t r = CheckedRoundToInt32(x * FloatToShortMul);
  return r == INT32_MIN ? static_cast<int16_t>(-32768) : static_cast<int16_t>(r);
}

double SCPow(double Y, double X) {
  if (Y <= 1e-16) Y = 1e-16;
  const long double e = static_cast<long double>(X) * std::log2(static_cast<long double>(Y));
  return static_cast<double>(std::exp2(e));
}

double MidiNoteToFreq(int32_t MidiNote, double FineTuneCents) {
  return SCPow(2.0, (MidiNote - 69) * Inv_12) * 440.0 * SCPow(2.0, Inv_1200 * FineTuneCents);
}

void SleepAtLeastThisLong(uint32_t SleepMs) {
  // Elapsed time, not a target reading, so a wrap of the 32-bit clock neither ends the wait early
  // nor stretches it to weeks.
  const uint32_t start = Platform::TimeGetTimeMs();
  while (Platform::MsElapsed(start, Platform::TimeGetTimeMs()) < SleepMs) Platform::SleepMs(SleepMs);
}

void KillDenormalNanInfInFloatBuf(PFloatBuf SrcFloatBufPtr, uint32_t InputNumBytes) {
  const uint32_t n = InputNumBytes / 4u;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = std::bit_cast<uint32_t>(SrcFloatBufPtr[i]) & Single_Exponent_Mask;
    if (e == 0u || e == Single_Exponent_Mask) SrcFloatBufPtr[i] = 0.0f;
  }
}

void ShortToFloat(const int16_t* InShortPtr, PFloatBuf OutFloatPtr, uint32_t& InputNumBytes) {
  const uint32_t n = InputNumBytes / 2u;
  InputNumBytes = InputNumBytes * 2u;
  for (uint32_t i = n; i-- > 0;)
    StoreFloat(OutFloatPtr, i, static_cast<float>(LoadShort(InShortPtr, i) * ShortToFloatMul));
}

void StereoToMonoShort(const int16_t* InShortPtr, PSmallIntBuf OutShortPtr, uint32_t& InputNumBytes) {
  const uint32_t frames = InputNumBytes / 4u;
  for (uint32_t f = 0; f < frames; ++f)
    StoreShort(OutShortPtr, f, HalfSum(LoadShort(InShortPtr, 2u * f), LoadShort(InShortPtr, 2u * f + 1u)));
  InputNumBytes = InputNumBytes / 2u;
}

void InterleavedStereoShortToSplitStereoShort(const int16_t* InStereoShortPtr, PSmallIntBuf OutMonoLeftShortPtr,
                                              PSmallIntBuf OutMonoRightShortPtr, uint32_t& InputNumBytes) {
  const uint32_t frames = InputNumBytes / 4u;
  for (uint32_t f = 0; f < frames; ++f) {
    const int16_t l = LoadShort(InStereoShortPtr, 2u * f);
    const int16_t r = LoadShort(InStereoShortPtr, 2u * f + 1u);
    StoreShort(OutMonoLeftShortPtr, f, l);
    StoreShort(OutMonoRightShortPtr, f, r);
  }
  InputNumBytes = InputNumBytes / 2u;
}

void SplitStereoShortToMonoShort(const int16_t* InMonoLeftShortPtr, const int16_t* InMonoRightShortPtr,
                                 PSmallIntBuf OutMonoShortPtr, uint32_t& InputNumBytes) {
  const uint32_t n = InputNumBytes / 2u;
  for (uint32_t i = 0; i < n; ++i)
    StoreShort(OutMonoShortPtr, i, HalfSum(LoadShort(InMonoLeftShortPtr, i), LoadShort(InMonoRightShortPtr, i)));
}
