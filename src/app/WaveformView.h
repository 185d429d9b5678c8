#pragma once
// What the waveform view draws, worked out without widgets: the peak trace of the mono audio
// column by column, the pen of each onset line, and the bars that carry a tempo label.
#include <cstdint>
#include <vector>

#include "app/ViewGeometry.h"
#include "timeline/BarInfo.h"

// One pen step of the peak trace: a move to (X, Y) or a line from the pen position to it.
struct TWavTraceStep {
  bool Line;
  int32_t X;
  int32_t Y;
  bool operator==(const TWavTraceStep&) const = default;
};

// The peak trace of the window G shows, over Width columns of a view Height pixels high. Each
// column scans the frames from the one under its pixel to the one under the next pixel (both
// included, clamped to the song), keeps its highest positive and lowest negative sample, and
// adds one step for a one-sided column (silence counts as the centre line) or two for a
// column with both signs. +1 maps to row 0, -1 to row 2 x (Height div 2). Without audio
// (no frames or no buffer) every column is silent.
std::vector<TWavTraceStep> BuildWavTrace(const TViewGeometry& G, const float* Mono, uint32_t NumFrames,
                                         int32_t Width, int32_t Height);

// The pen of an onset line for a band code: colour (0x00BBGGRR) and width in pixels.
struct TOnsetPen {
  uint32_t Color;
  int32_t Width;
};
TOnsetPen OnsetPenOf(int16_t Band);

// Quarter notes per minute of a bar: its eighths x SampsPerMinute / (its length x 2).
double BarTempoOf(const TBarInfo& Bar, double SampsPerMinute);

// The first bar that gets a tempo label: bar index 0 never does.
inline int32_t FirstTempoLabelBar(int32_t FirstVisibleBar) { return FirstVisibleBar <= 0 ? 1 : FirstVisibleBar; }
