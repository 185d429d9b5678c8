#include "harmony/ChordNames.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The pitch class a note-name index stands for, worked out from its text alone.
int PitchClassOfName(std::string_view Name) {
  static const std::map<char, int> Natural = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                              {'G', 7}, {'A', 9}, {'B', 11}};
  int Pc = Natural.at(Name[0]);
  if (Name.size() > 1) Pc += Name[1] == '#' ? 1 : -1;
  return (Pc + 12) % 12;
}

std::string RowNames(int Key) {
  std::string S;
  for (int Pc = 0; Pc < 12; ++Pc) {
    if (Pc) S += ' ';
    S += Note_Name[NoteNumOf[Key][Pc]];
  }
  return S;
}

class ChordNamesTest : public ::testing::Test {
 protected:
  void SetUp() override { InitNoteNumOf(); }
};

TEST_F(ChordNamesTest, NoteNamesAndTheirPitchClasses) {
  EXPECT_EQ(Note_Name[0], " ");
  const std::vector<std::string_view> Expected = {"C",  "Db", "D",  "Eb", "E",  "F",
                                                  "Gb", "G",  "Ab", "A",  "Bb", "B",
                                                  "C#", "D#", "F#", "G#", "A#"};
  for (int I = 1; I < NoteNameCount; ++I) {
    EXPECT_EQ(Note_Name[I], Expected[I - 1]) << I;
    // Entries 1..17 of the key tonics double as the pitch classes of the note names.
    EXPECT_EQ(ModNoteOfKeyNum[I], PitchClassOfName(Note_Name[I])) << Note_Name[I];
  }
  for (int Pc = 0; Pc < 12; ++Pc) EXPECT_EQ(PitchClassOfName(ModName[Pc]), Pc) << ModName[Pc];
  EXPECT_EQ(ModName[1], "C#");
  EXPECT_EQ(ModName[3], "Eb");
  EXPECT_EQ(ModName[6], "F#");
}

TEST_F(ChordNamesTest, KeyNamesArePaddedAndFollowTheNoteNames) {
  EXPECT_EQ(KeyName[0], "  ");
  EXPECT_EQ(KeyName[19], "Dbm");
  EXPECT_EQ(KeyName[20], "Dm ");
  EXPECT_EQ(KeyName[1], "C  ");
  EXPECT_EQ(KeyName[34], "A#m");
  for (int K = 1; K <= LastKeyNum; ++K) {
    ASSERT_EQ(KeyName[K].size(), 3u) << K;
    const bool Minor = K >= FirstMinorKeyNum;
    const std::string Root(Note_Name[Minor ? K - 17 : K]);
    std::string Want = Root + (Minor ? "m" : "");
    Want.resize(3, ' ');
    EXPECT_EQ(KeyName[K], Want) << K;
  }
}

TEST_F(ChordNamesTest, MinorKeysTakeTheTonicOfTheirRelativeMajor) {
  EXPECT_EQ(ModNoteOfKeyNum[0], 0);
  for (int K = FirstMinorKeyNum; K <= LastKeyNum; ++K) {
    const int MinorTonic = PitchClassOfName(Note_Name[K - 17]);
    EXPECT_EQ(ModNoteOfKeyNum[K], (MinorTonic + 3) % 12) << KeyName[K];
  }
  EXPECT_EQ(ModNoteOfKeyNum[27], 0);  // A minor: C
  EXPECT_EQ(ModNoteOfKeyNum[34], 1);  // A# minor: C#
}

TEST_F(ChordNamesTest, EveryKeySpellsEveryPitchClassWithOneOfTheSevenSpellings) {
  const std::string S1 = "C Db D Eb E F F# G Ab A Bb B";
  const std::string S2 = "C Db D Eb E F Gb G Ab A Bb B";
  const std::string S3 = "C C# D Eb E F F# G G# A Bb B";
  const std::string S4 = "C C# D D# E F F# G G# A Bb B";
  const std::string S5 = "C C# D Eb E F F# G Ab A Bb B";
  const std::string S6 = "C C# D D# E F F# G G# A A# B";
  const std::string S7 = "C C# D Eb E F F# G G# A A# B";
  const std::map<int, std::string> SpellingOfKey = {
      {0, S1},  {1, S1},  {6, S1},  {2, S2},  {4, S2},  {7, S2},  {9, S2},  {11, S2}, {18, S2},
      {19, S2}, {21, S2}, {23, S2}, {24, S2}, {25, S2}, {26, S2}, {28, S2}, {3, S3},  {20, S3},
      {27, S3}, {5, S4},  {10, S4}, {22, S4}, {8, S5},  {12, S6}, {13, S6}, {14, S6}, {15, S6},
      {16, S6}, {17, S6}, {30, S6}, {31, S6}, {32, S6}, {33, S6}, {34, S6}, {29, S7}};
  ASSERT_EQ(SpellingOfKey.size(), static_cast<size_t>(KeyCount));
  for (const auto& [Key, Spelling] : SpellingOfKey) {
    EXPECT_EQ(RowNames(Key), Spelling) << "key " << Key;
    for (int Pc = 0; Pc < 12; ++Pc) {
      const uint8_t N = NoteNumOf[Key][Pc];
      ASSERT_TRUE(N >= 1 && N < NoteNameCount);
      EXPECT_EQ(ModNoteOfKeyNum[N], Pc) << "key " << Key << " pc " << Pc;
    }
  }
}

TEST_F(ChordNamesTest, SpellingExamples) {
  EXPECT_EQ(Note_Name[NoteNumOf[27][8]], "G#");  // A minor
  EXPECT_EQ(Note_Name[NoteNumOf[26][8]], "Ab");  // Ab minor
  EXPECT_EQ(Note_Name[NoteNumOf[1][6]], "F#");   // C major: F# but flats elsewhere
  for (int Pc : {1, 3, 8, 10}) EXPECT_EQ(Note_Name[NoteNumOf[1][Pc]].back(), 'b') << Pc;
}

TEST_F(ChordNamesTest, InitialisingAgainKeepsTheSameTable) {
  const uint8_t (*First)[12] = NoteNumOf;
  ASSERT_NE(First, nullptr);
  InitNoteNumOf();
  EXPECT_EQ(NoteNumOf, First);
  EXPECT_EQ(NoteNumOf[13][1], 13);
}

// The host stores chord-type numbers, so every number must keep its name; a mistyped name would
// still read back as itself, so the names are compared with the table as data.
constexpr std::pair<int, std::string_view> HostChordTypeNames[] = {
    {2, "Maj"}, {3, "5b"}, {4, "aug"}, {5, "6"}, {6, "Maj7"}, {7, "Maj9"}, {8, "Maj9#11"},
    {9, "Maj13#11"}, {10, "Maj13"}, {11, "Maj9(no 3)"}, {12, "+"}, {13, "Maj7#5"}, {14, "69"},
    {15, "2"}, {16, "m"}, {17, "maug"}, {18, "mMaj7"}, {19, "m7"}, {20, "m9"}, {21, "m11"},
    {22, "m13"}, {23, "m6"}, {24, "m#5"}, {25, "m7#5"}, {26, "m69"}, {27, "Lyd"}, {28, "Maj7Lyd"},
    {29, "Maj7b5"}, {32, "m7b5"}, {33, "dim"}, {34, "m9b5"}, {40, "5"}, {56, "7+"}, {57, "9+"},
    {58, "13+"}, {59, "(blues)"}, {60, "7(Blues)"}, {64, "7"}, {65, "13"}, {66, "7b13"}, {67, "7#11"},
    {68, "13#11"}, {69, "7#11b13"}, {70, "9"}, {72, "9b13"}, {73, "9#11"}, {74, "13#11"},
    {75, "9#11b13"}, {76, "7b9"}, {77, "13b9"}, {78, "7b9b13"}, {79, "7b9#11"}, {80, "13b9#11"},
    {81, "7b9#11b13"}, {82, "7#9"}, {83, "13#9"}, {84, "7#9b13"}, {85, "9#11"}, {86, "13#9#11"},
    {87, "7#9#11b13"}, {88, "7b5"}, {89, "13b5"}, {90, "7b5b13"}, {91, "9b5"}, {92, "9b5b13"},
    {93, "7b5b9"}, {94, "13b5b9"}, {95, "7b5b9b13"}, {96, "7b5#9"}, {97, "13b5#9"}, {98, "7b5#9b13"},
    {99, "7#5"}, {100, "13#5"}, {101, "7#5#11"}, {102, "13#5#11"}, {103, "9#5"}, {104, "9#5#11"},
    {105, "7#5b9"}, {106, "13#5b9"}, {107, "7#5b9#11"}, {108, "13#5b9#11"}, {109, "7#5#9"},
    {110, "13#5#9#11"}, {111, "7#5#9#11"}, {112, "13#5#9#11"}, {113, "7alt"}, {128, "7sus"},
    {129, "13sus"}, {130, "7susb13"}, {131, "7sus#11"}, {132, "13sus#11"}, {133, "7sus#11b13"},
    {134, "9sus"}, {136, "9susb13"}, {137, "9sus#11"}, {138, "13sus#11"}, {139, "9sus#11b13"},
    {140, "7susb9"}, {141, "13susb9"}, {142, "7susb9b13"}, {143, "7susb9#11"}, {144, "13susb9#11"},
    {145, "7susb9#11b13"}, {146, "7sus#9"}, {147, "13sus#9"}, {148, "7sus#9b13"}, {149, "9sus#11"},
    {150, "13sus#9#11"}, {151, "7sus#9#11b13"}, {152, "7susb5"}, {153, "13susb5"}, {154, "7susb5b13"},
    {155, "9susb5"}, {156, "9susb5b13"}, {157, "7susb5b9"}, {158, "13susb5b9"}, {159, "7susb5b9b13"},
    {160, "7susb5#9"}, {161, "13susb5#9"}, {162, "7susb5#9b13"}, {163, "7sus#5"}, {164, "13sus#5"},
    {165, "7sus#5#11"}, {166, "13sus#5#11"}, {167, "9sus#5"}, {168, "9sus#5#11"}, {169, "7sus#5b9"},
    {170, "13sus#5b9"}, {171, "7sus#5b9#11"}, {172, "13sus#5b9#11"}, {173, "7sus#5#9"},
    {174, "13sus#5#9#11"}, {175, "7sus#5#9#11"}, {176, "13sus#5#9#11"}, {177, "4"}, {184, "sus"}
};

TEST(ChordTypeNames, KeepTheHostsNumbering) {
  static_assert(std::size(HostChordTypeNames) == 136);
  std::map<int, std::string_view> Want;
  for (const auto& [Num, Name] : HostChordTypeNames) Want[Num] = Name;
  for (int I = 0; I < ChordTypeCount; ++I) {
    const auto It = Want.find(I);
    EXPECT_EQ(CD_Ext[I], It == Want.end() ? std::string_view() : It->second) << "chord type " << I;
  }

  std::set<int> Empty;
  for (int I = 0; I < ChordTypeCount; ++I) {
    EXPECT_LE(CD_Ext[I].size(), 16u) << I;
    if (CD_Ext[I].empty()) Empty.insert(I);
  }
  std::set<int> WantEmpty = {0, 1, 30, 31, 71, 135};
  for (auto [From, To] : {std::pair{35, 39}, {41, 55}, {61, 63}, {114, 127}, {178, 183},
                          {185, 255}})
    for (int I = From; I <= To; ++I) WantEmpty.insert(I);
  EXPECT_EQ(Empty, WantEmpty);
}

TEST(ChordTypeNames, SixNamesOccurTwice) {
  std::map<std::string_view, std::vector<int>> Uses;
  for (int I = 0; I < ChordTypeCount; ++I)
    if (!CD_Ext[I].empty()) Uses[CD_Ext[I]].push_back(I);
  std::map<std::string_view, std::vector<int>> Twice;
  for (const auto& [Name, Nums] : Uses)
    if (Nums.size() > 1) Twice[Name] = Nums;
  const std::map<std::string_view, std::vector<int>> Want = {
      {"13#11", {68, 74}},       {"9#11", {73, 85}},       {"13#5#9#11", {110, 112}},
      {"13sus#11", {132, 138}},  {"9sus#11", {137, 149}},  {"13sus#5#9#11", {174, 176}}};
  EXPECT_EQ(Twice, Want);
}

TEST(DegreeNames, TablesAndRestBases) {
  const std::vector<std::pair<const TDegreeNames*, std::string>> Tables = {
      {&RomanString, "I bII II bIII III IV #IV V bVI VI bVII VII"},
      {&RomanString2, "I #I II #II III IV bV V #V VI #VI VII"},
      {&XNashvilleString, "1 2b 2 3b 3 4 4# 5 6b 6 7b 7"},
      {&XNashvilleString2, "1 1# 2 2# 3 4 5b 5 5# 6 6# 7"},
      {&SolfeggioString, "Do Ra Re Me Mi Fa Fi So Le La Te Ti"},
      {&SolfeggioString2, "Do Di Re Ri Mi Fa Se So Si La Li Ti"}};
  for (const auto& [Table, Want] : Tables) {
    std::ostringstream Got;
    for (int D = 0; D < 12; ++D) Got << (D ? " " : "") << (*Table)[D];
    EXPECT_EQ(Got.str(), Want);
    EXPECT_TRUE((*Table)[12].empty());
  }
  EXPECT_EQ(PushChar2, "..");
  EXPECT_EQ(PushChar3, "...");
  EXPECT_EQ(ExclToRestNum, (std::array<uint8_t, 3>{32, 0, 64}));
}

TEST(SongKey, ClearsToCMajor) {
  SongKeyNum = 27;
  ClearSongKey();
  EXPECT_EQ(SongKeyNum, 1);
}

}  // namespace
