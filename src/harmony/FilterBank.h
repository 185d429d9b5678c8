#pragma once
// The note filter bank: how loud every MIDI note of a range is in one stretch of the song's mono
// audio. Each note gets a one-semitone band-pass around its fine-tuned frequency over the
// Hamming-windowed stretch, and the Goertzel power of the filter output at that frequency.
//
// An instance is not thread-safe; each thread that analyses uses its own bank. The song's audio
// is not owned and must outlive every Calculate that may read it.
#include <cstdint>
#include <memory>

#include "common/SampleConversion.h"

constexpr int32_t FilterBankNumNotes = 128;
// Bandwidth of one semitone.
constexpr double FilterBankQ = 17.31516;
// The exponent of the harmonic scaling: ten decimal threes, not the exact third.
constexpr double HarmScalingExponent = 0.3333333333;
// The standard note range every caller measures.
constexpr int32_t AnalysisLoMidiNote = 28;
constexpr int32_t AnalysisHiMidiNote = 75;

class TFilterBank {
 public:
  // Create: 44100 Hz, no audio, fine tuning 0, harmonic scaling on.
  TFilterBank();
  ~TFilterBank();
  TFilterBank(const TFilterBank&) = delete;
  TFilterBank& operator=(const TFilterBank&) = delete;

  // Back to no audio (without freeing anything), fine tuning 0, harmonic scaling on.
  void InitToDefaults();
  // Stores the tuning and recomputes every note's frequency and filter.
  void SetFineTune(double NewFineTuneCents);
  // The song's mono audio (-1..1), its frame count and sample rate.
  void SetMasterParams(PHugeFloatBuf NewPMasterAudioAryMono, int32_t NewNumMasterSampFrames, int32_t NewSampRate);
  // Measures notes LoMidiNote..HiMidiNote over frames SrcStartSampFrame ..
  // SrcStartSampFrame + NumFramesToProc - 1 into RawLevelAry and SpectralFlatness. Without audio,
  // with an empty stretch, a stretch outside the audio or a note range outside 0..127, nothing
  // is computed and the previous results stay; the result tells whether the stretch was measured.
  bool Calculate(int32_t SrcStartSampFrame, int32_t NumFramesToProc, int32_t LoMidiNote, int32_t HiMidiNote);

  PHugeFloatBuf PMasterAudioAryMono = nullptr;
  int32_t NumMasterSampFrames = 0;
  int32_t SampRate = 44100;
  // Scratch: the windowed copy of the stretch, LastAudioSizeInFrames floats; it only grows.
  // The band-pass output never needs a buffer of its own: it goes straight into the Goertzel
  // recurrence.
  std::unique_ptr<float[]> PTmpSrcAudioAry;
  int32_t LastAudioSizeInFrames = 0;
  // Harmonic scaling; written by the Analysis menu on both banks, under the analysis lock.
  bool HarmScaling = true;
  // The routine that filters the notes side by side: the widest this processor runs, or the
  // plain one. Both give the same levels bit for bit; tests run each.
  enum class TNotePassRoutine : uint8_t { Widest, Plain };
  TNotePassRoutine NotePassRoutine = TNotePassRoutine::Widest;

  double RawLevelAry[FilterBankNumNotes] = {};
  // Working copy for the per-eighth analysis; the bank itself never writes it.
  double ProcLevelAry[FilterBankNumNotes] = {};
  double MidiFreqAry[FilterBankNumNotes] = {};
  double FineTuneCents = 0.0;
  double SpectralFlatness = 0.0;

 private:
  // The band-pass coefficients of each note at the current tuning and sample rate, exactly as
  // the biquad's SetFilter computes them (divided by A0). The feed-forward x[n-1] term of a
  // band-pass is zero and is left out.
  double BPB0[FilterBankNumNotes] = {};
  double BPB2[FilterBankNumNotes] = {};
  double BPA1[FilterBankNumNotes] = {};
  double BPA2[FilterBankNumNotes] = {};
  void CalcNoteFilters();
  // Filters the windowed stretch once per note of Lo..Hi and stores each note's Goertzel power.
  void MeasureNotePowers(int32_t N, int32_t Lo, int32_t Hi, double* Power) const;
};
