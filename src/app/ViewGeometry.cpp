#include "app/ViewGeometry.h"

#include "common/SampleConversion.h"

void CalcPixelScale(TViewGeometry& G, uint32_t NumFrames, int32_t WavPBWidth) {
  G.WindowSampSize = static_cast<double>(NumFrames) * G.ZoomFracOfWavFile;
  // A collapsed view (a window made very narrow) still maps its one column to the start.
  const double Width = WavPBWidth > 0 ? static_cast<double>(WavPBWidth) : 1.0;
  G.PixelSampSize = G.WindowSampSize / Width;
  G.InvPixelSampSize = G.PixelSampSize > 0.0 ? 1.0 / G.PixelSampSize : 0.0;
}

THorzScrollUnits CalcHorzScrollUnits(TViewGeometry& G, uint32_t NumFrames, int32_t WavPBWidth) {
  CalcPixelScale(G, NumFrames, WavPBWidth);
  double NewHorzScrollMax = static_cast<double>(NumFrames) - G.WindowSampSize;
  double NewLargeChange = G.WindowSampSize / 2.0;
  if (NewLargeChange > MaxHorzScrollLargeChange) {
    G.HorzScrollMul = NewLargeChange / MaxHorzScrollLargeChange;
    NewLargeChange = MaxHorzScrollLargeChange;
    NewHorzScrollMax = NewHorzScrollMax / G.HorzScrollMul;
  } else {
    G.HorzScrollMul = 1.0;
  }
  const double NewSmallChange = NewLargeChange / 10.0;
  const double NewPageSize = NewHorzScrollMax * G.ZoomFracOfWavFile;
  return {CheckedRoundToInt32(NewHorzScrollMax), CheckedRoundToInt32(NewLargeChange),
          CheckedRoundToInt32(NewSmallChange), CheckedRoundToInt32(NewPageSize)};
}

void SetWindowFromScrollPos(TViewGeometry& G, int32_t ScrollPos) {
  G.WavDisplayStartSamp = CheckedRoundToInt32(static_cast<double>(ScrollPos) * G.HorzScrollMul);
  G.WavDisplayEndSamp = CheckedRoundToInt32(static_cast<double>(G.WavDisplayStartSamp) + G.WindowSampSize);
}

namespace {
// Before the first zoom set-up the multiplier is still 0; one unit is then one frame.
double ScrollMul(const TViewGeometry& G) { return G.HorzScrollMul > 0.0 ? G.HorzScrollMul : 1.0; }
}  // namespace

int32_t ScrollPosCentredOn(const TViewGeometry& G, int32_t RT) {
  return CheckedRoundToInt32((static_cast<double>(RT) - G.WindowSampSize / 2.0) / ScrollMul(G));
}

int32_t ScrollPosStartingAt(const TViewGeometry& G, int32_t SampLocation) {
  return CheckedRoundToInt32(static_cast<double>(SampLocation) / ScrollMul(G));
}

double ZoomedInFrac(double ZoomFracOfWavFile) { return ZoomFracOfWavFile * 0.5; }

double ZoomedOutFrac(double ZoomFracOfWavFile) {
  const double Z = ZoomFracOfWavFile * 2.0;
  return Z > 1.0 ? 1.0 : Z;
}

bool SampToHorzPixel(const TViewGeometry& G, int32_t SampLocation, int32_t NotesPBWidth, int32_t& HorzPixel) {
  if (SampLocation < G.WavDisplayStartSamp) {
    HorzPixel = 0;
    return false;
  }
  if (SampLocation > G.WavDisplayEndSamp) {
    HorzPixel = NotesPBWidth;
    return false;
  }
  HorzPixel = CheckedRoundToInt32(
      (static_cast<double>(SampLocation) - static_cast<double>(G.WavDisplayStartSamp)) * G.InvPixelSampSize);
  return true;
}

int32_t HorzPixelToSamp(const TViewGeometry& G, uint32_t NumFrames, int32_t HorzPixel) {
  if (NumFrames == 0) return 0;
  const int64_t S =
      CheckedRoundToInt64(static_cast<double>(HorzPixel) * G.PixelSampSize + static_cast<double>(G.WavDisplayStartSamp));
  if (S < 0) return 0;
  if (S >= static_cast<int64_t>(NumFrames)) return static_cast<int32_t>(NumFrames - 1);
  return static_cast<int32_t>(S);
}

void SampToBarInfoIdx(const TBarInfo* Bars, int32_t NumBars, int32_t Samp, int32_t& BarIdx, int32_t& Eighth) {
  BarIdx = 0;
  while (BarIdx < NumBars && Bars[BarIdx].EighthNoteSamp[0] <= Samp) ++BarIdx;
  if (--BarIdx < 0) BarIdx = 0;
  const TBarInfo& Bar = Bars[BarIdx];
  const int32_t NumEighths = Bar.NumEighths < MaxEighthsPerBar ? Bar.NumEighths : MaxEighthsPerBar;
  Eighth = 0;
  while (Eighth < NumEighths && Bar.EighthNoteSamp[Eighth] <= Samp) ++Eighth;
  if (--Eighth < 0) Eighth = 0;
}

int32_t NearestBarlineIdx(const TBarInfo* Bars, int32_t NumBars, int32_t Samp) {
  int32_t BarIdx = 0, Eighth = 0;
  SampToBarInfoIdx(Bars, NumBars, Samp, BarIdx, Eighth);
  const int64_t LoSamp = Bars[BarIdx].EighthNoteSamp[0];
  const int64_t HiSamp = LoSamp + Bars[BarIdx].BarDurSamps;
  const int64_t MidSamp = Samp;
  if (HiSamp - MidSamp < MidSamp - LoSamp) ++BarIdx;
  if (BarIdx >= NumBars) BarIdx = NumBars - 1;
  // An empty table has no barline; index 0 keeps callers inside the table.
  return BarIdx < 0 ? 0 : BarIdx;
}

int32_t PinnedMarkerLeft(int32_t NewX, int32_t CurrentLeft, int32_t LeftLimit, int32_t RightLimit) {
  if (NewX == -1000) NewX = CurrentLeft;
  if (NewX < LeftLimit) NewX = LeftLimit;
  if (NewX > RightLimit) NewX = RightLimit;
  return NewX;
}
