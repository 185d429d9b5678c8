#include "harmony/TuningEstimate.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "common/Language.h"
#include "common/ProgressSink.h"
#include "common/SampleConversion.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/FilterBank.h"

namespace {

constexpr int32_t StepsPerProgressStep = 20;

struct TEighthSpan {
  int32_t Eighth, Start, Len;
};

// The eighths of the bar that can be measured, each from its start to the next eighth's start
// (the last one to the bar's end). The first eighth reaching the end of the audio ends the list.
std::vector<TEighthSpan> MeasurableEighths(const TBarInfo& Bar, int64_t NumFrames) {
  std::vector<TEighthSpan> Spans;
  const int32_t NumEighths = std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar);
  for (int32_t e = 0; e < NumEighths; ++e) {
    const int64_t S = Bar.EighthNoteSamp[e];
    const int64_t End = e < NumEighths - 1 ? static_cast<int64_t>(Bar.EighthNoteSamp[e + 1])
                                           : static_cast<int64_t>(Bar.EighthNoteSamp[0]) + Bar.BarDurSamps;
    if (S >= NumFrames || End >= NumFrames) break;
    if (End <= S || S < 0) continue;
    Spans.push_back({e, static_cast<int32_t>(S), static_cast<int32_t>(End - S)});
  }
  return Spans;
}

// One cents step of one eighth: the loudest note of each band at that tuning. The lowest note
// wins a tie; a band where no level is above 0, or a stretch the bank could not measure, has none.
// Nor has a band whose notes are all equally loud: with harmonic scaling silence comes out as
// the same small floor level on every note, and the lowest note "winning" every step would
// vouch for the song's present tuning with full confidence.
void MeasureStep(TFilterBank& Bank, const TEighthSpan& Span, int32_t Step, TTuningTables& Tables) {
  Bank.SetFineTune(Step - TuningCentsStepOffset);
  const bool Measured = Bank.Calculate(Span.Start, Span.Len, AnalysisLoMidiNote, AnalysisHiMidiNote);
  for (int32_t b = 0; b < TuningNumBands; ++b) {
    int32_t Loudest = -1;
    if (Measured) {
      double LoudestLevel = 0.0;
      const int32_t Lo = TuningBandLoNote + 12 * b;
      for (int32_t n = Lo; n < Lo + 12; ++n) {
        if (Bank.RawLevelAry[n] > LoudestLevel) {
          LoudestLevel = Bank.RawLevelAry[n];
          Loudest = n;
        }
      }
      const bool Flat = std::all_of(Bank.RawLevelAry + Lo, Bank.RawLevelAry + Lo + 12,
                                    [&](double L) { return L == LoudestLevel; });
      if (Flat) Loudest = -1;
    }
    Tables.TmpLoudestOctNoteAry[Step][b][Span.Eighth] = Loudest;
  }
}

// The flatness of Count centres from First: their geometric over their arithmetic mean, as the
// Count-th root of the product of each centre over the mean.
double CenterFlatness(const double* Centers, int32_t First, int32_t Count) {
  double Sum = 0.0;
  for (int32_t i = First; i < First + Count; ++i) Sum += Centers[i];
  const double Mean = Sum / Count;
  double Product = 1.0;
  for (int32_t i = First; i < First + Count; ++i) Product *= Centers[i] / Mean;
  return SCPow(Product, 1.0 / Count);
}

}  // namespace

void TTuningTables::Clear() {
  for (auto& Step : TmpLoudestOctNoteAry)
    for (auto& Band : Step) std::fill(std::begin(Band), std::end(Band), -1);
  for (int32_t b = 0; b < TuningNumBands; ++b) {
    std::fill(std::begin(MedianNoteAry[b]), std::end(MedianNoteAry[b]), -1);
    std::fill(std::begin(LoNoteLim[b]), std::end(LoNoteLim[b]), -1);
    std::fill(std::begin(HiNoteLim[b]), std::end(HiNoteLim[b]), -1);
  }
  std::fill(std::begin(CenterPitch), std::end(CenterPitch), -1.0);
}

void MeasureBarTuning(TFilterBank& Bank, const TBarInfo& Bar, int64_t NumFrames, int32_t ThreadCount,
                      TTuningTables& Tables) {
  const std::vector<TEighthSpan> Spans = MeasurableEighths(Bar, NumFrames);
  // Task t is step t % 201 of the t / 201-th measurable eighth: the order a single thread takes.
  const int32_t NumTasks = static_cast<int32_t>(Spans.size()) * TuningNumCentsSteps;
  if (NumTasks == 0) return;

  std::atomic<int32_t> NextTask{0};
  std::atomic<int32_t> Done{0};
  std::mutex DoneMutex;
  std::condition_variable DoneCV;
  const auto RunTask = [&](TFilterBank& B) {
    const int32_t t = NextTask.fetch_add(1, std::memory_order_relaxed);
    if (t >= NumTasks) return false;
    MeasureStep(B, Spans[t / TuningNumCentsSteps], t % TuningNumCentsSteps, Tables);
    {
      // Once out of tasks the calling thread waits here and reports each step finished.
      std::lock_guard G(DoneMutex);
      Done.fetch_add(1, std::memory_order_acq_rel);
    }
    DoneCV.notify_all();
    return true;
  };

  // The progress bar advances by one for every 20 steps done, in order, on the calling thread.
  int32_t Reported = 0;
  const auto Report = [&] {
    const int32_t Upto = Done.load(std::memory_order_acquire) / StepsPerProgressStep;
    while (Reported < Upto) ProgressForm().UpdateProgress(false, ++Reported);
  };

  int64_t Threads = ThreadCount > 0 ? ThreadCount : static_cast<int64_t>(std::thread::hardware_concurrency());
  Threads = std::clamp<int64_t>(Threads, 1, NumTasks);
  std::vector<std::unique_ptr<TFilterBank>> HelperBanks;
  std::vector<std::jthread> Helpers;  // declared last: joined before the state above goes
  for (int64_t h = 0; h < Threads - 1; ++h) {
    auto& HB = HelperBanks.emplace_back(std::make_unique<TFilterBank>());
    HB->SetMasterParams(Bank.PMasterAudioAryMono, Bank.NumMasterSampFrames, Bank.SampRate);
    HB->HarmScaling = Bank.HarmScaling;
    try {
      Helpers.emplace_back([&RunTask, B = HB.get()] {
        while (RunTask(*B)) {
        }
      });
    } catch (const std::system_error&) {
      break;  // fewer helpers; the calling thread does the rest
    }
  }

  while (RunTask(Bank)) Report();
  for (;;) {
    {
      std::unique_lock G(DoneMutex);
      DoneCV.wait(G, [&, Seen = Done.load()] { return Done.load() != Seen || Done.load() == NumTasks; });
    }
    Report();
    if (Done.load(std::memory_order_acquire) == NumTasks) break;
  }
}

void FindTuningCenters(TTuningTables& Tables, int32_t NumEighths) {
  NumEighths = std::clamp(NumEighths, 0, MaxEighthsPerBar);
  for (int32_t e = 0; e < NumEighths; ++e) {
    for (int32_t b = 0; b < TuningNumBands; ++b) {
      int32_t TmpNoteIncidentCountAry[FilterBankNumNotes] = {};
      for (int32_t c = 0; c < TuningNumCentsSteps; ++c) {
        const int32_t Note = Tables.TmpLoudestOctNoteAry[c][b][e];
        if (Note >= 0 && Note < FilterBankNumNotes) ++TmpNoteIncidentCountAry[Note];
      }
      int32_t Median = -1, MedianCount = 0;
      for (int32_t n = 0; n < FilterBankNumNotes; ++n) {
        if (TmpNoteIncidentCountAry[n] > MedianCount) {
          MedianCount = TmpNoteIncidentCountAry[n];
          Median = n;
        }
      }
      if (MedianCount < TuningMinNoteCount) Median = -1;
      Tables.MedianNoteAry[b][e] = Median;
      if (Median == -1) continue;
      int32_t Lo = -1, Hi = -1;
      for (int32_t c = 0; c < TuningNumCentsSteps; ++c) {
        if (Tables.TmpLoudestOctNoteAry[c][b][e] != Median) continue;
        if (Lo == -1) Lo = c;
        Hi = c;
      }
      Tables.LoNoteLim[b][e] = Lo;
      Tables.HiNoteLim[b][e] = Hi;
      Tables.CenterPitch[b * MaxEighthsPerBar + e] = (Lo + Hi) * 0.5;
    }
  }
}

TTuningResult SelectTuning(const double (&CenterPitch)[TuningNumCenters], int32_t NumEighths) {
  double C[TuningNumCenters];
  std::copy(std::begin(CenterPitch), std::end(CenterPitch), C);
  std::sort(std::begin(C), std::end(C), std::greater<double>());
  int32_t N = static_cast<int32_t>(std::count_if(std::begin(C), std::end(C), [](double X) { return X >= 0.0; }));

  if (N > 2) {
    double Spread = C[0] - C[N - 1];
    while (Spread > TuningMaxCenterSpread && N > 1) {
      // Of the set without its smallest and the set without its largest, the flatter one stays.
      const double WithoutSmallest = CenterFlatness(C, 0, N - 1);
      const double WithoutLargest = CenterFlatness(C, 1, N - 1);
      if (WithoutSmallest < WithoutLargest) std::copy(C + 1, C + N, C);
      --N;
      Spread = C[0] - C[N - 1];
    }
  }

  TTuningResult R;
  if (N == 0) return R;
  if (N == 1) {
    R.Cents = CheckedRoundToInt32(C[0] - TuningCentsStepOffset);
    return R;
  }
  double Sum = 0.0;
  for (int32_t i = 0; i < N; ++i) Sum += C[i];
  R.Cents = CheckedRoundToInt32(Sum / N - TuningCentsStepOffset);
  const int32_t E = NumEighths;
  if (N >= 3 * E)
    R.Confidence = 4;
  else if (N >= 2 * E)
    R.Confidence = 3;
  else if (N >= E)
    R.Confidence = 2;
  else if (N >= E / 2)
    R.Confidence = 1;
  return R;
}

TTuningResult EstimateBarTuning(TFilterBank& Bank, const TBarInfo& Bar, int64_t NumFrames, int32_t ThreadCount) {
  auto Tables = std::make_unique<TTuningTables>();
  Tables->Clear();
  struct TProgressGuard {
    ~TProgressGuard() { ProgressForm().CloseProgress(); }
  } Progress;
  // Opening the window lets window messages through, so it opens before the lock is taken. The
  // guard comes first: a window whose opening fails is closed too.
  ProgressForm().OpenProgress(PS(StrEstimatingTuning), std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar) * 10, false);
  // One lock over the whole sweep: the helper threads measure without taking it. The bank's
  // tuning is back at the song's before anything else can analyse with it.
  std::lock_guard Lock(AnalysisLock);
  const int32_t NumEighths = std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar);
  // Back at the song's tuning also when the sweep fails, or the next analysis would run at the
  // cents of the step it failed in.
  struct TTuningGuard {
    TFilterBank& Bank;
    const double SongTuning;
    ~TTuningGuard() { Bank.SetFineTune(SongTuning); }
  } Tuning{Bank, Bank.FineTuneCents};
  MeasureBarTuning(Bank, Bar, NumFrames, ThreadCount, *Tables);
  FindTuningCenters(*Tables, NumEighths);
  return SelectTuning(Tables->CenterPitch, NumEighths);
}
