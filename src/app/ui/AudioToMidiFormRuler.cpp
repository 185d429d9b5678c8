// The bar ruler: barlines, beats and their labels across the window, the user-set barlines and
// bar one marked, and the dragging of a barline to a new place. A drag moves the play position
// with the mouse so the user hears where the barline would go; the barline moves at the release,
// snapped to a nearby onset. While bar one has not been set, the first drop sets it and the
// whole grid is laid out again from there.
#include <QGuiApplication>
#include <QPainter>
#include <algorithm>

#include "app/AudioOutput.h"
#include "app/BarRuler.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/BarLines.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "common/SampleConversion.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Colors.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr uint32_t RulerRed = 0x0000FF;
constexpr uint32_t RulerGreen = 0x00FF00;
constexpr uint32_t RulerDarkGreen = 0x008000;

TRulerDragView ViewOf(const TViewGeometry& G) { return {G.WavDisplayStartSamp, G.PixelSampSize}; }

}  // namespace

void TAudioToMidiForm::PosPBPaint(QPainter& P) {
  Platform::TCanvas C(P);
  const int32_t W = PosPB->width();
  const int32_t PosBot = PosPB->height();

  C.SetBrushColor(Platform::FromQColor(PosPB->palette().color(QPalette::Button)));
  C.SetBrushStyle(Platform::TBrushStyle::Solid);
  C.FillRect(0, 0, W, PosBot);
  C.SetBrushStyle(Platform::TBrushStyle::Clear);

  C.SetPenColor(Blk1);
  C.SetPenWidth(1);
  C.MoveTo(0, 0);
  C.LineTo(W, 0);

  for (int32_t BarIdx = FirstVisibleBar; BarIdx <= LastVisibleBar && BarIdx < BarInfoAryNumBars; ++BarIdx) {
    const TBarInfo& Bar = BarInfoAry[BarIdx];
    const int32_t NumEighths = std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar);
    bool PastWindow = false;
    for (int32_t Eighth = 0; Eighth < NumEighths; ++Eighth) {
      const int32_t Samp = Bar.EighthNoteSamp[Eighth];
      if (Samp >= WavDisplayEndSamp) {
        PastWindow = true;
        break;
      }
      if (Samp < WavDisplayStartSamp) continue;
      const int32_t X1 = CheckedRoundToInt32((static_cast<double>(Samp) - WavDisplayStartSamp) * InvPixelSampSize);
      const TRulerMark Mark = RulerMarkOf(Bar, Eighth);
      if (Mark.Kind == TRulerMarkKind::None) continue;
      int32_t Y = 1;
      if (Mark.Kind == TRulerMarkKind::Barline) {
        if (Bar.BarNum != 0) {
          C.SetPenColor(Blk1);
          VLine(C, X1, PosBot);
          VLine(C, X1 + 1, PosBot);
        }
        C.SetPenWidth(4);
        if (Bar.IsGBL) {
          C.SetPenColor(RulerRed);
          C.SetFontBold(true);
          C.SetFontSize(-13);
          Y = -1;
        } else {
          C.SetPenColor(RulerGreen);
          C.SetFontBold(false);
          C.SetFontSize(-11);
        }
        // The barline's handle, an open outline under the label.
        C.MoveTo(X1 + 6, 16);
        C.LineTo(X1, 31);
        C.LineTo(X1 - 5, 16);
        C.LineTo(X1 + 3, 16);
        C.SetPenWidth(1);
      } else {
        C.SetPenColor(RulerDarkGreen);
        VLine(C, X1, PosBot);
        C.SetFontBold(false);
        C.SetFontSize(-11);
      }
      C.SetFontColor(Blk1);
      C.TextOut(X1 + 2, Y, QString::fromStdString(Mark.Label));
      if (Mark.Kind == TRulerMarkKind::Barline && Bar.BarNum == 0) {
        BarOneLines(C, X1, PosBot);
      }
    }
    if (PastWindow) break;
  }

  C.SetPenColor(Blk1);
  C.MoveTo(0, PosBot - 1);
  C.LineTo(W, PosBot - 1);
}

void TAudioToMidiForm::PosPBMouseDown(Qt::MouseButtons Buttons, int32_t X) {
  PosPBTag = 0;
  // A song still loading has no grid to edit.
  if (!SongIsReady() || (Buttons & Qt::RightButton)) return;
  HorzPixelToNearestBarlineIdx(X, MouseMoveBarIdx);
  // The barline at the start of the table stays where it is.
  if (MouseMoveBarIdx <= 0) return;
  const int32_t BarlineSamp = BarInfoAry[MouseMoveBarIdx].EighthNoteSamp[0];
  if (!BarlineWithinGrab(BarlineSamp, HorzPixelToSamp(X - BarlineGrabPixels), HorzPixelToSamp(X + BarlineGrabPixels))) {
    PosPB->setCursor(Qt::ArrowCursor);
    return;
  }
  if (PlayState.load() == 2) {
    // The pause moves the views to the heard position and lets window messages through, with
    // input kept out as in any command: no key changes the grid under the barline taken. A
    // release among them, or a view that moved under the pointer, leaves the press without a drag.
    const TRulerDragView AtPress = ViewOf(*this);
    PauseIfPlaying();
    if (!(ViewOf(*this) == AtPress) || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
  }
  PosPB->setCursor(Qt::SplitHCursor);
  PosPBTag = 1;
  MouseMoveBarTrackView = ViewOf(*this);
  BarlineDragRange(BarInfoAry, MouseMoveBarIdx, MinMouseMoveBarTrackSamp, MaxMouseMoveBarTrackSamp);
  SampToHorzPixel(MaxMouseMoveBarTrackSamp, MaxMouseMoveBarTrackPixel);
  SampToHorzPixel(MinMouseMoveBarTrackSamp, MinMouseMoveBarTrackPixel);
  CurMouseMoveBarTrackPixel = X;
  BSetOutIdx(HorzPixelToSamp(X), false);
}

void TAudioToMidiForm::PosPBMouseMove(Qt::MouseButtons Buttons, int32_t X) {
  if (!SongIsReady()) return;
  if (PosPBTag == 0) {
    int32_t BarIdx = 0;
    HorzPixelToNearestBarlineIdx(X, BarIdx);
    if (BarIdx <= 0) return;
    const int32_t BarlineSamp = BarInfoAry[BarIdx].EighthNoteSamp[0];
    const bool Near =
        BarlineWithinGrab(BarlineSamp, HorzPixelToSamp(X - BarlineGrabPixels), HorzPixelToSamp(X + BarlineGrabPixels));
    PosPB->setCursor(Near ? Qt::SplitHCursor : Qt::ArrowCursor);
    return;
  }
  // Without the left button its release went to another window, and the drag is being ended.
  if (!(Buttons & Qt::LeftButton)) return;
  if (X == CurMouseMoveBarTrackPixel || X < MinMouseMoveBarTrackPixel || X > MaxMouseMoveBarTrackPixel) return;
  CurMouseMoveBarTrackPixel = X;
  BSetOutIdx(HorzPixelToSamp(X), false);
}

void TAudioToMidiForm::PosPBMouseUp() {
  PosPB->setCursor(Qt::ArrowCursor);
  if (PosPBTag == 0) return;
  // The drag ends in any case; dropped while a command runs, or in a window onto the song that
  // moved since the press (a key, the wheel or a resize), it moves nothing.
  PosPBTag = 0;
  if (!SongIsReady() || !(ViewOf(*this) == MouseMoveBarTrackView)) return;
  TBeatMapStretch& Song = *BeatMapStretch;
  // The last accepted position, not where the button came up.
  MouseMoveBarTrackSamp = HorzPixelToSamp(CurMouseMoveBarTrackPixel);
  int32_t CueIdx = 0, SnapSamp = MouseMoveBarTrackSamp;
  const bool SnapFound = Song.FindNearestCue(MouseMoveBarTrackSamp, CheckedRoundToInt32(Song.SampRate * BarlineSnapSeconds),
                                             CueIdx, SnapSamp);
  MouseMoveBarTrackSamp = BarlineDropSamp(MouseMoveBarTrackSamp, SnapFound, SnapSamp, MinMouseMoveBarTrackSamp,
                                          MaxMouseMoveBarTrackSamp);
  if (!UserHasDefinedTheBar1) {
    // The first barline the user places becomes bar one and the whole grid follows it.
    RebuildGridFromBarOne(MouseMoveBarTrackSamp);
  } else {
    RunGridEdit(true, [this](TBeatMapStretch& S) {
      S.BarInfoMoveBarline(MouseMoveBarIdx, MouseMoveBarTrackSamp);
      return MouseMoveBarIdx;
    });
  }
  MouseMoveBarIdx = -1;
  LocMarkerSpdBut->Tag = 0;
}
