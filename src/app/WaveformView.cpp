#include "app/WaveformView.h"

#include "common/SampleConversion.h"

namespace {
// The trace has no point yet.
constexpr int32_t NoLastY = 99999999;
}  // namespace

std::vector<TWavTraceStep> BuildWavTrace(const TViewGeometry& G, const float* Mono, uint32_t NumFrames,
                                         int32_t Width, int32_t Height) {
  std::vector<TWavTraceStep> Steps;
  if (Width <= 0) return Steps;
  Steps.reserve(static_cast<size_t>(Width) * 2);
  const bool HaveAudio = Mono != nullptr && NumFrames > 0;
  const int32_t WavCenter = Height / 2;
  int32_t LastY = NoLastY;
  const auto Point = [&](bool Line, int32_t X, int32_t Y) { Steps.push_back({Line, X, Y}); };
  for (int32_t X = 0; X < Width; ++X) {
    float MaxPosFlt = 0.0f, MaxNegFlt = 0.0f;
    if (HaveAudio) {
      const int32_t ScanStart = HorzPixelToSamp(G, NumFrames, X);
      const int32_t ScanEnd = HorzPixelToSamp(G, NumFrames, X + 1);
      for (int32_t S = ScanStart; S <= ScanEnd; ++S) {
        const float V = Mono[S];
        if (V > MaxPosFlt)
          MaxPosFlt = V;
        else if (V < MaxNegFlt)
          MaxNegFlt = V;
      }
    }
    if (MaxPosFlt == 0.0f) {
      const int32_t Y2 = CheckedRoundToInt32(-static_cast<double>(MaxNegFlt) * WavCenter) + WavCenter;
      Point(LastY != NoLastY, X, Y2);
      LastY = Y2;
    } else if (MaxNegFlt == 0.0f) {
      const int32_t Y1 = CheckedRoundToInt32((1.0 - MaxPosFlt) * WavCenter);
      Point(LastY != NoLastY, X, Y1);
      LastY = Y1;
    } else {
      // A two-sided column spans its top and bottom; only one-sided columns move LastY.
      const int32_t Y1 = CheckedRoundToInt32((1.0 - MaxPosFlt) * WavCenter);
      const int32_t Y2 = CheckedRoundToInt32(-static_cast<double>(MaxNegFlt) * WavCenter) + WavCenter;
      Point(LastY != NoLastY, X, Y1);
      Point(true, X, Y2);
    }
  }
  return Steps;
}

TOnsetPen OnsetPenOf(int16_t Band) {
  switch (Band) {
    case 0: return {0xFF0000, 2};  // broadband: blue
    case 1: return {0x0000FF, 2};  // low: red
    case 2: return {0x00FF00, 1};  // mid: green
    case 3: return {0xFF00FF, 1};  // high: magenta
    default: return {0x000000, 2};  // song-start marker: black
  }
}

double BarTempoOf(const TBarInfo& Bar, double SampsPerMinute) {
  return Bar.NumEighths * SampsPerMinute / (static_cast<double>(Bar.BarDurSamps) * 2.0);
}
