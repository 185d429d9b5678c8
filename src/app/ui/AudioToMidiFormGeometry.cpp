// Panel layout on resize, the horizontal window onto the song (zoom, scroll, frame and pixel
// mapping), the playback marker's limits, and the repaint protocol of the five views.
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>

#include "app/AudioOutput.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "harmony/AnalysisDriver.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

void TAudioToMidiForm::FormResize() {
  const int ClientWidth = ClientPanel->width();
  const int ClientHeight = ClientPanel->height();

  TopPanel->setGeometry(2, 2, ClientWidth - 4, TopPanel->height());
  DebugDisplayBut->move(TopPanel->width() - DebugDisplayBut->width() - 4, DebugDisplayBut->y());

  // The panel's frame takes a row above and below its contents, and one row separates the chord
  // strip from the scroll bar, so the scroll bar's last row stays inside the panel.
  const int AudioPanelHeight = WavPB->height() + PosPB->height() + CStripPB->height() + HorzScroll->height() + 3;
  AudioPanel->setGeometry(2, TopPanel->y() + TopPanel->height() + 2, ClientWidth - 4, AudioPanelHeight);

  const int ViewWidth = AudioPanel->width() - 8;
  WavPB->setGeometry(1, 1, ViewWidth, WavPB->height());
  PosPB->setGeometry(1, WavPB->y() + WavPB->height(), ViewWidth, PosPB->height());
  LocMarkerSpdBut->move(LocMarkerSpdBut->x(), PosPB->y());
  CStripPB->setGeometry(1, PosPB->y() + PosPB->height(), ViewWidth, CStripPB->height());

  const int BelowStrip = CStripPB->y() + CStripPB->height() + 1;
  HorzZoomPlusBut->move(AudioPanel->width() - HorzZoomPlusBut->width() - 2, BelowStrip);
  HorzZoomMinusBut->move(HorzZoomPlusBut->x() - 1 - HorzZoomMinusBut->width(), HorzZoomPlusBut->y());
  const int ScrollLeft = AudioPanel->x() + 1;
  HorzScroll->setGeometry(ScrollLeft, BelowStrip, HorzZoomMinusBut->x() - 2 - ScrollLeft, HorzScroll->height());

  const int CSTop = AudioPanel->y() + AudioPanel->height();
  CSPanel->setGeometry(AudioPanel->x(), CSTop, AudioPanel->width(), ClientHeight - CSTop - 1);

  NotesPB->setGeometry(1, 1, CSPanel->width() - 8, CSPanel->height() - 2);
  CSheetVertMinusBut->move(CSPanel->width() - CSheetVertMinusBut->width() - 1,
                           CSPanel->height() - CSheetVertMinusBut->height() - 1);
  CSheetVertPlusBut->move(CSheetVertMinusBut->x(), CSheetVertMinusBut->y() - CSheetVertPlusBut->height() - 1);
  VertScroll->setGeometry(CSPanel->width() - VertScroll->width() - 1, 1, VertScroll->width(),
                          CSheetVertPlusBut->y() - 2 - 1);
  CSheetPB->setGeometry(1, 1, VertScroll->x() - 1, CSPanel->height() - 2);
  AssignCSRects();

  // A resize keeps the frames shown and only changes the pixel scale.
  if (BeatMapStretch) CalcPixelScale(*this, BeatMapStretch->AudioAryNumSampFrames, WavPB->width());

  SampLocMarkerLeftLimit = NotesPB->x() - 7;
  SampLocMarkerRightLimit = SampLocMarkerLeftLimit + NotesPB->width();
}

void TAudioToMidiForm::CalcHorzScrollMul() {
  if (!BeatMapStretch) return;
  const THorzScrollUnits U = CalcHorzScrollUnits(*this, BeatMapStretch->AudioAryNumSampFrames, WavPB->width());
  // A click beside the thumb moves by the large step, half a window; the thumb stands for the
  // page size.
  HorzScroll->setRange(0, U.Max < 0 ? 0 : U.Max);
  HorzScroll->setPageStep(U.LargeChange);
  HorzScroll->setSingleStep(U.SmallChange);
  HorzScroll->SetPageSize(U.PageSize);
}

void TAudioToMidiForm::HorzScrollChange() {
  if (InHorzScrollChange || !BeatMapStretch) return;
  InHorzScrollChange = true;
  SetWindowFromScrollPos(*this, HorzScroll->value());
  PinLocMarker(-1000);
  InvalidateAudioPanelParts(true, true, true, true, true);
  // The user's scroll moves the play position to the frame under the marker's line.
  if (ScrollSetsOutIdx && PlayState.load() != 2)
    BSetOutIdx(HorzPixelToSamp(LocMarkerSpdBut->x() + TMarkerButton::LineOffset), false);
  InHorzScrollChange = false;
}

void TAudioToMidiForm::HorzScrollScroll() {
  // A scroll during playback pauses first; the position change that follows moves the play
  // position to the marker.
  if (PlayState.load() == 2) PlayButtonClick(HorzScroll);
}

void TAudioToMidiForm::VertScrollChange() {
  if (LnVertScrollChange || !BeatMapStretch) return;
  LnVertScrollChange = true;
  if (ScrollSetsOutIdx && PlayState.load() != 2) {
    const int32_t Bar = std::clamp(VertScroll->value(), 0, MaxBarIdx);
    BSetOutIdx(BarInfoAry[Bar].EighthNoteSamp[0], false);
    InvalidateAudioPanelParts(true, true, true, true, true);
  }
  LnVertScrollChange = false;
}

void TAudioToMidiForm::VertScrollScroll() {
  if (PlayState.load() == 2) PlayButtonClick(VertScroll);
}

void TAudioToMidiForm::ZoomAroundPlayPosition(double NewZoomFrac) {
  const int32_t RT = CalcRTSampLoc(*BeatMapStretch);
  ScrollSetsOutIdx = false;
  ZoomFracOfWavFile = NewZoomFrac;
  CalcHorzScrollMul();
  HorzScroll->setValue(ScrollPosCentredOn(*this, RT));
  SetWindowFromScrollPos(*this, HorzScroll->value());
  ScrollSetsOutIdx = true;
  UpdateOnscreenPlaybackPos(RT);
  InvalidateAudioPanelParts(true, true, true, true, false);
}

void TAudioToMidiForm::HorzZoomPlusButClick() {
  // A click completed while a command runs leaves the views to the command.
  if (CommandIsRunning() || ZoomFracOfWavFile < MinZoomFracOfWavFile || !BeatMapStretch) return;
  PinLocMarker(-1000);
  ZoomAroundPlayPosition(ZoomedInFrac(ZoomFracOfWavFile));
}

void TAudioToMidiForm::HorzZoomMinusButClick() {
  if (CommandIsRunning()) return;
  PinLocMarker(-1000);
  if (!BeatMapStretch) return;
  ZoomAroundPlayPosition(ZoomedOutFrac(ZoomFracOfWavFile));
}

void TAudioToMidiForm::PinLocMarker(int32_t NewX) {
  const int32_t X = PinnedMarkerLeft(NewX, LocMarkerSpdBut->x(), SampLocMarkerLeftLimit, SampLocMarkerRightLimit);
  if (X != LocMarkerSpdBut->x()) LocMarkerSpdBut->move(X, LocMarkerSpdBut->y());
}

bool TAudioToMidiForm::SampToHorzPixel(int32_t SampLocation, int32_t& HorzPixel) const {
  return ::SampToHorzPixel(*this, SampLocation, NotesPB->width(), HorzPixel);
}

int32_t TAudioToMidiForm::HorzPixelToSamp(int32_t HorzPixel) const {
  if (!BeatMapStretch) return 0;
  return ::HorzPixelToSamp(*this, BeatMapStretch->AudioAryNumSampFrames, HorzPixel);
}

void TAudioToMidiForm::HorzPixelToBarInfoIdx(int32_t HorzPixel, int32_t& BarIdx, int32_t& Eighth) const {
  SampToBarInfoIdx(BarInfoAry, BarInfoAryNumBars, HorzPixelToSamp(HorzPixel), BarIdx, Eighth);
}

void TAudioToMidiForm::HorzPixelToNearestBarlineIdx(int32_t HorzPixel, int32_t& BarIdx) const {
  BarIdx = NearestBarlineIdx(BarInfoAry, BarInfoAryNumBars, HorzPixelToSamp(HorzPixel));
}

void TAudioToMidiForm::InvalidateAudioPanelParts(bool DoWavPB, bool DoPosPB, bool DoNotesPB, bool DoCStripPB,
                                                 bool DoCSheetPB) {
  CalcCurScreenNotesAndChords();
  const auto Mark = [](TBitBack* BB, QWidget* PB) {
    BB->NeedsUpdate = true;
    PB->update();
  };
  if (DoWavPB) Mark(WavBB.get(), WavPB);
  if (DoPosPB) Mark(PosBB.get(), PosPB);
  // Only one of the two lower views is shown; the hidden one is left alone.
  if (DoNotesPB && !NotesPB->isHidden()) Mark(NotesBB.get(), NotesPB);
  if (DoCStripPB) Mark(CStripBB.get(), CStripPB);
  if (DoCSheetPB && !CSheetPB->isHidden()) Mark(CSheetBB.get(), CSheetPB);
  QCoreApplication::processEvents();
}

namespace {
struct TFlagGuard {
  bool& Flag;
  explicit TFlagGuard(bool& F) : Flag(F) { Flag = true; }
  ~TFlagGuard() { Flag = false; }
};
}  // namespace

void TAudioToMidiForm::CalcCurScreenNotesAndChords() {
  if (InCalcCurScreenNotesAndChords) return;
  TFlagGuard Guard(InCalcCurScreenNotesAndChords);
  if (!BeatMapStretch || !BeatMapStretch->ReadyToGo) return;
  // The worker is held while the visible bars are analysed here, and goes on where it stood
  // afterwards, also after an error; the analysis lock taken around each eighth lets a step
  // already under way finish first.
  const TBgndParkScope Parked;
  FirstVisibleBar = BeatMapStretch->BarInfoFindBarIdxOfSamp(WavDisplayStartSamp);
  LastVisibleBar = BeatMapStretch->BarInfoFindBarIdxOfSamp(WavDisplayEndSamp);
  for (int32_t Bar = FirstVisibleBar; Bar <= LastVisibleBar; ++Bar) AnalysisDriver->AnalyzeBar(Bar, false);
}

void TAudioToMidiForm::PaintView(TPaintBox* PB, TBitBack* BB, bool& InPaint, const TViewDraw& Draw, bool NeedsVisible) {
  if (!BeatMapStretch || !BeatMapStretch->ReadyToGo || InPaint) return;
  if (NeedsVisible && PB->isHidden()) return;
  TFlagGuard Guard(InPaint);
  if (!BB) {
    QPainter P(PB);
    P.setFont(PB->font());
    if (Draw) Draw(P);
    return;
  }
  if (BB->Bmap.size() != PB->size()) {
    BB->NeedsUpdate = true;
    BB->Bmap = QImage(PB->size(), QImage::Format_RGB32);
  }
  if (BB->NeedsUpdate) {
    BB->NeedsUpdate = false;
    QPainter P(&BB->Bmap);
    P.setFont(PB->font());
    if (Draw) Draw(P);
  }
  QPainter(PB).drawImage(0, 0, BB->Bmap);
}

void TAudioToMidiForm::ConnectViews() {
  WavPB->OnPaint = [this] { PaintView(WavPB, WavBB.get(), InWavPBPaint, WavPBDraw, false); };
  PosPB->OnPaint = [this] { PaintView(PosPB, PosBB.get(), InPosPBPaint, PosPBDraw, false); };
  CStripPB->OnPaint = [this] { PaintView(CStripPB, CStripBB.get(), InCStripPBPaint, CStripPBDraw, false); };
  NotesPB->OnPaint = [this] { PaintView(NotesPB, NotesBB.get(), InNotesPBPaint, NotesPBDraw, true); };
  CSheetPB->OnPaint = [this] { PaintView(CSheetPB, CSheetBB.get(), InCSheetPBPaint, CSheetPBDraw, false); };

  connect(HorzScroll, &QScrollBar::valueChanged, this, [this] { HorzScrollChange(); });
  // Scroll actions arrive before the position they lead to.
  connect(HorzScroll, &QScrollBar::actionTriggered, this, [this] { HorzScrollScroll(); });
  connect(VertScroll, &QScrollBar::valueChanged, this, [this] { VertScrollChange(); });
  connect(VertScroll, &QScrollBar::actionTriggered, this, [this] { VertScrollScroll(); });
  connect(HorzZoomPlusBut, &QToolButton::clicked, this, [this] { HorzZoomPlusButClick(); });
  connect(HorzZoomMinusBut, &QToolButton::clicked, this, [this] { HorzZoomMinusButClick(); });
}
