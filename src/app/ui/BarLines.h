#pragma once
// The vertical lines the time-axis views draw at barlines and beats.
#include <cstdint>

#include "app/ui/AudioToMidiForm.h"
#include "platform/ui/Canvas.h"

// A one-pixel line from the top of the view down to H, in the pen's colour.
inline void VLine(Platform::TCanvas& C, int32_t X, int32_t H) {
  C.MoveTo(X, 0);
  C.LineTo(X, H);
}

// Bar one's barline: two red lines inside three black ones, five pixels wide. The pen is left black.
inline void BarOneLines(Platform::TCanvas& C, int32_t X, int32_t H) {
  constexpr uint32_t BarOneRed = 0x0000FF;
  C.SetPenColor(BarOneRed);
  VLine(C, X - 1, H);
  VLine(C, X + 1, H);
  C.SetPenColor(Blk1);
  VLine(C, X - 2, H);
  VLine(C, X + 2, H);
  VLine(C, X, H);
}
