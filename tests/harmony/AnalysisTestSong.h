#pragma once
// A song for the analysis tests: audio written to a real WAV file and read back by the song
// object, handed to both filter banks like the song opening does, and an even bar grid laid over
// it by hand (so that each test knows exactly where its eighths lie).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "harmony/ChordTemplates.h"
#include "harmony/FilterBank.h"
#include "support/AudioFixture.h"
#include "support/TempDir.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

constexpr int32_t TestRate = 44100;

inline double MidiFreq(int32_t Note) { return 440.0 * std::pow(2.0, (Note - 69) / 12.0); }

// A held note with its first two overtones, as an instrument plays it.
inline void AddTone(TAudioFixture& Audio, int64_t Start, int64_t Len, int32_t Note, float Amp) {
  const double F = MidiFreq(Note);
  Audio.AddNote(Start, Len, F, Amp);
  Audio.AddNote(Start, Len, 2 * F, Amp * 0.5f);
  Audio.AddNote(Start, Len, 3 * F, Amp * 0.3f);
}

class TAnalysisTestSong {
 public:
  TTempDir Dir;
  std::unique_ptr<TBeatMapStretch> Song = std::make_unique<TBeatMapStretch>();
  TFilterBank Fgnd, Bgnd;
  TAnalysisDriver Driver{Fgnd, Bgnd};

  TAnalysisTestSong() {
    InitKordStuff();  // the chord model the start routine builds
    ClearSongKey();
    ClearBarTableGlobals();
    ClearAnalysisDriverGlobals();
    ClearBackgroundAnalyzerGlobals();
  }
  ~TAnalysisTestSong() {
    Driver.SetSong(nullptr);
    ClearBarTableGlobals();
    ClearBackgroundAnalyzerGlobals();
  }

  // Writes the audio as a 16-bit WAV file, reads it as the song and hands it to both banks.
  void Load(const TAudioFixture& Audio) {
    const std::string Path = Dir.File("song.wav");
    ASSERT_TRUE(WriteAudioFile(Path, Audio));
    ASSERT_TRUE(Song->ReadAndParseInWavFile(Path));
    for (TFilterBank* Bank : {&Fgnd, &Bgnd}) {
      Bank->SetMasterParams(Song->PAudioAryMonoFloat, static_cast<int32_t>(Song->AudioAryNumSampFrames), Song->SampRate);
      Bank->SetFineTune(0.0);
    }
    Driver.SetSong(Song.get());
  }

  // NumBars bars of BarFrames frames from frame Start, NumBeats / (4 InvBeatSize) each, eighths
  // evenly spaced; analysis and chords cleared, loudness computed, the song marked ready.
  void LayBars(int32_t Start, int32_t NumBars, int32_t BarFrames, int32_t NumBeats = 4, int32_t InvBeatSize = 1) {
    const int32_t NumEighths = 8 * NumBeats / (4 * InvBeatSize);
    for (int32_t b = 0; b < NumBars; ++b) {
      TBarInfo& Bar = BarInfoAry[b];
      Bar.BarNum = b;
      Bar.NumBeats = NumBeats;
      Bar.InvBeatSize = InvBeatSize;
      Bar.NumEighths = NumEighths;
      Bar.BarDurSamps = BarFrames;
      Bar.CSFlags = 0;
      for (int32_t e = 0; e < NumEighths; ++e)
        Bar.EighthNoteSamp[e] = Start + b * BarFrames + static_cast<int32_t>(std::lround(static_cast<double>(e) * BarFrames / NumEighths));
    }
    BarInfoAryNumBars = NumBars;
    Song->BarInfoClearAll(false, true, true, false);
    Song->CalcBarInfoRMS();
    Song->ReadyToGo = true;
  }
};

// The analysis results of the bars in use: every frame and every chord field.
struct TBarResults {
  std::vector<TAnalysisFrame> Frames;
  std::vector<std::string> Chords;
  static TBarResults Take() {
    TBarResults R;
    for (int32_t b = 0; b < BarInfoAryNumBars; ++b) {
      const TBarInfo& Bar = BarInfoAry[b];
      for (int32_t e = 0; e < MaxEighthsPerBar; ++e) R.Frames.push_back(Bar.AnalysisFrame[e]);
      std::string Text = Bar.BarChordStr.Str() + "|" + Bar.HalfBarChordStr[0].Str() + "|" + Bar.HalfBarChordStr[1].Str();
      for (const TChord& C : {Bar.BarTChord, Bar.HalfBarTChord[0], Bar.HalfBarTChord[1]})
        for (uint8_t Byte : {C.NoteNum, C.ChordNum, C.SlashNum, C.PushNum, C.RestNum}) Text += "," + std::to_string(Byte);
      R.Chords.push_back(Text);
    }
    return R;
  }
  // Bit for bit, NaN flatness included.
  bool operator==(const TBarResults& O) const {
    return Chords == O.Chords && Frames.size() == O.Frames.size() &&
           std::memcmp(Frames.data(), O.Frames.data(), Frames.size() * sizeof(TAnalysisFrame)) == 0;
  }
};

inline bool EighthAnalysed(int32_t Bar, int32_t Eighth) { return BarInfoAry[Bar].AnalysisFrame[Eighth].LoudestBassNote[0] != -1; }
