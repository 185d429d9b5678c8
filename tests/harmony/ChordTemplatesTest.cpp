#include "harmony/ChordTemplates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harmony/ChordNames.h"
#include "harmony/ChordText.h"
#include "platform/MessageBoxes.h"
#include "support/RecordingBoxes.h"

namespace {

using namespace KordInterval;

class ChordTemplates : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetMessageBoxes(&Boxes);
    ClearKordStuff();
    InitKordStuff();
  }
  void TearDown() override {
    Platform::SetMessageBoxes(nullptr);
    ClearKordStuff();
    InitKordStuff();
  }
  TRecordingBoxes Boxes;
};

struct TExpectedKord {
  int Root, Ext, Slash;
  std::vector<int> Notes;
  int Level, Parent;
};

// The chord model as written down for a C bass, typed out here independently of the code.
const TExpectedKord Expected[KordTemplateCount] = {
    {0, 1, 0, {0, 4, 7}, 1, 0},         {0, 16, 0, {0, 3, 7}, 1, 1},
    {0, 184, 0, {0, 5, 7}, 2, 2},       {0, 1, 0, {0, 4, 7, 9}, 2, 0},
    {0, 1, 0, {0, 4, 7, 11}, 2, 0},     {0, 19, 0, {0, 3, 7, 10}, 2, 1},
    {0, 64, 0, {0, 4, 7, 10}, 1, 6},    {0, 128, 0, {0, 5, 7, 10}, 2, 2},
    {0, 19, 0, {0, 3, 6, 10}, 3, 8},    {0, 33, 0, {0, 3, 6, 9}, 3, 9},
    {8, 1, 4, {0, 3, 8}, 4, 0},         {5, 1, 7, {0, 5, 9}, 4, 0},
    {5, 16, 7, {0, 5, 8}, 4, 1},        {2, 1, 10, {2, 6, 9}, 4, 0},
    {2, 16, 10, {2, 5, 9}, 5, 1},       {1, 1, 11, {1, 5, 8}, 5, 0},
    {1, 16, 11, {1, 4, 8}, 5, 1},       {7, 1, 5, {2, 7, 11}, 4, 0},
    {0, 88, 0, {0, 4, 6, 10}, 6, 6},    {0, 3, 0, {0, 4, 6}, 6, 0},
    {0, 70, 0, {0, 4, 7, 10, 2}, 6, 6}, {0, 15, 0, {0, 2, 7}, 6, 0},
    {0, 20, 0, {0, 3, 7, 10, 2}, 6, 1}, {0, 23, 0, {0, 3, 7, 9}, 6, 1},
    {0, 18, 0, {0, 3, 7, 11}, 6, 1},    {0, 76, 0, {0, 4, 7, 10, 1}, 6, 6},
    {0, 7, 0, {0, 4, 7, 11, 2}, 6, 0},
};

TEST_F(ChordTemplates, EveryTemplateHoldsItsChord) {
  for (int I = 0; I < KordTemplateCount; ++I) {
    SCOPED_TRACE("template " + std::to_string(I));
    const TKord& K = Kord[I];
    const TExpectedKord& W = Expected[I];
    EXPECT_EQ(K.KordRoot, W.Root);
    EXPECT_EQ(K.KordExtNum, W.Ext);
    EXPECT_EQ(K.KordSlash, W.Slash);
    for (int N = 0; N < KordNumNotes; ++N)
      EXPECT_EQ(K.KordNotes[N], N < static_cast<int>(W.Notes.size()) ? W.Notes[N] : X) << N;
    EXPECT_EQ(K.KordLevel, W.Level);
    EXPECT_EQ(K.KordParent, W.Parent);
    EXPECT_EQ(K.KordScoreFirstHalf, 0);
    EXPECT_EQ(K.KordScoreSecondHalf, 0);
    EXPECT_EQ(K.KordScoreWholeBar, 0);
    // A slash chord's bass is the bass root itself.
    if (K.KordSlash != 0) {
      EXPECT_EQ(K.KordRoot + K.KordSlash, 12);
    }
    if (I < 14 || I > 16) {
      EXPECT_EQ(K.PriorChordNote, X);
      EXPECT_EQ(K.PriorChordExtNum, 0);
    }
  }
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(ChordTemplates, PriorChordsKeepTheLookedUpType) {
  EXPECT_EQ(Kord[14].PriorChordNote, D);
  EXPECT_EQ(Kord[14].PriorChordExtNum, 16);
  // "MAJ" stays type 2 as prior chord, while the template's own type is folded to 1.
  EXPECT_EQ(Kord[15].PriorChordNote, Db);
  EXPECT_EQ(Kord[15].PriorChordExtNum, 2);
  EXPECT_EQ(Kord[15].KordExtNum, 1);
  EXPECT_EQ(Kord[16].PriorChordNote, Db);
  EXPECT_EQ(Kord[16].PriorChordExtNum, 16);
}

TEST_F(ChordTemplates, SpareSlotsStayZero) {
  for (int I = KordTemplateCount; I < KordSlotCount; ++I) {
    const TKord& K = Kord[I];
    EXPECT_EQ(K.KordRoot | K.KordExtNum | K.KordSlash | K.PriorChordNote | K.PriorChordExtNum |
                  K.KordLevel | K.KordParent,
              0)
        << I;
    for (int N = 0; N < KordNumNotes; ++N) EXPECT_EQ(K.KordNotes[N], 0);
  }
}

TEST_F(ChordTemplates, EveryTemplateNameResolves) {
  for (const TKordDefinition& D : KordDefinitions) {
    SCOPED_TRACE(D.Ext);
    uint8_t Num = 0;
    ASSERT_TRUE(GetChordNumber(D.Ext, Num));
    EXPECT_EQ(Num == 2 ? 1 : Num, Kord[D.KordNum].KordExtNum);
    if (D.PriorExt) {
      ASSERT_TRUE(GetChordNumber(D.PriorExt, Num));
      EXPECT_EQ(Num, Kord[D.KordNum].PriorChordExtNum);
    }
  }
}

TEST_F(ChordTemplates, UnknownTypeNameIsReportedAndStoredAsZero) {
  DefineChord(5, 0, "m7x", 0, C, Eb, G, Bb, X, 2, 1);
  ASSERT_EQ(Boxes.Texts, std::vector<std::string>{"Error in KordNum 5"});
  EXPECT_EQ(Kord[5].KordExtNum, 0);
  // The rest of the slot is still defined.
  EXPECT_EQ(Kord[5].KordNotes[3], Bb);
  EXPECT_EQ(Kord[5].KordNotes[4], X);
  EXPECT_EQ(Kord[5].KordLevel, 2);
  EXPECT_EQ(Kord[5].KordParent, 1);

  Boxes.Texts.clear();
  DefineChordIncludingPriorChord(14, D, "m", Bb, D, F, A, X, X, 5, D, "nope", 1);
  ASSERT_EQ(Boxes.Texts, std::vector<std::string>{"Error in Prior KordNum 14"});
  EXPECT_EQ(Kord[14].KordExtNum, 16);
  EXPECT_EQ(Kord[14].PriorChordNote, D);
  EXPECT_EQ(Kord[14].PriorChordExtNum, 0);
}

}  // namespace
