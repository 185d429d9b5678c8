#pragma once
// Numeric helpers shared by the audio paths: 16-bit/float conversion, stereo mixing and splitting,
// clearing bad floats, checked rounding and truncation, a power function that never fails, note
// frequencies and a millisecond wait.
//
// Buffer helpers take the input's length in bytes, not samples; where the output has another size
// they hand its byte count back through the same parameter. All of them may run in place where
// their comment says so (they read each sample before the write that could cover it).
#include <cstdint>

// Audio buffers are addressed by frame from 0; "Huge" ones hold a whole song.
using TSmallInt = int16_t;
using PSmallIntBuf = int16_t*;
using PFloatBuf = float*;
using PHugeSmallIntBuf = int16_t*;
using PHugeFloatBuf = float*;

inline constexpr uint32_t Single_Exponent_Mask = 0x7F800000u;
inline constexpr double FloatToShortMul = 32768.0;
inline constexpr double PosClipLimitShort = 32767.0 / 32768.0;  // 0.999969482421875, not 1.0
inline constexpr double NegClipLimit = -1.0;
inline constexpr double ShortToFloatMul = 1.0 / 32768.0;
inline constexpr double SCTruncAdjust = 1e-13;
inline constexpr double Inv_12 = 1.0 / 12.0;
inline constexpr double Inv_1200 = 1.0 / 1200.0;

// Puts the calling thread's floating-point unit into the mode the audio and analysis arithmetic
// relies on: round to nearest (ties to even) and every exception masked, so a division by zero
// gives an infinity and an invalid operation a NaN. SCTruncToInteger and HammingWin call it, and
// it stays in force on the thread afterwards.
void SCSetRoundMode();
// The same with rounding toward zero, for the loops that truncate every step (HammingWin);
// SCSetRoundMode puts rounding to nearest back afterwards.
void SCSetChopMode();

// The one checked conversion of a real number to an integer: a NaN or a value outside the
// 32-bit range gives -2147483648 (what the x87 gives for an invalid conversion).
int32_t CheckedTruncToInt32(double X);   // toward zero
int32_t CheckedRoundToInt32(double X);   // to nearest, ties to even
int64_t CheckedRoundToInt64(double X);   // to nearest, ties to even; NaN/out of range: INT64_MIN

// X + 1e-13 truncated toward zero, so 2.9999999999999996 gives 3 and -1.0 gives 0.
int32_t SCTruncToInteger(double InDbl);

// A sample value to 16 bits, rounded to nearest (ties to even) and clipped. With DoScaling the
// input is normalised (-1..1); without, it is in 16-bit units. A NaN gives -32768.
int16_t SCClipToSmallInt(double InDbl, bool DoScaling);

// Y to the power X as 2^(X log2 Y); a base at or below 1e-16 (zero, negatives) counts as 1e-16.
double SCPow(double Y, double X);

// 440 x 2^((MidiNote - 69) / 12) x 2^(FineTuneCents / 1200).
double MidiNoteToFreq(int32_t MidiNote, double FineTuneCents);

// Waits whole slices of SleepMs milliseconds until at least SleepMs have passed; 0 returns at once.
void SleepAtLeastThisLong(uint32_t SleepMs);

// In place: every float of the InputNumBytes / 4 whose exponent bits are all 0 (zero, denormal)
// or all 1 (infinity, NaN) becomes +0.0.
void KillDenormalNanInfInFloatBuf(PFloatBuf SrcFloatBufPtr, uint32_t InputNumBytes);

// InputNumBytes / 2 samples to floats scaled by 1/32768; InputNumBytes becomes the output's
// byte count (doubled). Runs from the last sample back, so OutFloatPtr may be the same memory as
// InShortPtr when it has room for the doubled size.
void ShortToFloat(const int16_t* InShortPtr, PFloatBuf OutFloatPtr, uint32_t& InputNumBytes);

// Interleaved stereo frames to mono: (left + right) >> 1 with sign (the half-sum rounded toward
// minus infinity). InputNumBytes is halved. The output may be the input.
void StereoToMonoShort(const int16_t* InShortPtr, PSmallIntBuf OutShortPtr, uint32_t& InputNumBytes);

// Interleaved stereo frames to two channel buffers; InputNumBytes becomes the byte count of each.
// The left output may be the input; the right output must be separate.
void InterleavedStereoShortToSplitStereoShort(const int16_t* InStereoShortPtr, PSmallIntBuf OutMonoLeftShortPtr,
                                              PSmallIntBuf OutMonoRightShortPtr, uint32_t& InputNumBytes);

// Two channel buffers of InputNumBytes bytes each to mono as (left + right) >> 1 with sign;
// InputNumBytes is unchanged. The output may be either input.
void SplitStereoShortToMonoShort(const int16_t* InMonoLeftShortPtr, const int16_t* InMonoRightShortPtr,
                                 PSmallIntBuf OutMonoShortPtr, uint32_t& InputNumBytes);
