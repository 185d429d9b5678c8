#pragma once
// Bars for the chord-recognition tests, written straight into the bar table: analysis frames
// with chosen bass notes and chord notes, as the eighth analysis would leave them.
#include <utility>
#include <vector>

#include "timeline/BarTable.h"

namespace ChordTestBars {

// A chord note: MIDI note and velocity.
using TNoteVel = std::pair<int, int>;

// A bar in use with the given meter whose frames are all cleared (every slot -1, as the bar
// table leaves a bar that is not analysed) and whose chords and flags are empty.
inline TBarInfo& MakeBar(int Idx, int NumBeats, int Denominator) {
  TBarInfo& Bar = BarInfoAry[Idx];
  Bar = TBarInfo{};
  Bar.NumBeats = NumBeats;
  Bar.InvBeatSize = Denominator / 4;
  Bar.NumEighths = 8 * NumBeats / Denominator;
  for (TAnalysisFrame& F : Bar.AnalysisFrame) {
    for (int I = 0; I < 2; ++I) F.LoudestBassNote[I] = F.LoudestBassNoteVel[I] = -1;
    for (int I = 0; I < 8; ++I) F.LoudestChordNote[I] = F.LoudestChordNoteVel[I] = -1;
    F.RMS = 0;
    F.SpectralFlatness = 0;
  }
  if (BarInfoAryNumBars <= Idx) BarInfoAryNumBars = Idx + 1;
  return Bar;
}

// Writes eighth E as analysed: its loudest bass note (-1 for an analysed eighth in which no
// bass note had any energy) and up to eight chord notes; unused slots hold no note.
inline void SetEighth(TBarInfo& Bar, int E, int BassNote, const std::vector<TNoteVel>& Notes) {
  TAnalysisFrame& F = Bar.AnalysisFrame[E];
  F.LoudestBassNote[0] = BassNote;
  F.LoudestBassNoteVel[0] = BassNote < 0 ? 0 : 100;
  F.LoudestBassNote[1] = -1;
  F.LoudestBassNoteVel[1] = 0;
  int S = 0;
  for (const TNoteVel& N : Notes) {
    F.LoudestChordNote[S] = N.first;
    F.LoudestChordNoteVel[S] = N.second;
    ++S;
  }
  for (; S < 8; ++S) {
    F.LoudestChordNote[S] = -1;
    F.LoudestChordNoteVel[S] = 0;
  }
}

// Bass MIDI note of a pitch class (in the bass range 28..49) and a chord note of a pitch class
// (in the chord range above it).
constexpr int BassOf(int Pc) { return 36 + Pc; }
constexpr int NoteOf(int Pc) { return 60 + Pc; }

// Chord notes of the given pitch classes, all at one velocity.
inline std::vector<TNoteVel> Notes(const std::vector<int>& Pcs, int Vel) {
  std::vector<TNoteVel> R;
  for (int Pc : Pcs) R.emplace_back(NoteOf(Pc), Vel);
  return R;
}

}  // namespace ChordTestBars
