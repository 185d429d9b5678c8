// The waveform view: a peak trace of the mono audio across the window, a line at every onset in
// its band's colour, and each bar's tempo at its start. Also installs the three views of the
// audio panel (waveform, bar ruler, chord strip) on the window, and ends the panel's gestures
// whose release another window took.
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "app/TempoText.h"
#include "app/WaveformView.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "common/SampleConversion.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GestureEnd.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

// Routes the mouse events of the bar ruler and the chord strip to the window's handlers; the
// events go on to their usual receivers.
class TAudioPanelMouse : public QObject {
 public:
  explicit TAudioPanelMouse(TAudioToMidiForm& Form) : QObject(&Form), Form(Form) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if (Type != QEvent::MouseButtonPress && Type != QEvent::MouseButtonDblClick && Type != QEvent::MouseMove &&
        Type != QEvent::MouseButtonRelease)
      return false;
    const auto* Mouse = static_cast<QMouseEvent*>(Event);
    const int32_t X = Mouse->position().toPoint().x();
    const bool Press = Type == QEvent::MouseButtonPress || Type == QEvent::MouseButtonDblClick;
    if (Watched == Form.PosPB) {
      if (Press) Form.PosPBMouseDown(Mouse->buttons() | Mouse->button(), X);
      else if (Type == QEvent::MouseMove) Form.PosPBMouseMove(Mouse->buttons(), X);
      else Form.PosPBMouseUp();
    } else if (Watched == Form.CStripPB) {
      if (Press) Form.CStripPBMouseDown(Mouse->buttons() | Mouse->button(), X);
      else if (Type == QEvent::MouseMove) Form.CStripPBMouseMove(X);
      else Form.CStripPBMouseUp();
    }
    return false;
  }

 private:
  TAudioToMidiForm& Form;
};

}  // namespace

void TAudioToMidiForm::InstallAudioPanelViews() {
  WavPBDraw = [this](QPainter& P) { WavPBPaint(P); };
  PosPBDraw = [this](QPainter& P) { PosPBPaint(P); };
  CStripPBDraw = [this](QPainter& P) { CStripPBPaint(P); };
  auto* Mouse = new TAudioPanelMouse(*this);
  PosPB->installEventFilter(Mouse);
  CStripPB->installEventFilter(Mouse);
  // The ruler reports pointer moves without a pressed button too: they set its cursor.
  PosPB->setMouseTracking(true);
  GestureEndWatch = std::make_unique<Platform::TGestureEndWatch>(
      *this, [this] { return HeldGestureButtons(); }, [this] { EndHeldGestures(); });
}

Qt::MouseButtons TAudioToMidiForm::HeldGestureButtons() const {
  if (PosPBTag != 0) return Qt::LeftButton;
  // The strip scrubs, and the marker drags, with any button that may press them.
  if (CStripPBTag != 0 || LocMarkerSpdBut->Tag != 0) return Qt::AllButtons;
  return Qt::NoButton;
}

void TAudioToMidiForm::EndHeldGestures() {
  if (PosPBTag != 0) PosPBMouseUp();
  if (CStripPBTag != 0) CStripPBMouseUp();
  if (LocMarkerSpdBut->Tag != 0) LocMarkerSpdButMouseUp();
}

void TAudioToMidiForm::WavPBPaint(QPainter& P) {
  Platform::TCanvas C(P);
  const int32_t W = WavPB->width();
  const int32_t H = WavPB->height();
  const TBeatMapStretch& Song = *BeatMapStretch;

  C.SetBrushColor(0xFFFFFF);
  C.SetBrushStyle(Platform::TBrushStyle::Solid);
  C.FillRect(0, 0, W, H);

  C.SetPenColor(Gry0);
  C.SetPenWidth(1);
  for (const TWavTraceStep& Step : BuildWavTrace(*this, Song.PAudioAryMonoFloat, Song.AudioAryNumSampFrames, W, H)) {
    if (Step.Line)
      C.LineTo(Step.X, Step.Y);
    else
      C.MoveTo(Step.X, Step.Y);
  }

  if (ShowAudioBeatLines && Song.PCueAry) {
    for (int32_t I = 0; I < Song.InWavFileNumCues; ++I) {
      const TCue& Cue = Song.PCueAry[I];
      if (Cue.SampIdx < WavDisplayStartSamp) continue;
      if (Cue.SampIdx > WavDisplayEndSamp) break;
      const int32_t X1 = CheckedRoundToInt32((Cue.SampIdx - WavDisplayStartSamp) * InvPixelSampSize);
      const TOnsetPen Pen = OnsetPenOf(Cue.Band);
      C.SetPenColor(Pen.Color);
      for (int32_t Dx = 0; Dx < Pen.Width; ++Dx) {
        C.MoveTo(X1 + Dx, 0);
        C.LineTo(X1 + Dx, H);
      }
    }
  }

  if (ShowBarTempo) {
    const int32_t FontHt = C.FontHeight();
    const int32_t LabelHeight = (FontHt == 0 ? 9 : (FontHt < 0 ? -FontHt : FontHt)) + 1;
    for (int32_t BarIdx = FirstTempoLabelBar(FirstVisibleBar); BarIdx < BarInfoAryNumBars - 1; ++BarIdx) {
      const TBarInfo& Bar = BarInfoAry[BarIdx];
      const int32_t BarSamp = Bar.EighthNoteSamp[0];
      if (BarSamp >= WavDisplayEndSamp) break;
      const int32_t X1 = CheckedRoundToInt32((static_cast<double>(BarSamp) - WavDisplayStartSamp) * InvPixelSampSize);
      const QString TempoStr = QString::fromStdString(TempoText(BarTempoOf(Bar, Song.SampsPerMinute)));
      C.SetBrushColor(0xFF0000);
      const int32_t X2 = C.TextWidth(TempoStr) + X1 + 1;
      C.FillRect(X1, 0, X2, LabelHeight);
      C.SetFontColor(0xFFFFFF);
      C.TextOut(X1, 0, TempoStr);
      C.SetFontColor(0x000000);
    }
  }
}
