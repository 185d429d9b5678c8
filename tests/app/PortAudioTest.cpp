// The playback path against the real audio library. On ALSA's null device, which takes frames as
// fast as they are made, the library starts, a stream opens for a song, its callback renders the
// song on the library's own thread, and pause, stop and closing bring everything down again. On
// an output that plays in real time (scripts/test starts a JACK server with its dummy driver for
// it and runs those tests alone, at two rates), the audible frame advances at the song's own rate
// and is the frame the output is playing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JackListener.h"
#include "app/AudioOutput.h"
#include "app/Playback.h"
#include "platform/MessageBoxes.h"
#include "support/RecordingBoxes.h"
#include "support/TempDir.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/SongTestSupport.h"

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

// Frames of a stereo sawtooth, so that they differ, its right channel the left one upside down.
std::vector<int16_t> StereoSawtooth(int32_t Frames) {
  std::vector<int16_t> Samples;
  for (int32_t F = 0; F < Frames; ++F) {
    Samples.push_back(static_cast<int16_t>(F % 2000 - 1000));
    Samples.push_back(static_cast<int16_t>(1000 - F % 2000));
  }
  return Samples;
}

// The real audio library with recording message boxes, from clean playback globals; a failed
// check leaves no stream rendering a freed song behind.
class TRealLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetMessageBoxes(&Boxes);
    ClearAudioOutputGlobals();
    ClearPlaybackGlobals();
  }
  void TearDown() override {
    if (Song) StopCommand(Song.get(), Window);
    StopAudioLibrary();
    ClearPlaybackGlobals();
    Platform::SetMessageBoxes(nullptr);
  }
  // Starts the library and opens the default output for a stereo song of Seconds seconds.
  void StartWithSong(int32_t Rate, int32_t Seconds) { StartWithSong(Rate, StereoSawtooth(Rate * Seconds)); }
  void StartWithSong(int32_t Rate, const std::vector<int16_t>& Interleaved) {
    // Written to a file and read the way the program reads one.
    auto Read = SongTest::ReadShortSong(Dir, 2, Interleaved, Rate, "song.wav");
    // A song whose file was not written or read is not kept: no stream is to render it.
    ASSERT_FALSE(HasFailure()) << "the song was not written or read";
    Song = std::move(Read);
    StartAudioLibrary();
    ASSERT_TRUE(PA_Is_Initted) << FirstText();
    ASSERT_TRUE(OpenOutputStreamForSong(*Song)) << FirstText();
  }
  std::string FirstText() const { return Boxes.Texts.empty() ? "" : Boxes.Texts[0]; }

  TTempDir Dir;
  TRecordingBoxes Boxes;
  TNoWindow Window;
  std::unique_ptr<TBeatMapStretch> Song;
};

class PortAudioNullDeviceTest : public TRealLibraryTest {
 protected:
  // The test suite's script points ALSA at a null default device; run on its own, the test
  // does the same so it never needs a sound card, and leaves the environment as it was.
  void SetUp() override {
    TRealLibraryTest::SetUp();
    if (std::getenv("ALSA_CONFIG_PATH")) return;
    const std::string Conf = Dir.File("asound.conf");
    std::ofstream Out(Conf);
    if (std::ifstream("/usr/share/alsa/alsa.conf")) Out << "</usr/share/alsa/alsa.conf>\n";
    Out << "pcm.!default { type null }\n";
    Out.close();
    setenv("ALSA_CONFIG_PATH", Conf.c_str(), 1);
    SetConfig = true;
  }
  void TearDown() override {
    TRealLibraryTest::TearDown();
    if (SetConfig) unsetenv("ALSA_CONFIG_PATH");
  }
  bool SetConfig = false;
};

// On the JACK server scripts/test starts, whose rate the songs take: the plugin offers only the
// server's rate.
class PortAudioRealTimeTest : public TRealLibraryTest {
 protected:
  void SetUp() override {
    TRealLibraryTest::SetUp();
    ASSERT_TRUE(Listener.Ok()) << Listener.Error();
    Rate = static_cast<int32_t>(Listener.Rate());
  }
  TJackListener Listener;
  int32_t Rate = 0;
};

TEST_F(PortAudioNullDeviceTest, StreamOpensPlaysTheSongOnItsOwnThreadAndShutsDown) {
  constexpr int32_t Rate = 44100;
  // Long enough that a stalled machine does not reach its end before the checks below.
  ASSERT_NO_FATAL_FAILURE(StartWithSong(Rate, 10));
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
  EXPECT_TRUE(Boxes.Texts.empty()) << FirstText();
}

// The audible frame with the wall-clock time it was read at. A reading the scheduler interrupted
// for more than a millisecond is taken again, so that a busy machine does not blur the time.
struct TAudibleReading {
  std::chrono::steady_clock::time_point Time;
  int32_t Frame = 0;
};
TAudibleReading ReadAudibleFrame(const TBeatMapStretch& Song) {
  for (int Try = 0;; ++Try) {
    const auto Before = std::chrono::steady_clock::now();
    const int32_t Frame = CalcRTSampLoc(Song);
    const auto After = std::chrono::steady_clock::now();
    if (After - Before < std::chrono::milliseconds(1) || Try == 100) return {Before + (After - Before) / 2, Frame};
  }
}

// Frames the audible frame advanced per second between two readings, over the song's rate.
double RateBetween(const TAudibleReading& From, const TAudibleReading& To, int32_t SongRate) {
  const double Seconds = std::chrono::duration<double>(To.Time - From.Time).count();
  return (To.Frame - From.Frame) / (Seconds * SongRate);
}

// Needs the default output to play in real time, as scripts/test arranges; on an output that
// takes frames as fast as they come (ALSA's null device), or on a stream opened at another rate
// than the song's, the frame runs off and the test fails.
TEST_F(PortAudioRealTimeTest, TheAudibleFrameAdvancesAtTheSongsOwnRate) {
  // Room for the start, the settling and the measured stretch, with the end well after them.
  ASSERT_NO_FATAL_FAILURE(StartWithSong(Rate, 12));
  StopCommand(Song.get(), Window);
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(PlayState.load(), 2);

  // A sound server may hold the first buffers back before it plays them; what the audible frame
  // reads meanwhile is not its rate. Measure once a second of the song has been handed over and
  // a second more has passed.
  ASSERT_TRUE(Eventually([&] { return Song->OutIdx.load() >= Rate; }));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // Twenty quarter-second stretches over five seconds. On a busy machine the callback can be kept
  // waiting past what the stream holds; the server then plays silence, and the stretch that
  // holds such a gap shows the gap, not the rate. The median stands for the rate.
  constexpr int Stretches = 20;
  std::vector<TAudibleReading> Readings{ReadAudibleFrame(*Song)};
  std::vector<double> Ratios;
  for (int I = 1; I <= Stretches; ++I) {
    std::this_thread::sleep_until(Readings.front().Time + I * std::chrono::milliseconds(250));
    Readings.push_back(ReadAudibleFrame(*Song));
    Ratios.push_back(RateBetween(Readings[I - 1], Readings[I], Rate));
  }
  std::printf("audible frames per second over the song's rate, each quarter second:");
  for (double R : Ratios) std::printf(" %.3f", R);
  std::sort(Ratios.begin(), Ratios.end());
  const double Ratio = (Ratios[Stretches / 2 - 1] + Ratios[Stretches / 2]) / 2;
  std::printf("; median %.4f\n", Ratio);
  EXPECT_NEAR(Ratio, 1.0, 0.05);
  // Still playing, inside the song: its end did not hold the frame back.
  EXPECT_EQ(PlayState.load(), 2);
  EXPECT_LT(Readings.back().Frame, Song->AudioAryNumSampFrames);

  StopCommand(Song.get(), Window);
  StopAudioLibrary();
  EXPECT_TRUE(Boxes.Texts.empty()) << FirstText();
}

// The audible frame with the server's frame time it was read at, taken again when the scheduler
// interrupted the reading for more than a millisecond.
struct TServerTimedReading {
  jack_nframes_t At = 0;
  int32_t Frame = 0;
};
TServerTimedReading ReadAudibleFrameAt(const TBeatMapStretch& Song, const TJackListener& Listener) {
  const jack_nframes_t Slack = Listener.Rate() / 1000;
  for (int Try = 0;; ++Try) {
    const jack_nframes_t Before = Listener.FrameTime();
    const int32_t Frame = CalcRTSampLoc(Song);
    const jack_nframes_t After = Listener.FrameTime();
    if (After - Before <= Slack || Try == 100) return {Before + (After - Before) / 2, Frame};
  }
}

// The song names each of its frames in its samples, and a client of the test's own takes in what
// the stream sends to the server's playback ports. ALSA's jack plugin moves its device position
// past a period when the server takes that period in, at the start of a cycle, so the frame at its
// position is the first the server takes in at the next cycle; PortAudio's output latency (about
// three periods here) runs to that frame, and the server's own output latency lies beyond what any
// stream reports. So at every reading the audible frame is the frame the server takes in a period
// later, less how far into its cycle the callback ran: within one period. The latency is taken
// off, and what is played out is the song.
TEST_F(PortAudioRealTimeTest, TheAudibleFrameIsTheFrameTheServerTakesIn) {
  ASSERT_NO_FATAL_FAILURE(StartWithSong(Rate, FrameCodeSamples(Rate * 8)));
  // The opening's Stop puts the song at its first measure; until then it plays silence.
  StopCommand(Song.get(), Window);
  PlayCommand(Song.get(), false, Window);
  ASSERT_EQ(PlayState.load(), 2);
  ASSERT_TRUE(Listener.ListenToThisProcessesPlayback()) << "no port of this process feeds the server's playback";
  // Past the start, where a sound server may hold the first buffers back.
  ASSERT_TRUE(Eventually([&] { return Song->OutIdx.load() >= Rate; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  constexpr int NumReadings = 40;
  std::vector<TServerTimedReading> Readings;
  for (int I = 0; I < NumReadings; ++I) {
    Readings.push_back(ReadAudibleFrameAt(*Song, Listener));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  const jack_nframes_t Period = Listener.PeriodFrames();
  // Until the server has taken in the period after the last reading's.
  const jack_nframes_t LastTaken = Readings.back().At + Period;
  ASSERT_TRUE(Eventually([&] {
    const std::vector<TJackListener::TPeriod> Ran = Listener.Periods();
    return !Ran.empty() && static_cast<int32_t>(Ran.back().Start - LastTaken) > 0;
  }));
  EXPECT_EQ(PlayState.load(), 2);
  StopCommand(Song.get(), Window);

  const std::vector<TJackListener::TPeriod> Ran = Listener.Periods();
  std::vector<int32_t> Off;
  for (const TServerTimedReading& R : Readings)
    if (const std::optional<int32_t> Taken = TJackListener::FrameTakenAt(Ran, R.At + Period))
      Off.push_back(R.Frame - *Taken);
  std::printf("audible frame less the frame the server takes in a period of %u frames later:", Period);
  for (int32_t O : Off) std::printf(" %d", O);
  std::printf("\n");
  // A busy machine can keep the callback waiting past what the stream holds; the server then
  // plays silence, and readings meanwhile find no frame of the song.
  EXPECT_GE(Off.size(), NumReadings * 3 / 4u) << "the song was not played out";
  const auto Within = std::count_if(Off.begin(), Off.end(),
                                    [&](int32_t O) { return std::abs(O) <= static_cast<int32_t>(Period); });
  EXPECT_GE(Within, NumReadings * 3 / 4) << "the audible frame is not the frame played out";
  EXPECT_TRUE(Boxes.Texts.empty()) << FirstText();
}

}  // namespace
