#include "harmony/AnalysisDriver.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <system_error>
#include <thread>

#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/SampleConversion.h"
#include "harmony/ChordRecognition.h"
#include "harmony/FilterBank.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

std::recursive_mutex AnalysisLock;
std::atomic<bool> InFullAnalyze{false};

void ClearAnalysisDriverGlobals() { InFullAnalyze.store(false); }

namespace {

constexpr uint16_t StrAnalyzingEntireSong = 15388;  // "Analyzing Chords for the Entire Song..."

enum class TStretch { Measure, Skip, PastEnd };

// Where eighth e of the bar lies: from its start to the next eighth's start, the last one to the
// bar's end. An eighth reaching the end of the audio is not measured, nor are those after it.
TStretch EighthStretch(const TBarInfo& Bar, int32_t e, int32_t NumEighths, int64_t NumFrames, int32_t& Start,
                       int32_t& Len) {
  const int64_t S = Bar.EighthNoteSamp[e];
  const int64_t E = e < NumEighths - 1 ? static_cast<int64_t>(Bar.EighthNoteSamp[e + 1])
                                       : static_cast<int64_t>(Bar.EighthNoteSamp[0]) + Bar.BarDurSamps;
  if (S >= NumFrames || E >= NumFrames) return TStretch::PastEnd;
  if (E <= S || S < 0) return TStretch::Skip;
  Start = static_cast<int32_t>(S);
  Len = static_cast<int32_t>(E - S);
  return TStretch::Measure;
}

int32_t BarEighthCount(const TBarInfo& Bar) { return std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar); }

// Measures one eighth with Bank and replaces its frame (keeping its RMS). A bank that cannot
// measure the stretch (no audio handed to it, no scratch memory) leaves the frame unanalysed
// rather than filling it from the levels of some earlier eighth.
void MeasureEighth(TFilterBank& Bank, const TEighthSettings& Settings, int32_t Start, int32_t Len,
                   TAnalysisFrame& Frame) {
  if (!Bank.Calculate(Start, Len, AnalysisLoMidiNote, AnalysisHiMidiNote)) return;
  TAnalysisFrame Out{};
  // The song's loudest eighth can reach 127.
  PickEighthNotes(Bank.RawLevelAry, Bank.ProcLevelAry, Settings, 127.0 * Frame.RMS * InvMaxRMS, Out);
  Out.RMS = Frame.RMS;
  Out.SpectralFlatness = Bank.SpectralFlatness;
  Frame = Out;
}

}  // namespace

void PickEighthNotes(const double* RawLevelAry, double* ProcLevelAry, const TEighthSettings& Settings,
                     double RmsMul, TAnalysisFrame& Frame) {
  constexpr int32_t Lo = AnalysisLoMidiNote;
  constexpr int32_t Hi = AnalysisHiMidiNote;
  const double* Raw = RawLevelAry;
  const int32_t Split = std::clamp(Settings.BassSplitNote, Lo - 1, Hi);

  // Bass: every new largest level pushes the previous largest into second place, so the second
  // is the loudest note below the loudest (the lowest one on a tie).
  int32_t BassNote[2] = {-1, -1};
  double BassLevel[2] = {0.0, 0.0};
  for (int32_t n = Lo; n <= Split; ++n) {
    if (Raw[n] > BassLevel[0]) {
      BassNote[1] = BassNote[0];
      BassLevel[1] = BassLevel[0];
      BassNote[0] = n;
      BassLevel[0] = Raw[n];
    }
  }

  double* Proc = ProcLevelAry;
  std::copy(Raw, Raw + FilterBankNumNotes, Proc);
  if (Settings.DeClam) {
    // Of two adjacent semitones only the louder is likely a played note; the softer is mostly
    // the louder one's skirt.
    for (int32_t m = Split + 1; m < Hi; ++m) {
      if (Raw[m] <= Raw[m + 1])
        Proc[m] = 0.125 * Raw[m];
      else
        Proc[m + 1] = 0.125 * Raw[m + 1];
    }
  }
  if (Settings.AttenuateBassHarmonics && BassNote[0] != -1) {
    // The bass note's octaves and twelfths above the split are largely its own harmonics.
    for (int32_t k = Split + 1; k <= Hi; ++k) {
      const int32_t d = k - BassNote[0];
      if ((d >= 12 && d % 12 == 0) || (d >= 19 && (d - 19) % 12 == 0)) Proc[k] *= 0.5;
    }
  }

  int32_t SlotNote[NumChordSlots];
  double SlotLevel[NumChordSlots];
  std::fill(SlotNote, SlotNote + NumChordSlots, -1);
  std::fill(SlotLevel, SlotLevel + NumChordSlots, 0.0);
  for (int32_t m = Split + 1; m <= Hi; ++m) {
    const double L = Proc[m];
    for (int i = 0; i < NumChordSlots; ++i) {
      if (!(SlotLevel[i] < L)) continue;
      const int32_t OutNote = SlotNote[i];
      const double OutLevel = SlotLevel[i];
      SlotNote[i] = m;
      SlotLevel[i] = L;
      // The displaced entry takes the softest later slot if it is louder than that one.
      int Softest = -1;
      double SoftestLevel = 1000000000000.0;
      for (int j = i + 1; j < NumChordSlots; ++j) {
        if (SlotLevel[j] < SoftestLevel) {
          SoftestLevel = SlotLevel[j];
          Softest = j;
        }
      }
      if (Softest >= 0 && OutLevel > SlotLevel[Softest]) {
        SlotNote[Softest] = OutNote;
        SlotLevel[Softest] = OutLevel;
      }
      break;
    }
  }
  for (bool Swapped = true; Swapped;) {
    Swapped = false;
    for (int i = 0; i < NumChordSlots - 1; ++i) {
      const double A = SlotLevel[i], B = SlotLevel[i + 1];
      if (!std::isnan(A) && !std::isnan(B) && B > A) {
        std::swap(SlotLevel[i], SlotLevel[i + 1]);
        std::swap(SlotNote[i], SlotNote[i + 1]);
        Swapped = true;
      }
    }
  }

  // The loudest note of the eighth gets 127 x RMS x InvMaxRMS, every other note its share of
  // that by level. Where every level is 0 there is no loudest note, and every velocity is 0.
  const double Loudest = BassLevel[0] > SlotLevel[0] ? BassLevel[0] : SlotLevel[0];
  const bool Audible = Loudest > 0.0;
  const double VelMul = Audible ? RmsMul / Loudest : 0.0;
  auto Velocity = [&](int32_t Note, double Level) {
    return Audible && Note != -1 ? CheckedRoundToInt32(VelMul * Level) : 0;
  };

  for (int b = 0; b < 2; ++b) {
    Frame.LoudestBassNote[b] = BassNote[b];
    Frame.LoudestBassNoteVel[b] = Velocity(BassNote[b], BassLevel[b]);
  }
  for (int j = 0; j < NumChordSlots; ++j) {
    Frame.LoudestChordNote[j] = SlotNote[j];
    Frame.LoudestChordNoteVel[j] = Velocity(SlotNote[j], SlotLevel[j]);
  }
}


bool BarNeedsChordNames(const TBarInfo& Bar) {
  if (Bar.BarChordStr.Empty()) return true;
  if (!(Bar.CSFlags & CSF_LockWholeBar)) return false;
  // The naming always fills an unlocked first half; it fills the second half only in a bar of
  // two chords, so that one counts only when the first half is locked too.
  if (!(Bar.CSFlags & CSF_LockFirstHalf)) return Bar.HalfBarChordStr[0].Empty();
  if (!(Bar.CSFlags & CSF_LockSecondHalf)) return Bar.HalfBarChordStr[1].Empty();
  return false;
}

TAnalysisDriver::TAnalysisDriver(TFilterBank& FilterBankFgnd, TFilterBank& FilterBankBgnd)
    : FilterBankFgnd(FilterBankFgnd), FilterBankBgnd(FilterBankBgnd) {}

TAnalysisDriver::~TAnalysisDriver() = default;

void TAnalysisDriver::SetSong(TBeatMapStretch* Song) {
  std::lock_guard Lock(AnalysisLock);
  BeatMapStretch.store(Song, std::memory_order_release);
}

void TAnalysisDriver::SetHarmScaling(bool On) {
  std::lock_guard Lock(AnalysisLock);
  FilterBankFgnd.HarmScaling = On;
  FilterBankBgnd.HarmScaling = On;
}

bool TAnalysisDriver::SongIsReady() const {
  const TBeatMapStretch* S = Song();
  return S != nullptr && S->ReadyToGo.load(std::memory_order_acquire);
}

void TAnalysisDriver::AnalyzeEighth(int32_t BarIdx, int32_t EighthIdx, bool BackgroundAnalyze) {
  std::lock_guard Lock(AnalysisLock);
  if (!SongIsReady() || BarIdx < 0 || BarIdx >= BarInfoAryNumBars) return;
  TBarInfo& Bar = BarInfoAry[BarIdx];
  const int32_t NumEighths = BarEighthCount(Bar);
  // The worker asks for the eighth after the last when it finished a bar while parked.
  if (EighthIdx < 0 || EighthIdx >= NumEighths) return;
  TAnalysisFrame& Frame = Bar.AnalysisFrame[EighthIdx];
  if (Frame.LoudestBassNote[0] != -1) return;
  int32_t Start = 0, Len = 0;
  if (EighthStretch(Bar, EighthIdx, NumEighths, Song()->AudioAryNumSampFrames, Start, Len) != TStretch::Measure)
    return;
  MeasureEighth(BackgroundAnalyze ? FilterBankBgnd : FilterBankFgnd,
                {BassSplitNote, DeClam, AttenuateBassHarmonics}, Start, Len, Frame);
  if (EighthIdx == NumEighths - 1 && BarNeedsChordNames(Bar)) GetChordNamesForBarNum(BarIdx);
}

void TAnalysisDriver::AnalyzeBar(int32_t BarIdx, bool BackgroundAnalyze) {
  // The lock is taken per eighth, so a background step can run between two of them.
  for (int32_t e = 0;; ++e) {
    std::lock_guard Lock(AnalysisLock);
    if (!SongIsReady() || BarIdx < 0 || BarIdx >= BarInfoAryNumBars) return;
    TBarInfo& Bar = BarInfoAry[BarIdx];
    const int32_t NumEighths = BarEighthCount(Bar);
    if (e >= NumEighths) break;
    TAnalysisFrame& Frame = Bar.AnalysisFrame[e];
    if (Frame.LoudestBassNote[0] != -1) continue;
    int32_t Start = 0, Len = 0;
    const TStretch Where = EighthStretch(Bar, e, NumEighths, Song()->AudioAryNumSampFrames, Start, Len);
    if (Where == TStretch::PastEnd) break;
    if (Where == TStretch::Skip) continue;
    MeasureEighth(BackgroundAnalyze ? FilterBankBgnd : FilterBankFgnd,
                  {BassSplitNote, DeClam, AttenuateBassHarmonics}, Start, Len, Frame);
  }
  std::lock_guard Lock(AnalysisLock);
  if (!SongIsReady() || BarIdx < 0 || BarIdx >= BarInfoAryNumBars) return;
  if (BarNeedsChordNames(BarInfoAry[BarIdx])) GetChordNamesForBarNum(BarIdx);
}

void TAnalysisDriver::GetChordNamesForBarNum(int32_t BarIdx) {
  std::lock_guard Lock(AnalysisLock);
  if (BarIdx < 0 || BarIdx >= BarInfoAryNumBars) return;
  GetNVString(BarIdx);
}

void TAnalysisDriver::FullAnalyzeSong() {
  // The flag and the progress window end with the run even when an error leaves it early.
  struct TFlagGuard {
    TFlagGuard() { InFullAnalyze.store(true); }
    ~TFlagGuard() { InFullAnalyze.store(false); }
  } Flag;
  struct TProgressGuard {
    ~TProgressGuard() { ProgressForm().CloseProgress(); }
  } Progress;
  // Opening the window lets window messages through, so it opens before the lock is taken. The
  // guard comes first: a window whose opening fails is closed too.
  ProgressForm().OpenProgress(PS(StrAnalyzingEntireSong), BarInfoAryNumBars, false);
  // Waits for a background step under way; the worker then sees the flag and idles. The one
  // lock covers the whole run: the helper threads measure without taking it.
  std::lock_guard Lock(AnalysisLock);
  const int32_t NumBars = BarInfoAryNumBars;
  if (SongIsReady())
    FullAnalyzeSongLocked(Song()->AudioAryNumSampFrames);
  else
    for (int32_t i = 0; i < NumBars; ++i) ProgressForm().UpdateProgress(false, i + 1);
}

void TAnalysisDriver::FullAnalyzeSongLocked(int64_t NumFrames) {
  const int32_t NumBars = BarInfoAryNumBars;
  const TEighthSettings Settings{BassSplitNote, DeClam, AttenuateBassHarmonics};

  // Every eighth AnalyzeBar would measure, bar by bar; eighths are independent of each other.
  struct TTask {
    int32_t Bar, Eighth, Start, Len;
  };
  std::vector<TTask> Tasks;
  std::unique_ptr<std::atomic<int32_t>[]> Remaining(new std::atomic<int32_t>[std::max(NumBars, 1)]);
  for (int32_t b = 0; b < NumBars; ++b) {
    const TBarInfo& Bar = BarInfoAry[b];
    const int32_t NumEighths = BarEighthCount(Bar);
    int32_t Count = 0;
    for (int32_t e = 0; e < NumEighths; ++e) {
      if (Bar.AnalysisFrame[e].LoudestBassNote[0] != -1) continue;
      int32_t Start = 0, Len = 0;
      const TStretch Where = EighthStretch(Bar, e, NumEighths, NumFrames, Start, Len);
      if (Where == TStretch::PastEnd) break;
      if (Where == TStretch::Skip) continue;
      Tasks.push_back({b, e, Start, Len});
      ++Count;
    }
    Remaining[b].store(Count, std::memory_order_relaxed);
  }

  std::atomic<size_t> NextTask{0};
  std::mutex DoneMutex;
  std::condition_variable DoneCV;
  auto RunTasks = [&](TFilterBank& Bank, bool OneTask) {
    for (;;) {
      const size_t t = NextTask.fetch_add(1, std::memory_order_relaxed);
      if (t >= Tasks.size()) return false;
      const TTask& T = Tasks[t];
      MeasureEighth(Bank, Settings, T.Start, T.Len, BarInfoAry[T.Bar].AnalysisFrame[T.Eighth]);
      if (Remaining[T.Bar].fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard G(DoneMutex);
        DoneCV.notify_all();
      }
      if (OneTask) return true;
    }
  };

  // Chords are named in bar order on this thread, as soon as a bar's eighths are all done.
  int32_t NextBar = 0;
  auto NameFinishedBars = [&] {
    while (NextBar < NumBars && Remaining[NextBar].load(std::memory_order_acquire) == 0) {
      if (BarNeedsChordNames(BarInfoAry[NextBar])) GetChordNamesForBarNum(NextBar);
      ++NextBar;
      ProgressForm().UpdateProgress(false, NextBar);
    }
  };

  int64_t Threads = FullAnalyzeThreadCount > 0 ? FullAnalyzeThreadCount : std::thread::hardware_concurrency();
  Threads = std::clamp<int64_t>(Threads, 1, std::max<int64_t>(1, static_cast<int64_t>(Tasks.size())));
  while (static_cast<int64_t>(HelperBanks.size()) < Threads - 1) HelperBanks.push_back(std::make_unique<TFilterBank>());
  std::vector<std::jthread> Helpers;  // declared last: joined before the shared state goes
  for (int64_t h = 0; h < Threads - 1; ++h) {
    TFilterBank& Bank = *HelperBanks[h];
    Bank.SetMasterParams(FilterBankFgnd.PMasterAudioAryMono, FilterBankFgnd.NumMasterSampFrames, FilterBankFgnd.SampRate);
    if (Bank.FineTuneCents != FilterBankFgnd.FineTuneCents) Bank.SetFineTune(FilterBankFgnd.FineTuneCents);
    Bank.HarmScaling = FilterBankFgnd.HarmScaling;
    try {
      Helpers.emplace_back([&RunTasks, &Bank] { RunTasks(Bank, false); });
    } catch (const std::system_error&) {
      break;  // fewer threads; this one does the rest
    }
  }

  do NameFinishedBars();
  while (RunTasks(FilterBankFgnd, true));
  while (NextBar < NumBars) {
    {
      std::unique_lock G(DoneMutex);
      DoneCV.wait(G, [&] { return Remaining[NextBar].load(std::memory_order_acquire) == 0; });
    }
    NameFinishedBars();
  }
}
