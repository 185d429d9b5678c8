// Reading the audio file into the song object.
#include <sndfile.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/SampleConversion.h"
#include "platform/MessageBoxes.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

// Every buffer size is a frame count times at most 4 bytes, and positions are signed 32-bit
// frame numbers; longer songs are refused before anything is allocated.
constexpr sf_count_t MaxSongFrames = INT32_MAX / 4;

// Below 100 frames per second the 10 ms crossfade has no frame and the envelope's release
// step would overshoot; above 1 MHz a minute of frames no longer fits the 32-bit windows the
// tempo and bar fitting search with.
constexpr int MinSampRate = 100;
constexpr int MaxSampRate = 1000000;

struct TSndFileCloser {
  void operator()(SNDFILE* File) const { sf_close(File); }
};

// calloc that gives a block even for an empty song, so "no block" always means failure.
template <typename T>
T* AllocZeroed(size_t Count) {
  return static_cast<T*>(std::calloc(Count ? Count : 1, sizeof(T)));
}

}  // namespace

bool TBeatMapStretch::ReadAndParseInWavFile(const std::string& TheFileName) {
  IProgress2Level& Progress = Progress2LevelForm();
  InWavFileIsOpen = false;
  Progress.OpenProgress2(PS(15408), 4, false);

  FreeBandCueLists();
  LoNumCues = 0;
  MidNumCues = 0;
  HiNumCues = 0;
  InWavFileSuccessfullyParsed = false;
  InWavFileCueSuccessfullyParsed = false;
  InWavFileName = TheFileName;

  SF_INFO Info{};
  SNDFILE* File = sf_open(InWavFileName.c_str(), SFM_READ, &Info);
  if (!File) {
    const std::string Text = PS(15467) + " " + TheFileName + " " + PS(15468) + " " + sf_strerror(nullptr);
    Platform::MessageBoxes().ShowOk(Text, PS(15317));
  } else {
    std::unique_ptr<SNDFILE, TSndFileCloser> FileGuard(File);
    InWavFileIsOpen = true;
    Progress.UpdateProgress2(true, 1);
    const bool Ok = ReadOpenAudioFile(File, Info);
    FileGuard.reset();
    InWavFileIsOpen = false;
    if (Ok) {
      Progress.UpdateProgress2(true, 4);
      Progress.CloseProgress2(true);
      CalcPCueAry();
      SetOutIdx(0.0, false);
      SetDefaultTimeSig(4, 4);
      InWavFileSuccessfullyParsed = true;
    }
  }

  Progress.CloseProgress2(true);
  if (!InWavFileSuccessfullyParsed) FreeAudioBuffers();
  return InWavFileSuccessfullyParsed;
}

bool TBeatMapStretch::ReadOpenAudioFile(sf_private_tag* File, const SF_INFO& Info) {
  // Only one or two channels fit the song's buffers; a library that cannot tell the length
  // (SF_COUNT_MAX or a negative count) gets the same refusal as an overlong song.
  if (Info.channels < 1 || Info.channels > 2) return false;
  if (Info.frames < 0 || Info.frames > MaxSongFrames) return false;
  if (Info.samplerate < MinSampRate || Info.samplerate > MaxSampRate) return false;

  const auto Frames = static_cast<uint32_t>(Info.frames);
  NChannels = static_cast<uint32_t>(Info.channels);
  IsStereo = NChannels == 2;
  SampRate = Info.samplerate;
  SampSizeBytes = 2;
  SampFrameSizeBytes = NChannels * 2;
  AudioAryNumSampFrames = Frames;
  InWavFileDataSize = static_cast<int64_t>(SampFrameSizeBytes) * Info.frames;
  AudioAryNumBytes = Frames * 2;

  MaxXFadeNumSamples = CheckedRoundToInt32(SampRate * 0.01);
  MaxXFadeInc = 1.0 / MaxXFadeNumSamples;

  FreeAudioBuffers();
  PAudioAryLeft = AllocZeroed<int16_t>(static_cast<size_t>(Frames) * NChannels);
  if (IsStereo) PAudioAryRight = AllocZeroed<int16_t>(Frames);
  PAudioAryMonoFloat = AllocZeroed<float>(Frames);
  if (!PAudioAryLeft || (IsStereo && !PAudioAryRight) || !PAudioAryMonoFloat) return false;
  Progress2LevelForm().UpdateProgress2(true, 2);

  const int SubFormat = Info.format & SF_FORMAT_SUBMASK;
  if (SubFormat == SF_FORMAT_FLOAT || SubFormat == SF_FORMAT_DOUBLE)
    sf_command(File, SFC_SET_SCALE_FLOAT_INT_READ, nullptr, SF_TRUE);

  if (sf_readf_short(File, PAudioAryLeft, Frames) != static_cast<sf_count_t>(Frames)) return false;

  uint32_t NumBytes = Frames * SampFrameSizeBytes;
  if (IsStereo) {
    // The mono mix is formed in the front half of the float block and widened in place.
    auto* MonoShort = reinterpret_cast<int16_t*>(PAudioAryMonoFloat);
    StereoToMonoShort(PAudioAryLeft, MonoShort, NumBytes);
    ShortToFloat(MonoShort, PAudioAryMonoFloat, NumBytes);
  } else {
    ShortToFloat(PAudioAryLeft, PAudioAryMonoFloat, NumBytes);
  }
  KillDenormalNanInfInFloatBuf(PAudioAryMonoFloat, Frames * 4u);
  Progress2LevelForm().UpdateProgress2(true, 3);

  if (IsStereo) {
    uint32_t SplitBytes = Frames * 4u;
    InterleavedStereoShortToSplitStereoShort(PAudioAryLeft, PAudioAryLeft, PAudioAryRight, SplitBytes);
    if (auto* Shrunk = static_cast<int16_t*>(std::realloc(PAudioAryLeft, (Frames ? Frames : 1) * sizeof(int16_t))))
      PAudioAryLeft = Shrunk;
  }
  CueDetectSensIs3dB = true;
  TempoBarQuantTolerance = 1.0 / 6.0;
  return true;
}
