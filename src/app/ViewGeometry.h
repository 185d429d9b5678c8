#pragma once
// The horizontal window onto the song that the waveform view, the bar ruler, the chord strip and
// the note-bar view share: which frames are shown, how frames map to pixels, and the units of
// the horizontal scroll bar. Kept free of widgets so the arithmetic is tested on its own.
#include <cstdint>

#include "timeline/BarInfo.h"

struct TViewGeometry {
  double ZoomFracOfWavFile = 1.0;  // fraction of the song's frames shown at once, never above 1
  double WindowSampSize = 0.0;     // frames in the window
  double PixelSampSize = 0.0;      // frames per waveform pixel
  double InvPixelSampSize = 0.0;   // pixels per frame
  double HorzScrollMul = 0.0;      // frames per unit of the horizontal scroll bar
  int32_t WavDisplayStartSamp = 0;
  int32_t WavDisplayEndSamp = 0;
};

// What the horizontal scroll bar is set to after a change of zoom.
struct THorzScrollUnits {
  int32_t Max;
  int32_t LargeChange;
  int32_t SmallChange;
  int32_t PageSize;
};

// Half a window is at most this many scroll units: the scroll bar's steps are 16-bit.
constexpr double MaxHorzScrollLargeChange = 32500.0;
// Zoom in stops once the window has shrunk below this fraction of the song.
constexpr double MinZoomFracOfWavFile = 0.00001;

// WindowSampSize, PixelSampSize and InvPixelSampSize for NumFrames frames over a view WavPBWidth
// pixels wide. A view without width counts as one pixel wide and a song without frames maps
// every pixel to its start, so the mapping never divides by zero.
void CalcPixelScale(TViewGeometry& G, uint32_t NumFrames, int32_t WavPBWidth);

// The pixel scale as above, then HorzScrollMul and the scroll bar's range and steps from the zoom.
THorzScrollUnits CalcHorzScrollUnits(TViewGeometry& G, uint32_t NumFrames, int32_t WavPBWidth);

// The window's first and last frame for a scroll position.
void SetWindowFromScrollPos(TViewGeometry& G, int32_t ScrollPos);

// The scroll position that puts frame RT in the middle of the window (before the scroll bar's
// clamp).
int32_t ScrollPosCentredOn(const TViewGeometry& G, int32_t RT);

// The scroll position that makes frame SampLocation the first one shown (before the clamp).
int32_t ScrollPosStartingAt(const TViewGeometry& G, int32_t SampLocation);

// One zoom step in (half the window) and out (twice the window, at most the whole song). Zoom in
// is refused once the fraction is below MinZoomFracOfWavFile.
double ZoomedInFrac(double ZoomFracOfWavFile);
double ZoomedOutFrac(double ZoomFracOfWavFile);

// True and the pixel when the frame lies in the window; before it pixel 0, after it
// NotesPBWidth, both with False.
bool SampToHorzPixel(const TViewGeometry& G, int32_t SampLocation, int32_t NotesPBWidth, int32_t& HorzPixel);

// The frame under a pixel, within 0..NumFrames-1 (0 for a song without frames).
int32_t HorzPixelToSamp(const TViewGeometry& G, uint32_t NumFrames, int32_t HorzPixel);

// The bar and the eighth of Bars[0..NumBars-1] that hold frame Samp.
void SampToBarInfoIdx(const TBarInfo* Bars, int32_t NumBars, int32_t Samp, int32_t& BarIdx, int32_t& Eighth);

// The bar whose starting barline is nearest to frame Samp; halfway keeps the earlier barline,
// and a frame after the last bar gives the last bar.
int32_t NearestBarlineIdx(const TBarInfo* Bars, int32_t NumBars, int32_t Samp);

// The playback marker's Left for a request NewX (-1000: keep CurrentLeft), within its limits.
int32_t PinnedMarkerLeft(int32_t NewX, int32_t CurrentLeft, int32_t LeftLimit, int32_t RightLimit);
