// The chord sheet: its grid layout, the rows kept in view, the hit test, the part markers, the
// painting, the mouse, the switch to the note-bar view and the popup's layout items.
#include <QAction>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>

#include "app/ui/AudioToMidiForm.h"
#include "app/ui/PaintBox.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

void TAudioToMidiForm::AssignCSRects() {
  if (!BeatMapStretch || !BeatMapStretch->ReadyToGo) return;
  LayOutChordSheet(*this, BarInfoAry, BarInfoAryNumBars, CSheetPB->width());

  // The layout only changes the scroll bar's range; its position, a bar index, stays.
  const int Saved = VertScroll->value();
  const QSignalBlocker Blocker(VertScroll);
  VertScroll->setRange(0, std::max(BarInfoAryNumBars - 1, 0));
  VertScroll->setSingleStep(1);
  VertScroll->setPageStep(CSNumCols);
  VertScroll->setValue(Saved);
}

void TAudioToMidiForm::CalcCSheetVOffset() {
  ::CalcCSheetVOffset(*this, BarInfoAry, BarInfoAryNumBars, CurBarIdx, CSheetPB->height());
}

bool TAudioToMidiForm::CSheetPixelToBarAndEighthIdx(int32_t X, int32_t Y, int32_t& BarIdx, int32_t& EighthIdx,
                                                    int32_t& SampLocation, bool& PartMarkerClicked) {
  CalcCSheetVOffset();
  TCSheetHit Hit{BarIdx, EighthIdx, SampLocation, PartMarkerClicked};
  const bool Found =
      CSheetPointToBar(*this, BarInfoAry, BarInfoAryNumBars, X, Y + CSRowTopPixelAry[CSTopVisibleRow], Hit);
  BarIdx = Hit.BarIdx;
  EighthIdx = Hit.EighthIdx;
  SampLocation = Hit.SampLocation;
  PartMarkerClicked = Hit.PartMarkerClicked;
  return Found;
}

void TAudioToMidiForm::SetPartMarker(int32_t BarIdx, bool IncThePartMarker, int32_t NewValue) {
  if (BarIdx < 0 || BarIdx >= BarInfoAryNumBars) return;
  BarInfoAry[BarIdx].CSFlags = CSFlagsWithPartMarker(BarInfoAry[BarIdx].CSFlags, IncThePartMarker, NewValue);
  AssignCSRects();
  InvalidateAudioPanelParts(false, false, false, false, true);
}
