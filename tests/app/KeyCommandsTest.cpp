#include "app/KeyCommands.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(KeyTable, EveryKeyStartsItsCommand) {
  struct TCase {
    int32_t Key;
    TKeyCommand Command;
  };
  const TCase Cases[] = {
      {VK::F8, TKeyCommand::TapBarline},          {VK::Add, TKeyCommand::TapBarline},
      {VK::Tab, TKeyCommand::TapBarline},         {VK::F6, TKeyCommand::SetBar1},
      {VK::KeyP, TKeyCommand::StepPartMarker},    {VK::Space, TKeyCommand::PlayPause},
      {VK::MediaPlayPause, TKeyCommand::PlayPause}, {VK::Play, TKeyCommand::PlayPause},
      {VK::Escape, TKeyCommand::Stop},            {VK::MediaStop, TKeyCommand::Stop},
      {VK::Pause, TKeyCommand::Stop},             {VK::KeyW, TKeyCommand::Rewind},
      {VK::Home, TKeyCommand::Rewind},            {VK::End, TKeyCommand::ToEnd},
      {VK::Left, TKeyCommand::PrevHalfBar},       {VK::Right, TKeyCommand::NextHalfBar},
      {VK::Prior, TKeyCommand::RowUp},            {VK::Up, TKeyCommand::RowUp},
      {VK::MediaPrevTrack, TKeyCommand::RowUp},   {VK::Next, TKeyCommand::RowDown},
      {VK::Down, TKeyCommand::RowDown},           {VK::MediaNextTrack, TKeyCommand::RowDown},
      {'A', TKeyCommand::OpenChordEditor},        {'G', TKeyCommand::OpenChordEditor},
      {'H', TKeyCommand::None},                   {'Q', TKeyCommand::None},
      {VK::Return, TKeyCommand::None},            {0, TKeyCommand::None},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Key);
    // Modifiers matter for the letters only.
    EXPECT_EQ(KeyCommandOf(C.Key, true), C.Command);
    if (C.Command != TKeyCommand::OpenChordEditor) {
      EXPECT_EQ(KeyCommandOf(C.Key, false), C.Command);
    }
  }
  // Ctrl+C and Alt+C are no chord letters.
  EXPECT_EQ(KeyCommandOf('C', false), TKeyCommand::None);
}

TEST(KeyTable, OnlyThePartMarkerKeyAndUnknownKeysReachTheFocusedControl) {
  EXPECT_FALSE(KeyCommandConsumesKey(TKeyCommand::StepPartMarker));
  EXPECT_FALSE(KeyCommandConsumesKey(TKeyCommand::None));
  for (const TKeyCommand C : {TKeyCommand::OpenChordEditor, TKeyCommand::TapBarline, TKeyCommand::SetBar1,
                              TKeyCommand::PlayPause, TKeyCommand::Stop, TKeyCommand::Rewind, TKeyCommand::ToEnd,
                              TKeyCommand::PrevHalfBar, TKeyCommand::NextHalfBar, TKeyCommand::RowUp,
                              TKeyCommand::RowDown})
    EXPECT_TRUE(KeyCommandConsumesKey(C));
}

TEST(KeyTable, ChordEditorArrowsMoveByHalfBarsAndSheetRows) {
  EXPECT_EQ(EditorKeyOf(VK::Return), TEditorKey::Commit);
  EXPECT_EQ(EditorKeyOf('C'), TEditorKey::None);
  EXPECT_EQ(EditorKeyOf(VK::Space), TEditorKey::None);
  struct TCase {
    int32_t Key;
    int32_t Bar, Half;
  };
  // From bar 9, second half, with six bars per row; cells outside are the editor's to carry.
  const TCase Cases[] = {{VK::Left, 9, 0}, {VK::Right, 9, 2}, {VK::Up, 3, 1}, {VK::Down, 15, 1}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Key);
    int32_t Bar = 9, Half = 1;
    EditorArrowCell(EditorKeyOf(C.Key), 6, Bar, Half);
    EXPECT_EQ(Bar, C.Bar);
    EXPECT_EQ(Half, C.Half);
  }
}

// Bars of 1000 frames from frame 0 except the second, which is 1400 long.
class KeyNavigation : public testing::Test {
 protected:
  void SetUp() override {
    Bars.assign(BarInfoAryLen, TBarInfo{});
    int32_t Start = 0;
    for (int32_t B = 0; B < NumBars; ++B) {
      TBarInfo& Bar = Bars[B];
      Bar.NumEighths = 8;
      Bar.BarDurSamps = B == 1 ? 1400 : 1000;
      for (int32_t E = 0; E < 8; ++E) Bar.EighthNoteSamp[E] = Start + E * Bar.BarDurSamps / 8;
      Start += Bar.BarDurSamps;
    }
  }
  int32_t StartOf(int32_t B) const { return Bars[B].EighthNoteSamp[0]; }

  static constexpr int32_t NumBars = 10;
  std::vector<TBarInfo> Bars;
};

TEST_F(KeyNavigation, LeftAndRightStepThroughTheHalfBarBoundaries) {
  struct TCase {
    int32_t Bar, Pos, Left, Right;
  };
  const TCase Cases[] = {
      {1, 1000, 500, 1700},   // at bar 1's start: back to bar 0's middle, on to its own middle
      {1, 1699, 500, 1700},
      {1, 1700, 1000, 2400},  // at the middle: back to the start, on to bar 2
      {1, 2399, 1000, 2400},
      {0, 0, 0, 500},         // first half of the first bar: its start, there is no bar before
      {0, 499, 0, 500},
      {9, 9900, 9400, 9400},  // second half of the last bar: on stays at the last bar's start
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Pos);
    EXPECT_EQ(PrevHalfBarSamp(Bars.data(), NumBars, C.Bar, C.Pos), C.Left);
    EXPECT_EQ(NextHalfBarSamp(Bars.data(), NumBars, C.Bar, C.Pos), C.Right);
  }
}

TEST_F(KeyNavigation, UpAndDownStepOneSheetRowWithinTheBarsInUse) {
  EXPECT_EQ(RowStepSamp(Bars.data(), NumBars, 5, 4, -1), StartOf(1));
  EXPECT_EQ(RowStepSamp(Bars.data(), NumBars, 5, 4, 1), StartOf(9));
  EXPECT_EQ(RowStepSamp(Bars.data(), NumBars, 2, 4, -1), StartOf(0));  // first row: bar index 0
  EXPECT_EQ(RowStepSamp(Bars.data(), NumBars, 7, 4, 1), StartOf(9));   // last row: the last bar
  EXPECT_EQ(RowStepSamp(Bars.data(), NumBars, 7, 8, 1), StartOf(9));
}

TEST_F(KeyNavigation, PartMarkerKeyMarksTheNextBarDuringTheLastBeatWhilePlaying) {
  const int32_t SecondToLast = Bars[3].EighthNoteSamp[6];
  EXPECT_EQ(PartMarkerKeyBar(Bars.data(), NumBars, 3, SecondToLast - 1, true), 3);
  EXPECT_EQ(PartMarkerKeyBar(Bars.data(), NumBars, 3, SecondToLast, true), 4);
  EXPECT_EQ(PartMarkerKeyBar(Bars.data(), NumBars, 3, SecondToLast, false), 3);  // stopped: the bar itself
  EXPECT_EQ(PartMarkerKeyBar(Bars.data(), NumBars, 9, Bars[9].EighthNoteSamp[7], true), 9);  // no bar after
}

TEST(KeyNavigationEmpty, NoBarsInUseKeepsEveryTargetOnTheFirstEntry) {
  std::vector<TBarInfo> Bars(BarInfoAryLen, TBarInfo{});
  EXPECT_EQ(PrevHalfBarSamp(Bars.data(), 0, 0, 100), 0);
  EXPECT_EQ(NextHalfBarSamp(Bars.data(), 0, 0, 100), 0);
  EXPECT_EQ(RowStepSamp(Bars.data(), 0, 0, 4, 1), 0);
  EXPECT_EQ(PartMarkerKeyBar(Bars.data(), 0, 0, 100, true), 0);
}

}  // namespace
