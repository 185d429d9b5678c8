// The note-bar view: a piano roll of each visible eighth's loudest bass and chord notes, with
// octave lines, the bass split, barlines and beats.
#include <QCursor>
#include <algorithm>
#include <mutex>

#include "app/NoteBars.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/BarLines.h"
#include "app/ui/PaintBox.h"
#include "common/SampleConversion.h"
#include "harmony/AnalysisDriver.h"
#include "platform/ui/Canvas.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

constexpr uint32_t White = 0xFFFFFF;
constexpr uint32_t Red = 0x0000FF;
constexpr uint32_t Blue = 0xFF0000;
constexpr uint32_t DarkGreen = 0x008000;

// The boundaries under the rows of notes 72, 60, 48 and 36, in rows from the top.
constexpr int32_t OctaveLineRows[] = {4, 16, 28, 40};

void VLine(Platform::TCanvas& C, int32_t X, int32_t H, uint32_t Color) {
  C.SetPenColor(Color);
  C.MoveTo(X, 0);
  C.LineTo(X, H);
}

void HLine(Platform::TCanvas& C, int32_t Y, int32_t W, uint32_t Color) {
  C.SetPenColor(Color);
  C.MoveTo(0, Y);
  C.LineTo(W, Y);
}

}  // namespace

void TAudioToMidiForm::NotesPBPaint(QPainter& P) {
  Platform::TCanvas C(P);
  const int32_t W = NotesPB->width();
  const int32_t H = NotesPB->height();

  C.SetFontName(QStringLiteral("Arial"));
  C.SetFontColor(Blk1);
  C.SetFontSize(8);
  C.SetBrushColor(White);
  C.SetBrushStyle(Platform::TBrushStyle::Solid);
  C.FillRect(0, 0, W, H);
  HLine(C, 0, W, Blk1);
  C.SetPenColor(Blk1);

  const int32_t NoteBarHeight = NoteBarHeightOf(H);
  C.SetFontHeight(2 - NoteBarHeight);

  // Frames left of the window give negative pixels: an eighth cut by the left edge shows its
  // visible part.
  const auto Pixel = [this](int32_t Samp) {
    return CheckedRoundToInt32((static_cast<double>(Samp) - WavDisplayStartSamp) * InvPixelSampSize);
  };
  const TNoteLabelParts Parts{ShowNoteName, ShowNoteOctave, ShowNoteNum, ShowNoteVel};

  // The worker writes analysis frames; each eighth's frame is copied under the lock.
  const std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
  const int32_t FirstBar = std::max(FirstVisibleBar, 0);
  const int32_t LastBar = std::min(LastVisibleBar, BarInfoAryNumBars - 1);
  for (int32_t BarIdx = FirstBar; BarIdx <= LastBar; ++BarIdx) {
    const TBarInfo& B = BarInfoAry[BarIdx];
    const int32_t NumEighths = std::min(B.NumEighths, MaxEighthsPerBar);
    for (int32_t J = 0; J < NumEighths; ++J) {
      const int32_t SampStart = B.EighthNoteSamp[J];
      const int32_t SampEnd = J + 1 < NumEighths ? B.EighthNoteSamp[J + 1] : B.EighthNoteSamp[0] + B.BarDurSamps;
      if (SampEnd <= SampStart || SampEnd < WavDisplayStartSamp) continue;
      if (SampStart > WavDisplayEndSamp) break;
      const int32_t X1 = Pixel(SampStart);
      const int32_t X2 = Pixel(SampEnd);
      const TAnalysisFrame Frame = B.AnalysisFrame[J];

      const auto DrawNote = [&](int32_t Note, int32_t Vel, uint32_t Color) {
        const int32_t Y1 = NoteBarRowTop(Note, NoteBarHeight);
        C.SetBrushColor(Color);
        C.FillRect(X1, Y1, X2, Y1 + NoteBarHeight);
        C.SetFontColor(White);
        C.TextOut(X1 + 2, Y1, QString::fromStdString(NoteBarLabel(Note, Vel, Parts)));
        C.SetFontColor(Blk1);
      };
      DrawNote(Frame.LoudestBassNote[0], Frame.LoudestBassNoteVel[0], Blk1);
      if (NumBassNotesToDisplay == 2) DrawNote(Frame.LoudestBassNote[1], Frame.LoudestBassNoteVel[1], Blk1);
      const int32_t NumChord = std::clamp<int32_t>(NumChordNotesToDisplay, 0, 8);
      for (int32_t K = 0; K < NumChord; ++K)
        DrawNote(Frame.LoudestChordNote[K], Frame.LoudestChordNoteVel[K], K == 0 ? Blk1 : Gry2);
    }
  }

  for (const int32_t Row : OctaveLineRows) HLine(C, Row * NoteBarHeight, W, Red);

  const int32_t SplitY = NoteBarRowTop(AnalysisDriver->BassSplitNote, NoteBarHeight);
  HLine(C, SplitY - 1, W, Blue);
  HLine(C, SplitY + 1, W, Blue);
  HLine(C, SplitY, W, White);

  for (int32_t BarIdx = FirstBar; BarIdx < BarInfoAryNumBars; ++BarIdx) {
    const TBarInfo& B = BarInfoAry[BarIdx];
    // Eighths per beat: 2 in a bar over 4, 1 over 8.
    const int32_t EighthBeatMod = B.InvBeatSize > 0 ? 2 / B.InvBeatSize : 0;
    const int32_t NumEighths = std::min(B.NumEighths, MaxEighthsPerBar);
    for (int32_t J = 0; J < NumEighths; ++J) {
      const int32_t Samp = B.EighthNoteSamp[J];
      if (Samp >= WavDisplayEndSamp) return;
      if (Samp < WavDisplayStartSamp) continue;
      const int32_t X1 = Pixel(Samp);
      if (J == 0 && B.BarNum == 0) {
        BarOneLines(C, X1, H);
      } else if (J == 0) {
        VLine(C, X1, H, Blk1);
        VLine(C, X1 + 1, H, Blk1);
      } else if (EighthBeatMod > 0 && J % EighthBeatMod == 0) {
        VLine(C, X1, H, DarkGreen);
      }
    }
  }
}

void TAudioToMidiForm::NotesPBMouseUp() { NotesPB->setCursor(Qt::ArrowCursor); }
