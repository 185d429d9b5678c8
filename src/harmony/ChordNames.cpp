#include "harmony/ChordNames.h"

#include <utility>

const Note_Name_Type Note_Name = {" ",  "C",  "Db", "D",  "Eb", "E",  "F",  "Gb", "G",
                                  "Ab", "A",  "Bb", "B",  "C#", "D#", "F#", "G#", "A#"};

const std::array<std::string_view, 12> ModName = {"C",  "C#", "D",  "Eb", "E",  "F",
                                                  "F#", "G",  "Ab", "A",  "Bb", "B"};

const KeyNameType KeyName = {
    "  ",
    "C  ", "Db ", "D  ", "Eb ", "E  ", "F  ", "Gb ", "G  ", "Ab ",
    "A  ", "Bb ", "B  ", "C# ", "D# ", "F# ", "G# ", "A# ",
    "Cm ", "Dbm", "Dm ", "Ebm", "Em ", "Fm ", "Gbm", "Gm ", "Abm",
    "Am ", "Bbm", "Bm ", "C#m", "D#m", "F#m", "G#m", "A#m"};

const std::array<uint8_t, KeyCount> ModNoteOfKeyNum = {
    0,
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 1, 3, 6, 8, 10,
    3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1, 2, 4, 6, 9, 11, 1};

namespace {

// The non-empty chord-type names; every number not listed has the empty name. The numbers are
// the host's, so each must keep its name, duplicates included.
constexpr std::pair<uint8_t, std::string_view> ChordTypeNames[] = {
    {2, "Maj"}, {3, "5b"}, {4, "aug"}, {5, "6"}, {6, "Maj7"}, {7, "Maj9"}, {8, "Maj9#11"},
    {9, "Maj13#11"}, {10, "Maj13"}, {11, "Maj9(no 3)"}, {12, "+"}, {13, "Maj7#5"}, {14, "69"},
    {15, "2"}, {16, "m"}, {17, "maug"}, {18, "mMaj7"}, {19, "m7"}, {20, "m9"}, {21, "m11"},
    {22, "m13"}, {23, "m6"}, {24, "m#5"}, {25, "m7#5"}, {26, "m69"}, {27, "Lyd"},
    {28, "Maj7Lyd"}, {29, "Maj7b5"}, {32, "m7b5"}, {33, "dim"}, {34, "m9b5"}, {40, "5"},
    {56, "7+"}, {57, "9+"}, {58, "13+"}, {59, "(blues)"}, {60, "7(Blues)"}, {64, "7"},
    {65, "13"}, {66, "7b13"}, {67, "7#11"}, {68, "13#11"}, {69, "7#11b13"}, {70, "9"},
    {72, "9b13"}, {73, "9#11"}, {74, "13#11"}, {75, "9#11b13"}, {76, "7b9"}, {77, "13b9"},
    {78, "7b9b13"}, {79, "7b9#11"}, {80, "13b9#11"}, {81, "7b9#11b13"}, {82, "7#9"},
    {83, "13#9"}, {84, "7#9b13"}, {85, "9#11"}, {86, "13#9#11"}, {87, "7#9#11b13"},
    {88, "7b5"}, {89, "13b5"}, {90, "7b5b13"}, {91, "9b5"}, {92, "9b5b13"}, {93, "7b5b9"},
    {94, "13b5b9"}, {95, "7b5b9b13"}, {96, "7b5#9"}, {97, "13b5#9"}, {98, "7b5#9b13"},
    {99, "7#5"}, {100, "13#5"}, {101, "7#5#11"}, {102, "13#5#11"}, {103, "9#5"},
    {104, "9#5#11"}, {105, "7#5b9"}, {106, "13#5b9"}, {107, "7#5b9#11"}, {108, "13#5b9#11"},
    {109, "7#5#9"}, {110, "13#5#9#11"}, {111, "7#5#9#11"}, {112, "13#5#9#11"}, {113, "7alt"},
    {128, "7sus"}, {129, "13sus"}, {130, "7susb13"}, {131, "7sus#11"}, {132, "13sus#11"},
    {133, "7sus#11b13"}, {134, "9sus"}, {136, "9susb13"}, {137, "9sus#11"}, {138, "13sus#11"},
    {139, "9sus#11b13"}, {140, "7susb9"}, {141, "13susb9"}, {142, "7susb9b13"},
    {143, "7susb9#11"}, {144, "13susb9#11"}, {145, "7susb9#11b13"}, {146, "7sus#9"},
    {147, "13sus#9"}, {148, "7sus#9b13"}, {149, "9sus#11"}, {150, "13sus#9#11"},
    {151, "7sus#9#11b13"}, {152, "7susb5"}, {153, "13susb5"}, {154, "7susb5b13"},
    {155, "9susb5"}, {156, "9susb5b13"}, {157, "7susb5b9"}, {158, "13susb5b9"},
    {159, "7susb5b9b13"}, {160, "7susb5#9"}, {161, "13susb5#9"}, {162, "7susb5#9b13"},
    {163, "7sus#5"}, {164, "13sus#5"}, {165, "7sus#5#11"}, {166, "13sus#5#11"},
    {167, "9sus#5"}, {168, "9sus#5#11"}, {169, "7sus#5b9"}, {170, "13sus#5b9"},
    {171, "7sus#5b9#11"}, {172, "13sus#5b9#11"}, {173, "7sus#5#9"}, {174, "13sus#5#9#11"},
    {175, "7sus#5#9#11"}, {176, "13sus#5#9#11"}, {177, "4"}, {184, "sus"},
};

constexpr std::array<std::string_view, ChordTypeCount> MakeCD_Ext() {
  std::array<std::string_view, ChordTypeCount> Names{};
  for (const auto& [Num, Name] : ChordTypeNames) Names[Num] = Name;
  return Names;
}

}  // namespace

const std::array<std::string_view, ChordTypeCount> CD_Ext = MakeCD_Ext();

const TDegreeNames RomanString = {"I",  "bII", "II",  "bIII", "III",  "IV", "#IV",
                                  "V",  "bVI", "VI",  "bVII", "VII",  ""};
const TDegreeNames RomanString2 = {"I",  "#I", "II", "#II", "III", "IV", "bV",
                                   "V",  "#V", "VI", "#VI", "VII", ""};
const TDegreeNames XNashvilleString = {"1", "2b", "2", "3b", "3", "4", "4#",
                                       "5", "6b", "6", "7b", "7", ""};
const TDegreeNames XNashvilleString2 = {"1", "1#", "2", "2#", "3", "4", "5b",
                                        "5", "5#", "6", "6#", "7", ""};
const TDegreeNames SolfeggioString = {"Do", "Ra", "Re", "Me", "Mi", "Fa", "Fi",
                                      "So", "Le", "La", "Te", "Ti", ""};
const TDegreeNames SolfeggioString2 = {"Do", "Di", "Re", "Ri", "Mi", "Fa", "Se",
                                       "So", "Si", "La", "Li", "Ti", ""};

const std::array<uint8_t, 3> ExclToRestNum = {32, 0, 64};

const uint8_t (*NoteNumOf)[12] = nullptr;

std::atomic<uint8_t> SongKeyNum{FirstMajorKeyNum};

namespace {

NoteNumOfType NoteNumOfTable = {};

// The seven spellings of the twelve pitch classes that the keys use, as note-name indices.
//                            C  .  D  .  E  F  .  G  .  A  .  B
constexpr uint8_t S1[12] = {1, 2, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12};   // F# among flats
constexpr uint8_t S2[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};    // all flats
constexpr uint8_t S3[12] = {1, 13, 3, 4, 5, 6, 15, 8, 16, 10, 11, 12};
constexpr uint8_t S4[12] = {1, 13, 3, 14, 5, 6, 15, 8, 16, 10, 11, 12};
constexpr uint8_t S5[12] = {1, 13, 3, 4, 5, 6, 15, 8, 9, 10, 11, 12};
constexpr uint8_t S6[12] = {1, 13, 3, 14, 5, 6, 15, 8, 16, 10, 17, 12};  // all sharps
constexpr uint8_t S7[12] = {1, 13, 3, 4, 5, 6, 15, 8, 16, 10, 17, 12};

void FillRow(int Key, const uint8_t (&Names)[12]) {
  for (int Pc = 0; Pc < 12; ++Pc) NoteNumOfTable[Key][Pc] = Names[Pc];
}

}  // namespace

void InitNoteNumOf() {
  if (NoteNumOf) return;
  for (int Key : {0, 1, 6}) FillRow(Key, S1);
  for (int Key : {2, 4, 7, 9, 11, 18, 19, 21, 23, 24, 25, 26, 28}) FillRow(Key, S2);
  for (int Key : {3, 20, 27}) FillRow(Key, S3);
  for (int Key : {5, 10, 22}) FillRow(Key, S4);
  FillRow(8, S5);
  for (int Key : {12, 13, 14, 15, 16, 17, 30, 31, 32, 33, 34}) FillRow(Key, S6);
  FillRow(29, S7);
  NoteNumOf = NoteNumOfTable;
}

void ClearSongKey() { SongKeyNum = FirstMajorKeyNum; }
