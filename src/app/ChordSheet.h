#pragma once
// The chord sheet's grid: bars laid out in rows of CSNumCols, each a bar-number cell followed by
// two half-bar chord cells, rows beginning early at marked bars (a part marker or bar one); the
// rows kept in view around the current bar; the hit test of a sheet point; the part-marker cycle
// and the font sizes of the cell texts. Kept free of widgets so the arithmetic is tested on its
// own; the main window carries this state as its own fields.
#include <array>
#include <cstdint>
#include <string>

#include "timeline/BarInfo.h"

// Rows 0..MaxBarIdx: a row holds at least one bar, so the rows of 2000 bars and the row after
// the last always fit, and tops are 32-bit so no sheet height overflows them.
constexpr int CSRowAryLen = BarInfoAryLen;

constexpr int32_t CSMinCellHeight = 10;  // the row-height buttons stop here ...
constexpr int32_t CSMaxCellHeight = 80;  // ... and here

struct TChordSheetGeometry {
  bool ShowChordSheet = true;       // the chord sheet is shown, else the note-bar view
  int32_t CSNumCols = 4;            // bars per row: 2, 4, 6 or 8
  int32_t CSCellHeight = 30;        // height of a row's cells in pixels
  int32_t CSRowVertSpacing = 4;     // strip above an ordinary row
  int32_t CSRowVertExtraSpacing = 10;  // strip above a row that begins at a marked bar
  double CSWholeBarWidth = 0.0;
  double CSPartMarkerWidth = 0.0;
  double CSHalfBarWidth = 0.0;
  int32_t CSLastRowInSong = 0;      // row of the last bar in use
  std::array<int32_t, CSRowAryLen> CSRowTopPixelAry{};    // top of each row, sheet coordinates
  std::array<int32_t, CSRowAryLen> CSRowLeftBarIdxAry{};  // bar-table index of each row's first bar
  int32_t CSTopVisibleRow = 0;      // first row shown
  int32_t CSBotVisibleRow = 0;      // last row wholly shown
  uint32_t LastCSheetMouseDownTime = 0;  // clock at the last plain click, 0 after a double click
};

// A bar whose flag word has a part marker or the bar-one bit.
inline bool CSBarIsMarked(const TBarInfo& Bar) { return (Bar.CSFlags & 0xFF) != 0; }

// Lays the grid out for Bars[0..NumBars-1] on a sheet SheetWidth pixels wide: the three widths,
// every bar's rectangles, row and column, the row tables and CSLastRowInSong. The rows after the
// last one all start at the last row's bottom edge.
void LayOutChordSheet(TChordSheetGeometry& G, TBarInfo* Bars, int32_t NumBars, int32_t SheetWidth);

// Chooses CSTopVisibleRow and CSBotVisibleRow so the current bar's row, the one before it and
// the one after it are in view on a sheet SheetHeight pixels high. A current bar outside the
// table (-1 before the first position update) counts as bar 0.
void CalcCSheetVOffset(TChordSheetGeometry& G, const TBarInfo* Bars, int32_t NumBars, int32_t CurBarIdx,
                       int32_t SheetHeight);

// What a sheet point hits.
struct TCSheetHit {
  int32_t BarIdx;        // NumBars when no bar holds the point
  int32_t EighthIdx;     // 0, or NumEighths div 2 in the second half
  int32_t SampLocation;  // start frame of the half bar hit
  bool PartMarkerClicked;
};

// Searches from the first bar of CSTopVisibleRow for the bar whose whole rectangle holds the
// point (X, SheetY), SheetY already in sheet coordinates. False when none does (BarIdx is then
// NumBars and the rest of Hit is left as it was). The strip above a bar counts as its first half.
bool CSheetPointToBar(const TChordSheetGeometry& G, const TBarInfo* Bars, int32_t NumBars, int32_t X,
                      int32_t SheetY, TCSheetHit& Hit);

// The flag word with its part marker replaced: the next one in the cycle none, "a", "b" with
// IncThePartMarker, else NewValue (taken as unsigned, at most 2). Bar one and the locks stay.
uint32_t CSFlagsWithPartMarker(uint32_t Flags, bool IncThePartMarker, int32_t NewValue);

// The bar-number cell's text: the bar number plus one, with "a" or "b" for part markers 1, 2.
std::string CSBarLabel(const TBarInfo& Bar);

// Font height (as a character height, drawn as -FontHeight) and vertical offset of a text in
// its cell.
struct TCSTextSize {
  int32_t FontHeight;
  int32_t Y;
};

// The bar-number label before any shrinking; Desired is the label's intended height.
struct TCSLabelSize {
  int32_t Desired;
  TCSTextSize Size;
};
TCSLabelSize CSPartMarkerLabelSize(int32_t CellHeight, bool IsGBL, double PartMarkerAscentMul);
// The label shrunk for a text TextWidth wide in a cell CellWidth wide (unchanged when it fits).
TCSTextSize CSShrinkPartMarkerLabel(const TCSLabelSize& L, int32_t CellHeight, int32_t TextWidth, int32_t CellWidth);

// A chord text before shrinking: bottom-aligned in the cell.
TCSTextSize CSChordTextSize(int32_t CellHeight, double ChordAscentMul);
TCSTextSize CSShrinkChordText(const TCSTextSize& S, int32_t CellHeight, int32_t TextWidth, int32_t CellWidth);

// The ascent multiplier from a font's metrics at character height CellHeight: CellHeight over
// what is left of it once both leadings are taken off, 1.0 when nothing is left.
double CSAscentMul(int32_t CellHeight, int32_t InternalLeading, int32_t ExternalLeading);

// Ascent multipliers of the chord font and the bar-number font: 0 until the first painting
// measures them, then kept for the program's life (a later row height does not change them).
extern double CSheetChordAscentMul;
extern double CSheetPartMarkerAscentMul;

// Puts the multipliers back to their program-start value (for tests).
void ClearChordSheetGlobals();
