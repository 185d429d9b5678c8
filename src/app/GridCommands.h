#pragma once
// The arithmetic and texts of the user's bar-grid commands (bar one, tapped barlines, inserted
// and deleted barlines, a range's time signature, the default time signature): where a command
// acts, how a frame snaps to an onset, the popup captions and the warning before a rebuild that
// drops the user's barlines. Free of widgets; the main window runs the commands with them.
#include <cstdint>
#include <string>

#include "timeline/BarInfo.h"

class TBeatMapStretch;

// A position is moved to the onset chosen within 60 ms of it.
int32_t SnapWindowFrames(int32_t SampRate);
// A new bar-one position within 15 ms of the song's start becomes frame 0.
int32_t StartSnapFrames(int32_t SampRate);

// The frame moved to the onset FindNearestCue chooses within the snap window; unchanged when it
// chooses none.
int32_t SnapToNearestOnset(const TBeatMapStretch& Song, int32_t Frame);

// Where a tap lands: the audible frame, taken KeyLatencyMs earlier while the output stream runs
// (the key press reaches the program after the beat was heard), never before frame 0.
int32_t TappedBarlineFrame(int32_t AudibleFrame, bool Streaming, int32_t KeyLatencyMs, double SampsPerMs);

// The barline nearest to a frame: the bar holding it, or the next bar when the frame lies past
// the bar's middle. False when there are no bars or the frame lies before bar 0. The index can
// be NumBars: the end of the last bar, which is no bar's barline.
bool NearestBarlineForCommand(const TBarInfo* Bars, int32_t NumBars, int32_t Frame, int32_t& BarIdx);

// The audio popup's captions for the bar shown to the user as ShownBarNum.
std::string DeleteBarCaption(int32_t ShownBarNum);
std::string ChangeBarTimeSigCaption(int32_t ShownBarNum);

// The warning before a rebuild of the whole grid, for NumGBLs user-set barlines.
std::string EraseGblsWarningText(int32_t NumGBLs, const std::string& FunctionStr);
// True when the rebuild may go ahead: without a song never; with at most two user-set barlines
// without asking; otherwise the user's answer to the warning.
bool AskUserIfOkToEraseGbls(const TBeatMapStretch* Song, const std::string& FunctionStr);

// The values the time-signature dialog is opened with for bar BarIdx, and the bar-table range
// its answer means.
struct TBarTimeSigProposal {
  int32_t Numerator;
  int32_t Denominator;
  int32_t StartBar;  // shown numbers (bar number + 1)
  int32_t EndBar;
  int32_t MinBar;    // the first bar's shown number
};
TBarTimeSigProposal ProposeBarTimeSig(const TBarInfo* Bars, int32_t BarIdx);
// Bar-table index of a shown bar number, with Bars[0]'s number as the offset.
int32_t BarIdxOfShownBarNum(const TBarInfo* Bars, int32_t ShownBarNum);
