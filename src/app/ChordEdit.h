#pragma once
// What the user's chord edits do to a bar: a chord typed into a half-bar cell of the chord sheet
// is parsed, stored in the program's own spelling and locked against re-analysis; an emptied cell
// stores a locked empty chord; the Remove commands drop the edits and their locks again. Free of
// widgets; the main window's in-place editor and popup run these on the bars.
#include <cstdint>
#include <string>
#include <string_view>

#include "timeline/BarInfo.h"

// The cell an edit opens on, carried across bars: half -1 is the second half of the bar before,
// half 2 the first half of the bar after. False when that bar is not one of the NumBars in use.
bool StepToInplaceEditCell(int32_t& BarIdx, int32_t& HalfBarIdx, int32_t NumBars);

// The typed text without leading and trailing blanks and control characters.
std::string TrimInplaceEditText(std::string_view Text);

// How a commit of an edited half bar ended.
enum class TChordEditCommit {
  Unchanged,  // the text as it was when the edit opened: nothing stored
  Emptied,    // a locked empty chord stored; the bar is to be analysed again
  Stored,     // a parsed chord stored and locked
  Refused,    // not a chord: nothing stored
};

// Commits BoxText into half Half (0, 1) of Bar. FirstText is the half's text when the edit
// opened; LastText receives the trimmed text, which is kept only when the text was refused (so
// the edit can be reopened with it). An unchanged text clears both.
TChordEditCommit CommitHalfBarChord(TBarInfo& Bar, int32_t Half, std::string_view BoxText, std::string& FirstText,
                                    std::string& LastText);

// Stores a locked empty chord in half Half. Emptying the first half empties the whole-bar chord
// too, and the second half when it showed the same chord.
void EmptyHalfBarChord(TBarInfo& Bar, int32_t Half);

// Stores a parsed chord, with its text, in half Half and locks it. Into the first half it is the
// whole-bar chord too, and the second half's when both halves showed the same chord.
void StoreHalfBarChord(TBarInfo& Bar, int32_t Half, const TChord& Chord, std::string_view Text);

// Drops the edit of half Half: its chord, text and back text and its lock. The first half takes
// the whole-bar chord and its lock with it; the other half's lock stays.
void RemoveHalfBarChordEdit(TBarInfo& Bar, int32_t Half);

// Drops every chord edit of the bar: all chords, texts and back texts and all three locks. False,
// with the bar untouched, when it holds no lock.
bool RemoveBarChordEdits(TBarInfo& Bar);

// The half of a bar a chord-sheet hit at eighth EighthIdx stands for.
int32_t HalfOfHitEighth(const TBarInfo& Bar, int32_t EighthIdx);
