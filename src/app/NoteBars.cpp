#include "app/NoteBars.h"

#include "harmony/ChordNames.h"

std::string MidiNoteName(int32_t MidiNoteNum, bool AddOctaveNum) {
  if (MidiNoteNum < 0 || MidiNoteNum > 127 || !NoteNumOf) return {};
  const uint8_t Key = SongKeyNum.load();
  std::string Name(Note_Name[NoteNumOf[Key][MidiNoteNum % 12]]);
  if (AddOctaveNum) Name += std::to_string(MidiNoteNum / 12);
  return Name;
}

std::string NoteBarLabel(int32_t Note, int32_t Vel, const TNoteLabelParts& Parts) {
  std::string Label;
  if (Parts.ShowNoteName) Label = MidiNoteName(Note, Parts.ShowNoteOctave) + " ";
  if (Parts.ShowNoteNum) Label += "M=" + std::to_string(Note) + " ";
  if (Parts.ShowNoteVel) Label += "V=" + std::to_string(Vel);
  return Label;
}
