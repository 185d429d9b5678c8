#pragma once
// The eighth and bar analysis: turns the audio of each eighth into the loudest bass and chord
// notes with their velocities, and names a bar's chords once its eighths are done. The main
// window owns one driver together with the song object and the two filter banks; the results
// land in the bar table (BarInfoAry).
//
// Two threads analyse: the user-interface thread with FilterBankFgnd (AnalyzeBar,
// FullAnalyzeSong) and the background worker with FilterBankBgnd (AnalyzeEighth). Both write
// frames and run the chord recognition, whose work record is global, so every eighth analysed
// and every chord naming runs under AnalysisLock. The lock is re-entrant because a command that
// holds it may repaint, and a repaint analyses the visible bars.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "timeline/BarInfo.h"

class TBeatMapStretch;
class TFilterBank;

// The analysis lock. The user-interface thread holds it around each eighth it analyses, each
// chord naming, every change of the bar table, of analysis frames or chords, every replacement
// of the song object, every hand-over of audio to the banks and every change of their tuning or
// harmonic scaling. Nothing may wait for the background worker while holding it.
extern std::recursive_mutex AnalysisLock;

// True while FullAnalyzeSong runs; the background worker does no step meanwhile.
extern std::atomic<bool> InFullAnalyze;

// Puts this module's globals back to their program-start state.
void ClearAnalysisDriverGlobals();

// The highest note counted as bass by default (C#4).
constexpr int32_t DefaultBassSplitNote = 49;

// The settings of the Analysis menu that shape an eighth's notes.
struct TEighthSettings {
  int32_t BassSplitNote;  // highest note counted as bass
  bool DeClam;            // soften the quieter of two adjacent chord semitones
  bool AttenuateBassHarmonics;
};

constexpr int NumChordSlots = 8;

// The notes of one eighth from a bank's levels (notes 28..75 of RawLevelAry): the loudest bass
// note (28..BassSplitNote) and the loudest one below it, and the eight loudest chord notes above
// the split after de-clamming and bass-harmonic attenuation (worked in ProcLevelAry), loudest
// first. The loudest of all gets velocity RmsMul rounded, every other note its share of that by
// level. Writes the note and velocity slots of Frame only.
void PickEighthNotes(const double* RawLevelAry, double* ProcLevelAry, const TEighthSettings& Settings,
                     double RmsMul, TAnalysisFrame& Frame);

// True when the bar's chords are to be named after its analysis: its whole-bar text is empty,
// or its whole-bar chord is locked (and so keeps its text through every clear) while an
// unlocked half-bar text the naming fills is still empty.
bool BarNeedsChordNames(const TBarInfo& Bar);

class TAnalysisDriver {
 public:
  TAnalysisDriver(TFilterBank& FilterBankFgnd, TFilterBank& FilterBankBgnd);
  ~TAnalysisDriver();
  TAnalysisDriver(const TAnalysisDriver&) = delete;
  TAnalysisDriver& operator=(const TAnalysisDriver&) = delete;

  // The song analysed; nullptr while none is loaded. The main window sets it under the analysis
  // lock whenever it replaces or frees the song object.
  void SetSong(TBeatMapStretch* Song);
  TBeatMapStretch* Song() const { return BeatMapStretch.load(std::memory_order_acquire); }

  TFilterBank& FilterBankFgnd;
  TFilterBank& FilterBankBgnd;

  // Analysis settings; changed only under the analysis lock, with the worker parked.
  int32_t BassSplitNote = DefaultBassSplitNote;  // highest bass note, 40..52 from the menu
  bool DeClam = true;
  bool AttenuateBassHarmonics = true;
  // Harmonic scaling lives in the banks; this sets it on both.
  void SetHarmScaling(bool On);

  // Threads FullAnalyzeSong spreads the eighths over, each with a filter bank of its own;
  // 0 means one per core, 1 analyses on the calling thread alone. The results do not depend on it.
  int32_t FullAnalyzeThreadCount = 0;

  // Analyses eighth EighthIdx of bar BarIdx with FilterBankBgnd (BackgroundAnalyze) or
  // FilterBankFgnd, unless it is analysed already, lies past the bar's eighths or reaches the end
  // of the audio; names the bar's chords after its last eighth when they are still needed.
  void AnalyzeEighth(int32_t BarIdx, int32_t EighthIdx, bool BackgroundAnalyze);
  // Analyses every eighth of the bar not analysed yet, stopping at the first that reaches the end
  // of the audio, then names the bar's chords when they are still needed.
  void AnalyzeBar(int32_t BarIdx, bool BackgroundAnalyze);
  // AnalyzeBar for every bar in use, on FullAnalyzeThreadCount threads, under the one-level
  // progress window (one step per bar). The window opens before the analysis lock is taken
  // (opening it processes window messages); the lock is then held over the whole run. The caller
  // shows the hourglass around it.
  void FullAnalyzeSong();
  // Runs the bar chord recognition for one bar.
  void GetChordNamesForBarNum(int32_t BarIdx);

 private:
  std::atomic<TBeatMapStretch*> BeatMapStretch{nullptr};
  // The helper threads' banks of FullAnalyzeSong, kept between runs.
  std::vector<std::unique_ptr<TFilterBank>> HelperBanks;

  bool SongIsReady() const;
  void FullAnalyzeSongLocked(int64_t NumFrames);
};
