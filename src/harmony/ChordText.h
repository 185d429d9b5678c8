#pragma once
// Chord records as text: rendering a TChord and parsing the chord text a user types (plain names
// such as Ebm7 or C/E, degrees relative to the song key such as IIm7, 4 or So, the digit 3 typed
// for #, push marks ^ and rest marks made of dots and letters).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "timeline/BarInfo.h"

// The chord's text: root name, type name and, with a slash bass, "/" and the bass spelled in the
// major key of the root. Push and rest codes are not shown. No chord (root 0) is the empty text.
std::string ChordStringOfTChord(const TChord& AChord);

// Parses typed chord text. True when it was understood (the empty text is no chord); on False
// TheChord must not be used.
bool FindChord(std::string_view UserChName, TChord& TheChord);

// Root and chord type of a text without marks, slash or degrees.
bool FindNoteNumberAndChordNumber(std::string_view UserChordName, uint8_t& NoteNumber,
                                  uint8_t& ChordNumber);
// The root note-name index at the start of a text (a leading blank gives 0, no chord).
bool XGetNoteNumber(std::string_view NoteName, uint8_t& NoteNumber);
// The chord-type number of a type text, ignoring case; the last equal name wins and the empty
// text is the major triad (1).
bool GetChordNumber(std::string_view UserExt, uint8_t& ChordNumber);

// The text upper-cased (ASCII letters), cut to 255 characters.
std::string StrUpCase(std::string_view S);

// The steps of FindChord, each working on the text in place.
// One push mark: drops everything up to the first "^"; 1 when there was one, else 0.
uint8_t StripPushes(std::string& S);
// The rest mark: keeps what stands before the first "."; the rest code (0 without a dot).
uint8_t StripRests(std::string& S);
// Replaces a degree name at the start, and one right after the first "/", by the note it means
// in the song key. A text that reads Faug before any "/" keeps its start: F augmented, not Fa.
void StripRomansNashvilleAndSolfeggio(std::string& S);
// Replaces the NameLen characters at Pos (0-based) by the name of Degree (0..11) semitones above
// the song key's tonic, keeping at most 16 of the characters that followed.
void ChangeNoteName(std::string& S, size_t Pos, size_t NameLen, int Degree);
