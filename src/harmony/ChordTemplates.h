#pragma once
// The chord model's templates: each one is a set of intervals above a bass root together with
// the chord it names (its own root, type and slash bass), a complexity level and the basic chord
// it belongs to. Built once at start-up, before any window or thread exists; read-only (and read
// without a lock) afterwards.
#include <cstdint>
#include <string_view>

// Intervals above a root, named as if the root were C. X marks an empty note slot.
namespace KordInterval {
constexpr int32_t C = 0, Db = 1, D = 2, Eb = 3, E = 4, F = 5, Gb = 6, G = 7, Ab = 8, A = 9,
                  Bb = 10, B = 11;
constexpr int32_t X = 255;
}  // namespace KordInterval

constexpr int KordNumNotes = 21;    // KordNotes 0..20; only 0..4 are ever filled
constexpr int KordTemplateCount = 27;
constexpr int KordSlotCount = 31;   // slots 27..30 stay zero

struct TKord {
  int32_t KordRoot;                  // the chord's own root, as an interval above the bass root
  int32_t KordExtNum;                // chord-type number (CD_Ext index)
  int32_t KordSlash;                 // from the chord's root up to its bass; 0 = no slash bass
  int32_t KordNotes[KordNumNotes];   // intervals above the bass root, X-padded
  int32_t PriorChordNote;
  int32_t PriorChordExtNum;
  int32_t KordLevel;                 // 1 plain triads and the seventh .. 6 extended chords
  int32_t KordScoreFirstHalf;
  int32_t KordScoreSecondHalf;
  int32_t KordScoreWholeBar;
  int32_t KordParent;                // the basic template this one belongs to
};

extern TKord Kord[KordSlotCount];

// One template's definition as the chord model writes it down. A template with a prior chord
// (PriorExt not null) is defined through DefineChordIncludingPriorChord.
struct TKordDefinition {
  int32_t KordNum;
  uint8_t Root;
  const char* Ext;
  int32_t Slash;
  int32_t Notes[5];
  int32_t Level;
  int32_t PriorNote;
  const char* PriorExt;
  int32_t Parent;
};
extern const TKordDefinition KordDefinitions[KordTemplateCount];

// Fills slot KordNum. An unknown type name is reported in a plain message box and stored as 0.
void DefineChord(int32_t KordNum, uint8_t ARoot, std::string_view Ext, int32_t ASlash, int32_t A0,
                 int32_t A1, int32_t A2, int32_t A3, int32_t A4, int32_t ALevel, int32_t AParent);
void DefineChordIncludingPriorChord(int32_t KordNum, uint8_t ARoot, std::string_view Ext,
                                    int32_t ASlash, int32_t A0, int32_t A1, int32_t A2, int32_t A3,
                                    int32_t A4, int32_t ALevel, int32_t APriorNote,
                                    std::string_view APriorExt, int32_t AParent);
// Defines templates 0..26.
void DefineChords();
// The naming tables first, then the templates. Run once at start-up.
void InitKordStuff();
// Puts every slot back to zero, as before start-up (for tests).
void ClearKordStuff();
