#include "app/GridCommands.h"

#include <cmath>

#include "common/Language.h"
#include "common/SampleConversion.h"
#include "platform/MessageBoxes.h"
#include "timeline/BeatMapStretch.h"

int32_t SnapWindowFrames(int32_t SampRate) { return CheckedRoundToInt32(SampRate * 0.06); }

int32_t StartSnapFrames(int32_t SampRate) { return CheckedRoundToInt32(SampRate * 0.015); }

int32_t SnapToNearestOnset(const TBeatMapStretch& Song, int32_t Frame) {
  int32_t CueIdx = 0, CueFrame = Frame;
  return Song.FindNearestCue(Frame, SnapWindowFrames(Song.SampRate), CueIdx, CueFrame) ? CueFrame : Frame;
}

int32_t TappedBarlineFrame(int32_t AudibleFrame, bool Streaming, int32_t KeyLatencyMs, double SampsPerMs) {
  int64_t P = AudibleFrame;
  if (Streaming) {
    // A latency the song's rate cannot express (no tempo yet) takes nothing off.
    const int32_t Latency = CheckedTruncToInt32(KeyLatencyMs * SampsPerMs);
    if (Latency > 0) P -= Latency;
  }
  return P < 0 ? 0 : static_cast<int32_t>(P);
}

bool NearestBarlineForCommand(const TBarInfo* Bars, int32_t NumBars, int32_t Frame, int32_t& BarIdx) {
  if (NumBars <= 0 || Frame < Bars[0].EighthNoteSamp[0]) return false;
  int32_t I = 1;
  while (I < NumBars && Bars[I].EighthNoteSamp[0] <= Frame) ++I;
  --I;
  const int64_t Middle = static_cast<int64_t>(Bars[I].EighthNoteSamp[0]) + Bars[I].BarDurSamps / 2;
  if (Frame > Middle) ++I;
  BarIdx = I;
  return true;
}

std::string DeleteBarCaption(int32_t ShownBarNum) { return PS(15419) + " " + std::to_string(ShownBarNum); }

std::string ChangeBarTimeSigCaption(int32_t ShownBarNum) {
  return PS(15420) + " " + std::to_string(ShownBarNum) + " " + PS(15321);
}

std::string EraseGblsWarningText(int32_t NumGBLs, const std::string& FunctionStr) {
  const std::string CrLf = "\r\n";
  return PS(15379) + std::to_string(NumGBLs) + PS(15380) + CrLf + PS(15381) + FunctionStr + PS(15382) + CrLf +
         PS(15383) + CrLf + PS(15384);
}

bool AskUserIfOkToEraseGbls(const TBeatMapStretch* Song, const std::string& FunctionStr) {
  if (!Song) return false;
  const int32_t N = Song->BarInfoCountGBLs();
  if (N <= 2) return true;
  return Platform::MessageBoxes().AskYesNo(EraseGblsWarningText(N, FunctionStr), MSGPC(15385));
}

TBarTimeSigProposal ProposeBarTimeSig(const TBarInfo* Bars, int32_t BarIdx) {
  const int32_t Offset = Bars[0].BarNum;
  const TBarInfo& Bar = Bars[BarIdx];
  const int32_t Shown = BarIdx + Offset + 1;
  return {Bar.NumBeats, Bar.InvBeatSize * 4, Shown, Shown, Offset + 1};
}

int32_t BarIdxOfShownBarNum(const TBarInfo* Bars, int32_t ShownBarNum) {
  return static_cast<int32_t>(static_cast<int64_t>(ShownBarNum) - 1 - Bars[0].BarNum);
}
