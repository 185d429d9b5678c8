#pragma once
// Record-level steps shared by the bar-table, barline-editing and layout code; not for callers
// outside the song timeline.
#include <cstdint>

#include "timeline/BarInfo.h"

// The frame running positions are lowered to when they reach the end of the audio; frame 0 for a
// song without frames, so no eighth ever lies before the audio.
inline int64_t LastFrame(int64_t NumFrames) { return NumFrames > 0 ? NumFrames - 1 : 0; }
// A running position rounded to its frame. A position just below the frame count can round up
// to it; it is kept on the last frame like every position that reaches the end.
int32_t FrameOf(double A, int64_t NumFrames);

// Sets eighths 1..NumEighths-1 of Bar from the running position A (normally the bar's start
// plus one eighth) in steps of L, each rounded to a frame. A is lowered to LastFrame whenever
// it reaches NumFrames; eighth 0 is left alone. Returns the running position after the last step.
double ReSpaceBarEighths(TBarInfo& Bar, double A, double L, int64_t NumFrames);
// The same from one eighth after Bar's start, that first position kept within
// 0..LastFrame.
double ReSpaceBarEighthsFromStart(TBarInfo& Bar, double L, int64_t NumFrames);

namespace BarTableDetail {

// The chord texts as they are now become the back-up texts the chord sheet falls back on.
void BackUpChordTexts(TBarInfo& Bar);
// Empties each chord (text and value) whose lock bit is not set.
void ClearUnlockedChords(TBarInfo& Bar);
// The 20 note and velocity slots of one eighth become -1 (not analysed).
void ClearNoteSlots(TAnalysisFrame& Frame);
// Every eighth of the bar not analysed and without loudness.
void ResetAnalysisFrames(TBarInfo& Bar);
// Quarter notes per minute of a bar.
double BarTempo(const TBarInfo& Bar, double SampsPerMinute);

}  // namespace BarTableDetail
