#include "support/ChordSong.h"

#include <cmath>
#include <map>
#include <numbers>
#include <stdexcept>

namespace {

double MidiFreq(int32_t Note) { return 440.0 * std::pow(2.0, (Note - 69) / 12.0); }

// A plucked-then-held tone: the fundamental with two weaker harmonics, a short rise, a gentle
// decay and a short release so neighbouring chords do not click.
void AddTone(TAudioFixture& Audio, int64_t Start, int64_t Len, double Freq, float Amp) {
  const int32_t Rate = Audio.SampRate();
  const int64_t Rise = Rate / 200;
  const int64_t Release = Rate / 50;
  const double Step = 2.0 * std::numbers::pi * Freq / Rate;
  const double Decay = 1.2 / Rate;
  for (int64_t i = 0; i < Len; ++i) {
    double Gain = std::exp(-Decay * i) * 0.7 + 0.3;
    if (i < Rise) Gain *= static_cast<double>(i + 1) / Rise;
    if (i >= Len - Release) Gain *= static_cast<double>(Len - i) / Release;
    const double V = std::sin(Step * i) + 0.35 * std::sin(2 * Step * i) + 0.15 * std::sin(3 * Step * i);
    const int64_t F = Start + i;
    if (F < 0 || F >= Audio.NumFrames()) continue;
    for (int32_t c = 0; c < Audio.Channels(); ++c) Audio.At(F, c) += static_cast<float>(Amp * Gain * V);
  }
}

}  // namespace

TSongChord SongChord(const std::string& Name) {
  static const std::map<char, int32_t> Letters{{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                               {'G', 7}, {'A', 9}, {'B', 11}};
  static const std::map<std::string, std::vector<int32_t>> Types{
      {"", {0, 4, 7}}, {"m", {0, 3, 7}}, {"7", {0, 4, 7, 10}}, {"m7", {0, 3, 7, 10}}, {"maj7", {0, 4, 7, 11}}};
  if (Name.empty() || !Letters.count(Name[0])) throw std::invalid_argument("chord name: " + Name);
  int32_t Root = Letters.at(Name[0]);
  size_t Pos = 1;
  if (Pos < Name.size() && (Name[Pos] == 'b' || Name[Pos] == '#')) {
    Root = (Root + (Name[Pos] == '#' ? 1 : 11)) % 12;
    ++Pos;
  }
  const auto Type = Types.find(Name.substr(Pos));
  if (Type == Types.end()) throw std::invalid_argument("chord type: " + Name);
  return {Root, Type->second, Name};
}

int64_t ChordSongFrames(int32_t SampRate, double Tempo, int64_t FirstBarFrame, size_t NumBars) {
  const double Bar = 4.0 * 60.0 * SampRate / Tempo;
  return FirstBarFrame + static_cast<int64_t>(std::ceil(Bar * (static_cast<double>(NumBars) + 1.0)));
}

TChordSong AddChordSong(TAudioFixture& Audio, double Tempo, int64_t FirstBarFrame,
                        const std::vector<std::string>& Progression, bool DownbeatOnly) {
  TChordSong Song;
  Song.Tempo = Tempo;
  Song.FirstBarFrame = FirstBarFrame;
  const double Quarter = 60.0 * Audio.SampRate() / Tempo;
  Song.BarFrames = 4.0 * Quarter;
  auto BeatFrame = [&](size_t Bar, double Beat) {
    return FirstBarFrame + static_cast<int64_t>(std::llround((static_cast<double>(Bar) * 4.0 + Beat) * Quarter));
  };
  for (size_t b = 0; b < Progression.size(); ++b) {
    const TSongChord Chord = SongChord(Progression[b]);
    const int64_t Start = BeatFrame(b, 0);
    const int64_t Len = BeatFrame(b + 1, 0) - Start;
    Song.BarStarts.push_back(Start);
    Song.Chords.push_back(Chord);

    // Bass: the root in octave 2.
    if (DownbeatOnly) {
      AddTone(Audio, Start, Len, MidiFreq(36 + Chord.Root), 0.30f);
    } else {
      for (double Beat : {0.0, 2.0}) {
        const int64_t S = BeatFrame(b, Beat);
        AddTone(Audio, S, BeatFrame(b, Beat + 2.0) - S, MidiFreq(36 + Chord.Root), 0.30f);
      }
    }
    // The chord over the whole bar around middle C.
    for (int32_t I : Chord.Intervals) AddTone(Audio, Start, Len, MidiFreq(60 + Chord.Root + I), 0.09f);
    // Drums.
    for (int e = 0; e < 8; ++e) {
      const int64_t F = BeatFrame(b, e * 0.5);
      Audio.AddBurst(F, TBurstKind::HiHat, 0.05f);
      if (e == 0) Audio.AddBurst(F, TBurstKind::Kick, 0.55f);
      if (e == 4 && !DownbeatOnly) Audio.AddBurst(F, TBurstKind::Kick, 0.35f);
      if (e == 2 || e == 6) Audio.AddBurst(F, TBurstKind::Snare, 0.18f);
    }
  }
  return Song;
}
