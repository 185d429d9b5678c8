// Playback rendering: the song object copies its own frames from the play position into the
// output buffer, fades the old position out for 10 ms after a jump, and keeps the position
// advancing. The object's tempo-change machinery is not used by this program (playback always
// runs at the file's own speed), so only the plain path exists here.
#include <atomic>
#include <cmath>
#include <cstdint>

#include "common/SampleConversion.h"
#include "timeline/BeatMapStretch.h"

namespace {

// The measure grid: 120 quarter notes per minute, 120 ticks per quarter, 480 ticks per measure.
constexpr double GridTempo = 120.0;
constexpr double GridPPQN = 120.0;
constexpr double GridTicksPerMeasure = 480.0;

// SCTruncToInteger's truncation (1e-13 added) without touching the thread's floating-point
// mode, for the renderer's per-frame end test; wide enough that a position far past the end
// still counts as past it. A NaN counts as before the start.
int64_t TruncFrame(double X) {
  const double T = std::trunc(X + SCTruncAdjust);
  if (T >= 9.0e18) return INT64_MAX;
  if (!(T > -9.0e18)) return INT64_MIN;
  return static_cast<int64_t>(T);
}

int32_t ClampToInt32(int64_t X) {
  if (X > INT32_MAX) return INT32_MAX;
  if (X < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(X);
}

}  // namespace

double TBeatMapStretch::DefMeasureDurationSampFrames() const {
  const double TickDurationSecs = 60.0 / (GridPPQN * GridTempo);
  const double TickDurationSampFrames = SampRate * TickDurationSecs;
  return GridTicksPerMeasure * TickDurationSampFrames;
}

int32_t TBeatMapStretch::AudioAryNumMeasures() const {
  if (AudioAryNumSampFrames == 0) return 0;
  const int32_t Measures =
      CheckedRoundToInt32(static_cast<double>(AudioAryNumSampFrames) * (1.0 / DefMeasureDurationSampFrames()));
  // A song shorter than one measure still has measure 1, so stopping it lands on frame 0 and
  // it plays; rounding alone gave 0 measures and silence for songs of about a second or less.
  return Measures < 1 ? 1 : Measures;
}

void TBeatMapStretch::ApplyOutIdx(double NewOutIdx, bool DoXFade) {
  if (DoXFade && RenderOutIdx >= 0 && RenderOutIdx < static_cast<int64_t>(AudioAryNumSampFrames)) {
    JumpXFadeIdx = RenderOutIdx;
    JumpXFadeMul = 1.0;
  }
  StretchIdx = NewOutIdx;
  RenderOutIdx = SCTruncToInteger(StretchIdx);
  OutIdx.store(static_cast<int32_t>(RenderOutIdx), std::memory_order_relaxed);
}

void TBeatMapStretch::SetOutIdx(double NewOutIdx, bool DoXFade) {
  const uint32_t Seq = OutIdxRequestSeq.load(std::memory_order_relaxed);
  OutIdxRequestSeq.store(Seq + 1, std::memory_order_relaxed);
  // Release stores (rather than a fence, which the thread checker cannot follow): a renderer that
  // sees either new value also sees the odd sequence written before it.
  OutIdxRequestPos.store(NewOutIdx, std::memory_order_release);
  OutIdxRequestXFade.store(DoXFade, std::memory_order_release);
  OutIdxRequestSeq.store(Seq + 2, std::memory_order_release);
  // Readers on this thread see the new position at once; a renderer replaces it with the
  // position it reaches once it has taken the request.
  OutIdx.store(SCTruncToInteger(NewOutIdx), std::memory_order_relaxed);
  if (!StreamRendering.load(std::memory_order_relaxed)) TakeOutIdxRequest();
}

void TBeatMapStretch::TakeOutIdxRequest() {
  const uint32_t Seq = OutIdxRequestSeq.load(std::memory_order_acquire);
  if (Seq == OutIdxRequestTakenSeq || (Seq & 1u)) return;
  // Acquire loads keep the second look at the sequence after the values.
  const double Pos = OutIdxRequestPos.load(std::memory_order_acquire);
  const bool XFade = OutIdxRequestXFade.load(std::memory_order_acquire);
  // Rewritten while it was read: the next buffer takes the newer one.
  if (OutIdxRequestSeq.load(std::memory_order_relaxed) != Seq) return;
  OutIdxRequestTakenSeq = Seq;
  ApplyOutIdx(Pos, XFade);
}

void TBeatMapStretch::BeginStreamRendering() { StreamRendering.store(true, std::memory_order_release); }

void TBeatMapStretch::EndStreamRendering() {
  StreamRendering.store(false, std::memory_order_release);
  TakeOutIdxRequest();
}

void TBeatMapStretch::JumpToSrcMeasure(int32_t NewMeasure, double OffsetFineAdjustSampFrames, bool DoXFade) {
  if (NewMeasure < 1 || NewMeasure > AudioAryNumMeasures()) NewMeasure = 0;
  CurSrcMeasure.store(NewMeasure, std::memory_order_relaxed);
  const int32_t M = NewMeasure == 0 ? BlessedMeasure : NewMeasure;
  const double Pos = (M - 1) * DefMeasureDurationSampFrames() + OffsetFineAdjustSampFrames + TickOffsetSampFrames;
  SetOutIdx(Pos, DoXFade);
}

int32_t TBeatMapStretch::GetStretchSamples(PSmallIntBuf OutBuf, int32_t RequestedBytes, bool IgnoreMasterVolumeSetting) {
  if (!PAudioAryLeft) return -1;
  TakeOutIdxRequest();
  int32_t Result = RequestedBytes;

  const uint8_t Volume = MidiVolume.load(std::memory_order_relaxed);
  if (IgnoreMasterVolumeSetting) {
    MidiVolumeMul = 1.0;
    LastMidiVolume = 90;
  } else if (Volume != LastMidiVolume) {
    const double V = Volume / 90.0;
    MidiVolumeMul = V * V * MasterGainMul;
    LastMidiVolume = Volume;
  }

  const int32_t Channels = IsStereo ? 2 : 1;
  const int32_t FrameBytes = 2 * Channels;
  const int32_t NumFrames = RequestedBytes > 0 ? RequestedBytes / FrameBytes : 0;
  const int64_t NumSrcFrames = AudioAryNumSampFrames;
  // Nothing has been jumped to before the first stop (measure 0): silence until then.
  const bool Silent = OKToPlay.load(std::memory_order_relaxed) ? CurSrcMeasure.load(std::memory_order_relaxed) == 0
                                                               : !IgnoreMasterVolumeSetting;
  const auto Inside = [NumSrcFrames](int64_t Idx) { return Idx >= 0 && Idx < NumSrcFrames; };
  const auto Render = [&](const int16_t* Src) {
    double S = Inside(RenderOutIdx) ? Src[RenderOutIdx] : 0.0;
    if (JumpXFadeMul > 0.0 && Inside(JumpXFadeIdx)) S = JumpXFadeMul * Src[JumpXFadeIdx] + (1.0 - JumpXFadeMul) * S;
    return Silent ? int16_t{0} : SCClipToSmallInt(S * MidiVolumeMul, false);
  };

  bool EndReached = false;
  int16_t* Out = OutBuf;
  for (int32_t I = 0; I < NumFrames; ++I) {
    *Out++ = Render(PAudioAryLeft);
    if (Channels == 2) *Out++ = Render(PAudioAryRight);

    if (JumpXFadeMul != 0.0) {
      if (JumpXFadeMul < 0.0) {
        JumpXFadeMul = 0.0;
      } else {
        JumpXFadeMul -= MaxXFadeInc;
        ++JumpXFadeIdx;
      }
    }

    ++RenderOutIdx;
    StretchIdx += 1.0;
    if (!EndReached && TruncFrame(StretchIdx) >= NumSrcFrames) {
      EndReached = true;
      Result = I * FrameBytes;
    }
  }
  OutIdx.store(ClampToInt32(RenderOutIdx), std::memory_order_relaxed);
  return Result;
}
