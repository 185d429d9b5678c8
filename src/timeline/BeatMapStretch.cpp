// The song object's life cycle and the buffers it owns.
#include "timeline/BeatMapStretch.h"

#include <cstdlib>
#include <cstring>

#include "timeline/BarTable.h"

double MedianTempo = 0.0;
double AverageTempo = 0.0;
double AvgTempo_TempoTrackRangeMul = 0.0;

void ClearTempoGlobals() {
  MedianTempo = 0.0;
  AverageTempo = 0.0;
  AvgTempo_TempoTrackRangeMul = 0.0;
}

TBeatMapStretch::TBeatMapStretch() { SetDefaultTimeSig(4, 4); }

TBeatMapStretch::~TBeatMapStretch() {
  std::free(PCueAry);
  FreeBandCueLists();
  FreeAudioBuffers();
}

void TBeatMapStretch::FreeAudioBuffers() {
  std::free(PAudioAryLeft);
  std::free(PAudioAryRight);
  std::free(PAudioAryMonoFloat);
  PAudioAryLeft = nullptr;
  PAudioAryRight = nullptr;
  PAudioAryMonoFloat = nullptr;
}

void TBeatMapStretch::FreeBandCueLists() {
  std::free(PLoCueAry);
  std::free(PMidCueAry);
  std::free(PHiCueAry);
  PLoCueAry = nullptr;
  PMidCueAry = nullptr;
  PHiCueAry = nullptr;
}

int16_t* TBeatMapStretch::MakeMonoWorkCopy() const {
  if (!PAudioAryLeft) return nullptr;
  // At least one sample, so an empty song still gets a block to hand around.
  const size_t NumSamps = AudioAryNumSampFrames ? AudioAryNumSampFrames : 1;
  auto* Work = static_cast<int16_t*>(std::calloc(NumSamps, sizeof(int16_t)));
  if (!Work) return nullptr;
  uint32_t NumBytes = AudioAryNumSampFrames * 2u;
  if (IsStereo && PAudioAryRight)
    SplitStereoShortToMonoShort(PAudioAryLeft, PAudioAryRight, Work, NumBytes);
  else
    std::memcpy(Work, PAudioAryLeft, NumBytes);
  return Work;
}
