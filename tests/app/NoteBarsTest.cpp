#include "app/NoteBars.h"

#include <gtest/gtest.h>

#include "harmony/ChordNames.h"

namespace {

class NoteBars : public testing::Test {
 protected:
  static void SetUpTestSuite() { InitNoteNumOf(); }
  void TearDown() override { ClearSongKey(); }
};

TEST_F(NoteBars, NoteNamesAreSpelledInTheSongKeyWithOptionalOctave) {
  struct TCase {
    uint8_t Key;
    int32_t Note;
    bool Octave;
    const char* Name;
  };
  const TCase Cases[] = {
      {1, 48, true, "C4"},   {1, 71, true, "B5"},   {1, 48, false, "C"},  {1, 0, true, "C0"},
      {1, 127, true, "G10"}, {1, 61, true, "Db5"},  {12, 61, true, "C#5"},  // B major spells sharps
      {1, 66, false, "F#"},  {2, 66, false, "Gb"},  {1, 68, false, "Ab"}, {12, 68, false, "G#"},
  };
  for (const TCase& C : Cases) {
    SongKeyNum = C.Key;
    EXPECT_EQ(MidiNoteName(C.Note, C.Octave), C.Name) << int(C.Key) << " " << C.Note;
  }
}

TEST_F(NoteBars, AValueOutsideTheMidiRangeHasNoName) {
  // -1 is the note of an eighth not analysed yet.
  for (int32_t Note : {-1, -13, 128, 1000}) {
    EXPECT_EQ(MidiNoteName(Note, true), "") << Note;
    EXPECT_EQ(MidiNoteName(Note, false), "") << Note;
  }
}

TEST_F(NoteBars, LabelsCombineTheChosenParts) {
  struct TCase {
    TNoteLabelParts Parts;
    const char* Label;
  };
  const TCase Cases[] = {
      {{true, true, true, true}, "C4 M=48 V=100"},
      {{true, false, false, false}, "C "},
      {{true, true, false, false}, "C4 "},
      {{false, true, false, false}, ""},  // the octave belongs to the name
      {{false, false, true, true}, "M=48 V=100"},
      {{false, false, false, true}, "V=100"},
      {{false, false, false, false}, ""},
  };
  for (const TCase& C : Cases) EXPECT_EQ(NoteBarLabel(48, 100, C.Parts), C.Label) << C.Label;
}

TEST_F(NoteBars, RowsRunFromNote75DownWithTheViewHeightIn48Rows) {
  EXPECT_EQ(NoteBarHeightOf(480), 10);
  EXPECT_EQ(NoteBarHeightOf(479), 9);
  EXPECT_EQ(NoteBarHeightOf(47), 0);
  EXPECT_EQ(NoteBarRowTop(75, 10), 0);
  EXPECT_EQ(NoteBarRowTop(28, 10), 470);  // the 48th row
  EXPECT_EQ(NoteBarRowTop(40, 10), 350);  // E3 bass split: row 35
  EXPECT_EQ(NoteBarRowTop(52, 10), 230);  // E4: row 23
  EXPECT_EQ(NoteBarRowTop(76, 10), -10);  // above the top edge
  EXPECT_EQ(NoteBarRowTop(-1, 10), 760);  // not analysed: far below
  EXPECT_EQ(NoteBarRowTop(60, 0), 0);
}

}  // namespace
