#pragma once
// The values behind the Analysis menu's tempo items and the average-tempo popup, and the song
// steps they run: finding the onsets again, taking the tempo map again within a new search
// range, and laying the grid again from bar one.
#include <array>
#include <cstdint>

class TBeatMapStretch;

// The tempo/barline tolerance items' tags in menu order (eighth, eighth triplet, sixteenth,
// sixteenth triplet, thirty-second, thirty-second triplet, off). A tag's tolerance is 1 / tag
// quarter notes, none for tag 0.
constexpr std::array<int32_t, 7> TempoBarQuantToleranceTags = {2, 3, 4, 6, 8, 12, 0};
constexpr int32_t DefaultTempoBarQuantToleranceTag = 6;
double TempoBarQuantToleranceOfTag(int32_t Tag);
// The tag whose tolerance equals Tolerance, or -1 when no item shows it.
int32_t TempoBarQuantToleranceTagOf(double Tolerance);

// The tempo-tracking range items' percentages in menu order: 1..10 and 15..50 in fives.
constexpr std::array<int32_t, 18> TempoTrackRangePcts = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 25, 30, 35, 40, 45, 50};
// The tracking multiplier of a percentage: 8 % gives 1.08.
double TempoTrackRangeMulOfPct(int32_t Pct);
// The first percentage whose multiplier equals Mul, or -1 when none does.
int32_t TempoTrackRangePctOf(double Mul);

// The searched tempo range never leaves these bounds, in quarter notes per minute.
constexpr double TempoRangeCeiling = 300.0;
constexpr double TempoRangeFloor = 30.0;

enum class TTempoStep { Faster, Slower, Double, Half };
// The median tempo after one of the popup's tempo items, with tracking multiplier Mul: Faster
// and Slower move the range Median / Mul .. Median x Mul by one factor Mul, Double and Half
// double or halve it; the result is held so that the range stays within 30..300.
double SteppedMedianTempo(TTempoStep Step, double Median, double Mul);

struct TTempoSearchRange {
  int32_t MinTempo;
  int32_t MaxTempo;
};
// round(Median / Mul) .. round(Median x Mul), halves to even.
TTempoSearchRange TempoSearchRange(double Median, double Mul);

// AverageTempo from the tempo map searched around MedianTempo with AvgTempo_TempoTrackRangeMul,
// then a fresh grid from bar one in the default time signature (user-set barlines are dropped,
// locked chords kept). The caller holds the analysis lock with the background analysis parked.
void RetrackTempoAndRelayGrid(TBeatMapStretch& Song);
// Finds every onset again at the song's CueDetectSensIs3dB, takes MedianTempo again (40..160)
// and then runs RetrackTempoAndRelayGrid. Same conditions.
void RedetectOnsetsAndRelayGrid(TBeatMapStretch& Song);
