#pragma once
// The song's bar grid and the song-wide values that go with it. The grid is edited only on the
// user-interface thread while the background analysis is parked; the operations that edit it
// are methods of TBeatMapStretch (BarTable.cpp, BarlineEdit.cpp, BarLayout.cpp).
#include <cstdint>

#include "timeline/BarInfo.h"

// Most bars in use at once; index MaxBarIdx is never a bar in use.
constexpr int32_t MaxBarsInUse = MaxBarIdx;

extern TBarInfoAry BarInfoAry;
extern int32_t BarInfoAryNumBars;  // bars 0..BarInfoAryNumBars-1 are in use, 0..MaxBarsInUse

// Bar one: its index in the table, its start frame, and the broadband onset nearest it.
extern int32_t QVL_Bar1_BarIdx;
extern int32_t QVL_Bar1Samp;
extern int32_t QVL_Bar1CueAryIdx;

// Loudness in full-scale units: the whole song, the loudest eighth (at least 1e-10) and its
// inverse, which the analysis scales velocities by.
extern double SongRMS;
extern double MaxRMS;
extern double InvMaxRMS;

// The time signature new grids are laid out in.
extern int32_t DefaultTimeSigNumerator;    // 2..12
extern int32_t DefaultTimeSigDenominator;  // 4 or 8
extern int32_t DefaultInvBeatSize;         // denominator div 4
extern double DefaultBeatSize;             // the beat in quarter notes
extern double DefaultBarSizeInQuarterNotes;

// Sets the default time signature and the values derived from it.
void SetDefaultTimeSig(int32_t Numerator, int32_t Denominator);
// Puts every value of this module back to its program-start state: an empty table of zeroed
// records, no bars in use, bar one at index 0 and frame 0, no loudness, 4/4.
void ClearBarTableGlobals();
