#include "app/ChordStrip.h"

#include "common/SampleConversion.h"

double CStripAscentMul = 0.0;

void ClearChordStripGlobals() { CStripAscentMul = 0.0; }

double StripAscentMulOf(int32_t H, int32_t ExternalLeading, int32_t InternalLeading) {
  const int32_t TextDispHeight = H - (ExternalLeading + InternalLeading);
  return TextDispHeight > 0 ? static_cast<double>(H) / TextDispHeight : 1.0;
}

int32_t StripBarEndSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx) {
  if (BarIdx + 1 < NumBars) return Bars[BarIdx + 1].EighthNoteSamp[0];
  const int64_t End = static_cast<int64_t>(Bars[BarIdx].EighthNoteSamp[0]) + Bars[BarIdx].BarDurSamps;
  return End > INT32_MAX ? INT32_MAX : static_cast<int32_t>(End);
}

namespace {

// End if it lies after Start, else the end of bar BarIdx. In a partial first bar the eighths
// before the song's first frame all lie at frame 0, and an end there would leave a text no room
// at all, which the strip takes for a text without an end.
int32_t EndAfterStart(int32_t Start, int32_t End, const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx) {
  return End > Start ? End : StripBarEndSamp(Bars, NumBars, BarIdx);
}

}  // namespace

bool StripChordAt(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Eighth, bool ShowBarChordsOnly,
                  std::string& Text, int32_t& EndSamp) {
  const TBarInfo& Bar = Bars[BarIdx];
  if (ShowBarChordsOnly) {
    if (Eighth != 0) return false;
    Text = Bar.BarChordStr.Str();
    EndSamp = StripBarEndSamp(Bars, NumBars, BarIdx);
    return !Text.empty();
  }
  const int32_t HalfEighth = Bar.NumEighths / 2;
  const bool TwoNames = !Bar.HalfBarChordStr[1].Empty() && Bar.HalfBarChordStr[1].View() != Bar.HalfBarChordStr[0].View();
  if (Eighth == 0) {
    Text = Bar.HalfBarChordStr[0].Str();
    EndSamp = TwoNames && HalfEighth > 0 && HalfEighth < MaxEighthsPerBar
                  ? EndAfterStart(Bar.EighthNoteSamp[0], Bar.EighthNoteSamp[HalfEighth], Bars, NumBars, BarIdx)
                  : StripBarEndSamp(Bars, NumBars, BarIdx);
    return !Text.empty();
  }
  if (Eighth == HalfEighth && TwoNames) {
    Text = Bar.HalfBarChordStr[1].Str();
    EndSamp = StripBarEndSamp(Bars, NumBars, BarIdx);
    return true;
  }
  return false;
}

int32_t StripBassEndSamp(const TBarInfo* Bars, int32_t NumBars, int32_t BarIdx, int32_t Eighth) {
  const TBarInfo& Bar = Bars[BarIdx];
  if (Eighth + 1 < Bar.NumEighths && Eighth + 1 < MaxEighthsPerBar)
    return EndAfterStart(Bar.EighthNoteSamp[Eighth], Bar.EighthNoteSamp[Eighth + 1], Bars, NumBars, BarIdx);
  return StripBarEndSamp(Bars, NumBars, BarIdx);
}

TStripTextFit StripTextFullSize(int32_t D, double AscentMul) {
  const int32_t FontHt = CheckedRoundToInt32(D * AscentMul);
  return {FontHt, D - FontHt};
}

TStripTextFit StripTextFit(int32_t D, double AscentMul, int32_t ActualWidth, int32_t MaxWidth) {
  TStripTextFit Fit = StripTextFullSize(D, AscentMul);
  if (ActualWidth > MaxWidth && ActualWidth > 0) {
    const double ExcessiveWidthMul = static_cast<double>(MaxWidth) / ActualWidth;
    Fit.FontHt = CheckedRoundToInt32(Fit.FontHt * ExcessiveWidthMul);
    Fit.YOffset = CheckedRoundToInt32(Fit.YOffset * ExcessiveWidthMul + D - D * ExcessiveWidthMul);
  }
  return Fit;
}
