// Playback rendering from songs read from real files: copying from the play position, the jump
// crossfade, the end of the audio, mono and stereo layouts, short songs, and the hand-over of
// positions to a renderer running on another thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "SongTestSupport.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BeatMapStretch.h"

namespace {

// Frame f of the left channel holds f + 1 (so 0 only ever means silence); the right channel
// holds its negative.
int16_t LeftOf(int64_t Frame) { return static_cast<int16_t>(Frame % 30000 + 1); }
int16_t RightOf(int64_t Frame) { return static_cast<int16_t>(-LeftOf(Frame)); }

class PlaybackTest : public ::testing::Test {
 protected:
  // Writes the interleaved samples to a wave file and reads it into a fresh song object.
  std::unique_ptr<TBeatMapStretch> ReadSong(int32_t Channels, const std::vector<int16_t>& Interleaved,
                                            int32_t SampRate = 44100) {
    return SongTest::ReadShortSong(Dir, Channels, Interleaved, SampRate, "song" + std::to_string(NextFile++) + ".wav");
  }

  // A song of NumFrames whose samples tell their own frame.
  std::unique_ptr<TBeatMapStretch> ReadCountingSong(int32_t Channels, int64_t NumFrames, int32_t SampRate = 44100) {
    std::vector<int16_t> S;
    for (int64_t F = 0; F < NumFrames; ++F) {
      S.push_back(LeftOf(F));
      if (Channels == 2) S.push_back(RightOf(F));
    }
    return ReadSong(Channels, S, SampRate);
  }

  // A mono song of consecutive regions, each holding one level.
  std::unique_ptr<TBeatMapStretch> ReadLevelSong(const std::vector<std::pair<int64_t, int16_t>>& Regions) {
    std::vector<int16_t> S;
    for (const auto& [Len, Level] : Regions) S.insert(S.end(), static_cast<size_t>(Len), Level);
    return ReadSong(1, S);
  }

  // Renders NumFrames frames; Result receives GetStretchSamples' result.
  static std::vector<int16_t> Render(TBeatMapStretch& Song, int32_t NumFrames, int32_t* Result = nullptr) {
    const int32_t Channels = Song.IsStereo ? 2 : 1;
    std::vector<int16_t> Buf(static_cast<size_t>(NumFrames * Channels), 0);
    const int32_t R = Song.GetStretchSamples(Buf.data(), NumFrames * 2 * Channels, false);
    if (Result) *Result = R;
    return Buf;
  }

  // Stopping puts the song on measure 1, which is what makes it audible.
  static void Stop(TBeatMapStretch& Song) { Song.JumpToSrcMeasure(1, -Song.TickOffsetSampFrames, false); }

  TTempDir Dir;
  int NextFile = 0;
};

TEST_F(PlaybackTest, CopiesFramesFromThePlayPositionInTheSongsLayout) {
  for (const int32_t Channels : {1, 2}) {
    SCOPED_TRACE(Channels);
    auto Song = ReadCountingSong(Channels, 44100 * 3);
    Stop(*Song);
    EXPECT_EQ(Song->CurSrcMeasure.load(), 1);
    EXPECT_EQ(Song->OutIdx.load(), 0);
    Song->SetOutIdx(1000, false);
    int32_t Result = 0;
    const std::vector<int16_t> Out = Render(*Song, 300, &Result);
    EXPECT_EQ(Result, 300 * 2 * Channels);
    for (int32_t I = 0; I < 300; ++I) {
      ASSERT_EQ(Out[I * Channels], LeftOf(1000 + I)) << I;
      if (Channels == 2) {
        ASSERT_EQ(Out[I * 2 + 1], RightOf(1000 + I)) << I;
      }
    }
    EXPECT_EQ(Song->OutIdx.load(), 1300);
    // The next buffer carries on where this one ended.
    EXPECT_EQ(Render(*Song, 1)[0], LeftOf(1300));
  }
}

TEST_F(PlaybackTest, FractionalPositionsAreTruncatedAndBytesBeyondWholeFramesAreLeftAlone) {
  auto Song = ReadCountingSong(2, 44100 * 3);
  Stop(*Song);
  Song->SetOutIdx(2.9999999999999996, false);  // within the 1e-13 allowance of 3
  EXPECT_EQ(Song->OutIdx.load(), 3);
  Song->SetOutIdx(41.75, false);
  EXPECT_EQ(Song->OutIdx.load(), 41);
  // Ten bytes are two whole stereo frames and half of one: the half is not written.
  std::vector<int16_t> Buf(5, 0x5555);
  EXPECT_EQ(Song->GetStretchSamples(Buf.data(), 10, false), 10);
  EXPECT_EQ(Buf, (std::vector<int16_t>{LeftOf(41), RightOf(41), LeftOf(42), RightOf(42), 0x5555}));
}

TEST_F(PlaybackTest, SongIsSilentUntilItHasBeenStoppedOnce) {
  auto Song = ReadCountingSong(1, 44100 * 3);
  EXPECT_EQ(Song->CurSrcMeasure.load(), 0);
  const std::vector<int16_t> Out = Render(*Song, 200);
  EXPECT_EQ(Out, std::vector<int16_t>(200, 0));
  EXPECT_EQ(Song->OutIdx.load(), 200);  // the position advanced all the same
  Stop(*Song);
  EXPECT_EQ(Render(*Song, 1)[0], LeftOf(0));
  // OKToPlay off silences a stopped song too.
  Song->OKToPlay = false;
  EXPECT_EQ(Render(*Song, 100), std::vector<int16_t>(100, 0));
}

TEST_F(PlaybackTest, JumpWithCrossfadeFadesTheOldPositionOutLinearlyOverTenMilliseconds) {
  // Old position in a region at +10000, new one in a region at -10000.
  auto Song = ReadLevelSong({{20000, 10000}, {20000, -10000}});
  Stop(*Song);
  ASSERT_EQ(Song->MaxXFadeNumSamples, 441);
  Song->SetOutIdx(5000, false);
  Render(*Song, 100);
  Song->SetOutIdx(25000, true);
  EXPECT_EQ(Song->OutIdx.load(), 25000);
  const std::vector<int16_t> Out = Render(*Song, 600);
  EXPECT_EQ(Out[0], 10000);  // the old position alone in the first frame
  for (int32_t K = 1; K < 441; ++K) {
    ASSERT_LT(Out[K], Out[K - 1]) << K;
    const double Expected = 10000.0 * (1.0 - 2.0 * K / 441.0);
    ASSERT_NEAR(Out[K], Expected, 1.0) << K;
  }
  for (int32_t K = 441; K < 600; ++K) ASSERT_EQ(Out[K], -10000) << K;
}

TEST_F(PlaybackTest, CrossfadeFollowsBothPositionsFrameByFrame) {
  auto Song = ReadCountingSong(2, 44100 * 2);
  Stop(*Song);
  Song->SetOutIdx(100, false);
  Render(*Song, 10);
  Song->SetOutIdx(30000, true);
  const std::vector<int16_t> Out = Render(*Song, 500);
  // Both positions advance a frame per frame: the mix of frames 110 + k and 30000 + k.
  EXPECT_EQ(Out[0], LeftOf(110));
  EXPECT_EQ(Out[1], RightOf(110));
  for (int32_t K = 1; K < 441; ++K) {
    const double Old = LeftOf(110 + K), New = LeftOf(30000 + K);
    ASSERT_GE(Out[2 * K], std::min(Old, New) - 1) << K;
    ASSERT_LE(Out[2 * K], std::max(Old, New) + 1) << K;
    ASSERT_EQ(Out[2 * K + 1], -Out[2 * K]) << K;
  }
  for (int32_t K = 441; K < 500; ++K) {
    ASSERT_EQ(Out[2 * K], LeftOf(30000 + K)) << K;
    ASSERT_EQ(Out[2 * K + 1], RightOf(30000 + K)) << K;
  }
}

TEST_F(PlaybackTest, JumpWithoutCrossfadeSwitchesAtOnceWhileAnEarlierFadeRunsToItsEnd) {
  auto Song = ReadLevelSong({{10000, 10000}, {10000, -10000}, {10000, 0}});
  Stop(*Song);
  // Without crossfade: straight from +10000 to -10000.
  Song->SetOutIdx(1000, false);
  Render(*Song, 10);
  Song->SetOutIdx(12000, false);
  EXPECT_EQ(Render(*Song, 5), std::vector<int16_t>(5, -10000));

  // A faded jump from +10000 into the -10000 region, then after 100 frames a plain jump into
  // the silent region: the +10000 position keeps fading out over the rest of its 441 frames.
  Song->SetOutIdx(2000, false);
  Render(*Song, 10);
  Song->SetOutIdx(13000, true);
  Render(*Song, 100);
  Song->SetOutIdx(25000, false);
  const std::vector<int16_t> Out = Render(*Song, 400);
  EXPECT_NEAR(Out[0], 10000.0 * (1.0 - 100.0 / 441.0), 1.0);
  for (int32_t K = 1; K < 341; ++K) ASSERT_LT(Out[K], Out[K - 1]) << K;
  for (int32_t K = 341; K < 400; ++K) ASSERT_EQ(Out[K], 0) << K;
}

TEST_F(PlaybackTest, CrossfadeFromAPositionOutsideTheAudioSwitchesAtOnce) {
  auto Song = ReadLevelSong({{8000, 10000}});
  Stop(*Song);
  Song->SetOutIdx(7990, false);
  Render(*Song, 50);  // now 40 frames past the end
  EXPECT_EQ(Song->OutIdx.load(), 8040);
  Song->SetOutIdx(100, true);
  EXPECT_EQ(Render(*Song, 3), std::vector<int16_t>(3, 10000));
}

TEST_F(PlaybackTest, BufferCrossingTheEndGetsSilenceAndReportsWhereTheEndWasReached) {
  for (const int32_t Channels : {1, 2}) {
    SCOPED_TRACE(Channels);
    const int64_t N = 44100 * 2;
    auto Song = ReadCountingSong(Channels, N);
    Stop(*Song);
    Song->SetOutIdx(static_cast<double>(N - 10), false);
    int32_t Result = 0;
    const std::vector<int16_t> Out = Render(*Song, 64, &Result);
    // The end was reached by rendering output frame 9, the song's last frame.
    EXPECT_EQ(Result, 9 * 2 * Channels);
    for (int32_t I = 0; I < 10; ++I) ASSERT_EQ(Out[I * Channels], LeftOf(N - 10 + I)) << I;
    for (size_t I = static_cast<size_t>(10 * Channels); I < Out.size(); ++I) ASSERT_EQ(Out[I], 0) << I;
    EXPECT_EQ(Song->OutIdx.load(), N + 54);
    // A buffer that starts past the end reports its first frame.
    Render(*Song, 32, &Result);
    EXPECT_EQ(Result, 0);
    // A buffer that ends exactly on the last frame reports that frame's offset, one that stops
    // short of it the whole request.
    Song->SetOutIdx(static_cast<double>(N - 16), false);
    Render(*Song, 16, &Result);
    EXPECT_EQ(Result, 15 * 2 * Channels);
    Song->SetOutIdx(static_cast<double>(N - 17), false);
    Render(*Song, 16, &Result);
    EXPECT_EQ(Result, 16 * 2 * Channels);
  }
}

TEST_F(PlaybackTest, WithoutAudioTheBufferIsLeftAsTheCallerPreparedIt) {
  TBeatMapStretch Song;
  std::vector<int16_t> Buf(16, 0x1234);
  EXPECT_EQ(Song.GetStretchSamples(Buf.data(), 32, false), -1);
  EXPECT_EQ(Buf, std::vector<int16_t>(16, 0x1234));
}

TEST_F(PlaybackTest, SongsAroundOneSecondLongPlayAfterAStop) {
  // Songs of 0.99 s, 1.00 s and 1.01 s: each stops at frame 0 on measure 1 and is heard.
  for (const int64_t N : {43659, 44100, 44541}) {
    SCOPED_TRACE(N);
    auto Song = ReadCountingSong(1, N);
    EXPECT_EQ(Song->AudioAryNumMeasures(), 1);
    Song->SetOutIdx(500, false);
    Stop(*Song);
    EXPECT_EQ(Song->CurSrcMeasure.load(), 1);
    EXPECT_EQ(Song->OutIdx.load(), 0);
    const std::vector<int16_t> Out = Render(*Song, 100);
    for (int32_t I = 0; I < 100; ++I) ASSERT_EQ(Out[I], LeftOf(I)) << I;
  }
}

TEST_F(PlaybackTest, MeasureJumpsUseTwoSecondMeasuresAndRefuseMeasuresOutsideTheSong) {
  auto Song = ReadCountingSong(1, 44100 * 5);  // 2.5 measures: rounded to even, 2
  EXPECT_DOUBLE_EQ(Song->DefMeasureDurationSampFrames(), 88200.0);
  EXPECT_EQ(Song->AudioAryNumMeasures(), 2);
  Song->JumpToSrcMeasure(2, 7.0, false);
  EXPECT_EQ(Song->CurSrcMeasure.load(), 2);
  EXPECT_EQ(Song->OutIdx.load(), 88207);
  EXPECT_EQ(Render(*Song, 1)[0], LeftOf(88207));
  // Measure 3 does not exist: measure 0, two seconds in, and silence.
  for (const int32_t Bad : {3, 0, -1}) {
    Song->JumpToSrcMeasure(Bad, 0.0, false);
    EXPECT_EQ(Song->CurSrcMeasure.load(), 0);
    EXPECT_EQ(Song->OutIdx.load(), 88200);
    EXPECT_EQ(Render(*Song, 4), std::vector<int16_t>(4, 0));
  }
  // The measure length follows the song's rate.
  auto Song8k = ReadCountingSong(1, 8000 * 10, 8000);
  EXPECT_DOUBLE_EQ(Song8k->DefMeasureDurationSampFrames(), 16000.0);
  EXPECT_EQ(Song8k->AudioAryNumMeasures(), 5);
}

TEST_F(PlaybackTest, SongWithoutFramesRendersSilenceAndReportsTheEndAtOnce) {
  auto Song = ReadSong(2, {});
  ASSERT_NE(Song->PAudioAryLeft, nullptr);
  EXPECT_EQ(Song->AudioAryNumMeasures(), 0);
  Stop(*Song);
  int32_t Result = -5;
  EXPECT_EQ(Render(*Song, 8, &Result), std::vector<int16_t>(16, 0));
  EXPECT_EQ(Result, 0);
}

TEST_F(PlaybackTest, WhileAStreamRendersAPositionWaitsForTheNextBuffer) {
  auto Song = ReadCountingSong(1, 44100 * 2);
  Stop(*Song);
  Song->SetOutIdx(100, false);
  Song->BeginStreamRendering();
  Song->SetOutIdx(5000, false);
  EXPECT_EQ(Song->OutIdx.load(), 5000);  // readers see the request at once
  Song->SetOutIdx(6000, false);          // the later of two requests wins
  const std::vector<int16_t> Out = Render(*Song, 3);
  EXPECT_EQ(Out, (std::vector<int16_t>{LeftOf(6000), LeftOf(6001), LeftOf(6002)}));
  // A request left when the stream stops is applied then.
  Song->SetOutIdx(7000, true);
  Song->EndStreamRendering();
  EXPECT_EQ(Song->OutIdx.load(), 7000);
  // ... with its crossfade starting from where the renderer stood.
  const std::vector<int16_t> Faded = Render(*Song, 1);
  EXPECT_EQ(Faded[0], LeftOf(6003));
}

TEST(PlaybackThreadTest, PositionRequestsReachTheRendererWhole) {
  TTempDir Dir;
  std::vector<int16_t> S;
  const int64_t N = 30000;
  for (int64_t F = 0; F < N; ++F) S.push_back(LeftOf(F));
  const std::string Path = Dir.File("song.wav");
  ASSERT_TRUE(WriteShortAudioFile(Path, 44100, 1, S));
  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  Song.JumpToSrcMeasure(1, 0.0, false);

  std::vector<int32_t> Requests;
  for (int32_t R = 0; R < 300; ++R) Requests.push_back(1000 + (R * 7919) % 25000);
  std::vector<bool> IsRequest(N + 1, false);
  for (int32_t R : Requests) IsRequest[R] = true;

  Song.BeginStreamRendering();
  std::atomic<bool> Done{false};
  std::atomic<int32_t> Faults{0};
  std::atomic<int32_t> Buffers{0};
  std::thread Renderer([&] {
    std::vector<int16_t> Buf(32);
    int32_t Expected = 0;  // the frame a continuing buffer starts with
    while (!Done.load()) {
      Song.GetStretchSamples(Buf.data(), 64, false);
      ++Buffers;
      const int32_t First = Buf[0] - 1;
      if (Buf[0] != 0 && First != Expected && !IsRequest[First]) ++Faults;
      for (size_t K = 1; K < Buf.size(); ++K)
        if (Buf[K] != 0 && Buf[K] != Buf[K - 1] + 1) ++Faults;
      Expected = Buf.back() == 0 ? -1 : Buf.back();
      // Run on from the end of the song only as far as a request brings it back.
      if (Buf.back() == 0) std::this_thread::yield();
    }
  });
  for (const int32_t R : Requests) {
    Song.SetOutIdx(R, false);
    const int32_t Seen = Buffers.load();
    while (Buffers.load() < Seen + 2) std::this_thread::yield();
  }
  Done = true;
  Renderer.join();
  EXPECT_EQ(Faults.load(), 0);

  // A position set after the renderer has stopped is applied when the stream ends.
  Song.SetOutIdx(4321, false);
  Song.EndStreamRendering();
  EXPECT_EQ(Song.OutIdx.load(), 4321);
}

}  // namespace
