#pragma once
// Chord-note pictures that the chord-type decision tree names as each of its leaves, as
// strengths (velocity sums) and eighth counts of the intervals above the bass root. The loudest
// interval is 800, so every strength is also its scaled value; each strength is a multiple of 8,
// so a bar of eight eighths can carry it as one velocity per eighth.
#include <vector>

#include "harmony/ChordTemplates.h"

namespace ChordPictures {

using namespace KordInterval;

struct TIv {
  int Interval;
  int Strength;
  int Frames = 8;
};

struct TLeafCase {
  const char* Name;
  std::vector<TIv> Ivs;
  int Template;
  const char* TextOverC;
};

// One picture per leaf (templates 12, 14 and 19 are no leaf), with the chord's text over a C bass.
inline const std::vector<TLeafCase> LeafCases = {
    {"major", {{C, 800}, {E, 600}, {G, 600}}, 0, "C"},
    {"minor", {{C, 800}, {Eb, 600}, {G, 600}}, 1, "Cm"},
    {"sus", {{C, 800}, {F, 600}, {G, 600}}, 2, "Csus"},
    {"sixth", {{C, 800}, {E, 600}, {G, 600}, {A, 400}}, 3, "C"},
    {"major seventh", {{C, 800}, {E, 600}, {G, 600}, {B, 400, 6}}, 4, "C"},
    {"flat fifth over a major third", {{C, 800}, {E, 600}, {Gb, 600, 6}}, 4, "C"},
    {"m7", {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 400}}, 5, "Cm7"},
    {"7", {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}}, 6, "C7"},
    {"7sus", {{C, 800}, {F, 600}, {G, 600}, {Bb, 400}}, 7, "C7sus"},
    {"half diminished", {{C, 800}, {Eb, 600}, {Gb, 600, 6}, {Bb, 400}}, 8, "Cm7"},
    {"dim", {{C, 800}, {Eb, 600}, {Gb, 600, 6}, {A, 400}}, 9, "Cdim"},
    {"Ab over the root", {{C, 800}, {Eb, 400}, {Ab, 600, 6}}, 10, "Ab/C"},
    {"sharp fifth alone", {{C, 800}, {Ab, 600, 6}}, 10, "Ab/C"},
    {"F over the root from sus", {{C, 800}, {F, 600}, {A, 400}}, 11, "F/C"},
    {"F over the root from minor", {{C, 800}, {Eb, 200}, {F, 480}, {A, 400}}, 11, "F/C"},
    {"D over the root", {{C, 800}, {D, 400}, {Gb, 600, 6}, {A, 400}}, 13, "D/C"},
    {"Db over the root", {{C, 800}, {Db, 400}, {F, 400}, {Ab, 600, 6}}, 15, "Db/C"},
    {"Dbm over the root", {{C, 800}, {Db, 400}, {E, 400}, {Ab, 600, 6}}, 16, "Dbm/C"},
    {"G over the root", {{C, 800}, {D, 400}, {G, 600}, {B, 400}}, 17, "G/C"},
    {"7b5", {{C, 800}, {E, 600}, {Gb, 600, 6}, {Bb, 400}}, 18, "C7b5"},
    {"9 without a third", {{C, 800}, {D, 400}, {G, 600}, {Bb, 400}}, 20, "C9"},
    {"9", {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {D, 400}}, 20, "C9"},
    {"2", {{C, 800}, {D, 400}, {G, 600}}, 21, "C2"},
    {"m9", {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 400}, {D, 400}}, 22, "Cm9"},
    {"m6", {{C, 800}, {Eb, 600}, {G, 600}, {A, 400}}, 23, "Cm6"},
    {"mMaj7", {{C, 800}, {Eb, 600}, {G, 600}, {B, 400}}, 24, "CmMaj7"},
    {"7b9", {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {Db, 400}}, 25, "C7b9"},
    {"Maj9", {{C, 800}, {E, 600}, {G, 600}, {B, 400, 6}, {D, 400}}, 26, "CMaj9"},
};

}  // namespace ChordPictures
