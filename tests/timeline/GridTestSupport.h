#pragma once
// A song object built in memory for the bar-grid tests: a known frame count, sample rate, mono
// audio and onset list, without reading a file; plus helpers that lay synthetic grids into the
// bar table, check the grid's invariants and take a snapshot of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace GridTest {

constexpr int32_t Rate = 44100;
constexpr int32_t Bar120 = 88200;  // a 4/4 bar at 120 quarter notes per minute
constexpr int32_t Eighth120 = 11025;

// A song of NumFrames frames at Rate whose mono audio is all Level, with only the song-start
// onset at frame 0 (so bar fitting keeps every proposed length) and an average tempo of 120.
inline std::unique_ptr<TBeatMapStretch> MakeSong(uint32_t NumFrames, float Level = 0.0f,
                                                 int32_t SampRate = Rate) {
  ClearBarTableGlobals();
  ClearTempoGlobals();
  AverageTempo = 120.0;
  auto Song = std::make_unique<TBeatMapStretch>();
  Song->SampRate = SampRate;
  Song->SampsPerMinute = SampRate * 60.0;
  Song->SampsPerMs = SampRate * 0.001;
  Song->AudioAryNumSampFrames = NumFrames;
  Song->PAudioAryMonoFloat = static_cast<float*>(std::calloc(NumFrames ? NumFrames : 1, sizeof(float)));
  for (uint32_t I = 0; I < NumFrames; ++I) Song->PAudioAryMonoFloat[I] = Level;
  Song->PCueAry = static_cast<TCue*>(std::calloc(1, sizeof(TCue)));
  Song->PCueAry[0].SampIdx = 0;
  Song->PCueAry[0].Band = CUE_BAND_WAVSTART;
  Song->PCueAry[0].PeakAmp = 32767;
  Song->InWavFileNumCues = 1;
  return Song;
}

// Replaces the song's onsets (the song-start marker stays first).
inline void SetCues(TBeatMapStretch& Song, const std::vector<TCue>& Cues) {
  std::free(Song.PCueAry);
  Song.PCueAry = static_cast<TCue*>(std::calloc(Cues.size() + 1, sizeof(TCue)));
  Song.PCueAry[0].Band = CUE_BAND_WAVSTART;
  Song.PCueAry[0].PeakAmp = 32767;
  for (size_t I = 0; I < Cues.size(); ++I) Song.PCueAry[I + 1] = Cues[I];
  Song.InWavFileNumCues = static_cast<int32_t>(Cues.size() + 1);
}

// Lays bars with the given starts into the table, each with NumEighths evenly spaced eighths,
// the last ending at EndOfLast; bar Bar1Idx becomes bar one and the others are numbered from it.
inline void LayBars(TBeatMapStretch& Song, const std::vector<int32_t>& Starts, int32_t EndOfLast,
                    int32_t Bar1Idx = 0, int32_t NumEighths = 8) {
  const int32_t Count = static_cast<int32_t>(Starts.size());
  for (int32_t B = 0; B < Count; ++B) {
    TBarInfo& Bar = BarInfoAry[B];
    Bar.BarNum = B - Bar1Idx;
    Bar.NumBeats = NumEighths / 2;
    Bar.NumEighths = NumEighths;
    Bar.InvBeatSize = 1;
    const int32_t End = B + 1 < Count ? Starts[B + 1] : EndOfLast;
    Bar.BarDurSamps = End - Starts[B];
    for (int32_t E = 0; E < NumEighths; ++E) {
      Bar.EighthNoteSamp[E] = Starts[B] + static_cast<int32_t>(static_cast<int64_t>(Bar.BarDurSamps) * E / NumEighths);
    }
    Bar.IsGBL = false;
  }
  BarInfoAryNumBars = Count;
  Song.UpdateBar1IdxAndBar1Samp(Bar1Idx);
}

// Count bars of equal length Len from frame 0.
inline void LayEvenBars(TBeatMapStretch& Song, int32_t Count, int32_t Len, int32_t Bar1Idx = 0) {
  std::vector<int32_t> Starts;
  for (int32_t B = 0; B < Count; ++B) Starts.push_back(B * Len);
  LayBars(Song, Starts, Count * Len, Bar1Idx);
}

// Marks every eighth of a bar as analysed with a recognisable value.
inline void MarkAnalysed(int32_t BarIdx, int32_t Note = 60) {
  for (TAnalysisFrame& F : BarInfoAry[BarIdx].AnalysisFrame) {
    for (int I = 0; I < 2; ++I) {
      F.LoudestBassNote[I] = Note;
      F.LoudestBassNoteVel[I] = 100;
    }
    for (int I = 0; I < 8; ++I) {
      F.LoudestChordNote[I] = Note;
      F.LoudestChordNoteVel[I] = 100;
    }
    F.RMS = 0.25;
  }
}

inline bool EighthAnalysed(int32_t BarIdx, int32_t E) {
  return BarInfoAry[BarIdx].AnalysisFrame[E].LoudestBassNote[0] != -1;
}

inline int64_t EndOf(int32_t BarIdx) {
  return static_cast<int64_t>(BarInfoAry[BarIdx].EighthNoteSamp[0]) + BarInfoAry[BarIdx].BarDurSamps;
}

// What every grid the program lays out must satisfy: a bounded number of bars, each with its
// eighths in order inside the audio, bars in order and following each other (within the frame a
// rounded running position can leave; merging bars adds their gaps up, hence GapTolerance), and
// exactly one bar numbered 0 that is bar one, every other bar numbered from it.
inline void ExpectSoundGrid(const TBeatMapStretch& Song, double GapTolerance = 1.0) {
  const int64_t LastFrame = Song.AudioAryNumSampFrames > 0 ? Song.AudioAryNumSampFrames - 1 : 0;
  ASSERT_GE(BarInfoAryNumBars, 1);
  ASSERT_LE(BarInfoAryNumBars, MaxBarsInUse);
  int Bar0Count = 0;
  for (int32_t B = 0; B < BarInfoAryNumBars; ++B) {
    const TBarInfo& Bar = BarInfoAry[B];
    SCOPED_TRACE(testing::Message() << "bar " << B);
    ASSERT_GE(Bar.NumEighths, 2);
    ASSERT_LE(Bar.NumEighths, 12);
    for (int32_t E = 0; E < Bar.NumEighths; ++E) {
      EXPECT_GE(Bar.EighthNoteSamp[E], 0);
      EXPECT_LE(Bar.EighthNoteSamp[E], LastFrame);
      if (E > 0) {
        EXPECT_GE(Bar.EighthNoteSamp[E], Bar.EighthNoteSamp[E - 1]);
      }
    }
    EXPECT_GE(Bar.BarDurSamps, 0);
    if (B + 1 < BarInfoAryNumBars) {
      EXPECT_NEAR(static_cast<double>(EndOf(B)), BarInfoAry[B + 1].EighthNoteSamp[0], GapTolerance);
      EXPECT_GE(BarInfoAry[B + 1].EighthNoteSamp[0], Bar.EighthNoteSamp[0]);
    }
    EXPECT_EQ(Bar.BarNum, B - QVL_Bar1_BarIdx);
    if (Bar.BarNum == 0) ++Bar0Count;
    EXPECT_EQ((Bar.CSFlags & CSF_Bar1) != 0, B == QVL_Bar1_BarIdx);
  }
  EXPECT_EQ(Bar0Count, 1);
  EXPECT_EQ(QVL_Bar1Samp, BarInfoAry[QVL_Bar1_BarIdx].EighthNoteSamp[0]);
  EXPECT_EQ(BarInfoAry[0].EighthNoteSamp[0], 0);
}

// A bar as the user sees it and the host is sent it.
struct TBarSeen {
  int32_t Start, Length, NumEighths, NumBeats, InvBeatSize, BarNum;
  bool IsGBL;
  std::vector<int32_t> Eighths;  // the eighths in use
  bool operator==(const TBarSeen&) const = default;
};

inline std::ostream& operator<<(std::ostream& Out, const TBarSeen& B) {
  Out << "start " << B.Start << " length " << B.Length << " meter " << B.NumBeats << "/" << 4 * B.InvBeatSize
      << " eighths " << B.NumEighths << " number " << B.BarNum << (B.IsGBL ? " set" : "") << " at";
  for (int32_t E : B.Eighths) Out << " " << E;
  return Out;
}

// The grid of the bar table as it stands, with bar one and the default time signature.
struct TGridSeen {
  std::vector<TBarSeen> Bars;
  int32_t Bar1Idx = QVL_Bar1_BarIdx, Bar1Samp = QVL_Bar1Samp;
  int32_t TSNumerator = DefaultTimeSigNumerator, TSDenominator = DefaultTimeSigDenominator;
  TGridSeen() {
    for (int32_t I = 0; I < BarInfoAryNumBars; ++I) {
      const TBarInfo& B = BarInfoAry[I];
      Bars.push_back({B.EighthNoteSamp[0], B.BarDurSamps, B.NumEighths, B.NumBeats, B.InvBeatSize, B.BarNum, B.IsGBL,
                      std::vector<int32_t>(B.EighthNoteSamp, B.EighthNoteSamp + B.NumEighths)});
    }
  }
};

// Got is the grid Want was, naming the first bars that differ.
inline void ExpectSameGrid(const TGridSeen& Want, const TGridSeen& Got) {
  EXPECT_EQ(Got.Bars.size(), Want.Bars.size());
  int Differences = 0;
  for (size_t I = 0; I < std::min(Want.Bars.size(), Got.Bars.size()) && Differences < 3; ++I) {
    if (Got.Bars[I] == Want.Bars[I]) continue;
    ++Differences;
    ADD_FAILURE() << "bar " << I << " was " << Want.Bars[I] << "\n is " << Got.Bars[I];
  }
  EXPECT_EQ(Got.Bar1Idx, Want.Bar1Idx);
  EXPECT_EQ(Got.Bar1Samp, Want.Bar1Samp);
  EXPECT_EQ(Got.TSNumerator, Want.TSNumerator);
  EXPECT_EQ(Got.TSDenominator, Want.TSDenominator);
}

// The whole bar table byte for byte, bar one, the song's loudness figures and its average tempo:
// what a grid operation leaves behind, to show that one changed nothing or that two ways of
// laying a grid end alike.
struct TGridSnapshot {
  std::vector<unsigned char> Table;
  int32_t NumBars, Bar1Idx, Bar1Samp;
  double SongLoudness, MaxLoudness, InvMaxLoudness, Tempo;
  TGridSnapshot()
      : Table(reinterpret_cast<const unsigned char*>(BarInfoAry),
              reinterpret_cast<const unsigned char*>(BarInfoAry) + sizeof(TBarInfoAry)),
        NumBars(BarInfoAryNumBars), Bar1Idx(QVL_Bar1_BarIdx), Bar1Samp(QVL_Bar1Samp), SongLoudness(SongRMS),
        MaxLoudness(MaxRMS), InvMaxLoudness(InvMaxRMS), Tempo(AverageTempo) {}
  bool operator==(const TGridSnapshot&) const = default;
};

}  // namespace GridTest
