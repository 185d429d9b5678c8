// The Estimate Tuning command of the audio popup: the tuning of the bar under the right-click
// point, measured with the foreground bank, shown in the tuning-estimate dialog and, when the
// user accepts it, made the song's fine tuning with the whole analysis started again.
#include <mutex>

#include "app/AudioOutput.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "common/ui/TextSlider2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/FilterBank.h"
#include "harmony/TuningEstimate.h"
#include "platform/ui/CursorGuard.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

void TAudioToMidiForm::AudRtClickMenu_EstimateTuning_MIClick() {
  int32_t Frame = 0, BarIdx = 0;
  if (!SongIsReady() || !AudRtClickBar(Frame, BarIdx)) return;
  // The progress window and the dialog let window messages through.
  const TCommandScope Command(*this);
  // Put back where it stood unless the tuning is accepted, also when the estimate fails.
  TBgndParkScope Parked;
  // Paused, not resumed afterwards.
  if (PlayState.load() == 2) PlayButtonClick(AudRtClickMenu_EstimateTuning_MI);

  const int32_t SavedFineTuneCents = SongFineTuneCents;
  TTuningResult Estimate;
  {
    Platform::TCursorGuard Hourglass;
    // Takes the analysis lock itself, once its progress window is open, and leaves the bank at
    // the song's tuning: whatever runs while the dialog is open analyses at that, not at the
    // sweep's.
    Estimate = EstimateBarTuning(*FilterBankFgnd, BarInfoAry[BarIdx], BeatMapStretch->AudioAryNumSampFrames);
  }

  const bool Accepted = RunEstimateTuningDlg(BarInfoAry[BarIdx].BarNum + 1, Estimate.Cents, Estimate.Confidence);
  {
    std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
    const int32_t Cents = Accepted ? Estimate.Cents : SavedFineTuneCents;
    SongFineTuneCents = Cents;
    FineTuneCentsTS->SetVal(Cents);
    FilterBankFgnd->SetFineTune(Cents);
    FilterBankBgnd->SetFineTune(Cents);
    if (Accepted) {
      // Every unlocked chord and all analysis were made at the old tuning.
      BeatMapStretch->BarInfoClearAll(false, true, true, false);
      BgndRestartFromStart();
      Parked.Keep();
    }
  }
  InvalidateAudioPanelParts(false, true, true, true, true);
}
