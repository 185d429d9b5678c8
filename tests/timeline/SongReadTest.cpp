// Reading audio files into the song object: formats, channel layouts, the mono float copy, and
// every way a file can be refused.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/MessageBoxes.h"
#include "support/AudioFixture.h"
#include "support/RecordingBoxes.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

class SongReadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Platform::SetMessageBoxes(&Boxes);
    ClearBarTableGlobals();
  }
  void TearDown() override { Platform::SetMessageBoxes(nullptr); }

  // A song object that still holds nothing of a failed read.
  static void ExpectNoAudio(const TBeatMapStretch& Song) {
    EXPECT_FALSE(Song.InWavFileSuccessfullyParsed);
    EXPECT_FALSE(Song.InWavFileIsOpen);
    EXPECT_EQ(Song.PAudioAryLeft, nullptr);
    EXPECT_EQ(Song.PAudioAryRight, nullptr);
    EXPECT_EQ(Song.PAudioAryMonoFloat, nullptr);
  }

  TTempDir Dir;
  TRecordingBoxes Boxes;
};

std::vector<int16_t> Ramp(size_t Count, int Step, int Offset) {
  std::vector<int16_t> Out(Count);
  for (size_t i = 0; i < Count; ++i) Out[i] = static_cast<int16_t>((static_cast<int>(i) * Step + Offset) % 30000 - 15000);
  return Out;
}

TEST_F(SongReadTest, MonoFileFillsLeftChannelAndFloatCopy) {
  const std::vector<int16_t> Samples = {0, 1, -1, 32767, -32768, 12345, -54, 7};
  const std::string Path = Dir.File("mono.wav");
  ASSERT_TRUE(WriteShortAudioFile(Path, 22050, 1, Samples));

  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  EXPECT_TRUE(Song.InWavFileSuccessfullyParsed);
  EXPECT_FALSE(Song.InWavFileIsOpen);
  EXPECT_EQ(Song.InWavFileName, Path);
  EXPECT_EQ(Song.NChannels, 1u);
  EXPECT_FALSE(Song.IsStereo);
  EXPECT_EQ(Song.SampRate, 22050);
  EXPECT_EQ(Song.SampSizeBytes, 2u);
  EXPECT_EQ(Song.SampFrameSizeBytes, 2u);
  EXPECT_EQ(Song.AudioAryNumSampFrames, Samples.size());
  EXPECT_EQ(Song.AudioAryNumBytes, Samples.size() * 2);
  EXPECT_EQ(Song.InWavFileDataSize, static_cast<int64_t>(Samples.size() * 2));
  EXPECT_EQ(Song.PAudioAryRight, nullptr);
  EXPECT_EQ(Song.MaxXFadeNumSamples, 220);  // round(220.5), ties to even
  EXPECT_DOUBLE_EQ(Song.MaxXFadeInc, 1.0 / 220);
  for (size_t i = 0; i < Samples.size(); ++i) {
    EXPECT_EQ(Song.PAudioAryLeft[i], Samples[i]) << i;
    EXPECT_EQ(Song.PAudioAryMonoFloat[i], static_cast<float>(Samples[i] / 32768.0)) << i;
  }
}

TEST_F(SongReadTest, StereoFileIsSplitAndMixedWithFloorHalving) {
  // Frames (left, right); the mix is (left + right) >> 1 with sign, so (1, 0) gives 0 and
  // (-1, 0) gives -1.
  const std::vector<std::pair<int16_t, int16_t>> Frames = {
      {1, 0}, {-1, 0}, {32767, 32767}, {-32768, -32768}, {1000, -3000}, {-7, 2}};
  std::vector<int16_t> Interleaved;
  for (auto [L, R] : Frames) {
    Interleaved.push_back(L);
    Interleaved.push_back(R);
  }
  const std::string Path = Dir.File("stereo.wav");
  ASSERT_TRUE(WriteShortAudioFile(Path, 44100, 2, Interleaved));

  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  EXPECT_TRUE(Song.IsStereo);
  EXPECT_EQ(Song.NChannels, 2u);
  EXPECT_EQ(Song.SampFrameSizeBytes, 4u);
  EXPECT_EQ(Song.AudioAryNumBytes, Frames.size() * 2);
  EXPECT_EQ(Song.InWavFileDataSize, static_cast<int64_t>(Frames.size() * 4));
  ASSERT_NE(Song.PAudioAryRight, nullptr);
  for (size_t i = 0; i < Frames.size(); ++i) {
    const auto [L, R] = Frames[i];
    EXPECT_EQ(Song.PAudioAryLeft[i], L) << i;
    EXPECT_EQ(Song.PAudioAryRight[i], R) << i;
    EXPECT_EQ(Song.PAudioAryMonoFloat[i], static_cast<float>(((L + R) >> 1) / 32768.0)) << i;
  }
}

TEST_F(SongReadTest, EveryFormatArrivesAsTheSame16BitSamples) {
  struct TCase {
    const char* Name;
    int Format;
  };
  const TCase Cases[] = {
      {"pcm16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16}, {"pcm24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
      {"pcm32.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_32}, {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT},
      {"double.wav", SF_FORMAT_WAV | SF_FORMAT_DOUBLE}, {"song.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
      {"song.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16}, {"song24.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24},
  };
  for (int Channels : {1, 2}) {
    TAudioFixture Audio(48000, Channels, 4800);
    Audio.AddSine(0, 4800, 440.0, 0.5f, 0);
    if (Channels == 2) Audio.AddSine(0, 4800, 660.0, 0.25f, 1);
    double Peak = 0;
    for (float x : Audio.Samples()) Peak = std::max(Peak, std::fabs(static_cast<double>(x)));
    for (const TCase& C : Cases) {
      SCOPED_TRACE(std::string(C.Name) + " channels " + std::to_string(Channels));
      const std::string Path = Dir.File(std::to_string(Channels) + C.Name);
      ASSERT_TRUE(WriteAudioFile(Path, Audio, C.Format));
      TBeatMapStretch Song;
      ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
      ASSERT_EQ(Song.AudioAryNumSampFrames, 4800u);
      EXPECT_EQ(Song.SampRate, 48000);
      EXPECT_EQ(Song.IsStereo, Channels == 2);
      // Floating-point files are scaled by the library so that their peak reaches full scale;
      // the integer formats hold the 16-bit values to within their own rounding.
      const int Sub = C.Format & SF_FORMAT_SUBMASK;
      const bool IsFloat = Sub == SF_FORMAT_FLOAT || Sub == SF_FORMAT_DOUBLE;
      const auto Expected = [&](int64_t f, int32_t Ch) {
        return IsFloat ? Audio.At(f, Ch) / Peak * 32767.0 : static_cast<double>(FixtureSampleToShort(Audio.At(f, Ch)));
      };
      for (int64_t f = 0; f < 4800; f += 7) {
        EXPECT_NEAR(Song.PAudioAryLeft[f], Expected(f, 0), 2) << f;
        if (Channels == 2) {
          EXPECT_NEAR(Song.PAudioAryRight[f], Expected(f, 1), 2) << f;
        }
      }
    }
  }
}

TEST_F(SongReadTest, LongerStereoSongKeepsBothChannelsApart) {
  const size_t N = 30000;
  const std::vector<int16_t> Left = Ramp(N, 3, 0), Right = Ramp(N, 7, 5000);
  std::vector<int16_t> Interleaved;
  for (size_t i = 0; i < N; ++i) {
    Interleaved.push_back(Left[i]);
    Interleaved.push_back(Right[i]);
  }
  const std::string Path = Dir.File("long.wav");
  ASSERT_TRUE(WriteShortAudioFile(Path, 44100, 2, Interleaved));
  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  for (size_t i = 0; i < N; ++i) {
    ASSERT_EQ(Song.PAudioAryLeft[i], Left[i]) << i;
    ASSERT_EQ(Song.PAudioAryRight[i], Right[i]) << i;
    ASSERT_EQ(Song.PAudioAryMonoFloat[i], static_cast<float>(((Left[i] + Right[i]) >> 1) / 32768.0)) << i;
  }
}

TEST_F(SongReadTest, SuccessfulReadSetsTheSongDefaults) {
  SetDefaultTimeSig(7, 8);
  TAudioFixture Audio(44100, 1, 44100);
  Audio.AddClick(10000, 0.5f, 200);
  const std::string Path = Dir.File("defaults.wav");
  ASSERT_TRUE(WriteAudioFile(Path, Audio));
  TBeatMapStretch Song;
  EXPECT_EQ(DefaultTimeSigNumerator, 4);  // creation already resets the time signature
  SetDefaultTimeSig(7, 8);
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  EXPECT_TRUE(Song.CueDetectSensIs3dB);
  EXPECT_DOUBLE_EQ(Song.TempoBarQuantTolerance, 1.0 / 6.0);
  EXPECT_FALSE(Song.ReadyToGo);
  EXPECT_EQ(Song.OutIdx, 0);
  EXPECT_EQ(DefaultTimeSigNumerator, 4);
  EXPECT_EQ(DefaultTimeSigDenominator, 4);
  EXPECT_EQ(DefaultInvBeatSize, 1);
  EXPECT_DOUBLE_EQ(DefaultBeatSize, 1.0);
  EXPECT_DOUBLE_EQ(DefaultBarSizeInQuarterNotes, 4.0);
  // The broadband onsets are found as part of the read.
  EXPECT_TRUE(Song.InWavFileCueSuccessfullyParsed);
  ASSERT_EQ(Song.InWavFileNumCues, 2);
  EXPECT_EQ(Song.PCueAry[0].Band, CUE_BAND_WAVSTART);
  EXPECT_EQ(Song.PCueAry[1].SampIdx, 10000 - 441);
}

TEST_F(SongReadTest, ReadReportsItsFourStepsThenTheBroadbandDetector) {
  TAudioFixture Audio(44100, 1, 4410);
  const std::string Path = Dir.File("progress.wav");
  ASSERT_TRUE(WriteAudioFile(Path, Audio));
  TRecordingProgress2Level Progress;
  TProgress2LevelInstall Install(Progress);
  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));

  using C = TProgressCall;
  const std::string Det = "Finding Broadband Audio Beats\r\n";
  const std::vector<C> Expected = {
      {C::Open2, "Loading Audio File...", 4}, {C::Update2, "", 1}, {C::Update2, "", 2}, {C::Update2, "", 3},
      {C::Update2, "", 4}, {C::Close2, "", 1},
      {C::Open2, Det + "Calculating Peak Envelopes", 5}, {C::Caption2, Det + "Finding Audio Beats", 0},
      {C::Update2, "", 1}, {C::Caption2, Det + "Pruning Audio Beats", 0}, {C::Update2, "", 2},
      {C::Update2, "", 3}, {C::Caption2, Det + "Finalizing BeatMap", 0}, {C::Update2, "", 4},
      {C::Close2, "", 1},
      {C::Close2, "", 1},  // the closing of every read; row 2 is already closed here
  };
  EXPECT_EQ(Progress.Calls, Expected);
}

TEST_F(SongReadTest, ZeroFrameFileIsAcceptedWithTheStartMarkerOnly) {
  const std::string Path = Dir.File("empty.wav");
  ASSERT_TRUE(WriteShortAudioFile(Path, 44100, 2, {}));
  TBeatMapStretch Song;
  ASSERT_TRUE(Song.ReadAndParseInWavFile(Path));
  EXPECT_EQ(Song.AudioAryNumSampFrames, 0u);
  EXPECT_NE(Song.PAudioAryLeft, nullptr);
  ASSERT_EQ(Song.InWavFileNumCues, 1);
  EXPECT_EQ(Song.PCueAry[0].Band, CUE_BAND_WAVSTART);
  EXPECT_EQ(Song.PCueAry[0].SampIdx, 0);
}

TEST_F(SongReadTest, FileTheLibraryCannotOpenShowsItsErrorText) {
  const std::string Missing = Dir.File("missing.wav");
  const std::string Garbage = Dir.File("garbage.wav");
  const std::string Empty = Dir.File("empty-bytes.wav");
  {
    std::ofstream Out(Garbage, std::ios::binary);
    Out << "RIFF this is not a wave file at all, only some text bytes";
  }
  { std::ofstream Out(Empty, std::ios::binary); }
  for (const std::string& Path : {Missing, Garbage, Empty}) {
    SCOPED_TRACE(Path);
    Boxes.Texts.clear();
    TBeatMapStretch Song;
    EXPECT_FALSE(Song.ReadAndParseInWavFile(Path));
    ExpectNoAudio(Song);
    EXPECT_EQ(Song.InWavFileName, Path);
    ASSERT_EQ(Boxes.Texts.size(), 1u);
    const std::string Prefix = "File Open of " + Path + " failed with error: ";
    EXPECT_EQ(Boxes.Texts[0].substr(0, Prefix.size()), Prefix);
    EXPECT_GT(Boxes.Texts[0].size(), Prefix.size());  // the library's own text follows
  }
}

TEST_F(SongReadTest, FailedReadClosesRowTwoAndFreesTheBuffers) {
  TRecordingProgress2Level Progress;
  TProgress2LevelInstall Install(Progress);
  TBeatMapStretch Song;
  EXPECT_FALSE(Song.ReadAndParseInWavFile(Dir.File("missing.wav")));
  ExpectNoAudio(Song);
  ASSERT_FALSE(Progress.Calls.empty());
  EXPECT_EQ(Progress.Calls.front().Kind, TProgressCall::Open2);
  EXPECT_EQ(Progress.Calls.back().Kind, TProgressCall::Close2);
}

TEST_F(SongReadTest, FileDeliveringFewerFramesThanAnnouncedFailsSilently) {
  // FLAC announces its frame count up front; noise does not compress, so the cut-off file
  // really lacks most of its frames.
  TAudioFixture Audio(44100, 1, 20000);
  uint32_t Seed = 1;
  for (int64_t f = 0; f < Audio.NumFrames(); ++f) {
    Seed = Seed * 1664525u + 1013904223u;
    Audio.At(f, 0) = static_cast<float>(static_cast<int16_t>(Seed >> 16) / 40000.0);
  }
  const std::string Path = Dir.File("cut.flac");
  ASSERT_TRUE(WriteAudioFile(Path, Audio, SF_FORMAT_FLAC | SF_FORMAT_PCM_16));
  std::filesystem::resize_file(Path, 8000);

  TBeatMapStretch Song;
  EXPECT_FALSE(Song.ReadAndParseInWavFile(Path));
  ExpectNoAudio(Song);
  EXPECT_TRUE(Boxes.Texts.empty());
}

TEST_F(SongReadTest, FilesTheSongCannotHoldAreRefused) {
  struct TCase {
    const char* Name;
    int32_t SampRate;
    int32_t Channels;
  };
  // More than two channels are refused rather than squeezed into two buffers; rates below
  // 100 Hz leave no frame for the 10 ms crossfade; rates above 1 MHz overflow the frame windows.
  const TCase Cases[] = {
      {"three-channels.wav", 44100, 3}, {"six-channels.wav", 48000, 6}, {"rate-50.wav", 50, 1},
      {"rate-99.wav", 99, 2}, {"rate-2M.wav", 2000000, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = Dir.File(C.Name);
    TAudioFixture Audio(C.SampRate, C.Channels, 2000);
    Audio.AddSine(0, 2000, 5.0, 0.5f);
    ASSERT_TRUE(WriteAudioFile(Path, Audio));
    TBeatMapStretch Song;
    EXPECT_FALSE(Song.ReadAndParseInWavFile(Path));
    ExpectNoAudio(Song);
  }
  // The lowest rate that still works.
  const std::string Path = Dir.File("rate-100.wav");
  TAudioFixture Audio(100, 1, 2000);
  ASSERT_TRUE(WriteAudioFile(Path, Audio));
  TBeatMapStretch Song;
  EXPECT_TRUE(Song.ReadAndParseInWavFile(Path));
  EXPECT_EQ(Song.MaxXFadeNumSamples, 1);
}

// A wave header whose data chunk announces DataBytes, with the file made that long as a sparse
// file, so the library believes the length without the test writing gigabytes.
void WriteSparseWav(const std::string& Path, uint16_t Channels, uint32_t DataBytes) {
  auto Put32 = [](std::ofstream& Out, uint32_t V) {
    for (int i = 0; i < 4; ++i) Out.put(static_cast<char>((V >> (8 * i)) & 0xFF));
  };
  auto Put16 = [](std::ofstream& Out, uint16_t V) {
    Out.put(static_cast<char>(V & 0xFF));
    Out.put(static_cast<char>(V >> 8));
  };
  {
    std::ofstream Out(Path, std::ios::binary);
    Out.write("RIFF", 4);
    Put32(Out, DataBytes + 36);
    Out.write("WAVEfmt ", 8);
    Put32(Out, 16);
    Put16(Out, 1);  // PCM
    Put16(Out, Channels);
    Put32(Out, 44100);
    Put32(Out, 44100u * 2u * Channels);
    Put16(Out, static_cast<uint16_t>(2 * Channels));
    Put16(Out, 16);
    Out.write("data", 4);
    Put32(Out, DataBytes);
  }
  std::filesystem::resize_file(Path, 44 + static_cast<uintmax_t>(DataBytes));
}

TEST_F(SongReadTest, SongTooLongForTheBuffersIsRefusedBeforeAllocating) {
  // 0xFFFFFFF0 bytes of stereo data are 1073741820 frames: four bytes a frame would wrap the
  // 32-bit buffer sizes to almost nothing before a full-length read.
  for (uint16_t Channels : {uint16_t{1}, uint16_t{2}}) {
    SCOPED_TRACE(Channels);
    const std::string Path = Dir.File("huge" + std::to_string(Channels) + ".wav");
    WriteSparseWav(Path, Channels, 0xFFFFFFF0u);
    SF_INFO Info{};
    SNDFILE* Probe = sf_open(Path.c_str(), SFM_READ, &Info);
    ASSERT_NE(Probe, nullptr) << sf_strerror(nullptr);
    ASSERT_GT(Info.frames, INT32_MAX / 4);
    sf_close(Probe);

    TBeatMapStretch Song;
    EXPECT_FALSE(Song.ReadAndParseInWavFile(Path));
    ExpectNoAudio(Song);
    EXPECT_TRUE(Boxes.Texts.empty());
  }
}

}  // namespace
