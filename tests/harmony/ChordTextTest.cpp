#include "harmony/ChordText.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harmony/ChordNames.h"

namespace {

class ChordTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitNoteNumOf();
    ClearSongKey();
  }
  void TearDown() override { ClearSongKey(); }
};

struct TParseCase {
  uint8_t Key;
  std::string Typed;
  bool Ok;
  TChord Want;  // NoteNum, ChordNum, SlashNum, PushNum, RestNum
};

void PrintTo(const TParseCase& C, std::ostream* Os) {
  *Os << "key " << int(C.Key) << " \"" << C.Typed << "\"";
}

class FindChordCases : public ChordTextTest, public ::testing::WithParamInterface<TParseCase> {};

TEST_P(FindChordCases, Parses) {
  const TParseCase& C = GetParam();
  SongKeyNum = C.Key;
  TChord Got{9, 9, 9, 9, 9};
  const bool Ok = FindChord(C.Typed, Got);
  ASSERT_EQ(Ok, C.Ok);
  if (!Ok) return;
  EXPECT_EQ(Got.NoteNum, C.Want.NoteNum);
  EXPECT_EQ(Got.ChordNum, C.Want.ChordNum);
  EXPECT_EQ(Got.SlashNum, C.Want.SlashNum);
  EXPECT_EQ(Got.PushNum, C.Want.PushNum);
  EXPECT_EQ(Got.RestNum, C.Want.RestNum);
}

const TParseCase ParseCases[] = {
    // Nothing typed is no chord.
    {1, "", true, {0, 0, 0, 0, 0}},
    // Roots in any case, the digit 3 for #, B for b, enharmonic spellings.
    {1, "Ebm7", true, {4, 19, 0, 0, 0}},
    {1, "ebm7", true, {4, 19, 0, 0, 0}},
    {1, "EBm7", true, {4, 19, 0, 0, 0}},
    {1, "C3m", true, {13, 16, 0, 0, 0}},
    {1, "c#m", true, {13, 16, 0, 0, 0}},
    {1, "C", true, {1, 1, 0, 0, 0}},
    {1, "c", true, {1, 1, 0, 0, 0}},
    {1, "b", true, {12, 1, 0, 0, 0}},
    {1, "DB", true, {2, 1, 0, 0, 0}},
    {1, "Cb", true, {12, 1, 0, 0, 0}},
    {1, "cb7", true, {12, 64, 0, 0, 0}},
    {1, "Fb", true, {5, 1, 0, 0, 0}},
    {1, "B#", true, {1, 1, 0, 0, 0}},
    {1, "e#m", true, {6, 16, 0, 0, 0}},
    {1, "b3", true, {1, 1, 0, 0, 0}},  // B3 -> B# -> C
    {1, "H", false, {}},
    {1, "Hm", false, {}},
    {1, "#", false, {}},
    {1, "m", false, {}},
    {1, "8", false, {}},
    // A leading blank is the blank note name: accepted as no chord.
    {1, " ", true, {0, 1, 0, 0, 0}},
    {1, " m7", true, {0, 19, 0, 0, 0}},
    // Chord types: case is ignored, the last equal name wins, 3 is # except after 1.
    {1, "Cmaj7", true, {1, 6, 0, 0, 0}},
    {1, "CMAJ7", true, {1, 6, 0, 0, 0}},
    {1, "CM7", true, {1, 19, 0, 0, 0}},
    {1, "CM", true, {1, 16, 0, 0, 0}},
    {1, "C9#11", true, {1, 85, 0, 0, 0}},
    {1, "C13#11", true, {1, 74, 0, 0, 0}},
    {1, "C13", true, {1, 65, 0, 0, 0}},
    {1, "C739", true, {1, 82, 0, 0, 0}},
    {1, "C933", false, {}},             // 9## is no type
    {1, "C1333", false, {}},            // 13## is no type
    {1, "Cm7b5", true, {1, 32, 0, 0, 0}},
    {1, "Cmaj9(no 3)", false, {}},      // its own 3 turns into #
    {1, "C7(blues)", true, {1, 60, 0, 0, 0}},
    {1, "C(BLUES)", true, {1, 59, 0, 0, 0}},
    {1, "Cxyz", false, {}},
    // Faug is the augmented F, not the degree Fa, with or without a bass.
    {1, "Faug", true, {6, 4, 0, 0, 0}},
    {1, "FAUG", true, {6, 4, 0, 0, 0}},
    {1, "faug", true, {6, 4, 0, 0, 0}},
    {1, "Faug/E", true, {6, 4, 5, 0, 0}},
    {1, "Faug/V", true, {6, 4, 8, 0, 0}},
    {1, "Faug7", false, {}},
    // Pushes: at most two, whatever precedes a mark is dropped.
    {1, "^^G7", true, {8, 64, 0, 2, 0}},
    {1, "^G7", true, {8, 64, 0, 1, 0}},
    {1, "x^G7", true, {8, 64, 0, 1, 0}},
    {1, "^^^G7", false, {}},
    {1, "G7^", false, {}},
    {1, "^", false, {}},
    // Rests: the dot count picks the base, each lower-case letter after the first dot a bit.
    {1, "G7.", true, {8, 64, 0, 0, 63}},
    {1, "G7..", true, {8, 64, 0, 0, 31}},
    {1, "G7...", true, {8, 64, 0, 0, 95}},
    {1, "G7....", true, {8, 64, 0, 0, 95}},
    {1, "G7..bd", true, {8, 64, 0, 0, 28}},
    {1, "G7.bbdd", true, {8, 64, 0, 0, 60}},
    {1, "G7..bdpgs", true, {8, 64, 0, 0, 0}},
    {1, "G7.sgpdb", true, {8, 64, 0, 0, 32}},
    {1, "G7...s", true, {8, 64, 0, 0, 79}},
    {1, "G7.BD", true, {8, 64, 0, 0, 63}},
    {1, "G7.b..", true, {8, 64, 0, 0, 30}},  // a later ".." still counts as two dots
    {1, "G7.x/E", true, {8, 64, 0, 0, 63}},  // the bass after the dot is dropped with it
    {1, "^G7..p", true, {8, 64, 0, 1, 27}},
    {1, ".", false, {}},
    {1, ".C", false, {}},
    {1, "...", false, {}},
    // Slash basses: first letter upper-cased, 3 for #, then an exact note name or none.
    {1, "C/E", true, {1, 1, 5, 0, 0}},
    {1, "C/e", true, {1, 1, 5, 0, 0}},
    {1, "C/bb", true, {1, 1, 11, 0, 0}},
    {1, "C/EB", true, {1, 1, 0, 0, 0}},
    {1, "C/F3", true, {1, 1, 15, 0, 0}},
    {1, "C/F#m", true, {1, 1, 15, 0, 0}},  // only two characters count
    {1, "C/Cb", true, {1, 1, 0, 0, 0}},
    {1, "C/H", true, {1, 1, 0, 0, 0}},
    {1, "C/", true, {1, 1, 0, 0, 0}},
    {1, "C/E/G", true, {1, 1, 0, 0, 0}},   // the bass "E/" is no note name
    {1, "Cm7/Bb", true, {1, 19, 11, 0, 0}},
    {1, "/E", false, {}},
    {1, "/", false, {}},
    // Degrees in C major.
    {1, "IIm7", true, {3, 19, 0, 0, 0}},
    {1, "ii", true, {3, 1, 0, 0, 0}},
    {1, "iim", true, {3, 16, 0, 0, 0}},
    {1, "V7/V", true, {8, 64, 8, 0, 0}},
    {1, "I/II", true, {1, 1, 3, 0, 0}},
    {1, "4", true, {6, 1, 0, 0, 0}},
    {1, "3", true, {5, 1, 0, 0, 0}},
    {1, "3b", true, {4, 1, 0, 0, 0}},
    {1, "So", true, {8, 1, 0, 0, 0}},
    {1, "Te", true, {11, 1, 0, 0, 0}},
    {1, "bIIIMaj7", true, {4, 6, 0, 0, 0}},  // the longest name is tried first
    {1, "bVII", true, {11, 1, 0, 0, 0}},
    {1, "#IVm7b5", true, {15, 32, 0, 0, 0}},
    {1, "Dim", true, {2, 16, 0, 0, 0}},      // Di is a degree: Db plus m
    // A degree after the slash counts only where its first occurrence in the text begins.
    {1, "G7/5", true, {8, 64, 8, 0, 0}},
    {1, "G5/5", true, {8, 40, 0, 0, 0}},
    {1, "Cm7/7", true, {1, 19, 0, 0, 0}},
    {1, "V/V", true, {8, 1, 8, 0, 0}},
    // Degrees in minor keys count from the minor tonic.
    {27, "I", true, {10, 1, 0, 0, 0}},
    {27, "III", true, {13, 1, 0, 0, 0}},
    {27, "bIII", true, {1, 1, 0, 0, 0}},
    {27, "V7/III", true, {5, 64, 13, 0, 0}},
    {18, "bIII", true, {4, 1, 0, 0, 0}},
    // A song key past the table (a corrupt restore) is read as C major.
    {200, "V", true, {8, 1, 0, 0, 0}},
    {0, "V", true, {8, 1, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Typed, FindChordCases, ::testing::ValuesIn(ParseCases));

TEST_F(ChordTextTest, RenderingExamples) {
  EXPECT_EQ(ChordStringOfTChord({2, 6, 15, 0, 0}), "DbMaj7/Gb");
  EXPECT_EQ(ChordStringOfTChord({0, 6, 15, 0, 0}), "");
  EXPECT_EQ(ChordStringOfTChord({1, 1, 0, 0, 0}), "C");
  EXPECT_EQ(ChordStringOfTChord({1, 0, 0, 0, 0}), "C");
  EXPECT_EQ(ChordStringOfTChord({13, 16, 0, 2, 95}), "C#m");
  EXPECT_EQ(ChordStringOfTChord({8, 64, 15, 0, 0}), "G7/F#");
  EXPECT_EQ(ChordStringOfTChord({5, 19, 7, 0, 0}), "Em7/F#");  // E major spells F#
}

TEST_F(ChordTextTest, RenderingIgnoresIndicesThatNameNoNote) {
  EXPECT_EQ(ChordStringOfTChord({18, 1, 0, 0, 0}), "");
  EXPECT_EQ(ChordStringOfTChord({255, 64, 3, 0, 0}), "");
  EXPECT_EQ(ChordStringOfTChord({1, 64, 18, 0, 0}), "C7");
  EXPECT_EQ(ChordStringOfTChord({1, 64, 255, 0, 0}), "C7");
}

// The number a type's name parses back to: names that are empty or occur twice, and the one
// name whose "3" turns into "#", cannot come back as themselves.
int TypeAfterRoundTrip(int Type) {
  static const std::map<int, int> Duplicates = {{68, 74},   {73, 85},   {110, 112},
                                                {132, 138}, {137, 149}, {174, 176}};
  if (CD_Ext[Type].empty()) return 1;
  if (Type == 11) return -1;
  const auto It = Duplicates.find(Type);
  return It == Duplicates.end() ? Type : It->second;
}

TEST_F(ChordTextTest, EveryTypeOverEveryRootReadsBack) {
  for (uint8_t Key : {uint8_t(1), uint8_t(27), uint8_t(34)}) {
    SongKeyNum = Key;
    for (int Root = 1; Root < NoteNameCount; ++Root) {
      for (int Type = 0; Type < ChordTypeCount; ++Type) {
        const TChord C{uint8_t(Root), uint8_t(Type), 0, 0, 0};
        const std::string Text = ChordStringOfTChord(C);
        TChord Back{};
        const bool Ok = FindChord(Text, Back);
        const int Want = TypeAfterRoundTrip(Type);
        ASSERT_EQ(Ok, Want >= 0) << Text;
        if (!Ok) continue;
        EXPECT_EQ(Back, (TChord{uint8_t(Root), uint8_t(Want), 0, 0, 0})) << Text;
        EXPECT_EQ(ChordStringOfTChord(Back), Text);
      }
    }
  }
}

TEST_F(ChordTextTest, EverySlashBassOverEveryRootReadsBackAsTheSamePitch) {
  for (int Root = 1; Root < NoteNameCount; ++Root) {
    for (int Type : {1, 4, 16, 19, 64, 184}) {
      for (int Slash = 1; Slash < NoteNameCount; ++Slash) {
        const TChord C{uint8_t(Root), uint8_t(Type), uint8_t(Slash), 0, 0};
        const std::string Text = ChordStringOfTChord(C);
        TChord Back{};
        ASSERT_TRUE(FindChord(Text, Back)) << Text;
        EXPECT_EQ(Back.NoteNum, Root) << Text;
        EXPECT_EQ(Back.ChordNum, Type) << Text;
        ASSERT_NE(Back.SlashNum, 0) << Text;
        EXPECT_EQ(ModNoteOfKeyNum[Back.SlashNum], ModNoteOfKeyNum[Slash]) << Text;
        // The bass comes back in the root's own spelling.
        EXPECT_EQ(Back.SlashNum, NoteNumOf[Root][ModNoteOfKeyNum[Slash]]) << Text;
        EXPECT_EQ(ChordStringOfTChord(Back), Text);
      }
    }
  }
}

// Every degree name of every table, alone, with a type and as a bass, in every key.
TEST_F(ChordTextTest, DegreesInEveryKey) {
  const TDegreeNames* Tables[] = {&RomanString,       &RomanString2,    &XNashvilleString,
                                  &XNashvilleString2, &SolfeggioString, &SolfeggioString2};
  for (int Key = 1; Key <= LastKeyNum; ++Key) {
    SongKeyNum = static_cast<uint8_t>(Key);
    // The tonic from the key's own root name: minor keys count from the minor tonic.
    const int Tonic = ModNoteOfKeyNum[Key >= FirstMinorKeyNum ? Key - 17 : Key];
    for (int Degree = 0; Degree < 12; ++Degree) {
      const uint8_t Want = NoteNumOf[Key][(Tonic + Degree) % 12];
      for (const TDegreeNames* Table : Tables) {
        const std::string Name((*Table)[Degree]);
        TChord C{};
        ASSERT_TRUE(FindChord(Name, C)) << KeyName[Key] << Name;
        EXPECT_EQ(C, (TChord{Want, 1, 0, 0, 0})) << KeyName[Key] << Name;
        ASSERT_TRUE(FindChord(Name + "m7", C)) << KeyName[Key] << Name;
        EXPECT_EQ(C, (TChord{Want, 19, 0, 0, 0})) << KeyName[Key] << Name;
        // As a bass it must not occur earlier in the text, so the type here holds no digit.
        ASSERT_TRUE(FindChord("^" + Name + "m/" + Name + ".", C)) << KeyName[Key] << Name;
        EXPECT_EQ(C, (TChord{Want, 16, Want, 1, 63})) << KeyName[Key] << Name;
      }
    }
  }
}

TEST_F(ChordTextTest, DegreeReplacementKeepsSixteenCharactersAfterTheName) {
  std::string S = "V" + std::string(20, 'x');
  StripRomansNashvilleAndSolfeggio(S);
  EXPECT_EQ(S, "G" + std::string(16, 'x'));
  // The bass position keeps what stands in front of it whole.
  S = std::string(20, 'y') + "/II" + std::string(20, 'z');
  StripRomansNashvilleAndSolfeggio(S);
  EXPECT_EQ(S, std::string(20, 'y') + "/D" + std::string(16, 'z'));
  // A degree name at the very end.
  S = "C/";
  StripRomansNashvilleAndSolfeggio(S);
  EXPECT_EQ(S, "C/");
  S = "";
  StripRomansNashvilleAndSolfeggio(S);
  EXPECT_EQ(S, "");
}

TEST_F(ChordTextTest, LookupsOfRootsAndTypes) {
  uint8_t N = 9, T = 9;
  EXPECT_FALSE(XGetNoteNumber("", N));
  EXPECT_EQ(N, 0);
  EXPECT_TRUE(XGetNoteNumber("cb", N) == false);  // only the exact spelling Cb means B
  EXPECT_TRUE(XGetNoteNumber("Cb", N));
  EXPECT_EQ(N, 12);
  EXPECT_TRUE(XGetNoteNumber("a#m7", N));
  EXPECT_EQ(N, 17);
  EXPECT_TRUE(XGetNoteNumber("AB", N));  // B is no accidental here: the root is A
  EXPECT_EQ(N, 10);

  EXPECT_TRUE(GetChordNumber("", T));
  EXPECT_EQ(T, 1);
  EXPECT_TRUE(GetChordNumber("MAJ", T));
  EXPECT_EQ(T, 2);
  EXPECT_TRUE(GetChordNumber("m", T));
  EXPECT_EQ(T, 16);
  EXPECT_TRUE(GetChordNumber("13SUS#5#9#11", T));
  EXPECT_EQ(T, 176);
  EXPECT_FALSE(GetChordNumber("7 ", T));
  EXPECT_EQ(T, 0);

  // A type text longer than any name is cut and still rejected.
  EXPECT_FALSE(FindNoteNumberAndChordNumber("C7" + std::string(30, ' '), N, T));
  EXPECT_TRUE(FindNoteNumberAndChordNumber("Bb13", N, T));
  EXPECT_EQ(N, 11);
  EXPECT_EQ(T, 65);
  EXPECT_FALSE(FindNoteNumberAndChordNumber("", N, T));
}

TEST_F(ChordTextTest, MarkSteps) {
  std::string S = "a^b^c";
  EXPECT_EQ(StripPushes(S), 1);
  EXPECT_EQ(S, "b^c");
  S = "G7";
  EXPECT_EQ(StripPushes(S), 0);
  EXPECT_EQ(S, "G7");
  S = "G7";
  EXPECT_EQ(StripRests(S), 0);
  EXPECT_EQ(S, "G7");
  S = "Am..s";
  EXPECT_EQ(StripRests(S), 15);
  EXPECT_EQ(S, "Am");
}

TEST_F(ChordTextTest, UpperCasingIsCutAt255) {
  EXPECT_EQ(StrUpCase("ab#c9z"), "AB#C9Z");
  EXPECT_EQ(StrUpCase(""), "");
  EXPECT_EQ(StrUpCase(std::string(300, 'q')), std::string(255, 'Q'));
  EXPECT_EQ(StrUpCase("\xe9t\xc3\xa9"), "\xe9T\xc3\xa9");  // only ASCII letters change
}

}  // namespace
