#include "app/ChordSheet.h"

#include <algorithm>
#include <cmath>

#include "common/SampleConversion.h"

namespace {

int32_t RoundPx(double V) { return CheckedRoundToInt32(V); }

bool Contains(const TRect32& R, int32_t X, int32_t Y) {
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

}  // namespace

void LayOutChordSheet(TChordSheetGeometry& G, TBarInfo* Bars, int32_t NumBars, int32_t SheetWidth) {
  G.CSRowTopPixelAry.fill(0);
  G.CSRowLeftBarIdxAry.fill(0);
  G.CSWholeBarWidth = static_cast<double>(SheetWidth) / G.CSNumCols;
  G.CSPartMarkerWidth = G.CSWholeBarWidth / 8.0;
  G.CSHalfBarWidth = (G.CSWholeBarWidth - G.CSPartMarkerWidth) / 2.0;

  const int32_t H = G.CSCellHeight;
  int32_t Row = 0, Col = 0, Left = 0, Top = 0;
  int32_t S = G.CSRowVertSpacing;
  for (int32_t I = 0; I < NumBars;) {
    TBarInfo& B = Bars[I];
    const int32_t L = Left, T = Top;
    B.WholeBarRect = {L, T, RoundPx(L + G.CSWholeBarWidth), T + S + H};
    B.VertSpaceRect = B.WholeBarRect;
    B.VertSpaceRect.Bottom = T + S;
    B.PartMarkerRect = {L, T + S, RoundPx(L + G.CSPartMarkerWidth), T + S + H};
    const int32_t Mid = RoundPx(L + G.CSPartMarkerWidth + G.CSHalfBarWidth);
    B.HalfBarRect[0] = {RoundPx(L + G.CSPartMarkerWidth), T + S, Mid, T + S + H};
    B.HalfBarRect[1] = {Mid, T + S, RoundPx(L + G.CSWholeBarWidth), T + S + H};
    B.RowNum = Row;
    B.ColNum = Col;
    ++I;
    ++Col;

    // Of a run of consecutive marked bars only the last begins a row of its own.
    int Break = Col >= G.CSNumCols ? 1 : 0;
    if (I < BarInfoAryLen && CSBarIsMarked(Bars[I])) {
      if (I >= NumBars - 1 || !CSBarIsMarked(Bars[I + 1])) Break = 2;
    }
    if (Break != 0) {
      Col = 0;
      ++Row;
      G.CSRowLeftBarIdxAry[Row] = I;
      Top = T + S + H;
      G.CSRowTopPixelAry[Row] = Top;
      S = Break == 2 ? G.CSRowVertExtraSpacing : G.CSRowVertSpacing;
    }
    Left = RoundPx(Col * G.CSWholeBarWidth);
  }

  // A ready song always has bars; without any the sheet is one empty row.
  G.CSLastRowInSong = NumBars > 0 ? Bars[NumBars - 1].RowNum : 0;
  while (Row < CSRowAryLen - 1) {
    ++Row;
    G.CSRowLeftBarIdxAry[Row] = NumBars;
    G.CSRowTopPixelAry[Row] = Top + S + H;
  }
}

void CalcCSheetVOffset(TChordSheetGeometry& G, const TBarInfo* Bars, int32_t NumBars, int32_t CurBarIdx,
                       int32_t SheetHeight) {
  const auto& R = G.CSRowTopPixelAry;
  const int32_t V = SheetHeight;
  const int32_t Last = G.CSLastRowInSong;
  // Rows from the top that end within the sheet; only those count as visible.
  const auto ExtendBottom = [&] {
    while (G.CSBotVisibleRow < Last && R[G.CSBotVisibleRow + 1] < R[G.CSTopVisibleRow] + V) ++G.CSBotVisibleRow;
    if (R[G.CSBotVisibleRow + 1] > R[G.CSTopVisibleRow] + V) --G.CSBotVisibleRow;
  };

  G.CSBotVisibleRow = G.CSTopVisibleRow;
  ExtendBottom();

  const int32_t CurBar = CurBarIdx >= 0 && CurBarIdx < NumBars ? CurBarIdx : 0;
  const int32_t C = NumBars > 0 ? Bars[CurBar].RowNum : 0;
  const int32_t Prev = std::max(C - 1, 0);
  const int32_t Next = std::min(C + 1, Last);

  if (G.CSTopVisibleRow > Prev) {
    // Scroll up so the view ends with the row after the current one.
    G.CSBotVisibleRow = Next;
    G.CSTopVisibleRow = C;
    while (G.CSTopVisibleRow > 0 && R[G.CSTopVisibleRow] > R[Next + 1] - V) --G.CSTopVisibleRow;
    if (R[G.CSTopVisibleRow] < R[Next + 1] - V) ++G.CSTopVisibleRow;
  } else if (G.CSBotVisibleRow < Next) {
    G.CSTopVisibleRow = Prev;
    G.CSBotVisibleRow = C;
    ExtendBottom();
  }
}

bool CSheetPointToBar(const TChordSheetGeometry& G, const TBarInfo* Bars, int32_t NumBars, int32_t X,
                      int32_t SheetY, TCSheetHit& Hit) {
  for (int32_t I = G.CSRowLeftBarIdxAry[G.CSTopVisibleRow]; I < NumBars; ++I) {
    const TBarInfo& B = Bars[I];
    if (!Contains(B.WholeBarRect, X, SheetY)) continue;
    Hit.BarIdx = I;
    Hit.PartMarkerClicked = false;
    Hit.SampLocation = B.EighthNoteSamp[0];
    if (Contains(B.HalfBarRect[1], X, SheetY)) {
      Hit.EighthIdx = B.NumEighths / 2;
      Hit.SampLocation += B.BarDurSamps / 2;
    } else {
      Hit.EighthIdx = 0;
      Hit.PartMarkerClicked = Contains(B.PartMarkerRect, X, SheetY);
    }
    return true;
  }
  Hit.BarIdx = NumBars;
  return false;
}

uint32_t CSFlagsWithPartMarker(uint32_t Flags, bool IncThePartMarker, int32_t NewValue) {
  uint32_t Marker;
  if (IncThePartMarker) {
    Marker = (Flags & CSF_PartMarkerMask) + 1;
    if (Marker > 2) Marker = 0;
  } else {
    Marker = std::min<uint32_t>(static_cast<uint32_t>(NewValue), 2);
  }
  return (Flags & ~CSF_PartMarkerMask) | Marker;
}

std::string CSBarLabel(const TBarInfo& Bar) {
  std::string Label = std::to_string(static_cast<int64_t>(Bar.BarNum) + 1);
  if (CSBarIsMarked(Bar)) {
    const uint32_t Marker = Bar.CSFlags & CSF_PartMarkerMask;
    if (Marker == 1) Label += 'a';
    if (Marker == 2) Label += 'b';
  }
  return Label;
}

TCSLabelSize CSPartMarkerLabelSize(int32_t CellHeight, bool IsGBL, double PartMarkerAscentMul) {
  const int32_t H = CellHeight;
  int32_t D = std::clamp(H / 2, 10, 14);
  if (IsGBL) {
    D += 2;
    if (D > H) D = H - 1;
  }
  const int32_t F = RoundPx(D * PartMarkerAscentMul);
  const int32_t Y = (D - F) + RoundPx((H - D) * 0.5);
  return {D, {F, Y}};
}

TCSTextSize CSShrinkPartMarkerLabel(const TCSLabelSize& L, int32_t CellHeight, int32_t TextWidth, int32_t CellWidth) {
  if (TextWidth <= 0 || TextWidth <= CellWidth) return L.Size;
  const double M = static_cast<double>(CellWidth) / TextWidth;
  return {RoundPx(L.Size.FontHeight * M), RoundPx(L.Size.Y * M + CellHeight - L.Desired * M)};
}

TCSTextSize CSChordTextSize(int32_t CellHeight, double ChordAscentMul) {
  const int32_t F = RoundPx(CellHeight * ChordAscentMul);
  return {F, CellHeight - F};
}

TCSTextSize CSShrinkChordText(const TCSTextSize& S, int32_t CellHeight, int32_t TextWidth, int32_t CellWidth) {
  if (TextWidth <= 0 || TextWidth <= CellWidth) return S;
  const double M = static_cast<double>(CellWidth) / TextWidth;
  return {RoundPx(S.FontHeight * M), RoundPx(S.Y * M + CellHeight - CellHeight * M)};
}

double CSAscentMul(int32_t CellHeight, int32_t InternalLeading, int32_t ExternalLeading) {
  const int32_t D = CellHeight - (InternalLeading + ExternalLeading);
  return D > 0 ? static_cast<double>(CellHeight) / D : 1.0;
}

double CSheetChordAscentMul = 0.0;
double CSheetPartMarkerAscentMul = 0.0;

void ClearChordSheetGlobals() {
  CSheetChordAscentMul = 0.0;
  CSheetPartMarkerAscentMul = 0.0;
}
