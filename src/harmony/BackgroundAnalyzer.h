#pragma once
// The background analysis worker: walks the bar table eighth by eighth from a cursor, analysing
// each eighth with its own filter bank, so that chords appear for the whole song while the user
// listens and edits. After each finished bar it asks the user-interface thread, synchronously,
// to repaint the chord sheet.
//
// The user-interface thread steers the worker only through the cursor: it parks it before every
// change of the bar grid or of the analysis settings (and then takes the analysis lock, so a
// step under way finishes first) and restarts it afterwards.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class TAnalysisDriver;

// One past the last bar-table index: the parked cursor.
constexpr int32_t BgndParkedBarIdx = 2001;

// The worker's cursor, the bar (into BarInfoAry) and the eighth within it that it analyses next,
// packed into one atomic so that both change together and an advance can never overwrite a park
// or restart written meanwhile. Any bar at or beyond BarInfoAryNumBars idles the worker.
extern std::atomic<uint64_t> BgndCursor;

struct TBgndCursor {
  int32_t BarIdx;
  int32_t EighthIdx;
  bool operator==(const TBgndCursor&) const = default;
};

uint64_t PackBgndCursor(TBgndCursor C);
TBgndCursor UnpackBgndCursor(uint64_t Packed);
TBgndCursor BgndCursorNow();
int32_t BgndBarIdx();
int32_t BgndEighthIdx();

// The cursor operations of the user-interface thread's commands.
// Parks the worker (takes effect at its next pass) and returns the bar it stood at, for a later
// restart or restore. The eighth is kept.
int32_t BgndPark();
// After an edit of the bar grid: the first eighth of the first bar the edit touched, or of the
// bar where the worker stood (SavedBarIdx) if that is earlier.
void BgndRestartAt(int32_t FirstAffectedBarIdx, int32_t SavedBarIdx);
// After a new song or a change of an analysis setting: bar 0, eighth 0.
void BgndRestartFromStart();
// Ends a temporary hold: the saved bar comes back, the eighth stays as it is.
void BgndRestoreBar(int32_t SavedBarIdx);

// A temporary hold for a command: parks the worker and, when the command ends without having
// kept it parked or restarted it (Keep), an error included, puts back the bar it stood at.
class TBgndParkScope {
 public:
  TBgndParkScope() : SavedBarIdx(BgndPark()) {}
  ~TBgndParkScope() {
    if (Restore) BgndRestoreBar(SavedBarIdx);
  }
  TBgndParkScope(const TBgndParkScope&) = delete;
  TBgndParkScope& operator=(const TBgndParkScope&) = delete;
  void Keep() { Restore = false; }

 private:
  const int32_t SavedBarIdx;
  bool Restore = true;
};

// The hold for an edit of the bar grid or of the analysis: parks the worker and, when the edit
// ends, an error included, restarts it from the first bar the edit touched, or from the bar it
// stood at if that is earlier. Until the edit names that bar it is bar 0: a failed edit may have
// touched any bar.
class TBgndRestartScope {
 public:
  TBgndRestartScope() : SavedBarIdx(BgndPark()) {}
  ~TBgndRestartScope() { BgndRestartAt(FirstAffectedBarIdx, SavedBarIdx); }
  TBgndRestartScope(const TBgndRestartScope&) = delete;
  TBgndRestartScope& operator=(const TBgndRestartScope&) = delete;
  void RestartAt(int32_t BarIdx) { FirstAffectedBarIdx = BarIdx; }

 private:
  const int32_t SavedBarIdx;
  int32_t FirstAffectedBarIdx = 0;
};

// Puts the cursor back to its program-start state (bar 0, eighth 0).
void ClearBackgroundAnalyzerGlobals();

// What the worker needs from the main window.
class IBgndAnalyzeHost {
 public:
  virtual ~IBgndAnalyzeHost() = default;
  // True while the song plays; finished bars then ask for no repaint. Called on the worker.
  virtual bool PlaybackIsRunning() = 0;
  // Runs SyncUpdateChords (repaint the chord sheet, which analyses the visible bars) on the
  // user-interface thread and returns once it has run. Called on the worker, never while it
  // holds the analysis lock.
  virtual void SyncUpdateChords() = 0;
  // Runs the calls queued for the user-interface thread, a waiting SyncUpdateChords among them.
  // Called on the user-interface thread while it waits for the worker to end.
  virtual void ServePendingCalls() = 0;
};

// How long the worker sleeps: before the first song, after a step, and while it has nothing to do.
struct TBgndPauses {
  int32_t NoSongMs = 10;
  int32_t StepMs = 20;
  int32_t IdleMs = 100;
};

// Called on the worker inside each step, with the analysis lock held, after the eighth has been
// analysed and before the cursor advances. Tests use it to hold the worker mid-step, so that
// they decide the interleaving instead of racing it.
using TBgndStepHook = std::function<void(TBgndCursor)>;

// What one pass of the worker did.
enum class TBgndStep {
  NoSong,        // no song object yet
  Idle,          // the song is not ready, the cursor is parked or past the bars, or the whole song is being analysed
  Analysed,      // one eighth analysed
  FinishedABar,  // ... and it was the last of its bar: the chord sheet wants a repaint
};
// One pass of the worker under the analysis lock: analyses the eighth at the cursor and advances
// it. The worker's loop runs it; a caller on the user-interface thread may run it in the worker's
// stead while no worker exists.
TBgndStep BgndAnalyzeStep(TAnalysisDriver& Driver, const TBgndStepHook& InStep = {});

class TBGndAnalyzeThread {
 public:
  // Starts the worker at once. The main window owns it and ends it with Terminate before it
  // frees the song object and the filter banks.
  TBGndAnalyzeThread(TAnalysisDriver& Driver, IBgndAnalyzeHost& Host, TBgndPauses Pauses = {},
                     TBgndStepHook InStep = {});
  // Terminates the worker if that has not been done.
  ~TBGndAnalyzeThread();
  TBGndAnalyzeThread(const TBGndAnalyzeThread&) = delete;
  TBGndAnalyzeThread& operator=(const TBGndAnalyzeThread&) = delete;

  // Tells the worker to stop and waits until it has ended, serving the host's pending calls
  // meanwhile so that a synchronous request of the worker cannot block the wait. Call it on the
  // user-interface thread without holding the analysis lock. Safe to call more than once, and
  // after the worker has ended on its own.
  void Terminate();
  // True once the worker has ended (told to stop, or after an error inside its loop).
  bool Finished() const { return Ended.load(std::memory_order_acquire); }

 private:
  void Execute();
  void Sleep(int32_t Ms);

  TAnalysisDriver& Driver;
  IBgndAnalyzeHost& Host;
  const TBgndPauses Pauses;
  const TBgndStepHook InStep;
  std::atomic<bool> StopRequested{false};
  std::atomic<bool> Ended{false};
  std::mutex StateMutex;
  std::condition_variable StateChanged;  // a stop request, or the worker's end
  std::thread Worker;                    // last: started once everything above exists
};
