#include "harmony/BackgroundAnalyzer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "AnalysisTestSong.h"
#include "common/ProgressSink.h"

namespace {

using namespace std::chrono_literals;

// The main window as the worker sees it. The worker's repaint request is a blocking call that
// waits until this (test) thread serves it, as a queued call to the user-interface thread would.
class TFakeHost final : public IBgndAnalyzeHost {
 public:
  std::atomic<bool> Playing{false};
  std::atomic<bool> FailPlaybackCheck{false};
  std::atomic<int32_t> Served{0};
  std::atomic<int32_t> ServedWithLockHeld{0};
  // Runs on the serving thread for each request, like the chord-sheet repaint would.
  std::function<void()> OnServe;
  // Runs each time the serving thread looks for requests, a waiting one or not.
  std::function<void()> OnPoll;

  bool PlaybackIsRunning() override {
    if (FailPlaybackCheck) throw std::runtime_error("playback state unavailable");
    return Playing;
  }
  void SyncUpdateChords() override {
    std::unique_lock G(M);
    Pending = true;
    CV.notify_all();
    CV.wait(G, [this] { return !Pending; });
  }
  void ServePendingCalls() override {
    if (OnPoll) OnPoll();
    std::unique_lock G(M);
    if (!Pending) return;
    G.unlock();
    // The worker must have let go of the analysis lock before it asked.
    if (AnalysisLock.try_lock())
      AnalysisLock.unlock();
    else
      ++ServedWithLockHeld;
    if (OnServe) OnServe();
    ++Served;
    G.lock();
    Pending = false;
    CV.notify_all();
  }
  bool RequestWaiting() {
    std::lock_guard G(M);
    return Pending;
  }

 private:
  std::mutex M;
  std::condition_variable CV;
  bool Pending = false;
};

constexpr TBgndPauses FastPauses{1, 1, 2};

// Holds the worker inside its step, the analysis lock held, until the test lets it go: Release
// lets the held step finish and holds the next one; after Open steps pass freely.
class TStepGate {
 public:
  TBgndStepHook Hook() {
    return [this](TBgndCursor C) {
      std::unique_lock G(M);
      if (IsOpen) return;
      const int32_t Mine = ++Holds;
      HeldAt = C;
      CV.notify_all();
      // A test that stops early never lets go: the step goes on, so the worker can still end.
      if (!CV.wait_for(G, 60s, [&] { return IsOpen || Released >= Mine; }))
        ADD_FAILURE() << "the worker was held in its step for a minute";
    };
  }
  // The cursor of the next step held after the last Release (or the first step), once it is held.
  std::optional<TBgndCursor> WaitHeld() {
    std::unique_lock G(M);
    if (!CV.wait_for(G, 60s, [this] { return Holds > Released; })) return std::nullopt;
    return HeldAt;
  }
  void Release() {
    std::lock_guard G(M);
    Released = Holds;
    CV.notify_all();
  }
  void Open() {
    std::lock_guard G(M);
    IsOpen = true;
    CV.notify_all();
  }

 private:
  std::mutex M;
  std::condition_variable CV;
  bool IsOpen = false;
  int32_t Holds = 0;
  int32_t Released = 0;
  TBgndCursor HeldAt{};
};

// Serves the worker's requests, as the user-interface thread's event loop would, until Done
// holds or a generous limit passes.
bool PumpUntil(TFakeHost& Host, const std::function<bool()>& Done, std::chrono::milliseconds Limit = 60s) {
  const auto End = std::chrono::steady_clock::now() + Limit;
  while (std::chrono::steady_clock::now() < End) {
    Host.ServePendingCalls();
    if (Done()) return true;
    std::this_thread::sleep_for(1ms);
  }
  return Done();
}

// Keeps serving for a while, for checks that something does not happen.
void PumpFor(TFakeHost& Host, std::chrono::milliseconds Span) {
  PumpUntil(Host, [] { return false; }, Span);
}

constexpr int32_t Bar = 22050;  // 2/8 at 120 quarter notes per minute: two eighths

// A song of NumBars two-eighth bars, a different bass and chord in each.
void LoadBars(TAnalysisTestSong& S, int32_t NumBars, int32_t BarFrames = Bar) {
  TAudioFixture Audio(TestRate, 1, static_cast<int64_t>(NumBars) * BarFrames + 2000);
  for (int32_t b = 0; b < NumBars; ++b) {
    AddTone(Audio, static_cast<int64_t>(b) * BarFrames, BarFrames, 36 + (b * 5) % 12, 0.3f);
    for (int32_t i : {0, 4, 7}) AddTone(Audio, static_cast<int64_t>(b) * BarFrames, BarFrames, 60 + (b * 5) % 12 + i - 12 * (b % 2), 0.1f);
  }
  S.Load(Audio);
  S.LayBars(0, NumBars, BarFrames, 2, 2);
}

bool AllAnalysed() {
  for (int32_t b = 0; b < BarInfoAryNumBars; ++b)
    for (int32_t e = 0; e < BarInfoAry[b].NumEighths; ++e)
      if (!EighthAnalysed(b, e)) return false;
  return true;
}

TEST(BackgroundThreadCursor, ParkRestartAndRestore) {
  ClearBackgroundAnalyzerGlobals();
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  BgndCursor.store(PackBgndCursor({10, 3}));
  EXPECT_EQ(BgndPark(), 10);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{BgndParkedBarIdx, 3}));
  // An edit at bar 3 while the worker stood at bar 10 restarts at 3; one at bar 12 at 10.
  BgndRestartAt(3, 10);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{3, 0}));
  BgndRestartAt(12, 10);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{10, 0}));
  // A temporary hold gives the bar back and keeps the eighth.
  BgndCursor.store(PackBgndCursor({7, 5}));
  const int32_t Saved = BgndPark();
  BgndRestoreBar(Saved);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{7, 5}));
  BgndRestartFromStart();
  EXPECT_EQ(BgndBarIdx(), 0);
  EXPECT_EQ(BgndEighthIdx(), 0);
  for (TBgndCursor C : {TBgndCursor{-1, -1}, TBgndCursor{2001, 11}, TBgndCursor{INT32_MIN, INT32_MAX}})
    EXPECT_EQ(UnpackBgndCursor(PackBgndCursor(C)), C);
  ClearBackgroundAnalyzerGlobals();
}

TEST(BackgroundThread, AnalysesBarByBarWithOneRepaintPerBar) {
  TAnalysisTestSong S;
  LoadBars(S, 4);
  BgndPark();
  TFakeHost Host;
  TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
  BgndRestartFromStart();
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() >= 4; }));
  ASSERT_TRUE(PumpUntil(Host, [&] { return Host.Served == 4; }));
  PumpFor(Host, 30ms);
  EXPECT_EQ(Host.Served, 4);  // past the last bar the worker idles
  EXPECT_EQ(Host.ServedWithLockHeld, 0);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{4, 0}));
  std::lock_guard Lock(AnalysisLock);
  for (int32_t b = 0; b < 4; ++b) EXPECT_FALSE(BarInfoAry[b].BarChordStr.Empty()) << b;
  EXPECT_GT(S.Bgnd.LastAudioSizeInFrames, 0);
  EXPECT_EQ(S.Fgnd.LastAudioSizeInFrames, 0);  // the worker's own bank only
}

TEST(BackgroundThread, NoRepaintRequestsWhilePlaying) {
  TAnalysisTestSong S;
  LoadBars(S, 3);
  BgndPark();
  TFakeHost Host;
  Host.Playing = true;
  TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
  BgndRestartFromStart();
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() >= 3; }));
  EXPECT_EQ(Host.Served, 0);
  std::lock_guard Lock(AnalysisLock);
  EXPECT_TRUE(AllAnalysed());
  EXPECT_FALSE(BarInfoAry[2].BarChordStr.Empty());
}

// A park or a restart that lands while a step is under way wins: the step finishes (the command
// waits for it on the lock) but does not move the cursor on from where the command put it. The
// worker, on a song of three two-eighth bars, is held inside its first step (bar 0, eighth 0).
class BackgroundThreadStep : public testing::Test {
 protected:
  void SetUp() override {
    LoadBars(S, 3);
    BgndPark();
    Worker = std::make_unique<TBGndAnalyzeThread>(S.Driver, Host, FastPauses, Gate.Hook());
    BgndRestartFromStart();
    ASSERT_EQ(Gate.WaitHeld(), std::optional<TBgndCursor>(TBgndCursor{0, 0}));
  }

  TAnalysisTestSong S;
  TFakeHost Host;
  TStepGate Gate;
  std::unique_ptr<TBGndAnalyzeThread> Worker;  // last: ended before what it uses goes
};

TEST_F(BackgroundThreadStep, AParkDuringTheStepIsNotOverwritten) {
  EXPECT_EQ(BgndPark(), 0);
  Gate.Release();
  const TBgndCursor Parked{BgndParkedBarIdx, 0};
  {
    // The lock comes free once the held step has ended; a parked worker makes no further step.
    std::lock_guard Lock(AnalysisLock);
    EXPECT_EQ(BgndCursorNow(), Parked);
    EXPECT_TRUE(EighthAnalysed(0, 0));
  }
  PumpFor(Host, 20ms);
  EXPECT_EQ(BgndCursorNow(), Parked);
  // Restored, the worker completes the bar from the eighth it stood at.
  Gate.Open();
  BgndRestoreBar(0);
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() == 1; }));
  std::lock_guard Lock(AnalysisLock);
  EXPECT_TRUE(EighthAnalysed(0, 1));
}

TEST_F(BackgroundThreadStep, ARestartDuringTheStepIsNotOverwritten) {
  BgndRestartAt(2, 2);
  Gate.Release();
  // The next step starts where the restart put the cursor, with the held step's eighth done.
  EXPECT_EQ(Gate.WaitHeld(), std::optional<TBgndCursor>(TBgndCursor{2, 0}));
  EXPECT_TRUE(EighthAnalysed(0, 0));
  Gate.Open();
  // The worker goes on from the restart; the rest of bar 0 and bar 1 wait for a later pass.
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() == 3; }));
  std::lock_guard Lock(AnalysisLock);
  EXPECT_TRUE(EighthAnalysed(2, 1));
  EXPECT_FALSE(EighthAnalysed(0, 1));
  EXPECT_FALSE(EighthAnalysed(1, 0));
}

// The worker left at the eighth after a bar's last (or at a last eighth already analysed)
// does nothing there and moves on to the next bar with one repaint request.
TEST(BackgroundThread, FinishedBarMovesOnWithOneRepaint) {
  for (TBgndCursor Left : {TBgndCursor{5, 2}, TBgndCursor{5, 1}}) {
    TAnalysisTestSong S;
    LoadBars(S, 6);
    S.Driver.AnalyzeBar(5, false);
    const TBarResults Before = TBarResults::Take();
    BgndPark();
    TFakeHost Host;
    TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
    BgndCursor.store(PackBgndCursor(Left));
    ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() == 6; }));
    ASSERT_TRUE(PumpUntil(Host, [&] { return Host.Served == 1; }));
    PumpFor(Host, 20ms);
    EXPECT_EQ(Host.Served, 1);
    std::lock_guard Lock(AnalysisLock);
    EXPECT_TRUE(TBarResults::Take() == Before);
  }
}

TEST(BackgroundThread, IdlesWhileTheWholeSongIsAnalysed) {
  TAnalysisTestSong S;
  LoadBars(S, 6);
  BgndPark();
  TFakeHost Host;
  TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
  InFullAnalyze = true;
  BgndRestartFromStart();
  PumpFor(Host, 50ms);
  EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  {
    std::lock_guard Lock(AnalysisLock);
    EXPECT_FALSE(EighthAnalysed(0, 0));
  }
  InFullAnalyze = false;
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() >= 1; }));

  // The whole-song analysis on this thread while the worker is on its way: the worker makes no
  // step while it runs. Its progress window opens before the analysis lock is taken, so a step
  // already under way may still finish then; from the first bar on the cursor stands still.
  class TCursorWatch final : public IProgress {
   public:
    std::vector<uint64_t> Seen;
    void OpenProgress(const std::string&, int32_t, bool) override {}
    void UpdateProgress(bool, int32_t) override { Seen.push_back(BgndCursor.load()); }
    void CloseProgress() override { Seen.push_back(BgndCursor.load()); }
  } Watch;
  SetProgressForm(&Watch);
  S.Driver.FullAnalyzeSong();
  SetProgressForm(nullptr);
  ASSERT_EQ(Watch.Seen.size(), 7u);
  for (uint64_t C : Watch.Seen) EXPECT_EQ(C, Watch.Seen[0]);
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() >= 6; }));
  std::lock_guard Lock(AnalysisLock);
  EXPECT_TRUE(AllAnalysed());
}

// Terminating while the worker waits in its synchronous repaint request: the wait keeps serving
// it, so neither side blocks; once told to stop the worker asks for nothing more.
TEST(BackgroundThread, StopWhileASynchronousRequestWaits) {
  TAnalysisTestSong S;
  LoadBars(S, 3);
  BgndPark();
  TFakeHost Host;
  TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
  BgndRestartFromStart();
  const auto End = std::chrono::steady_clock::now() + 60s;
  while (!Host.RequestWaiting() && std::chrono::steady_clock::now() < End) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(Host.RequestWaiting());
  Worker.Terminate();
  EXPECT_TRUE(Worker.Finished());
  EXPECT_EQ(Host.Served, 1);
  EXPECT_EQ(Host.ServedWithLockHeld, 0);
  EXPECT_EQ(BgndBarIdx(), 1);  // the second bar was never started
  Worker.Terminate();          // a second time is harmless
}

// The song and the banks may go as soon as Terminate returns, even from the middle of a step:
// the worker is held inside a step until Terminate's wait lets it go.
TEST(BackgroundThread, TerminateDuringAStepEndsTheWorkerBeforeTheSongGoes) {
  TAnalysisTestSong S;
  LoadBars(S, 2);
  BgndPark();
  TFakeHost Host;
  TStepGate Gate;
  auto Worker = std::make_unique<TBGndAnalyzeThread>(S.Driver, Host, FastPauses, Gate.Hook());
  BgndRestartFromStart();
  ASSERT_TRUE(Gate.WaitHeld().has_value());
  BgndPark();
  bool OpenedDuringTerminate = false;
  Host.OnPoll = [&] {
    if (!OpenedDuringTerminate) Gate.Open();
    OpenedDuringTerminate = true;
  };
  Worker->Terminate();
  EXPECT_TRUE(OpenedDuringTerminate);
  EXPECT_TRUE(Worker->Finished());
  {
    std::lock_guard Lock(AnalysisLock);
    EXPECT_TRUE(EighthAnalysed(0, 0));  // the held step ran to its end
    EXPECT_FALSE(EighthAnalysed(0, 1));
    S.Driver.SetSong(nullptr);
    S.Song.reset();
  }
  Worker.reset();
}

TEST(BackgroundThread, AnErrorEndsTheWorkerSilently) {
  TAnalysisTestSong S;
  LoadBars(S, 3);
  BgndPark();
  TFakeHost Host;
  Host.FailPlaybackCheck = true;  // asked after the first finished bar
  TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
  BgndRestartFromStart();
  ASSERT_TRUE(PumpUntil(Host, [&] { return Worker.Finished(); }));
  EXPECT_EQ(BgndBarIdx(), 1);
  EXPECT_EQ(Host.Served, 0);
  // Background analysis has stopped; the synchronous analysis still works.
  S.Driver.AnalyzeBar(2, false);
  EXPECT_TRUE(EighthAnalysed(2, 1));
  EXPECT_FALSE(EighthAnalysed(1, 0));
  Worker.Terminate();
}

// The worker and the user-interface thread analyse the same song at once (the repaints analyse
// bars too); the table ends up exactly as one thread alone leaves it.
TEST(BackgroundThread, WorkerAndUserInterfaceAnalyseTheSameSong) {
  TAnalysisTestSong S;
  constexpr int32_t NumBars = 10;
  LoadBars(S, NumBars);
  BgndPark();
  TFakeHost Host;
  int32_t RepaintBar = NumBars - 1;
  Host.OnServe = [&] { S.Driver.AnalyzeBar(RepaintBar, false); };
  TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
  BgndRestartFromStart();
  for (int32_t b = NumBars - 1; b >= 0; --b) {
    RepaintBar = b;
    S.Driver.AnalyzeBar(b, false);
    Host.ServePendingCalls();
  }
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() >= NumBars; }));
  BgndPark();
  std::lock_guard Lock(AnalysisLock);
  const TBarResults Together = TBarResults::Take();
  EXPECT_TRUE(AllAnalysed());
  S.Song->BarInfoClearAll(false, true, true, false);
  S.Driver.FullAnalyzeThreadCount = 1;
  S.Driver.FullAnalyzeSong();
  EXPECT_TRUE(TBarResults::Take() == Together);
  EXPECT_EQ(Host.ServedWithLockHeld, 0);
}

TEST(BackgroundThread, WaitsForASongThenForItToBeReady) {
  TAnalysisTestSong S;
  LoadBars(S, 2);
  S.Song->ReadyToGo = false;
  S.Driver.SetSong(nullptr);
  TFakeHost Host;
  TBGndAnalyzeThread Worker(S.Driver, Host, FastPauses);
  PumpFor(Host, 20ms);
  S.Driver.SetSong(S.Song.get());
  PumpFor(Host, 20ms);
  {
    std::lock_guard Lock(AnalysisLock);
    EXPECT_FALSE(EighthAnalysed(0, 0));
    EXPECT_EQ(BgndCursorNow(), (TBgndCursor{0, 0}));
  }
  S.Song->ReadyToGo = true;
  ASSERT_TRUE(PumpUntil(Host, [] { return BgndBarIdx() >= 2; }));
  std::lock_guard Lock(AnalysisLock);
  EXPECT_TRUE(AllAnalysed());
}

}  // namespace
