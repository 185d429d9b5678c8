#include "harmony/BackgroundAnalyzer.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "common/SampleConversion.h"
#include "harmony/AnalysisDriver.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

std::atomic<uint64_t> BgndCursor{0};

uint64_t PackBgndCursor(TBgndCursor C) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(C.BarIdx)) << 32) | static_cast<uint32_t>(C.EighthIdx);
}

TBgndCursor UnpackBgndCursor(uint64_t Packed) {
  return {static_cast<int32_t>(static_cast<uint32_t>(Packed >> 32)), static_cast<int32_t>(static_cast<uint32_t>(Packed))};
}

TBgndCursor BgndCursorNow() { return UnpackBgndCursor(BgndCursor.load()); }
int32_t BgndBarIdx() { return BgndCursorNow().BarIdx; }
int32_t BgndEighthIdx() { return BgndCursorNow().EighthIdx; }

int32_t BgndPark() {
  uint64_t Cur = BgndCursor.load();
  while (!BgndCursor.compare_exchange_weak(Cur, PackBgndCursor({BgndParkedBarIdx, UnpackBgndCursor(Cur).EighthIdx}))) {
  }
  return UnpackBgndCursor(Cur).BarIdx;
}

void BgndRestartAt(int32_t FirstAffectedBarIdx, int32_t SavedBarIdx) {
  BgndCursor.store(PackBgndCursor({std::min(FirstAffectedBarIdx, SavedBarIdx), 0}));
}

void BgndRestartFromStart() { BgndCursor.store(PackBgndCursor({0, 0})); }

void BgndRestoreBar(int32_t SavedBarIdx) {
  uint64_t Cur = BgndCursor.load();
  while (!BgndCursor.compare_exchange_weak(Cur, PackBgndCursor({SavedBarIdx, UnpackBgndCursor(Cur).EighthIdx}))) {
  }
}

void ClearBackgroundAnalyzerGlobals() { BgndCursor.store(PackBgndCursor({0, 0})); }

TBGndAnalyzeThread::TBGndAnalyzeThread(TAnalysisDriver& Driver, IBgndAnalyzeHost& Host, TBgndPauses Pauses,
                                       TBgndStepHook InStep)
    : Driver(Driver), Host(Host), Pauses(Pauses), InStep(std::move(InStep)), Worker([this] { Execute(); }) {}

TBGndAnalyzeThread::~TBGndAnalyzeThread() { Terminate(); }

void TBGndAnalyzeThread::Terminate() {
  {
    std::lock_guard G(StateMutex);
    StopRequested.store(true, std::memory_order_release);
  }
  StateChanged.notify_all();
  // The worker may be waiting in SyncUpdateChords for this very thread: keep serving.
  while (!Finished()) {
    Host.ServePendingCalls();
    std::unique_lock G(StateMutex);
    StateChanged.wait_for(G, std::chrono::milliseconds(5), [this] { return Finished(); });
  }
  if (Worker.joinable()) Worker.join();
}

void TBGndAnalyzeThread::Sleep(int32_t Ms) {
  std::unique_lock G(StateMutex);
  StateChanged.wait_for(G, std::chrono::milliseconds(Ms),
                        [this] { return StopRequested.load(std::memory_order_acquire); });
}

TBgndStep BgndAnalyzeStep(TAnalysisDriver& Driver, const TBgndStepHook& InStep) {
  std::lock_guard Lock(AnalysisLock);
  const TBeatMapStretch* Song = Driver.Song();
  if (Song == nullptr) return TBgndStep::NoSong;
  if (!Song->ReadyToGo.load(std::memory_order_acquire)) return TBgndStep::Idle;
  uint64_t Seen = BgndCursor.load();
  const TBgndCursor C = UnpackBgndCursor(Seen);
  if (C.BarIdx < 0 || C.BarIdx >= BarInfoAryNumBars || InFullAnalyze.load()) return TBgndStep::Idle;
  const int32_t NumEighths = BarInfoAry[C.BarIdx].NumEighths;
  Driver.AnalyzeEighth(C.BarIdx, C.EighthIdx, true);
  if (InStep) InStep(C);
  // Advance only from the position this step started at: a park or restart written meanwhile
  // wins, and the finished step is not counted against it.
  const bool BarDone = C.EighthIdx + 1 >= NumEighths;
  const TBgndCursor Next = BarDone ? TBgndCursor{C.BarIdx + 1, 0} : TBgndCursor{C.BarIdx, C.EighthIdx + 1};
  return BgndCursor.compare_exchange_strong(Seen, PackBgndCursor(Next)) && BarDone ? TBgndStep::FinishedABar
                                                                                   : TBgndStep::Analysed;
}

void TBGndAnalyzeThread::Execute() {
  int32_t PauseMs = Pauses.NoSongMs;
  try {
    SCSetRoundMode();
    while (!StopRequested.load(std::memory_order_acquire)) {
      const TBgndStep Step = BgndAnalyzeStep(Driver, InStep);
      if (Step != TBgndStep::NoSong) PauseMs = Step == TBgndStep::Idle ? Pauses.IdleMs : Pauses.StepMs;
      // Outside the lock: the repaint analyses the visible bars on the user-interface thread.
      // Once told to stop the worker asks for nothing more.
      if (Step == TBgndStep::FinishedABar && !StopRequested.load(std::memory_order_acquire) && !Host.PlaybackIsRunning())
        Host.SyncUpdateChords();
      Sleep(PauseMs);
    }
  } catch (...) {
    // An error ends background analysis silently; the synchronous analysis still works.
  }
  {
    std::lock_guard G(StateMutex);
    Ended.store(true, std::memory_order_release);
  }
  StateChanged.notify_all();
}
