#include "app/BarRuler.h"

int32_t MouseMoveBarIdx = -1;
int32_t MouseMoveBarTrackSamp = -1;
int32_t MinMouseMoveBarTrackSamp = -1;
int32_t MaxMouseMoveBarTrackSamp = -1;
int32_t MinMouseMoveBarTrackPixel = -1;
int32_t MaxMouseMoveBarTrackPixel = -1;
int32_t CurMouseMoveBarTrackPixel = -1;
TRulerDragView MouseMoveBarTrackView;

void ClearBarRulerGlobals() {
  MouseMoveBarIdx = -1;
  MouseMoveBarTrackSamp = -1;
  MinMouseMoveBarTrackSamp = -1;
  MaxMouseMoveBarTrackSamp = -1;
  MinMouseMoveBarTrackPixel = -1;
  MaxMouseMoveBarTrackPixel = -1;
  CurMouseMoveBarTrackPixel = -1;
  MouseMoveBarTrackView = {};
}

int32_t EighthBeatModOf(int32_t InvBeatSize) {
  const int32_t Mod = InvBeatSize > 0 ? 2 / InvBeatSize : 2;
  return Mod < 1 ? 1 : Mod;
}

TRulerMark RulerMarkOf(const TBarInfo& Bar, int32_t Eighth) {
  const std::string BarText = std::to_string(static_cast<int64_t>(Bar.BarNum) + 1) + ":";
  if (Eighth == 0) return {TRulerMarkKind::Barline, BarText + "1"};
  const int32_t Mod = EighthBeatModOf(Bar.InvBeatSize);
  if (Eighth % Mod == 0) return {TRulerMarkKind::Beat, BarText + std::to_string(Eighth / Mod + 1)};
  return {TRulerMarkKind::None, {}};
}

void BarlineDragRange(const TBarInfo* Bars, int32_t BarIdx, int32_t& MinSamp, int32_t& MaxSamp) {
  const TBarInfo& Bar = Bars[BarIdx];
  const int32_t Last = Bar.NumEighths >= 1 && Bar.NumEighths <= MaxEighthsPerBar ? Bar.NumEighths - 1 : 0;
  MaxSamp = Bar.EighthNoteSamp[Last];
  MinSamp = Bars[BarIdx - 1].EighthNoteSamp[1];
}

int32_t BarlineDropSamp(int32_t DropSamp, bool SnapFound, int32_t SnapSamp, int32_t MinSamp, int32_t MaxSamp) {
  if (DropSamp < MinSamp) DropSamp = MinSamp;
  if (DropSamp > MaxSamp) DropSamp = MaxSamp;
  if (SnapFound && SnapSamp >= MinSamp && SnapSamp <= MaxSamp) return SnapSamp;
  return DropSamp;
}
