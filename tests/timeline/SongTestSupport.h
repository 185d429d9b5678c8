#pragma once
// Song objects for the onset, tempo and bar-fitting tests: read from real files written in a
// temporary folder, or given a hand-made onset list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace SongTest {

inline TCue MakeCue(int32_t SampIdx, int16_t Band = CUE_BAND_FULLRANGE, int16_t PeakAmp = 1000,
                    double Tempo = 0.0) {
  TCue Cue{};
  Cue.SampIdx = SampIdx;
  Cue.Band = Band;
  Cue.PeakAmp = PeakAmp;
  Cue.Tempo = Tempo;
  return Cue;
}

// A heap list as the song object owns them.
inline PCueAr MakeCueList(const std::vector<TCue>& Cues) {
  auto* List = static_cast<PCueAr>(std::calloc(Cues.empty() ? 1 : Cues.size(), sizeof(TCue)));
  for (size_t i = 0; i < Cues.size(); ++i) List[i] = Cues[i];
  return List;
}

inline void SetSongCues(TBeatMapStretch& Song, const std::vector<TCue>& Cues) {
  std::free(Song.PCueAry);
  Song.PCueAry = MakeCueList(Cues);
  Song.InWavFileNumCues = static_cast<int32_t>(Cues.size());
}

inline std::vector<TCue> SongCues(const TBeatMapStretch& Song) {
  if (!Song.PCueAry) return {};
  return {Song.PCueAry, Song.PCueAry + Song.InWavFileNumCues};
}

inline std::vector<int32_t> CuePositions(const TBeatMapStretch& Song) {
  std::vector<int32_t> Out;
  for (const TCue& C : SongCues(Song)) Out.push_back(C.SampIdx);
  return Out;
}

// Writes the interleaved samples to a wave file in Dir and reads it into a fresh song object.
inline std::unique_ptr<TBeatMapStretch> ReadShortSong(const TTempDir& Dir, int32_t Channels,
                                                      const std::vector<int16_t>& Interleaved, int32_t SampRate,
                                                      const std::string& Name) {
  const std::string Path = Dir.File(Name);
  EXPECT_TRUE(WriteShortAudioFile(Path, SampRate, Channels, Interleaved));
  auto Song = std::make_unique<TBeatMapStretch>();
  EXPECT_TRUE(Song->ReadAndParseInWavFile(Path));
  return Song;
}

inline std::unique_ptr<TBeatMapStretch> ReadMonoSong(const TTempDir& Dir, const std::vector<int16_t>& Samples,
                                                     int32_t SampRate = 44100, const std::string& Name = "song.wav") {
  return ReadShortSong(Dir, 1, Samples, SampRate, Name);
}

// A stereo song of two channels of equal length.
inline std::unique_ptr<TBeatMapStretch> ReadStereoSong(const TTempDir& Dir, const std::vector<int16_t>& Left,
                                                       const std::vector<int16_t>& Right, int32_t SampRate = 44100,
                                                       const std::string& Name = "song.wav") {
  EXPECT_EQ(Left.size(), Right.size());
  std::vector<int16_t> Interleaved;
  for (size_t i = 0; i < Left.size() && i < Right.size(); ++i) {
    Interleaved.push_back(Left[i]);
    Interleaved.push_back(Right[i]);
  }
  return ReadShortSong(Dir, 2, Interleaved, SampRate, Name);
}

inline std::unique_ptr<TBeatMapStretch> ReadSong(const TTempDir& Dir, const TAudioFixture& Audio,
                                                 const std::string& Name = "song.wav") {
  const std::string Path = Dir.File(Name);
  EXPECT_TRUE(WriteAudioFile(Path, Audio));
  auto Song = std::make_unique<TBeatMapStretch>();
  EXPECT_TRUE(Song->ReadAndParseInWavFile(Path));
  return Song;
}

// Silence, then Level from frame From to the end.
inline std::vector<int16_t> StepSamples(size_t NumFrames, size_t From, int16_t Level) {
  std::vector<int16_t> Out(NumFrames, 0);
  for (size_t i = From; i < NumFrames; ++i) Out[i] = Level;
  return Out;
}

// A song object with no audio read but a frame count and rate, for hand-made onset lists.
inline std::unique_ptr<TBeatMapStretch> MakeListSong(uint32_t NumFrames, const std::vector<TCue>& Cues,
                                                     int32_t SampRate = 44100) {
  auto Song = std::make_unique<TBeatMapStretch>();
  Song->SampRate = SampRate;
  Song->AudioAryNumSampFrames = NumFrames;
  Song->TempoBarQuantTolerance = 1.0 / 6.0;
  SetSongCues(*Song, Cues);
  return Song;
}

}  // namespace SongTest
