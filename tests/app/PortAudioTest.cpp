// The playback path against the real audio library on ALSA's null device: the library starts,
// a stream opens for a song, its callback renders the song on the library's own thread, and
// pause, stop and closing bring everything down again.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AudioOutput.h"
#include "app/Playback.h"
#include "platform/MessageBoxes.h"
#include "support/AudioFixture.h"
#include "support/RecordingBoxes.h"
#include "support/TempDir.h"
#include "timeline/BeatMapStretch.h"

namespace {

class TNoWindow final : public IPlaybackWindow {
 public:
  void SetPlayButtonCaption(int32_t) override {}
  void UpdateOnscreenPlaybackPos(int32_t) override {}
  void ProcessPendingMessages() override {}
};

// Polls until Ready holds; false when it never did within a generous bound.
template <typename F>
bool Eventually(F Ready) {
  for (int I = 0; I < 1000; ++I) {
    if (Ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return Ready();
}

TEST(PortAudioNullDeviceTest, StreamOpensPlaysTheSongOnItsOwnThreadAndShutsDown) {
  TTempDir Dir;
  // The test suite's script points ALSA at a null default device; run on its own, the test
  // does the same so it never needs a sound card.
  if (!std::getenv("ALSA_CONFIG_PATH")) {
    const std::string Conf = Dir.File("asound.conf");
    std::ofstream Out(Conf);
    if (std::ifstream("/usr/share/alsa/alsa.conf")) Out << "</usr/share/alsa/alsa.conf>\n";
    Out << "pcm.!default { type null }\n";
    Out.close();
    setenv("ALSA_CONFIG_PATH", Conf.c_str(), 1);
  }
  TRecordingBoxes Boxes;
  Platform::SetMessageBoxes(&Boxes);
  ClearAudioOutputGlobals();
  ClearPlaybackGlobals();

  constexpr int32_t Rate = 44100;
  std::vector<int16_t> Samples;
  // Long enough that a stalled machine does not reach its end before the checks below.
  for (int32_t F = 0; F < Rate * 10; ++F) {
    Samples.push_back(static_cast<int16_t>(F % 2000 - 1000));
    Samples.push_back(static_cast<int16_t>(1000 - F % 2000));
  }
  const std::string Path = Dir.File("song.wav");
  ASSERT_TRUE(WriteShortAudioFile(Path, Rate, 2, Samples));
  auto Song = std::make_unique<TBeatMapStretch>();
  ASSERT_TRUE(Song->ReadAndParseInWavFile(Path));

  TNoWindow Window;
  StartAudioLibrary();
  ASSERT_TRUE(PA_Is_Initted) << (Boxes.Texts.empty() ? "" : Boxes.Texts[0]);
  ASSERT_TRUE(OpenOutputStreamForSong(*Song)) << (Boxes.Texts.empty() ? "" : Boxes.Texts[0]);
  ASSERT_NE(FPaStreamP, nullptr);
  EXPECT_EQ(SampFrameSizeBytes.load(), 4u);
  StopCommand(Song.get(), Window);
  EXPECT_EQ(Song->OutIdx.load(), 0);

  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(PlayState.load(), 2);
  // The library's thread fills buffers: the song's position moves on by itself.
  EXPECT_TRUE(Eventually([&] { return PA_Is_Streaming.load() && Song->OutIdx.load() > 2 * Rate; }));
  // The audible frame follows the library's stream clock and its record of the buffers: past
  // the first second once two have been rendered (far above the start it never reads before),
  // and further on a moment later.
  const int32_t Heard = CalcRTSampLoc(*Song);
  EXPECT_GT(Heard, Rate);
  EXPECT_TRUE(Eventually([&] { return CalcRTSampLoc(*Song) > Heard; }));

  PlayCommand(Song.get(), false, Window);  // pause
  EXPECT_EQ(PlayState.load(), 1);
  EXPECT_FALSE(PA_Is_Streaming.load());
  // Paused at the frame heard last (the song's last frame once that was passed), not back at
  // the start.
  const int32_t Paused = Song->OutIdx.load();
  EXPECT_EQ(InitialOutIdx, Paused);
  EXPECT_GE(Paused, std::min<int64_t>(Heard, Song->AudioAryNumSampFrames - 1));
  // Nothing renders while paused.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(Song->OutIdx.load(), Paused);

  PlayCommand(Song.get(), false, Window);  // resume
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_TRUE(Eventually([&] { return PA_Is_Streaming.load(); }));
  StopCommand(Song.get(), Window);
  EXPECT_EQ(PlayState.load(), 0);
  EXPECT_EQ(Song->OutIdx.load(), 0);

  StopAudioLibrary();
  EXPECT_FALSE(PA_Is_Initted);
  EXPECT_EQ(FPaStreamP, nullptr);
  EXPECT_TRUE(Boxes.Texts.empty()) << Boxes.Texts[0];
  ClearPlaybackGlobals();
  Platform::SetMessageBoxes(nullptr);
}

}  // namespace
