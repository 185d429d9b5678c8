#pragma once
// The main window's key table: which command a key starts, and the play positions the
// navigation keys move to on the bar grid. Keys are Windows virtual-key codes.
#include <cstdint>

#include "timeline/BarInfo.h"

namespace VK {
constexpr int32_t Tab = 9;
constexpr int32_t Return = 13;
constexpr int32_t Pause = 19;
constexpr int32_t Escape = 27;
constexpr int32_t Space = 32;
constexpr int32_t Prior = 33;  // Page Up
constexpr int32_t Next = 34;   // Page Down
constexpr int32_t End = 35;
constexpr int32_t Home = 36;
constexpr int32_t Left = 37;
constexpr int32_t Up = 38;
constexpr int32_t Right = 39;
constexpr int32_t Down = 40;
constexpr int32_t KeyA = 65;
constexpr int32_t KeyG = 71;
constexpr int32_t KeyP = 80;
constexpr int32_t KeyW = 87;
constexpr int32_t Add = 107;  // numeric keypad +
constexpr int32_t F6 = 117;
constexpr int32_t F8 = 119;
constexpr int32_t MediaNextTrack = 176;
constexpr int32_t MediaPrevTrack = 177;
constexpr int32_t MediaStop = 178;
constexpr int32_t MediaPlayPause = 179;
constexpr int32_t Play = 250;
}  // namespace VK

// Commands of the keys while no chord is being typed in the chord sheet.
enum class TKeyCommand {
  None,
  OpenChordEditor,  // A..G: the chord editor on the playback position, the letter typed
  TapBarline,
  SetBar1,
  StepPartMarker,   // the key still reaches the focused control
  PlayPause,
  Stop,
  Rewind,           // to frame 0 without stopping
  ToEnd,            // stop, then to the last frame
  PrevHalfBar,
  NextHalfBar,
  RowUp,
  RowDown,
};

// The command of Key; letters open the chord editor only with no modifier or Shift alone.
TKeyCommand KeyCommandOf(int32_t Key, bool NoModifierButShift);
// False for the keys that also reach the focused control (the part-marker key, unhandled keys).
bool KeyCommandConsumesKey(TKeyCommand Command);

// Keys of the open chord editor.
enum class TEditorKey {
  None,    // goes to the edit box
  Commit,  // Enter: committed by the next idle pass
  Left,
  Right,
  Up,
  Down,
};
TEditorKey EditorKeyOf(int32_t Key);
// The cell an arrow moves the editor to from bar BarIdx, half HalfBarIdx: one half bar left or
// right, or one chord-sheet row (NumCols bars) up or down. The editor carries or refuses cells
// outside the song.
void EditorArrowCell(TEditorKey Key, int32_t NumCols, int32_t& BarIdx, int32_t& HalfBarIdx);

// Play positions on the bar table's first NumBars bars (a bar's start is its first eighth, its
// middle the start plus half its length); BarIdx is the bar holding Pos. Bar indices are kept
// within the bars in use (entry 0 with none in use).
// Left: from the bar's middle or later to its start, else to the previous bar's middle; in the
// first half of bar index 0, to its start.
int32_t PrevHalfBarSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Pos);
// Right: before the middle to the middle, else to the next bar's start (the last bar's own start
// at the end).
int32_t NextHalfBarSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Pos);
// Up and down: the start of the bar Rows x NumCols bars away.
int32_t RowStepSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t NumCols, int32_t Rows);
// The bar whose part marker the P key steps: BarIdx, or while playing the next bar once the
// position has reached the start of BarIdx's second-to-last eighth (never past the last bar).
int32_t PartMarkerKeyBar(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Pos, bool Playing);
