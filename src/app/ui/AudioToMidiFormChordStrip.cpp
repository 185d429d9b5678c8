// The chord strip: the chord names of the visible bars along the time axis, each as large as the
// strip allows and shrunk to its bar or half bar, the loudest bass note of every eighth along
// the bottom, barlines, bar one and beats; pressing and dragging in it moves the play position.
#include <QFrame>
#include <QPainter>
#include <algorithm>
#include <mutex>

#include "app/AudioOutput.h"
#include "app/BarRuler.h"
#include "app/ChordStrip.h"
#include "app/NoteBars.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/BarLines.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "common/SampleConversion.h"
#include "harmony/AnalysisDriver.h"
#include "platform/Clock.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Colors.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr uint32_t StripDarkGreen = 0x008000;

}  // namespace

void TAudioToMidiForm::CStripPBPaint(QPainter& P) {
  Platform::TCanvas C(P);
  const int32_t W = CStripPB->width();
  const int32_t H = CStripPB->height();  // ChordsBot

  C.SetBrushColor(Platform::FromQColor(CStripPB->palette().color(QPalette::Button)));
  C.SetBrushStyle(Platform::TBrushStyle::Solid);
  C.FillRect(0, 0, W, H);
  C.SetPenColor(Blk1);
  C.SetPenWidth(1);
  C.MoveTo(0, H - 1);
  C.LineTo(W, H - 1);

  C.SetFontName(QStringLiteral("NV Text"));
  C.SetFontColor(Blk1);
  if (CStripAscentMul == 0.0) {
    // Measured once: the strip's height does not change.
    C.SetFontHeight(-H);
    const Platform::TTextMetrics M = C.TextMetrics();
    CStripAscentMul = StripAscentMulOf(H, M.ExternalLeading, M.InternalLeading);
  }
  C.SetFontBold(false);

  const auto PixelOf = [this](int32_t Samp) {
    return CheckedRoundToInt32((static_cast<double>(Samp) - WavDisplayStartSamp) * InvPixelSampSize);
  };
  // Sizes Text for a character height D between X1 and the pixel of EndSamp; the font is left
  // at the fitted height. A text with no room at all (fitted below one pixel) is not written.
  const auto FitText = [&](const QString& Text, int32_t D, int32_t X1, int32_t EndSamp, TStripTextFit& Fit) {
    const int32_t X2 = StripTextRight(PixelOf(EndSamp), W);
    const TStripTextFit Full = StripTextFullSize(D, CStripAscentMul);
    C.SetFontHeight(-Full.FontHt);
    Fit = StripTextFit(D, CStripAscentMul, C.TextWidth(Text), X2 - X1);
    if (Fit.FontHt < 1) return false;
    if (Fit.FontHt != Full.FontHt) C.SetFontHeight(-Fit.FontHt);
    C.SetFontColor(Blk1);
    return true;
  };

  const int32_t ChordCharHt = H - (ShowEighthBass ? StripBassRowHeight : 0);
  // The worker writes chord texts and bass notes while it names a bar; they are read whole
  // here, as the chord sheet and the note bars read them. Drawing processes no messages.
  const std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
  int32_t X1 = 0, LastX1 = -99;
  for (int32_t BarIdx = FirstVisibleBar; BarIdx <= LastVisibleBar && BarIdx < BarInfoAryNumBars; ++BarIdx) {
    const TBarInfo& Bar = BarInfoAry[BarIdx];
    const int32_t NumEighths = std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar);
    const int32_t EighthBeatMod = EighthBeatModOf(Bar.InvBeatSize);
    bool PastWindow = false;
    for (int32_t Eighth = 0; Eighth < NumEighths; ++Eighth) {
      const int32_t Samp = Bar.EighthNoteSamp[Eighth];
      if (Samp >= WavDisplayEndSamp) {
        PastWindow = true;
        break;
      }
      if (Samp >= WavDisplayStartSamp) {
        X1 = PixelOf(Samp);
        if (Eighth == 0 && Bar.BarNum == 0) {
          BarOneLines(C, X1, H);
        } else if (Eighth == 0) {
          C.SetPenColor(Blk1);
          VLine(C, X1, H);
          VLine(C, X1 + 1, H);
        } else if (Eighth % EighthBeatMod == 0 && X1 - LastX1 > StripBeatLineMinSpacing) {
          C.SetPenColor(StripDarkGreen);
          VLine(C, X1, H);
        }
        C.SetBrushStyle(Platform::TBrushStyle::Clear);

        std::string ChordText;
        int32_t ChordEnd = 0;
        TStripTextFit Fit{};
        if (StripChordAt(BarInfoAry, BarInfoAryNumBars, BarIdx, Eighth, ShowBarChordsOnly, ChordText, ChordEnd)) {
          const QString Text = QString::fromStdString(ChordText);
          if (FitText(Text, ChordCharHt, X1, ChordEnd, Fit)) C.TextOut(X1, Fit.YOffset, Text);
        }
        if (ShowEighthBass) {
          // An eighth not analysed yet has no bass note to name.
          const int32_t Note = Bar.AnalysisFrame[Eighth].LoudestBassNote[0];
          if (Note >= 0 && Note <= 127) {
            const QString Text = QString::fromStdString(MidiNoteName(Note, false));
            if (FitText(Text, StripBassRowHeight, X1, StripBassEndSamp(BarInfoAry, BarInfoAryNumBars, BarIdx, Eighth), Fit))
              C.TextOut(X1 + 2, H - Fit.FontHt, Text);
          }
        }
      }
      LastX1 = X1;
    }
    if (PastWindow) break;
  }
}

void TAudioToMidiForm::CStripPBMouseDown(Qt::MouseButtons Buttons, int32_t X) {
  CStripPBTag = 0;
  if (!SongIsReady() || (Buttons & Qt::RightButton)) return;
  BSetOutIdx(HorzPixelToSamp(X), PlayState.load() == 2);
  LastLocMarkerMouseDownTime = Platform::TimeGetTimeMs();
  CStripPBTag = 1;
}

void TAudioToMidiForm::CStripPBMouseMove(int32_t X) {
  if (!BeatMapStretch || CStripPBTag == 0) return;
  X = std::clamp(X, 0, AudioPanel->width());
  BSetOutIdx(HorzPixelToSamp(X), PlayState.load() == 2);
}

void TAudioToMidiForm::CStripPBMouseUp() {
  LocMarkerSpdBut->Tag = 0;
  CStripPBTag = 0;
}
