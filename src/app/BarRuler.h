#pragma once
// The bar ruler's marks and the rules of dragging a barline in it, worked out without widgets.
#include <cstdint>
#include <string>

#include "timeline/BarInfo.h"

// ---- Drag state of the ruler (module state of the main window; all -1 at start)
extern int32_t MouseMoveBarIdx;             // bar whose starting barline is dragged; -1 after a drop
extern int32_t MouseMoveBarTrackSamp;       // the frame where the barline is dropped
extern int32_t MinMouseMoveBarTrackSamp;    // the allowed frame range of the drag
extern int32_t MaxMouseMoveBarTrackSamp;
extern int32_t MinMouseMoveBarTrackPixel;   // the same range in ruler pixels, fixed at the press
extern int32_t MaxMouseMoveBarTrackPixel;
extern int32_t CurMouseMoveBarTrackPixel;   // the last accepted mouse position of the drag

// The window onto the song a drag was grabbed in: its first frame and frames per pixel. The
// drag's pixels stand for frames of that window only, so a drop is made only while it stands.
struct TRulerDragView {
  int32_t StartSamp = -1;
  double PixelSampSize = -1.0;
  bool operator==(const TRulerDragView&) const = default;
};
extern TRulerDragView MouseMoveBarTrackView;

// Puts the drag state back to its program-start values.
void ClearBarRulerGlobals();

// A barline is grabbed from at most this many pixels away.
constexpr int32_t BarlineGrabPixels = 12;
// A dropped barline snaps to an onset at most this far away.
constexpr double BarlineSnapSeconds = 0.06;

// Eighths per beat: 2 in x/4 bars, 1 in x/8 bars (never 0, so a malformed meter cannot divide
// by zero).
int32_t EighthBeatModOf(int32_t InvBeatSize);

enum class TRulerMarkKind { None, Barline, Beat };

// The ruler's mark for one eighth of a bar: a barline at eighth 0, a beat at every other
// multiple of the beat, nothing between beats. Label reads bar number + 1, ":", beat number.
struct TRulerMark {
  TRulerMarkKind Kind;
  std::string Label;
};
TRulerMark RulerMarkOf(const TBarInfo& Bar, int32_t Eighth);

// True when the barline at BarlineSamp lies within the grab distance of the pointer, given the
// frames under the pixels 12 to the left and 12 to the right of it.
inline bool BarlineWithinGrab(int32_t BarlineSamp, int32_t SampLeftOfPointer, int32_t SampRightOfPointer) {
  return SampLeftOfPointer <= BarlineSamp && SampRightOfPointer >= BarlineSamp;
}

// The frame range a barline that starts bar BarIdx (at least 1) may be dragged in: from the
// second eighth of the bar before it to the last eighth of the bar itself.
void BarlineDragRange(const TBarInfo* Bars, int32_t BarIdx, int32_t& MinSamp, int32_t& MaxSamp);

// Where a dropped barline goes: the frame under the last accepted pixel, held within the drag's
// range (pixel rounding can reach a few frames past it), then moved to the nearest onset when
// one was found and it lies within the range too, so the barline never crosses the previous
// barline or reaches the next one.
int32_t BarlineDropSamp(int32_t DropSamp, bool SnapFound, int32_t SnapSamp, int32_t MinSamp, int32_t MaxSamp);
