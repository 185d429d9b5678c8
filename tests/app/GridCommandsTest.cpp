#include "app/GridCommands.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

#include "app/ui/RecordingMessageBoxes.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

TBarInfo Bar(int32_t BarNum, int32_t NumBeats, int32_t InvBeatSize, int32_t Start, int32_t Len) {
  TBarInfo B{};
  B.BarNum = BarNum;
  B.NumBeats = NumBeats;
  B.InvBeatSize = InvBeatSize;
  B.NumEighths = 8 * NumBeats / (4 * InvBeatSize);
  B.BarDurSamps = Len;
  B.EighthNoteSamp[0] = Start;
  return B;
}

TEST(GridCommandFrames, SnapWindowsFollowTheSampleRate) {
  EXPECT_EQ(SnapWindowFrames(44100), 2646);
  EXPECT_EQ(SnapWindowFrames(48000), 2880);
  EXPECT_EQ(StartSnapFrames(44100), 662);  // 661.5 rounds to even
  EXPECT_EQ(StartSnapFrames(48000), 720);
}

TEST(GridCommandFrames, ATapWhileStreamingIsTakenTheKeyLatencyEarlierAndNeverBeforeTheStart) {
  struct TCase {
    int32_t Audible;
    bool Streaming;
    double SampsPerMs;
    int32_t Want;
  } Cases[] = {
      {100000, true, 44.1, 100000 - 749},  // trunc(17 x 44.1) = 749
      {100000, false, 44.1, 100000},       // paused: as heard
      {500, true, 44.1, 0},
      {0, true, 48.0, 0},
      {100000, true, 0.0, 100000},         // no tempo yet: no rate to convert with
      {100000, true, std::numeric_limits<double>::quiet_NaN(), 100000},
      {INT32_MIN + 10, false, 44.1, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Audible << " " << C.Streaming << " " << C.SampsPerMs);
    EXPECT_EQ(TappedBarlineFrame(C.Audible, C.Streaming, 17, C.SampsPerMs), C.Want);
  }
}

TEST(GridCommandFrames, TheNearestBarlineIsTheNextOneOnlyPastTheBarsMiddle) {
  // Bars of 1000 frames from frame 500; the last ends at 3500.
  const TBarInfo Bars[3] = {Bar(-1, 4, 1, 500, 1000), Bar(0, 4, 1, 1500, 1000), Bar(1, 3, 1, 2500, 1000)};
  struct TCase {
    int32_t Frame;
    bool Found;
    int32_t Want;
  } Cases[] = {
      {499, false, -7},   // before bar 0: nothing
      {500, true, 0},    {1000, true, 0},  // exactly the middle keeps the bar's own barline
      {1001, true, 1},   {1500, true, 1},  {2999, true, 2},
      {3000, true, 2},   {3001, true, 3},  // past the last bar's middle: its end
      {9000, true, 3},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Frame);
    int32_t Got = -7;
    EXPECT_EQ(NearestBarlineForCommand(Bars, 3, C.Frame, Got), C.Found);
    EXPECT_EQ(Got, C.Want);
  }
  int32_t Got = -7;
  EXPECT_FALSE(NearestBarlineForCommand(Bars, 0, 1000, Got));
}

TEST(GridCommandTexts, PopupCaptionsCarryTheShownBarNumber) {
  EXPECT_EQ(DeleteBarCaption(5), "Delete Bar 5");
  EXPECT_EQ(ChangeBarTimeSigCaption(5), "Change Bar 5 Time Sig");
  EXPECT_EQ(DeleteBarCaption(-2), "Delete Bar -2");
}

TEST(GridCommandTexts, TheRebuildWarningNamesTheCountAndTheCommand) {
  EXPECT_EQ(EraseGblsWarningText(7, "Change TimeSig"),
            "You have edited 7 barlines in this song.\r\n"
            "The function: [Change TimeSig] will recalculate the entire song,\r\n"
            "removing your barline edits except the Bar One location. \r\n"
            "Do you want to continue?");
}

class EraseGblsWarning : public testing::Test {
 protected:
  void SetUp() override { ClearBarTableGlobals(); }
  void TearDown() override { ClearBarTableGlobals(); }
  void SetGBLs(int32_t NumBars, int32_t NumGBLs) {
    BarInfoAryNumBars = NumBars;
    for (int32_t I = 0; I < NumBars; ++I) BarInfoAry[I].IsGBL = I < NumGBLs;
    // A user-set barline on a record out of use does not count.
    BarInfoAry[NumBars].IsGBL = true;
  }
  TRecordingMessageBoxes Boxes;
  TBeatMapStretch Song;
};

TEST_F(EraseGblsWarning, WithoutASongTheRebuildIsRefusedWithoutAsking) {
  SetGBLs(10, 5);
  Boxes.Answer = true;
  EXPECT_FALSE(AskUserIfOkToEraseGbls(nullptr, "Change TimeSig"));
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(EraseGblsWarning, UpToTwoUserBarlinesGoWithoutAQuestion) {
  SetGBLs(10, 2);
  EXPECT_TRUE(AskUserIfOkToEraseGbls(&Song, "Change TimeSig"));
  EXPECT_TRUE(Boxes.Asked.empty());
}

TEST_F(EraseGblsWarning, MoreUserBarlinesAskAndTheAnswerDecides) {
  SetGBLs(10, 3);
  for (bool Answer : {true, false}) {
    Boxes.Answer = Answer;
    EXPECT_EQ(AskUserIfOkToEraseGbls(&Song, "Find Best Half Tempo"), Answer);
  }
  ASSERT_EQ(Boxes.Asked.size(), 2u);
  EXPECT_EQ(Boxes.Asked[0].first, EraseGblsWarningText(3, "Find Best Half Tempo"));
  EXPECT_EQ(Boxes.Asked[0].second, "Warning");
}

TEST(GridCommandTimeSig, TheDialogIsProposedTheBarsMeterAndShownNumbers) {
  // Bar one at index 2: the first bar is shown as -1.
  const TBarInfo Bars[4] = {Bar(-2, 4, 1, 0, 1000), Bar(-1, 4, 1, 1000, 1000), Bar(0, 7, 2, 2000, 875),
                            Bar(1, 4, 1, 2875, 1000)};
  const TBarTimeSigProposal P = ProposeBarTimeSig(Bars, 2);
  EXPECT_EQ(P.Numerator, 7);
  EXPECT_EQ(P.Denominator, 8);
  EXPECT_EQ(P.StartBar, 1);
  EXPECT_EQ(P.EndBar, 1);
  EXPECT_EQ(P.MinBar, -1);
  EXPECT_EQ(BarIdxOfShownBarNum(Bars, P.StartBar), 2);
  EXPECT_EQ(BarIdxOfShownBarNum(Bars, P.MinBar), 0);
  EXPECT_EQ(BarIdxOfShownBarNum(Bars, P.MinBar + 2000), 2000);
}

// Onsets found by the song itself in a real file.
TEST(GridCommandSnap, AFrameMovesToAnOnsetWithinSixtyMillisecondsAndStaysOtherwise) {
  TTempDir Dir;
  constexpr int32_t Rate = 44100;
  TAudioFixture Audio(Rate, 1, Rate * 6);
  for (int32_t S = 1; S <= 5; ++S) Audio.AddClick(static_cast<int64_t>(S) * Rate, 0.9f, 40);
  const std::string Path = Dir.File("clicks.wav");
  ASSERT_TRUE(WriteAudioFile(Path, Audio));
  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  ASSERT_GE(Song.InWavFileNumCues, 3);
  const int32_t Cue = Song.PCueAry[1].SampIdx;
  const int32_t Window = SnapWindowFrames(Rate);
  EXPECT_EQ(SnapToNearestOnset(Song, Cue + Window / 2), Cue);
  EXPECT_EQ(SnapToNearestOnset(Song, Cue - Window / 2), Cue);
  // Half a second from every click: nothing within reach.
  EXPECT_EQ(SnapToNearestOnset(Song, Cue + Rate / 2), Cue + Rate / 2);
}

}  // namespace
