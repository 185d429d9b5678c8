#pragma once
// A small generated arrangement with a known tempo, bar grid and chord per bar: drums (kick on
// the first and third beat, snare on the second and fourth, hi-hats on the eighths), a bass on
// each chord's root (on the first and third beat) and the chord itself as held tones with a few
// harmonics. Used by the demo
// song and by end-to-end tests that check the named chords.
#include <cstdint>
#include <string>
#include <vector>

#include "support/AudioFixture.h"

struct TSongChord {
  int32_t Root;                    // pitch class, 0 = C
  std::vector<int32_t> Intervals;  // semitones above the root, e.g. {0, 4, 7}
  std::string Name;                // the chord's text, e.g. "Am"
};

// Common chords by name: "C", "Am", "G7", "Fmaj7", "Dm", "E7" ... (roots C..B with optional
// "b"/"#", then "", "m", "7", "m7", "maj7").
TSongChord SongChord(const std::string& Name);

struct TChordSong {
  double Tempo = 0;                // quarter notes per minute
  int64_t FirstBarFrame = 0;       // first beat of the first bar
  double BarFrames = 0;            // frames per 4/4 bar
  std::vector<int64_t> BarStarts;  // first beat of every bar
  std::vector<TSongChord> Chords;  // the chord of every bar
};

// Frames needed for the song with a lead-in and one bar of ring-out.
int64_t ChordSongFrames(int32_t SampRate, double Tempo, int64_t FirstBarFrame, size_t NumBars);

// With DownbeatOnly the kick and the bass play on each bar's first beat only, as in a song
// whose bar one an onset detector can tell from its third beat.
TChordSong AddChordSong(TAudioFixture& Audio, double Tempo, int64_t FirstBarFrame,
                        const std::vector<std::string>& Progression, bool DownbeatOnly = false);
