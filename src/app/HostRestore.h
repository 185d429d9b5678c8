#pragma once
// Putting back what the host's exchange files carry from an earlier run on the same song: bar
// one, the key and the fine tuning (before the grid is laid out), then the user-set barlines and
// the locked chords (after). The files come from another program and may be stale, damaged or
// written for another song, so every value is checked before use; a value outside its range is
// ignored and the default or the program's own guess stays.
#include <cstdint>

#include "timeline/BarInfo.h"

class TBeatMapStretch;

// The tempo-tracking range new songs start with: 8 % either side of the median tempo.
constexpr int32_t DefaultTempoTrackRangePct = 8;

// True when the main record holds the host's earlier results: a record was read (FileVersion
// above 0) and it was not sent back cancelled (QVLDataIncluded not 0).
bool QVLExchangeHoldsResults();

struct THostBar1KeyTune {
  bool RecordUsed = false;      // the main record held results
  bool Bar1Restored = false;    // its bar one lay inside the song and replaced the guess
  bool GridFromRecord = false;  // the grid was laid from it as it was sent
};

// Bar one (frame and bar index), the song key and the fine tuning from the main record, when it
// holds results: a bar one outside the song keeps the guessed QVL_Bar1Samp, a bar index outside
// the table gives 0, a key outside 1..34 gives C major (1), a tuning outside -100..+100 gives 0.
// The song's audio must have been read.
THostBar1KeyTune RestoreBar1KeyAndFineTune(const TBeatMapStretch& Song);

// The user-set barlines of the second record, when one was read (FileVersion above 0), moved into
// the grid just laid out; then the loudness is taken once over the edited grid, the average tempo
// is taken again from it and bad bars at the end are pruned. Versions 1 and 2 keep bar i's
// barline in element i + 1, later versions in element i. A barline at 0 or at bar one's frame is
// no user barline. Barlines outside the song, at a bar past the grid, on the wrong side of bar
// one, or leaving a bar shorter than one eighth at the average tempo are skipped: the bar it
// closes (counted from the barline before it as restored so far, so a barline out of order is
// one of them) and every bar it re-spaces up to the next set barline, bar one included, must be
// at least that long. Only bar 0 before a later bar one, the partial bar from the song's start,
// may be shorter. Returns the number of barlines moved.
int32_t RestoreUserBarlines(TBeatMapStretch& Song);

// The chord-sheet flags and locked chords of all 2001 entries from the main record, when it holds
// results. The host's flag word is taken as stored, part marker, locks and any other bit; only
// the bar-one bit stays as the grid has it. A locked chord comes back with the bytes stored and
// the text they name: a root that is no note name gives no text, while a slash bass that is none,
// or a chord type without a name, adds nothing to the root's (root C with bass 18 reads "C"); a
// locked second half whose stored eighth count puts its slot past the bar's twelve is left empty.
void RestoreLockedChords();

// Before a song opened by hand, which takes nothing from the host: every entry's flag word
// (part marker, locks, bar-one mark; the new grid marks bar one again) and every chord, chord
// text and back-up text of the song before are cleared, so none of them is shown or sent back
// for the new song.
void ClearChordSheetFlagsAndChords();

// The timeline set-up of a song just read, in two steps. First its onsets in all bands, the
// median tempo and the tempo map within the tempo-tracking range AvgTempo_TempoTrackRangeMul
// (which the caller sets first).
void AnalyseSongOnsetsAndTempo(TBeatMapStretch& Song);
// Then bar one (guessed, or the host's) and the grid. When the main record holds results and
// its grid describes this song (TBeatMapStretch::LayGridFromQVLExchange), the grid and the
// default time signature are the record's, and the average tempo is taken again from them;
// otherwise the whole grid is laid in the default time signature and the host's user barlines
// are put back (RestoreUserBarlines).
THostBar1KeyTune LaySongGrid(TBeatMapStretch& Song);
// Both steps as a song's opening runs them, from the default tempo-tracking range.
THostBar1KeyTune SetUpSongTimeline(TBeatMapStretch& Song);
