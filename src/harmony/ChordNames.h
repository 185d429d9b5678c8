#pragma once
// The chord model's naming tables: how the seventeen spelled note names are written, how each
// song key spells the twelve pitch classes, the names of the 256 chord types (the host's
// numbering, shared through the exchange file) and the degree names typed chord text may use.
// All of them are read-only once InitNoteNumOf has run; only the song key changes at run time.
#include <array>
#include <atomic>
#include <cstdint>
#include <string_view>

constexpr int NoteNameCount = 18;    // note-name indices 0..17; 0 is a blank for "no note"
constexpr int KeyCount = 35;         // key indices 0..34; 0 is blank and never chosen
constexpr int ChordTypeCount = 256;  // chord-type numbers 0..255
constexpr int DegreeNameCount = 13;  // degrees 0..11 semitones above the tonic, 12 never matched

constexpr uint8_t FirstMajorKeyNum = 1;   // C major, the default key
constexpr uint8_t FirstMinorKeyNum = 18;  // C minor; keys 18..34 are the minor keys
constexpr uint8_t LastKeyNum = 34;

using Note_Name_Type = std::array<std::string_view, NoteNameCount>;
using KeyNameType = std::array<std::string_view, KeyCount>;
using TDegreeNames = std::array<std::string_view, DegreeNameCount>;
// Row: key index 0..34; column: pitch class 0..11; value: the note-name index spelling it.
using NoteNumOfType = uint8_t[KeyCount][12];

// " ", C Db D Eb E F Gb G Ab A Bb B C# D# F# G# A#.
extern const Note_Name_Type Note_Name;
// The plain name of each pitch class 0..11: C C# D Eb E F F# G Ab A Bb B.
extern const std::array<std::string_view, 12> ModName;
// "  ", then the major keys "C  ".."A# " and the minor keys "Cm ".."A#m", each padded to 3.
extern const KeyNameType KeyName;
// The pitch class of each key's major tonic (of the relative major for a minor key). Entries
// 1..17 are also the pitch classes of the note-name indices 1..17.
extern const std::array<uint8_t, KeyCount> ModNoteOfKeyNum;
// Chord-type names by chord-type number; type 1, the major triad, has the empty name.
extern const std::array<std::string_view, ChordTypeCount> CD_Ext;

// Degree names, entries 0..11; the second table of each pair spells altered degrees with sharps.
extern const TDegreeNames RomanString;
extern const TDegreeNames RomanString2;
extern const TDegreeNames XNashvilleString;
extern const TDegreeNames XNashvilleString2;
extern const TDegreeNames SolfeggioString;
extern const TDegreeNames SolfeggioString2;

// The dot runs of a rest mark, and the rest-code base for 1, 2 and 3 dots (index dots - 1).
inline constexpr std::string_view PushChar2 = "..";
inline constexpr std::string_view PushChar3 = "...";
extern const std::array<uint8_t, 3> ExclToRestNum;

// Null until InitNoteNumOf has run; read-only afterwards. Indexed NoteNumOf[key][pitch class].
extern const uint8_t (*NoteNumOf)[12];

// The song key, a KeyName index 1..34. Written only by the user-interface thread, read by the
// analysis thread too.
extern std::atomic<uint8_t> SongKeyNum;

// Builds the spelling table once; later calls leave it as it is. Runs before any window exists.
void InitNoteNumOf();
// Puts the song key back to its start value, C major (for tests).
void ClearSongKey();
