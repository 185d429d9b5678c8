// The play state machine and the audible frame, driven through a scripted stream with a hand-set
// clock: opening a stream per song, start, pause at the heard frame, the floor at the last set
// position, the output latency, stopping at the end, and the marker's double click.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AudioOutput.h"
#include "app/FakeAudioBackend.h"
#include "app/Playback.h"
#include "platform/MessageBoxes.h"
#include "support/AudioFixture.h"
#include "support/RecordingBoxes.h"
#include "support/TempDir.h"
#include "timeline/BeatMapStretch.h"

namespace {

int16_t SampleOf(int64_t Frame) { return static_cast<int16_t>(Frame % 30000 + 1); }

// The window as the playback code sees it.
class TRecordingWindow final : public IPlaybackWindow {
 public:
  std::vector<int32_t> Captions;
  std::vector<int32_t> MarkerFrames;
  int Processed = 0;
  void SetPlayButtonCaption(int32_t StringId) override { Captions.push_back(StringId); }
  void UpdateOnscreenPlaybackPos(int32_t SampLocation) override { MarkerFrames.push_back(SampLocation); }
  void ProcessPendingMessages() override { ++Processed; }
  int32_t Caption() const { return Captions.empty() ? 0 : Captions.back(); }
  int32_t Marker() const { return MarkerFrames.empty() ? -999 : MarkerFrames.back(); }
};

class AppPlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetMessageBoxes(&Boxes);
    ClearAudioOutputGlobals();
    ClearPlaybackGlobals();
    StartAudioLibrary();
    ASSERT_TRUE(PA_Is_Initted);
  }
  void TearDown() override {
    StopAudioLibrary();
    ClearPlaybackGlobals();
    ClearAudioOutputGlobals();
    Platform::SetMessageBoxes(nullptr);
  }

  // A song whose samples tell their frame, read from a real file.
  std::unique_ptr<TBeatMapStretch> ReadSong(int64_t NumFrames, int32_t Channels = 1, int32_t SampRate = 44100) {
    std::vector<int16_t> S;
    for (int64_t F = 0; F < NumFrames; ++F)
      for (int32_t C = 0; C < Channels; ++C) S.push_back(SampleOf(F));
    const std::string Path = Dir.File("song" + std::to_string(NextFile++) + ".wav");
    EXPECT_TRUE(WriteShortAudioFile(Path, SampRate, Channels, S));
    auto Song = std::make_unique<TBeatMapStretch>();
    EXPECT_TRUE(Song->ReadAndParseInWavFile(Path));
    return Song;
  }

  // What the song opening does with the stream: open it for the song, then stop and rewind.
  std::unique_ptr<TBeatMapStretch> OpenSong(int64_t NumFrames, int32_t Channels = 1) {
    auto Song = ReadSong(NumFrames, Channels);
    EXPECT_TRUE(OpenOutputStreamForSong(*Song));
    StopCommand(Song.get(), Window);
    return Song;
  }

  TFakeAudioBackend Fake;
  TAudioBackendInstall Install{Fake};
  TRecordingBoxes Boxes;
  TRecordingWindow Window;
  TTempDir Dir;
  int NextFile = 0;
};

TEST_F(AppPlaybackTest, StreamIsOpenedForEachSongWithItsFormatAndFrameSize) {
  auto Mono = ReadSong(1000, 1, 22050);
  ASSERT_TRUE(OpenOutputStreamForSong(*Mono));
  EXPECT_EQ(Fake.Channels, 1);
  EXPECT_EQ(Fake.Rate, 22050.0);
  EXPECT_EQ(Fake.FrameSizeAtOpen, 2u);
  EXPECT_NE(FPaStreamP, nullptr);

  // The next song closes the first stream; its frame size is in place before the stream opens.
  auto Stereo = ReadSong(1000, 2, 48000);
  ASSERT_TRUE(OpenOutputStreamForSong(*Stereo));
  EXPECT_EQ(Fake.CloseCount, 1);
  EXPECT_EQ(Fake.OpenCount, 2);
  EXPECT_EQ(Fake.Channels, 2);
  EXPECT_EQ(Fake.Rate, 48000.0);
  EXPECT_EQ(Fake.FrameSizeAtOpen, 4u);
  EXPECT_EQ(SampFrameSizeBytes.load(), 4u);

  // The callback clears and fills exactly the stream's frames.
  StopCommand(Stereo.get(), Window);
  ASSERT_TRUE(StartAudioOutput(Stereo.get()));
  ASSERT_EQ(Fake.RunBufferAt(0.0, 8), paContinue);
  EXPECT_EQ(Fake.LastBuffer, (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8}));
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(AppPlaybackTest, StreamThatCannotBeOpenedLeavesNoStreamAndPlayDoesNothing) {
  auto Song = ReadSong(44100);
  Fake.OpenErr = paInvalidSampleRate;
  EXPECT_FALSE(OpenOutputStreamForSong(*Song));
  EXPECT_EQ(FPaStreamP, nullptr);
  ASSERT_EQ(Boxes.Texts.size(), 1u);
  EXPECT_EQ(Boxes.Texts[0], TFakeAudioBackend::ErrorTextOf(paInvalidSampleRate));

  StopCommand(Song.get(), Window);
  PlayCommand(Song.get(), false, Window);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(Fake.StartCount, 0);
  EXPECT_NE(Window.Caption(), PauseCaptionId);
  EXPECT_EQ(Boxes.Texts.size(), 1u);  // nothing beyond the message at opening
}

TEST_F(AppPlaybackTest, WithoutTheAudioLibraryNoStreamIsOpened) {
  StopAudioLibrary();
  auto Song = ReadSong(1000);
  EXPECT_FALSE(OpenOutputStreamForSong(*Song));
  EXPECT_EQ(Fake.OpenCount, 0);
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(AppPlaybackTest, PauseKeepsTheHeardFrameNotTheRenderedOne) {
  auto Song = OpenSong(44100 * 3);
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(PlayState.load(), 2);
  EXPECT_EQ(Window.Caption(), PauseCaptionId);
  EXPECT_TRUE(Fake.IsRunning);

  // Before the first buffer the position is the song's own.
  Fake.Clock = 0.3;
  EXPECT_EQ(CalcRTSampLoc(*Song), 0);
  for (int B = 0; B < 4; ++B) ASSERT_EQ(Fake.RunBufferAt(1.0 + B * 0.01), paContinue);
  EXPECT_EQ(Song->OutIdx.load(), 2048);
  const TLastWavWrt Last = LastWavWrt();
  EXPECT_EQ(Last.SampLoc, 1536);
  EXPECT_DOUBLE_EQ(Last.CurTimeSecs, 1.03);
  EXPECT_NEAR(Last.Latency, 0.05, 1e-12);

  // 0.0612 s after the last buffer was filled, 0.0112 s (493.92 frames) of it has been heard.
  Fake.Clock = 1.0912;
  const int32_t Heard = 1536 + 493;
  EXPECT_EQ(CalcRTSampLoc(*Song), Heard);
  PlayCommand(Song.get(), false, Window);
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_FALSE(Fake.IsRunning);
  EXPECT_FALSE(PA_Is_Streaming.load());
  EXPECT_EQ(Window.Caption(), PlayCaptionId);
  EXPECT_EQ(Song->OutIdx.load(), Heard);
  EXPECT_EQ(Window.Marker(), Heard);
  EXPECT_EQ(CalcRTSampLoc(*Song), Heard);

  // Resuming plays on from the heard frame.
  PlayCommand(Song.get(), false, Window);
  EXPECT_EQ(PlayState.load(), 2);
  ASSERT_EQ(Fake.RunBufferAt(2.0, 4), paContinue);
  EXPECT_EQ(Fake.LastBuffer, (std::vector<int16_t>{SampleOf(Heard), SampleOf(Heard + 1), SampleOf(Heard + 2),
                                                   SampleOf(Heard + 3)}));
}

TEST_F(AppPlaybackTest, AudibleFrameNeverReadsBeforeTheLastSetPosition) {
  auto Song = OpenSong(44100 * 10);
  SetPlayPosition(*Song, 10000, false, Window);
  EXPECT_EQ(Window.Marker(), 10000);
  PlayCommand(Song.get(), true, Window);  // from the marker
  ASSERT_EQ(Fake.RunBufferAt(5.0), paContinue);
  // Within the latency of the first buffer nothing of it is heard yet.
  Fake.Clock = 5.01;
  EXPECT_EQ(CalcRTSampLoc(*Song), 10000);
  Fake.Clock = 5.2003;
  EXPECT_EQ(CalcRTSampLoc(*Song), 10000 + 6628);  // 0.1503 s heard
  // A clock that runs backwards is floored as well.
  Fake.Clock = 0.0;
  EXPECT_EQ(CalcRTSampLoc(*Song), 10000);
}

TEST_F(AppPlaybackTest, OutputLatencyOutsideZeroToOneSecondIsClamped) {
  struct TCase {
    double In, Out;
  };
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  for (const TCase C : {TCase{0.02, 0.02}, TCase{0.0, 0.0}, TCase{1.0, 1.0}, TCase{-0.001, 0.0}, TCase{-100.0, 0.0},
                        TCase{1.5, 1.0}, TCase{NaN, 0.0}}) {
    SCOPED_TRACE(C.In);
    EXPECT_EQ(ClampOutputLatency(C.In), C.Out);
  }

  // A device that reports a playing time of 0 a hundred seconds into the stream: the position
  // follows the clock from the buffer's own frame instead of jumping 100 s ahead.
  auto Song = OpenSong(44100 * 10);
  PlayCommand(Song.get(), false, Window);
  Fake.ReportFixedDacTime = true;
  Fake.FixedDacTime = 0.0;
  ASSERT_EQ(Fake.RunBufferAt(100.0), paContinue);
  EXPECT_EQ(LastWavWrt().Latency, 0.0);
  Fake.Clock = 100.1003;
  EXPECT_EQ(CalcRTSampLoc(*Song), 4423);  // 0.1003 s heard
  // One that reports it far in the future counts one second of latency.
  Fake.FixedDacTime = 1000.0;
  ASSERT_EQ(Fake.RunBufferAt(101.0), paContinue);
  Fake.Clock = 102.5003;
  EXPECT_EQ(CalcRTSampLoc(*Song), 512 + 22063);  // 1.5003 s on, less 1 s of latency
}

TEST_F(AppPlaybackTest, PlayButtonStartsFromTheBeginningAndTheMarkerFromItsPlace) {
  auto Song = OpenSong(44100 * 3);
  SetPlayPosition(*Song, 5000, false, Window);
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 2), paContinue);
  EXPECT_EQ(Fake.LastBuffer, (std::vector<int16_t>{SampleOf(0), SampleOf(1)}));
  StopCommand(Song.get(), Window);

  SetPlayPosition(*Song, 5000, false, Window);
  PlayCommand(Song.get(), true, Window);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 2), paContinue);
  EXPECT_EQ(Fake.LastBuffer, (std::vector<int16_t>{SampleOf(5000), SampleOf(5001)}));
}

TEST_F(AppPlaybackTest, StopRewindsToTheStartOfTheFirstMeasure) {
  auto Song = OpenSong(44100 * 3);
  EXPECT_EQ(Song->CurSrcMeasure.load(), 1);
  PlayCommand(Song.get(), false, Window);
  for (int B = 0; B < 10; ++B) ASSERT_EQ(Fake.RunBufferAt(B * 0.01), paContinue);
  StopCommand(Song.get(), Window);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_FALSE(Fake.IsRunning);
  EXPECT_EQ(Song->OutIdx.load(), 0);
  EXPECT_EQ(InitialOutIdx, 0);
  EXPECT_EQ(Window.Marker(), 0);
  EXPECT_EQ(Window.Caption(), PlayCaptionId);
  EXPECT_GT(Window.Processed, 0);
}

TEST_F(AppPlaybackTest, StreamStartedButNotYetFilledIsStoppedByPauseAndStop) {
  auto Song = OpenSong(44100 * 3);
  PlayCommand(Song.get(), false, Window);
  const int Stops = Fake.StopCount;
  PlayCommand(Song.get(), false, Window);  // pause before any buffer
  EXPECT_EQ(Fake.StopCount, Stops + 1);
  EXPECT_EQ(PlayState.load(), 1);
  PlayCommand(Song.get(), false, Window);
  StopCommand(Song.get(), Window);
  EXPECT_EQ(Fake.StopCount, Stops + 2);
  // A stopped stream is not stopped again.
  StopCommand(Song.get(), Window);
  EXPECT_EQ(Fake.StopCount, Stops + 2);
}

TEST_F(AppPlaybackTest, RefusedStartLeavesTheStateAndShowsTheLibrarysText) {
  auto Song = OpenSong(44100 * 3);
  Fake.StartErr = paDeviceUnavailable;
  const size_t CaptionsBefore = Window.Captions.size();
  PlayCommand(Song.get(), false, Window);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(Window.Captions.size(), CaptionsBefore);  // still "Play"
  ASSERT_EQ(Boxes.Texts.size(), 1u);
  EXPECT_EQ(Boxes.Texts[0], TFakeAudioBackend::ErrorTextOf(paDeviceUnavailable));
  // Positions still take effect at once: the song is not left waiting for a renderer.
  SetPlayPosition(*Song, 777, false, Window);
  EXPECT_EQ(Song->OutIdx.load(), 777);
}

TEST_F(AppPlaybackTest, FollowStepMovesTheMarkerEvery16MsAndStopsAtTheEnd) {
  auto Song = OpenSong(44100);  // one second
  uint32_t Next = 0;
  // Not while stopped.
  EXPECT_FALSE(PlaybackFollowStep(Song.get(), 1000, Next, Window));
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
  Fake.Clock = 0.2503;
  EXPECT_TRUE(PlaybackFollowStep(Song.get(), 1000, Next, Window));
  EXPECT_EQ(Next, 1016u);
  EXPECT_EQ(Window.Marker(), 8833);  // 0.2003 s heard
  EXPECT_FALSE(PlaybackFollowStep(Song.get(), 1010, Next, Window));
  EXPECT_FALSE(PlaybackFollowStep(Song.get(), 1015, Next, Window));
  EXPECT_TRUE(PlaybackFollowStep(Song.get(), 1016, Next, Window));

  // Run the stream past the end of the song: the next step stops and rewinds.
  double T = 0.0;
  while (Song->OutIdx.load() < 44100 + 4096) ASSERT_EQ(Fake.RunBufferAt(T += 512.0 / 44100), paContinue);
  Fake.Clock = T + 0.1;
  ASSERT_GE(CalcRTSampLoc(*Song), 44100);
  EXPECT_TRUE(PlaybackFollowStep(Song.get(), 2000, Next, Window));
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_FALSE(Fake.IsRunning);
  EXPECT_EQ(Song->OutIdx.load(), 0);
  EXPECT_EQ(Window.Marker(), 0);
  EXPECT_EQ(Window.Caption(), PlayCaptionId);
}

TEST_F(AppPlaybackTest, FollowStepIsDueAcrossTheClocksWrap) {
  auto Song = OpenSong(44100 * 3);
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
  // The start value 0 is due even when the clock reads past half its range.
  uint32_t Next = 0;
  EXPECT_TRUE(PlaybackFollowStep(Song.get(), 0x90000000u, Next, Window));
  // A due time beyond the wrap is still to come shortly before it.
  const uint32_t Now = 0xFFFFFFF8u;
  Next = Now;
  EXPECT_TRUE(PlaybackFollowStep(Song.get(), Now, Next, Window));
  EXPECT_EQ(Next, Now + 16);  // 8 after the wrap
  EXPECT_FALSE(PlaybackFollowStep(Song.get(), 0xFFFFFFFFu, Next, Window));
  EXPECT_FALSE(PlaybackFollowStep(Song.get(), 7u, Next, Window));
  EXPECT_TRUE(PlaybackFollowStep(Song.get(), 8u, Next, Window));
}

// A window whose marker move processes messages, in which the next timer step arrives.
class TReenteringWindow final : public IPlaybackWindow {
 public:
  TBeatMapStretch* Song = nullptr;
  uint32_t* Next = nullptr;
  uint32_t Now = 0;
  int Moves = 0;
  bool NestedRan = false;
  void SetPlayButtonCaption(int32_t) override {}
  void UpdateOnscreenPlaybackPos(int32_t) override {
    if (++Moves == 1) NestedRan = PlaybackFollowStep(Song, Now + 5, *Next, *this);
  }
  void ProcessPendingMessages() override {}
};

TEST_F(AppPlaybackTest, FollowStepIsNotRunAgainFromInsideItself) {
  auto Song = OpenSong(44100 * 3);
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
  uint32_t Next = 0;
  TReenteringWindow W;
  W.Song = Song.get();
  W.Next = &Next;
  W.Now = 5000;
  EXPECT_TRUE(PlaybackFollowStep(Song.get(), 5000, Next, W));
  EXPECT_FALSE(W.NestedRan);
  EXPECT_EQ(W.Moves, 1);
}

TEST_F(AppPlaybackTest, PositionsAreKeptInsideTheSong) {
  auto Song = OpenSong(1000);
  struct TCase {
    int32_t In, Out;
  };
  for (const TCase C : {TCase{500, 500}, TCase{-1, 0}, TCase{INT32_MIN, 0}, TCase{999, 999}, TCase{1000, 999},
                        TCase{INT32_MAX, 999}}) {
    SCOPED_TRACE(C.In);
    SetPlayPosition(*Song, C.In, false, Window);
    EXPECT_EQ(Song->OutIdx.load(), C.Out);
    EXPECT_EQ(InitialOutIdx, C.Out);
    EXPECT_EQ(Window.Marker(), C.Out);
  }
}

TEST_F(AppPlaybackTest, SongWithoutFramesNeverGivesFrameMinusOne) {
  auto Song = ReadSong(0);
  ASSERT_EQ(Song->AudioAryNumSampFrames, 0u);
  ASSERT_TRUE(OpenOutputStreamForSong(*Song));
  StopCommand(Song.get(), Window);
  for (const int32_t In : {0, 5, -3, INT32_MAX}) {
    SetPlayPosition(*Song, In, false, Window);
    EXPECT_EQ(Song->OutIdx.load(), 0);
    EXPECT_EQ(Window.Marker(), 0);
  }
  EXPECT_EQ(CalcRTSampLoc(*Song), 0);
  for (const int32_t F : Window.MarkerFrames) EXPECT_GE(F, 0);
  // Playing it gives silence and nothing to follow.
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(Fake.RunBufferAt(0.0, 4), paContinue);
  EXPECT_EQ(Fake.LastBuffer, std::vector<int16_t>(4, 0));
  uint32_t Next = 0;
  EXPECT_FALSE(PlaybackFollowStep(Song.get(), 100, Next, Window));
}

TEST_F(AppPlaybackTest, CallbackWithoutASongAbortsAndTouchesNothing) {
  auto Song = OpenSong(44100);
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(Fake.RunBufferAt(0.0), paContinue);
  ASSERT_TRUE(PA_Is_Streaming.load());
  const int32_t Pos = Song->OutIdx.load();
  ClearPlaybackGlobals();  // the stream no longer has a song
  EXPECT_EQ(Fake.RunBufferAt(1.0, 64), paAbort);
  EXPECT_FALSE(PA_Is_Streaming.load());
  EXPECT_EQ(Song->OutIdx.load(), Pos);
  EXPECT_EQ(Fake.LastBuffer, std::vector<int16_t>(64, 0x7A7A));
}

TEST(MarkerDoubleClickTest, SecondPressWithinTheDoubleClickTime) {
  struct TCase {
    uint32_t Now, LastDown, DblClick;
    bool Double;
  };
  for (const TCase C : {TCase{1200, 1000, 500, true}, TCase{1499, 1000, 500, true}, TCase{1500, 1000, 500, false},
                        TCase{5000, 1000, 500, false}, TCase{100, 0, 500, false},  // no first press
                        TCase{0x00000010u, 0xFFFFFF00u, 500, true},                 // across the wrap
                        TCase{900, 1000, 500, false}}) {                            // clock went back
    SCOPED_TRACE(C.Now);
    EXPECT_EQ(IsMarkerDoubleClick(C.Now, C.LastDown, C.DblClick), C.Double);
  }
}

TEST_F(AppPlaybackTest, LastBufferRecordIsReadWholeWhileTheCallbackRunsOnItsThread) {
  auto Song = OpenSong(44100 * 60);
  PlayCommand(Song.get(), false, Window);
  // The callback thread keeps frames and clock in step: frame = time x rate.
  std::atomic<bool> Done{false};
  std::thread Audio([&] {
    int64_t Frames = 0;
    while (!Done.load() && Frames < 44100 * 50) {
      Fake.RunBufferAt(static_cast<double>(Frames) / 44100.0, 64);
      Frames += 64;
    }
  });
  int Torn = 0;
  for (int I = 0; I < 20000; ++I) {
    const TLastWavWrt W = LastWavWrt();
    if (std::fabs(W.CurTimeSecs * 44100.0 - W.SampLoc) > 0.5) ++Torn;
  }
  Done = true;
  Audio.join();
  EXPECT_EQ(Torn, 0);
}

}  // namespace
