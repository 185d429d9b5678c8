#pragma once
// The note-bar view's arithmetic: note names spelled in the song key, the bar labels and the
// piano-roll rows (one row per MIDI note, note 75 on top, 48 rows). Kept free of widgets so it is
// tested on its own.
#include <cstdint>
#include <string>

constexpr int32_t NoteBarsTopNote = 75;  // note of the top row
constexpr int32_t NoteBarsNumRows = 48;  // rows of notes 75 down to 28

// The pitch class of MidiNoteNum spelled in the song key, with the octave MidiNoteNum div 12
// appended when AddOctaveNum (note 48 is "C4" in C major). A value outside 0..127, such as the
// -1 of an eighth not yet analysed, has no name: the empty text.
std::string MidiNoteName(int32_t MidiNoteNum, bool AddOctaveNum);

// Which parts a note bar's label shows.
struct TNoteLabelParts {
  bool ShowNoteName;
  bool ShowNoteOctave;
  bool ShowNoteNum;
  bool ShowNoteVel;
};

// "<name> ", "M=<note> ", "V=<velocity>", each part only when chosen: "C4 M=48 V=100".
std::string NoteBarLabel(int32_t Note, int32_t Vel, const TNoteLabelParts& Parts);

// Height of a row on a view ViewHeight pixels high; 0 below 48 pixels.
inline int32_t NoteBarHeightOf(int32_t ViewHeight) { return ViewHeight / NoteBarsNumRows; }
// Top edge of a note's row; notes above 75 lie above the view, below 28 under the 48th row.
inline int32_t NoteBarRowTop(int32_t Note, int32_t NoteBarHeight) { return (NoteBarsTopNote - Note) * NoteBarHeight; }
