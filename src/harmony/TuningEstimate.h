#pragma once
// Tuning estimation: how many cents (-100..+100) a song is sharp or flat, judged from one bar.
// The filter bank's fine tuning is swept over 201 one-cent steps; for every eighth of the bar and
// every octave band the loudest note is noted at each step. A note that stays the loudest over a
// range of tunings is centred where the bank's notes meet the recording's, so the centre of that
// range is the band's tuning. Outlying centres are dropped and the rest averaged; the number of
// centres that agree gives the confidence 0..4.
#include <cstdint>

#include "timeline/BarInfo.h"

class TFilterBank;

constexpr int32_t TuningNumCentsSteps = 201;  // step c stands for a fine tuning of c - 100 cents
constexpr int32_t TuningCentsStepOffset = 100;
constexpr int32_t TuningNumBands = 4;         // band b: MIDI notes 28 + 12b .. 39 + 12b
constexpr int32_t TuningBandLoNote = 28;
constexpr int32_t TuningNumCenters = TuningNumBands * MaxEighthsPerBar;
// A band's most frequent loudest note must be the loudest in at least this many steps.
constexpr int32_t TuningMinNoteCount = 50;
// Centres further apart than this (in cents steps) are trimmed.
constexpr double TuningMaxCenterSpread = 16.0;
constexpr uint16_t StrEstimatingTuning = 15423;  // "Estimating Tuning"

struct TTuningResult {
  int32_t Cents = 0;
  int32_t Confidence = 0;  // 0 very poor .. 4 excellent
  bool operator==(const TTuningResult&) const = default;
};

// The working tables of one estimate.
struct TTuningTables {
  // Loudest note of band b in eighth e at cents step c; -1 where nothing was measured.
  int32_t TmpLoudestOctNoteAry[TuningNumCentsSteps][TuningNumBands][MaxEighthsPerBar];
  // The most frequent loudest note of each (band, eighth), -1 for none.
  int32_t MedianNoteAry[TuningNumBands][MaxEighthsPerBar];
  // First and last cents step at which that note was the loudest, -1 for none.
  int32_t LoNoteLim[TuningNumBands][MaxEighthsPerBar];
  int32_t HiNoteLim[TuningNumBands][MaxEighthsPerBar];
  // Centre of each (band, eighth) range in cents steps, at [b * 12 + e]; -1.0 for none.
  double CenterPitch[TuningNumCenters];

  // No note measured anywhere, no medians, limits or centres.
  void Clear();
};

// Phase 1: sweeps Bank's fine tuning over the 201 steps for each eighth of the bar (E = its
// eighth count, at most 12) and records each band's loudest note. The measuring stops at the
// first eighth whose start or end lies at or beyond NumFrames; an eighth that does not end after
// it starts is skipped. Reports through ProgressForm(), already opened with E x 10 steps: one
// step per 20 cents steps, counted across eighths, without processing window messages.
// Bank's fine tuning is left at the last step; the caller puts the song's tuning back. Helper
// threads (ThreadCount, 0 = one per core, 1 = the calling thread alone) share the steps with
// banks of their own set up like Bank; the results do not depend on their number.
void MeasureBarTuning(TFilterBank& Bank, const TBarInfo& Bar, int64_t NumFrames, int32_t ThreadCount,
                      TTuningTables& Tables);

// Phases 2 to 4 over the first NumEighths eighths: each (band, eighth)'s most frequent loudest
// note (the lowest on a tie; none below TuningMinNoteCount), the first and last step at which it
// was the loudest, and the centre of that range.
void FindTuningCenters(TTuningTables& Tables, int32_t NumEighths);

// Phase 5: drops outlying centres while they spread over more than TuningMaxCenterSpread steps,
// keeping the flatter set, and turns the mean of the rest into cents and a confidence graded by
// how many centres remain against the bar's eighth count. Entries below 0 are no centre.
TTuningResult SelectTuning(const double (&CenterPitch)[TuningNumCenters], int32_t NumEighths);

// The whole estimate of one bar in use, with the one-level progress window opened ("Estimating
// Tuning", E x 10 steps, no Cancel) and closed around it. The window opens before the analysis
// lock is taken (opening it processes window messages); the lock is then held over the sweep,
// and Bank's fine tuning is put back as it was before the lock is released.
TTuningResult EstimateBarTuning(TFilterBank& Bank, const TBarInfo& Bar, int64_t NumFrames, int32_t ThreadCount = 0);
