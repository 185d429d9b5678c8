#pragma once
// What the chord strip writes, worked out without widgets: which chord name starts at an eighth
// and where it ends, the end of each eighth's bass note, and the rule that sizes every text to
// the strip's height and to the room it has.
#include <cstdint>
#include <string>

#include "timeline/BarInfo.h"

// The ratio of the strip's height to the usable text height of its font at that height;
// 0 until the first paint measures it, then kept for the run.
extern double CStripAscentMul;
// Puts it back to its program-start value.
void ClearChordStripGlobals();

// Height of the bass-note row at the strip's bottom, and how far apart eighths must be (in
// pixels) for their beat lines to show.
constexpr int32_t StripBassRowHeight = 16;
constexpr int32_t StripBeatLineMinSpacing = 18;

// CStripAscentMul for a strip H pixels high from its font's leading at character height H;
// 1 when the leading fills the whole height.
double StripAscentMulOf(int32_t H, int32_t ExternalLeading, int32_t InternalLeading);

// Where bar BarIdx ends for the strip's texts: the next bar's first frame, or, for the last bar
// in use, the bar's own end (the record after the last bar can hold stale frames).
int32_t StripBarEndSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx);

// The chord name that starts at eighth Eighth of bar BarIdx, with the frame where its room
// ends; False when no name starts there or its text is empty. With ShowBarChordsOnly the
// whole-bar chord at eighth 0; otherwise the first-half chord at eighth 0 (across the whole bar
// unless a different, non-empty second-half chord follows) and that second-half chord at eighth
// NumEighths div 2. An end that is not after the name's start becomes the bar's end. The worker
// writes the texts: call it under the analysis lock.
bool StripChordAt(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Eighth, bool ShowBarChordsOnly,
                  std::string& Text, int32_t& EndSamp);

// The frame where the bass note of an eighth has to end: the next eighth, or the bar's end for
// its last eighth or when the next eighth is not after it.
int32_t StripBassEndSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Eighth);

// The right edge of a text's room from its end pixel: the strip's width W when the end lies at
// or before the left edge or beyond the strip.
inline int32_t StripTextRight(int32_t EndPixel, int32_t W) { return EndPixel <= 0 || EndPixel > W ? W : EndPixel; }

// A text's size and place: the font's character height and, for chord names, the top offset
// (zero or negative, so the font's internal leading lies above the strip's top edge).
struct TStripTextFit {
  int32_t FontHt;
  int32_t YOffset;
};
// The full size for a target character height D.
TStripTextFit StripTextFullSize(int32_t D, double AscentMul);
// The size once the text, ActualWidth pixels wide at full size, has to fit MaxWidth: shrunk in
// proportion when wider, keeping its bottom where the full-size text's bottom was.
TStripTextFit StripTextFit(int32_t D, double AscentMul, int32_t ActualWidth, int32_t MaxWidth);
