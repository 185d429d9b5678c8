// The chord-type decision tree, fed through the comping totals of the work record.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "harmony/ChordNames.h"
#include "harmony/ChordRecognition.h"
#include "harmony/ChordTemplates.h"
#include "ChordPictures.h"

namespace {

using namespace KordInterval;
using ChordPictures::LeafCases;
using ChordPictures::TIv;
using ChordPictures::TLeafCase;

// Clears the work record and writes the scope's strengths and eighth counts for the intervals
// above Root.
void SetScope(uint8_t Scope, int Root, const std::vector<TIv>& Ivs) {
  OVData = TOVData{};
  int32_t* Strengths = OVData.CompingMODSBarTotal;
  int32_t* Counts = OVData.CompingFramesFoundUNIQUE;
  if (Scope == ScopeFirstHalf) {
    Strengths = OVData.CompingMODSFirstHalfTotal;
    Counts = OVData.CompingFramesFoundUNIQUEFirstHalf;
  } else if (Scope == ScopeSecondHalf) {
    Strengths = OVData.CompingMODSSecondHalfTotal;
    Counts = OVData.CompingFramesFoundUNIQUESecondHalf;
  }
  for (const TIv& I : Ivs) {
    Strengths[(Root + I.Interval) % 12] = I.Strength;
    Counts[(Root + I.Interval) % 12] = I.Frames;
  }
}

struct TResult {
  int32_t Strength, NewRoot, Ext, Slash, KordNum;
  std::string Text;
};

TResult Decide(int Root, uint8_t Scope = ScopeWholeBar) {
  TResult R{};
  TStr255 Text;
  R.Strength = GetChordExtForRoot(0, Root, Scope, R.NewRoot, R.Ext, R.Slash, R.KordNum, Text);
  R.Text = Text.Str();
  return R;
}

int TemplateFor(uint8_t Scope, int Root, const std::vector<TIv>& Ivs) {
  SetScope(Scope, Root, Ivs);
  return Decide(Root, Scope).KordNum;
}

class ChordTypeTree : public ::testing::Test {
 protected:
  void SetUp() override {
    InitKordStuff();
    ClearSongKey();
  }
  void TearDown() override { ClearSongKey(); }
};

TEST_F(ChordTypeTree, EveryLeafOverSeveralRoots) {
  for (const TLeafCase& L : LeafCases) {
    for (int Root : {0, 2, 7, 10}) {
      SCOPED_TRACE(std::string(L.Name) + " over root " + std::to_string(Root));
      SetScope(ScopeWholeBar, Root, L.Ivs);
      const TResult R = Decide(Root);
      ASSERT_EQ(R.KordNum, L.Template);
      const TKord& K = Kord[L.Template];
      EXPECT_EQ(R.NewRoot, (Root + K.KordRoot) % 12);
      EXPECT_EQ(R.Ext, K.KordExtNum);
      EXPECT_EQ(R.Slash, K.KordSlash);
      if (Root == 0) {
        EXPECT_EQ(R.Text, L.TextOverC);
      }
    }
  }
}

TEST_F(ChordTypeTree, NamesRootInTheSongKeyAndSlashInFixedSpelling) {
  struct TCase {
    int Root;
    uint8_t Key;
    std::vector<TIv> Ivs;
    const char* Text;
  };
  const std::vector<TCase> Cases = {
      {D, 1, {{C, 800}, {Eb, 400}, {Ab, 600, 6}}, "Bb/D"},
      {A, 1, {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 400}}, "Am7"},
      {Gb, 1, {{C, 800}, {E, 600}, {G, 600}}, "F#"},
      {Gb, 2, {{C, 800}, {E, 600}, {G, 600}}, "Gb"},
      {Db, 1, {{C, 800}, {F, 600}, {A, 400}}, "F#/C#"},
      {Db, 2, {{C, 800}, {F, 600}, {A, 400}}, "Gb/C#"},
      {Eb, 27, {{C, 800}, {D, 400}, {G, 600}, {B, 400}}, "Bb/Eb"},
      {Ab, 27, {{C, 800}, {Eb, 600}, {G, 600}}, "G#m"},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Text);
    SongKeyNum = T.Key;
    SetScope(ScopeWholeBar, T.Root, T.Ivs);
    EXPECT_EQ(Decide(T.Root).Text, T.Text);
  }
}

TEST_F(ChordTypeTree, ThresholdsAreStrictAndScaledStrengthsRoundHalfToEven) {
  struct TCase {
    const char* Name;
    uint8_t Scope;
    std::vector<TIv> Ivs;
    int Template;
  };
  const std::vector<TCase> Cases = {
      // 18.75 % of the loudest scores exactly 150, which is not above 150.
      {"flat fifth at 150", ScopeWholeBar, {{C, 800}, {E, 600}, {Gb, 150, 6}}, 0},
      {"flat fifth at 151", ScopeWholeBar, {{C, 800}, {E, 600}, {Gb, 151, 6}}, 4},
      // Loudest 1600: 301 scales to 150.5, rounded to the even 150; 303 to 151.5, i.e. 152.
      {"flat fifth at 150.5", ScopeWholeBar, {{C, 1600}, {E, 1200}, {Gb, 301, 6}}, 0},
      {"flat fifth at 151.5", ScopeWholeBar, {{C, 1600}, {E, 1200}, {Gb, 303, 6}}, 4},
      // Loudest 1200: 226 scales to 150.67, which rounds to 151; cut off it would be 150.
      {"flat fifth at 150.67", ScopeWholeBar, {{C, 1200}, {E, 900}, {Gb, 226, 6}}, 4},
      // A sixth scaled to 300.5 rounds to 300: neither below nor above 300.
      {"sixth at 300.5", ScopeWholeBar, {{C, 1600}, {E, 1200}, {G, 1200}, {A, 601}}, 0},
      {"sixth at 301.5", ScopeWholeBar, {{C, 1600}, {E, 1200}, {G, 1200}, {A, 603}}, 3},
      {"flat fifth in three eighths", ScopeWholeBar, {{C, 800}, {E, 600}, {Gb, 600, 3}}, 0},
      {"flat fifth in four eighths", ScopeWholeBar, {{C, 800}, {E, 600}, {Gb, 600, 4}}, 4},
      // In a half, eighth counts are doubled: two eighths count as four.
      {"half: flat fifth in one eighth", ScopeFirstHalf, {{C, 800}, {E, 600}, {Gb, 600, 1}}, 0},
      {"half: flat fifth in two eighths", ScopeSecondHalf, {{C, 800}, {E, 600}, {Gb, 600, 2}}, 4},
      {"flat fifth twice the fifth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {Gb, 400, 6}, {G, 200}}, 0},
      {"flat fifth above twice the fifth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {Gb, 402, 6}, {G, 200}}, 4},
      // Below 5 both strengths get 5 added: (4 + 5) / (2 + 5) is not above 1.5.
      {"soft seventh against softer sixth", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {Gb, 600, 6}, {Bb, 4}, {A, 2}}, 9},
      {"seventh twice the sixth, both at 5 or more", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {Gb, 600, 6}, {Bb, 10}, {A, 5}}, 8},
      // Flat and sharp fifth both qualify: the sharp fifth decides.
      {"both fifths", ScopeWholeBar, {{C, 800}, {Eb, 400}, {Gb, 600, 6}, {Ab, 600, 6}}, 10},
      {"flat fifth only", ScopeWholeBar, {{C, 800}, {Eb, 400}, {Gb, 600, 6}}, 9},
      // A fourth in four more eighths than the third makes a sus chord; three do not.
      {"fourth in four more eighths", ScopeWholeBar,
       {{C, 800}, {F, 600, 8}, {E, 200, 4}, {G, 600}}, 2},
      {"fourth in three more eighths", ScopeWholeBar,
       {{C, 800}, {F, 600, 8}, {E, 200, 5}, {G, 600}}, 0},
      // A soft minor third still decides when it sounds in more than six eighths.
      {"soft minor third in seven eighths", ScopeWholeBar,
       {{C, 800}, {G, 600}, {Eb, 40, 7}, {E, 30, 1}}, 1},
      {"soft minor third in six eighths", ScopeWholeBar,
       {{C, 800}, {G, 600}, {Eb, 40, 6}, {E, 30, 1}}, 0},
      {"second at 200", ScopeWholeBar, {{C, 800}, {D, 200}, {G, 600}}, 0},
      {"second at 201", ScopeWholeBar, {{C, 800}, {D, 201}, {G, 600}}, 21},
      // Each limit below is met exactly (not passed) and then passed by the smallest step.
      // Flat fifth: D/C needs D over four times the minor third, m7 a seventh over 1.5 sixths.
      {"flat fifth, D four times the minor third", ScopeWholeBar,
       {{C, 800}, {D, 400}, {Eb, 100}, {Gb, 600, 6}, {A, 400}}, 9},
      {"flat fifth, D above four times the minor third", ScopeWholeBar,
       {{C, 800}, {D, 401}, {Eb, 100}, {Gb, 600, 6}, {A, 400}}, 13},
      {"flat fifth, seventh 1.5 times the sixth", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {Gb, 600, 6}, {A, 400}, {Bb, 600}}, 9},
      {"flat fifth, seventh above 1.5 times the sixth", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {Gb, 600, 6}, {A, 400}, {Bb, 601}}, 8},
      // Sharp fifth: a minor third above 100 makes Ab/C before Db/C is tried; Db/C needs the
      // minor second above 200, Dbm/C a major third above 200.
      {"sharp fifth, minor third at 100", ScopeWholeBar,
       {{C, 800}, {Db, 400}, {Eb, 100}, {F, 400}, {Ab, 600, 6}}, 15},
      {"sharp fifth, minor third at 101", ScopeWholeBar,
       {{C, 800}, {Db, 400}, {Eb, 101}, {F, 400}, {Ab, 600, 6}}, 10},
      {"sharp fifth, minor second at 200", ScopeWholeBar,
       {{C, 800}, {Db, 200}, {F, 400}, {Ab, 600, 6}}, 10},
      {"sharp fifth, minor second at 201", ScopeWholeBar,
       {{C, 800}, {Db, 201}, {F, 400}, {Ab, 600, 6}}, 15},
      {"sharp fifth, major third at 200", ScopeWholeBar, {{C, 800}, {Db, 400}, {E, 200}, {Ab, 600, 6}}, 10},
      {"sharp fifth, major third at 201", ScopeWholeBar, {{C, 800}, {Db, 400}, {E, 201}, {Ab, 600, 6}}, 16},
      // The sharp fifth needs Ab above 150, over twice the fifth, in at least four eighths.
      {"sharp fifth at 150", ScopeWholeBar, {{C, 800}, {E, 600}, {Ab, 150, 6}}, 0},
      {"sharp fifth at 151", ScopeWholeBar, {{C, 800}, {E, 600}, {Ab, 151, 6}}, 10},
      {"sharp fifth twice the fifth", ScopeWholeBar, {{C, 800}, {E, 600}, {G, 200}, {Ab, 400, 6}}, 0},
      {"sharp fifth above twice the fifth", ScopeWholeBar, {{C, 800}, {E, 600}, {G, 200}, {Ab, 402, 6}}, 10},
      {"sharp fifth in three eighths", ScopeWholeBar, {{C, 800}, {E, 600}, {Ab, 600, 3}}, 0},
      {"sharp fifth in four eighths", ScopeWholeBar, {{C, 800}, {E, 600}, {Ab, 600, 4}}, 10},
      // Flat fifth: D/C needs D and the sixth above 150 and the seventh below 100, 7b5 a seventh
      // above 100 over a major third, and a major third above the minor one names it major.
      {"flat fifth, D at 150", ScopeWholeBar, {{C, 800}, {D, 150}, {Gb, 600, 6}, {A, 400}}, 9},
      {"flat fifth, D at 151", ScopeWholeBar, {{C, 800}, {D, 151}, {Gb, 600, 6}, {A, 400}}, 13},
      {"flat fifth, sixth at 150", ScopeWholeBar, {{C, 800}, {D, 400}, {Gb, 600, 6}, {A, 150}}, 9},
      {"flat fifth, sixth at 151", ScopeWholeBar, {{C, 800}, {D, 400}, {Gb, 600, 6}, {A, 151}}, 13},
      {"flat fifth, D/C with the seventh at 100", ScopeWholeBar,
       {{C, 800}, {D, 400}, {Gb, 600, 6}, {A, 400}, {Bb, 100}}, 9},
      {"flat fifth, D/C with the seventh at 99", ScopeWholeBar,
       {{C, 800}, {D, 400}, {Gb, 600, 6}, {A, 400}, {Bb, 99}}, 13},
      {"flat fifth, seventh at 100", ScopeWholeBar, {{C, 800}, {E, 600}, {Gb, 600, 6}, {Bb, 100}}, 4},
      {"flat fifth, seventh at 101", ScopeWholeBar, {{C, 800}, {E, 600}, {Gb, 600, 6}, {Bb, 101}}, 18},
      {"flat fifth, both thirds alike", ScopeWholeBar, {{C, 800}, {Eb, 400}, {E, 400}, {Gb, 600, 6}}, 9},
      {"flat fifth, major third a little above the minor", ScopeWholeBar,
       {{C, 800}, {Eb, 400}, {E, 401}, {Gb, 600, 6}}, 4},
      // The third: a fourth above 400 without any third is sus even in too few eighths to win
      // by eighth counts; a minor third must be over twice the major third.
      {"fourth at 400 in three eighths", ScopeWholeBar, {{C, 800}, {F, 400, 3}, {G, 600}}, 0},
      {"fourth at 401 in three eighths", ScopeWholeBar, {{C, 800}, {F, 401, 3}, {G, 600}}, 2},
      // A fourth above 400 or a second above 200 decides only with both thirds below 100.
      {"fourth above 400, major third at 100", ScopeWholeBar, {{C, 800}, {E, 100}, {F, 600}, {G, 600}}, 0},
      {"fourth above 400, minor third at 100", ScopeWholeBar, {{C, 800}, {Eb, 100}, {F, 600}, {G, 600}}, 1},
      {"second above 200, major third at 100", ScopeWholeBar, {{C, 800}, {D, 400}, {E, 100}, {G, 600}}, 0},
      {"second above 200, minor third at 100", ScopeWholeBar, {{C, 800}, {D, 400}, {Eb, 100}, {G, 600}}, 1},
      {"minor third twice the major third", ScopeWholeBar,
       {{C, 800}, {Eb, 200}, {E, 100, 4}, {G, 600}}, 0},
      {"minor third above twice the major third", ScopeWholeBar,
       {{C, 800}, {Eb, 201}, {E, 100, 4}, {G, 600}}, 1},
      // By eighth counts a fourth needs over twice each third and four more eighths than each.
      {"fourth twice the major third", ScopeWholeBar, {{C, 800}, {F, 600}, {E, 300, 4}, {G, 600}}, 0},
      {"fourth above twice the major third", ScopeWholeBar, {{C, 800}, {F, 600}, {E, 299, 4}, {G, 600}}, 2},
      {"fourth twice the minor third", ScopeWholeBar, {{C, 800}, {F, 600}, {Eb, 300, 4}, {G, 600}}, 1},
      {"fourth above twice the minor third", ScopeWholeBar, {{C, 800}, {F, 600}, {Eb, 299, 4}, {G, 600}}, 2},
      {"fourth in four more eighths than the minor third", ScopeWholeBar,
       {{C, 800}, {F, 600}, {Eb, 200, 4}, {G, 600}}, 2},
      {"fourth in three more eighths than the minor third", ScopeWholeBar,
       {{C, 800}, {F, 600}, {Eb, 200, 5}, {G, 600}}, 1},
      // A minor third needs more eighths than the major third, and to be above 50 (and over twice
      // the major third) unless it sounds in over six eighths and the major third in fewer than two.
      {"minor third in as many eighths as the major third", ScopeWholeBar,
       {{C, 800}, {G, 600}, {Eb, 400, 4}, {E, 100, 4}}, 0},
      {"minor third in one eighth more", ScopeWholeBar, {{C, 800}, {G, 600}, {Eb, 400, 5}, {E, 100, 4}}, 1},
      {"minor third at 50", ScopeWholeBar, {{C, 800}, {G, 600}, {Eb, 50, 4}}, 0},
      {"minor third at 51", ScopeWholeBar, {{C, 800}, {G, 600}, {Eb, 51, 4}}, 1},
      {"soft minor third in seven eighths, major third in two", ScopeWholeBar,
       {{C, 800}, {G, 600}, {Eb, 40, 7}, {E, 30, 2}}, 0},
      // Sus2: G/C needs the major seventh over four times the seventh, 9 the seventh over three
      // times the major seventh.
      {"sus2, major seventh at 300", ScopeWholeBar, {{C, 800}, {D, 400}, {G, 600}, {B, 300}}, 21},
      {"sus2, major seventh at 301", ScopeWholeBar, {{C, 800}, {D, 400}, {G, 600}, {B, 301}}, 17},
      {"sus2, seventh at 300", ScopeWholeBar, {{C, 800}, {D, 400}, {G, 600}, {Bb, 300}}, 21},
      {"sus2, seventh at 301", ScopeWholeBar, {{C, 800}, {D, 400}, {G, 600}, {Bb, 301}}, 20},
      {"sus2, major seventh four times the seventh", ScopeWholeBar,
       {{C, 800}, {D, 400}, {G, 600}, {Bb, 100}, {B, 400}}, 21},
      {"sus2, major seventh above four times the seventh", ScopeWholeBar,
       {{C, 800}, {D, 400}, {G, 600}, {Bb, 100}, {B, 401}}, 17},
      {"sus2, seventh three times the major seventh", ScopeWholeBar,
       {{C, 800}, {D, 400}, {G, 600}, {Bb, 600}, {B, 200}}, 21},
      {"sus2, seventh above three times the major seventh", ScopeWholeBar,
       {{C, 800}, {D, 400}, {G, 600}, {Bb, 601}, {B, 200}}, 20},
      // Soft notes: the loudest is 40, so every strength scales by 20. With a strength below 5,
      // 5 is added to both: 30 over 4 is 35 / 9, short of 4 (30 / 4 would pass), 31 over 4 is
      // exactly 4 and 32 over 4 passes. At 5 nothing is added: 21 over 5 is 4.2.
      {"soft sus2, major seventh 30 over a seventh of 4", ScopeWholeBar,
       {{C, 40}, {D, 20}, {G, 30}, {Bb, 4}, {B, 30}}, 21},
      {"soft sus2, major seventh 31 over a seventh of 4", ScopeWholeBar,
       {{C, 40}, {D, 20}, {G, 30}, {Bb, 4}, {B, 31}}, 21},
      {"soft sus2, major seventh 32 over a seventh of 4", ScopeWholeBar,
       {{C, 40}, {D, 20}, {G, 30}, {Bb, 4}, {B, 32}}, 17},
      {"soft sus2, major seventh 21 over a seventh of 5", ScopeWholeBar,
       {{C, 40}, {D, 20}, {G, 30}, {Bb, 5}, {B, 21}}, 17},
      // Minor: m9 needs the ninth above 300, m6 the sixth above 300.
      {"minor seventh, ninth at 300", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 400}, {D, 300}}, 5},
      {"minor seventh, ninth at 301", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 400}, {D, 301}}, 22},
      {"minor, sixth at 300", ScopeWholeBar, {{C, 800}, {Eb, 600}, {G, 600}, {A, 300}}, 1},
      {"minor, sixth at 301", ScopeWholeBar, {{C, 800}, {Eb, 600}, {G, 600}, {A, 301}}, 23},
      // m7 needs the seventh above 300 and over twice the major seventh, F/C and m6 the seventh
      // below 100, mMaj7 the major seventh above 300.
      {"minor, seventh at 300", ScopeWholeBar, {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 300}}, 1},
      {"minor, seventh twice the major seventh", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 400}, {B, 200}}, 1},
      {"minor F/C, seventh at 100", ScopeWholeBar,
       {{C, 800}, {Eb, 300}, {F, 601}, {G, 600}, {A, 400}, {Bb, 100}}, 1},
      {"minor, sixth above 300, seventh at 100", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {A, 400}, {Bb, 100}}, 1},
      {"minor, major seventh at 300", ScopeWholeBar, {{C, 800}, {Eb, 600}, {G, 600}, {B, 300}}, 1},
      // m7 needs the seventh over twice the sixth, F/C the fourth over twice the minor third,
      // mMaj7 the major seventh over twice the seventh; a sus F/C the sixth over twice the seventh.
      {"minor, seventh twice the sixth", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 400}, {A, 200}}, 1},
      {"minor, seventh above twice the sixth", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 401}, {A, 200}}, 5},
      {"minor sixth, fourth twice the minor third", ScopeWholeBar,
       {{C, 800}, {Eb, 300}, {F, 600}, {G, 600}, {A, 400}}, 23},
      {"minor sixth, fourth above twice the minor third", ScopeWholeBar,
       {{C, 800}, {Eb, 300}, {F, 601}, {G, 600}, {A, 400}}, 11},
      {"minor, major seventh twice the seventh", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 200}, {B, 400}}, 1},
      {"minor, major seventh above twice the seventh", ScopeWholeBar,
       {{C, 800}, {Eb, 600}, {G, 600}, {Bb, 200}, {B, 401}}, 24},
      {"sus, sixth twice the seventh", ScopeWholeBar, {{C, 800}, {F, 600}, {G, 600}, {A, 400}, {Bb, 200}}, 2},
      {"sus, sixth above twice the seventh", ScopeWholeBar,
       {{C, 800}, {F, 600}, {G, 600}, {A, 401}, {Bb, 200}}, 11},
      {"sus, seventh at 300", ScopeWholeBar, {{C, 800}, {F, 600}, {G, 600}, {Bb, 300}}, 2},
      {"sus, seventh at 301", ScopeWholeBar, {{C, 800}, {F, 600}, {G, 600}, {Bb, 301}}, 7},
      {"sus, sixth at 300", ScopeWholeBar, {{C, 800}, {F, 600}, {G, 600}, {A, 300}}, 2},
      // Major: 7b9 and 9 need their ninth over three times the other ninth, the sixth must be
      // over 1.5 major sevenths, and the major seventh must sound in more than four eighths.
      {"seventh, flat ninth three times the ninth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {Db, 600}, {D, 200}}, 6},
      {"seventh, flat ninth above three times the ninth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {Db, 601}, {D, 200}}, 25},
      {"seventh, flat ninth at 300", ScopeWholeBar, {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {Db, 300}}, 6},
      {"seventh, flat ninth at 301", ScopeWholeBar, {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {Db, 301}}, 25},
      {"seventh twice the major seventh", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {B, 200}}, 0},
      {"seventh above twice the major seventh", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {Bb, 401}, {B, 200}}, 6},
      {"seventh, ninth three times the flat ninth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {D, 600}, {Db, 200}}, 6},
      {"seventh, ninth above three times the flat ninth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {D, 601}, {Db, 200}}, 20},
      {"seventh, ninth at 300", ScopeWholeBar, {{C, 800}, {E, 600}, {G, 600}, {Bb, 400}, {D, 300}}, 6},
      {"sixth 1.5 times the major seventh", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {A, 600}, {B, 400}}, 4},
      {"sixth above 1.5 times the major seventh", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {A, 601}, {B, 400}}, 3},
      {"major seventh at 300", ScopeWholeBar, {{C, 800}, {E, 600}, {G, 600}, {B, 300, 5}}, 0},
      {"major seventh at 301", ScopeWholeBar, {{C, 800}, {E, 600}, {G, 600}, {B, 301, 5}}, 4},
      {"major seventh in four eighths", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {B, 400, 4}}, 0},
      {"major seventh in five eighths", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {B, 400, 5}}, 4},
      {"major seventh in four eighths with a ninth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {B, 400, 4}, {D, 400}}, 0},
      {"major seventh in five eighths with a ninth", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {B, 400, 5}, {D, 400}}, 26},
      {"major seventh in five eighths, ninth at 300", ScopeWholeBar,
       {{C, 800}, {E, 600}, {G, 600}, {B, 400, 5}, {D, 300}}, 4},
  };
  for (const TCase& T : Cases) {
    SCOPED_TRACE(T.Name);
    for (int Root : {0, 9}) EXPECT_EQ(TemplateFor(T.Scope, Root, T.Ivs), T.Template) << Root;
  }
}

TEST_F(ChordTypeTree, ScopeWithoutChordNotesIsTheBareRoot) {
  for (uint8_t Scope : {ScopeFirstHalf, ScopeSecondHalf, ScopeWholeBar}) {
    SetScope(Scope, 0, {});
    const TResult R = Decide(9, Scope);
    EXPECT_EQ(R.KordNum, 0);
    EXPECT_EQ(R.Strength, 0);
    EXPECT_EQ(R.Text, "A");
    EXPECT_EQ(R.NewRoot, 9);
  }
}

TEST_F(ChordTypeTree, StrengthIsTheRoundedMeanOnTheWholeBarScale) {
  // The same notes in a half give twice the half's mean, so halves compare with whole bars.
  SetScope(ScopeFirstHalf, 4, {{C, 300}, {E, 300}, {G, 330}});
  EXPECT_EQ(Decide(4, ScopeFirstHalf).Strength, 620);
  SetScope(ScopeWholeBar, 4, {{C, 300}, {E, 300}, {G, 330}});
  EXPECT_EQ(Decide(4, ScopeWholeBar).Strength, 310);

  // Four notes summing to 10 and 14: means 2.5 and 3.5 round to 2 and 4.
  SetScope(ScopeWholeBar, 0, {{C, 10}});
  EXPECT_EQ(GetChordScoreForRootAndIndex(ScopeWholeBar, 0, 6), 2);
  SetScope(ScopeWholeBar, 0, {{C, 14}});
  EXPECT_EQ(GetChordScoreForRootAndIndex(ScopeWholeBar, 0, 6), 4);

  // Any template scores, also one the tree never ends in; halves are doubled.
  SetScope(ScopeSecondHalf, 5, {{C, 300}, {E, 200}, {Gb, 100}});
  EXPECT_EQ(GetChordScoreForRootAndIndex(ScopeSecondHalf, 5, 19), 400);
  EXPECT_EQ(GetChordScoreForRootAndIndex(ScopeSecondHalf, 5, 0), 333);
}

}  // namespace
