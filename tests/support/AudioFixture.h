#pragma once
// Audio built in memory for tests and benchmarks (clicks, tone bursts that each sit in one of
// the onset bands, sines, whole drum patterns) and written to real files with libsndfile.
#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

// Drum-like tone bursts, each well inside one onset band: Kick below 200 Hz, Snare between
// 200 Hz and 2 kHz, HiHat above 2 kHz. A burst rises in 2 ms and decays exponentially.
enum class TBurstKind { Kick, Snare, HiHat };

struct TBurstShape {
  double Freq;       // Hz
  double DecayMs;    // time constant of the decay
  double LengthMs;   // the burst ends (with a 5 ms fade) after this long
};
TBurstShape BurstShapeOf(TBurstKind Kind);

class TAudioFixture {
 public:
  TAudioFixture(int32_t SampRate, int32_t Channels, int64_t NumFrames);

  int32_t SampRate() const { return SampRate_; }
  int32_t Channels() const { return Channels_; }
  int64_t NumFrames() const { return NumFrames_; }
  double Seconds() const { return static_cast<double>(NumFrames_) / SampRate_; }

  // Normalised sample (full scale -1..1) of one channel.
  float& At(int64_t Frame, int32_t Channel) { return Samples_[Frame * Channels_ + Channel]; }
  float At(int64_t Frame, int32_t Channel) const { return Samples_[Frame * Channels_ + Channel]; }
  const std::vector<float>& Samples() const { return Samples_; }

  // Channel -1 means every channel. Everything adds to what is there; frames past the end are
  // dropped.
  void AddClick(int64_t Frame, float Amp, int32_t LenFrames = 1, int32_t Channel = -1);
  void AddSine(int64_t StartFrame, int64_t LenFrames, double Freq, float Amp, int32_t Channel = -1);
  void AddBurst(int64_t Frame, TBurstKind Kind, float Amp, int32_t Channel = -1);
  // A held tone at Freq from StartFrame for LenFrames: 1 ms rise, 10 ms fall at its end.
  void AddNote(int64_t StartFrame, int64_t LenFrames, double Freq, float Amp, int32_t Channel = -1);

 private:
  void Add(int64_t Frame, int32_t Channel, double Value);
  int32_t SampRate_;
  int32_t Channels_;
  int64_t NumFrames_;
  std::vector<float> Samples_;
};

// Writes the fixture. 16-bit and 8-bit PCM are written as exact 16-bit values (full scale
// 32768, clipped); float formats as the floats themselves. False when libsndfile refuses.
bool WriteAudioFile(const std::string& Path, const TAudioFixture& Audio,
                    int Format = SF_FORMAT_WAV | SF_FORMAT_PCM_16);
// Writes interleaved 16-bit samples exactly as given.
bool WriteShortAudioFile(const std::string& Path, int32_t SampRate, int32_t Channels,
                         const std::vector<int16_t>& Interleaved, int Format = SF_FORMAT_WAV | SF_FORMAT_PCM_16);
// The value the fixture's sample becomes in a 16-bit file.
int16_t FixtureSampleToShort(float Sample);

// A 4/4 drum pattern: at every bar's first beat a kick over a held bass note (the accent, the
// only low or broadband onset of the bar), a snare on beats 2 and 4, a hi-hat on every eighth.
// An optional pickup of snares on the last two eighths before the first bar. Like a player,
// the snares and hi-hats are up to 2 ms off the beat (the same for every call); the accents sit
// exactly on their frames.
struct TDrumSong {
  double Tempo = 0;                  // quarter notes per minute
  int64_t FirstBarFrame = 0;         // the first beat of the first whole bar
  double QuarterFrames = 0;          // frames per quarter note
  std::vector<int64_t> BarFrames;    // first beat of every bar
  std::vector<int64_t> PickupFrames; // the pickup's snares
};
TDrumSong AddDrumSong(TAudioFixture& Audio, double Tempo, int64_t FirstBarFrame, int32_t NumBars,
                      bool WithPickup);
