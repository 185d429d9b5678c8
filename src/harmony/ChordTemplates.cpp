#include "harmony/ChordTemplates.h"

#include <string>

#include "harmony/ChordNames.h"
#include "harmony/ChordText.h"
#include "platform/MessageBoxes.h"

TKord Kord[KordSlotCount] = {};

namespace {

using namespace KordInterval;

constexpr uint8_t MajorSpelledMaj = 2;  // "Maj", the major triad with a visible type text
constexpr uint8_t MajorTriad = 1;

// The simple message call of the class library: no caption from the string table.
void ShowPlainMessage(const std::string& Text) { Platform::MessageBoxes().ShowOk(Text, "Quorvel"); }

}  // namespace

// Templates 3 and 4 carry the sixth and the major seventh but are named as the plain major chord;
// template 8 carries the flat fifth but is named m7: the notes score, the type names.
const TKordDefinition KordDefinitions[KordTemplateCount] = {
    {0, 0, "MAJ", 0, {C, E, G, X, X}, 1, X, nullptr, 0},
    {1, 0, "m", 0, {C, Eb, G, X, X}, 1, X, nullptr, 1},
    {2, 0, "sus", 0, {C, F, G, X, X}, 2, X, nullptr, 2},
    {3, 0, "MAJ", 0, {C, E, G, A, X}, 2, X, nullptr, 0},
    {4, 0, "MAJ", 0, {C, E, G, B, X}, 2, X, nullptr, 0},
    {5, 0, "m7", 0, {C, Eb, G, Bb, X}, 2, X, nullptr, 1},
    {6, 0, "7", 0, {C, E, G, Bb, X}, 1, X, nullptr, 6},
    {7, 0, "7sus", 0, {C, F, G, Bb, X}, 2, X, nullptr, 2},
    {8, 0, "m7", 0, {C, Eb, Gb, Bb, X}, 3, X, nullptr, 8},
    {9, 0, "dim", 0, {C, Eb, Gb, A, X}, 3, X, nullptr, 9},
    {10, Ab, "MAJ", E, {C, Eb, Ab, X, X}, 4, X, nullptr, 0},
    {11, F, "MAJ", G, {C, F, A, X, X}, 4, X, nullptr, 0},
    {12, F, "m", G, {C, F, Ab, X, X}, 4, X, nullptr, 1},
    {13, D, "MAJ", Bb, {D, Gb, A, X, X}, 4, X, nullptr, 0},
    {14, D, "m", Bb, {D, F, A, X, X}, 5, D, "m", 1},
    {15, Db, "MAJ", B, {Db, F, Ab, X, X}, 5, Db, "MAJ", 0},
    {16, Db, "m", B, {Db, E, Ab, X, X}, 5, Db, "m", 1},
    {17, G, "MAJ", F, {D, G, B, X, X}, 4, X, nullptr, 0},
    {18, 0, "7b5", 0, {C, E, Gb, Bb, X}, 6, X, nullptr, 6},
    {19, 0, "5b", 0, {C, E, Gb, X, X}, 6, X, nullptr, 0},
    {20, 0, "9", 0, {C, E, G, Bb, D}, 6, X, nullptr, 6},
    {21, 0, "2", 0, {C, D, G, X, X}, 6, X, nullptr, 0},
    {22, 0, "m9", 0, {C, Eb, G, Bb, D}, 6, X, nullptr, 1},
    {23, 0, "m6", 0, {C, Eb, G, A, X}, 6, X, nullptr, 1},
    {24, 0, "mMaj7", 0, {C, Eb, G, B, X}, 6, X, nullptr, 1},
    {25, 0, "7b9", 0, {C, E, G, Bb, Db}, 6, X, nullptr, 6},
    {26, 0, "Maj9", 0, {C, E, G, B, D}, 6, X, nullptr, 0},
};

void DefineChord(int32_t KordNum, uint8_t ARoot, std::string_view Ext, int32_t ASlash, int32_t A0,
                 int32_t A1, int32_t A2, int32_t A3, int32_t A4, int32_t ALevel, int32_t AParent) {
  TKord& K = Kord[KordNum];
  K.KordRoot = ARoot;
  uint8_t Num = 0;
  if (!GetChordNumber(Ext, Num)) {
    ShowPlainMessage("Error in KordNum " + std::to_string(KordNum));
    Num = 0;
  }
  K.KordExtNum = Num == MajorSpelledMaj ? MajorTriad : Num;
  K.KordSlash = ASlash;
  for (int32_t& N : K.KordNotes) N = X;
  K.KordNotes[0] = A0;
  K.KordNotes[1] = A1;
  K.KordNotes[2] = A2;
  K.KordNotes[3] = A3;
  K.KordNotes[4] = A4;
  K.KordLevel = ALevel;
  K.PriorChordNote = X;
  K.PriorChordExtNum = 0;
  K.KordScoreFirstHalf = 0;
  K.KordScoreSecondHalf = 0;
  K.KordScoreWholeBar = 0;
  K.KordParent = AParent;
}

void DefineChordIncludingPriorChord(int32_t KordNum, uint8_t ARoot, std::string_view Ext,
                                    int32_t ASlash, int32_t A0, int32_t A1, int32_t A2, int32_t A3,
                                    int32_t A4, int32_t ALevel, int32_t APriorNote,
                                    std::string_view APriorExt, int32_t AParent) {
  DefineChord(KordNum, ARoot, Ext, ASlash, A0, A1, A2, A3, A4, ALevel, AParent);
  TKord& K = Kord[KordNum];
  K.PriorChordNote = APriorNote;
  // The prior type is kept as looked up: "MAJ" stays 2 here.
  uint8_t Num = 0;
  if (!GetChordNumber(APriorExt, Num)) {
    ShowPlainMessage("Error in Prior KordNum " + std::to_string(KordNum));
    Num = 0;
  }
  K.PriorChordExtNum = Num;
}

void DefineChords() {
  for (const TKordDefinition& D : KordDefinitions) {
    if (D.PriorExt)
      DefineChordIncludingPriorChord(D.KordNum, D.Root, D.Ext, D.Slash, D.Notes[0], D.Notes[1],
                                     D.Notes[2], D.Notes[3], D.Notes[4], D.Level, D.PriorNote,
                                     D.PriorExt, D.Parent);
    else
      DefineChord(D.KordNum, D.Root, D.Ext, D.Slash, D.Notes[0], D.Notes[1], D.Notes[2],
                  D.Notes[3], D.Notes[4], D.Level, D.Parent);
  }
}

void InitKordStuff() {
  InitNoteNumOf();
  DefineChords();
}

void ClearKordStuff() {
  for (TKord& K : Kord) K = TKord{};
}
