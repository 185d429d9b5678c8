#pragma once
// One seed's run of the user-action fuzzer, shared by its parts: the driver and its set-up
// (FormFuzz.cpp), the actions a user takes (FuzzActions.cpp), the invariants of the song and the
// files sent (FuzzChecks.cpp), and the checks that an edit lands where the user aimed it
// (FuzzIntent.cpp).
#include <QDialog>
#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/FakeAudioBackend.h"
#include "app/RecordingShell.h"
#include "app/ViewGeometry.h"
#include "app/ui/FormSongSetup.h"
#include "app/uifuzz/FormFuzz.h"
#include "platform/MessageBoxes.h"

class QAbstractButton;
class QAction;
class QMenu;
class TAudioToMidiForm;
struct TQVLExchangeFmt;

namespace FuzzUi {

enum TKind : uint8_t {
  Key,           // A: which key, B: bit 0 Shift, bits 1-2 the widget it goes to
  Press,         // A: which view, B: where (bits 0-9), which button (bits 10-11; the right one clicks), near a
                 // barline (bit 12)
  Move,          // A: where, on the view holding the press (or hovering view B)
  Release,       // the held button comes up where it was pressed
  DoubleClick,   // A: which view, B: where
  Wheel,         // A: which view, B: bit 0 the direction
  Button,        // A: which button, B: bit 0 the right mouse button
  MenuItem,      // A: which menu of the menu bar, B: which item
  PopupItem,     // A: which item of the open popup (Escape when none fits)
  ListKey,       // A: which list, B: bit 0 up or down
  Slider,        // A: 0 a drag by B - 32 pixels, 1 a right click
  Radio,         // A: which view of the lower panel
  Clock,         // A: milliseconds the song's stream moves on, with the idle pass after
  Worker,        // A: eighths the background worker analyses
  Typing,        // A: which text, B: bit 0 Enter after it
  ScrollClick,   // A: which scroll bar, B: where
  WayOut,        // A: OK, Cancel, File > Exit or the close box
  HeldElsewhere, // A: what is held (the slider, a barline, the strip) and where; B: what takes the mouse
                 // (the audio popup, a menu, the close question) and whether the release goes there
  KindCount
};
extern const char* const KindNames[KindCount];

// Every key of the key table, and some that are not in it.
struct TKeyChoice {
  int Key;
  Qt::KeyboardModifiers Mods;
};
extern const TKeyChoice Keys[];
extern const int KeyCount;
uint16_t KeyIndex(int Key);

// The analysis lock looked at from another thread, as the background worker would find it: the
// user-interface thread must never hold it while window messages are processed.
class TLockProbe {
 public:
  TLockProbe();
  ~TLockProbe();
  // True when another thread could take the lock within a while (the worker may hold it for a
  // step).
  bool Free();

 private:
  void Loop();
  std::mutex M;
  std::condition_variable Cv;
  bool Stop = false, Asked = false, Answered = false, Result = false;
  std::thread Thread;
};

// Counts the renames that put each of the host's files in place: one per write.
class TWriteCounter {
 public:
  explicit TWriteCounter(const std::string& Folder);
  ~TWriteCounter();
  int Writes(const std::string& Name);

 private:
  void Drain();
  int Fd;
  std::map<std::string, int> Seen;
};

// Questions answered from the seed; an answer may first let more input through while the
// question counts as open, as input already queued would arrive. Some questions show a real
// modal box meanwhile, as the program's own do, so the main window learns that it is blocked.
class TRandomBoxes final : public Platform::IMessageBoxes {
 public:
  TRandomBoxes() { Platform::SetMessageBoxes(this); }
  ~TRandomBoxes() override { Platform::SetMessageBoxes(nullptr); }
  void ShowOk(const std::string& Text, const std::string& Caption) override;
  bool AskYesNo(const std::string& Text, const std::string& Caption) override;
  void Beep() override {}
};

// What the grid is: each bar's start and the end of the last, the eighths of each bar, and bar one.
struct TGridPrint {
  std::vector<int32_t> Starts;
  std::vector<int32_t> Eighths;
  int32_t Bar1Samp = 0, Bar1Idx = 0;
  bool operator==(const TGridPrint&) const = default;
};
TGridPrint GridNow();

// The window onto the song the views show: its first frame and its scale.
struct TViewPrint {
  int32_t StartSamp = 0;
  double PixelSampSize = 0.0;
  bool operator==(const TViewPrint&) const = default;
};

// A barline drag the program started at a press on the ruler, followed to its release.
struct TDragWatch {
  bool Active = false;
  int32_t BarIdx = -1;                 // the bar whose barline is held
  int32_t MinSamp = 0, MaxSamp = 0;    // the drag's range
  TViewPrint ViewAtPress;              // the view the user pressed in
  TViewGeometry GeometryAtPress;
  TGridPrint GridAtPress;
  int32_t Pixel = -1;                  // the last accepted pixel ...
  int32_t Frame = 0;                   // ... and the frame under it in the view it was accepted in
  bool AcceptedInAnotherView = false;  // some accepted move came while the view stood elsewhere
  bool Orphan = false;                 // the program holds a drag whose button had come up
};

// What a ruler event (or a press on the chord strip) found before it was handled.
struct TRulerEvent {
  bool Watched = false;
  bool Strip = false;
  QEvent::Type Type = QEvent::None;
  Qt::MouseButton Button = Qt::NoButton;
  TViewPrint View;
  TViewGeometry Geometry;
  TGridPrint Grid;
  bool ExpectDrop = false;       // the release drops the held barline ...
  bool Bar1Drop = false;         // ... as bar one
  std::vector<int32_t> Expected; // ... at one of these frames
  std::string WhyNoDrop;         // or, when no drop is expected, why
  int32_t BarIdx = -1;           // the barline held as the release came
  int32_t DropOwnBar = -1;       // the bar the drop ends, once bar one is set (a gesture's end)
  bool Orphan = false;
  bool Refused = false;          // a press the window does not take
};

// The audio popup as it opened: the frame under the pointer, or none without a song ready.
struct TPopupWatch {
  bool Open = false;
  bool NoSong = false;
  int32_t Frame = 0;
  TViewPrint View;  // the view as the popup opened
};

// A dialog an item of the audio popup opens, and the bar it must be about.
struct TPopupDialogCheck {
  bool Active = false;
  bool NoSong = false;
  bool TimeSig = false;  // the time-signature dialog; else the tuning estimate's
  int32_t ShownBar = 0;
};

// A button held while another window takes the mouse: the release goes to that window or is lost.
struct TReleaseElsewhere {
  bool Pending = false;
  bool ToThatWindow = false;
};

// One seed's run.
struct TRun {
  uint64_t Seed;
  int StepBudget;
  const std::vector<TUserAction>* Replay;
  size_t ReplayAt = 0;
  std::mt19937_64 ActionRng, AnswerRng, ModalRng;
  TFuzzSeedResult Result;

  TTempProgramFolder Dir;
  std::string SongPath;  // the song the host names
  TFakeAudioBackend Fake;
  TAudioBackendInstall Install{Fake};
  TRandomBoxes Boxes;
  TRecordingShell Shell;
  TLockProbe LockProbe;
  std::unique_ptr<TWriteCounter> Writes;
  QPointer<TAudioToMidiForm> Form;
  std::vector<uint8_t> HostMain, HostSecond;  // as the host wrote them (empty: none)

  // What is under way.
  int StepNesting = 0;
  int QuestionsOpen = 0;
  QPointer<QWidget> PressedOn;
  Qt::MouseButton PressedButton = Qt::NoButton;
  QPoint PressedAt;
  bool Ending = false;  // no new actions: everything is wound down and the window left
  int WayOutTries = 0;
  bool Finished = false;
  double StreamTime = 0.0;
  // The last send-back decision: OK or a Yes to the close question sends the results accepted,
  // a No to it and a Yes to Cancel's question sends them not accepted.
  bool DecidedAccepted = true;
  // Bars (first and last frame) as a tap, Insert Barline, Delete Bar, a time-signature change or
  // a drop made them: such a bar may rightly be short, until anything else changes it.
  std::set<std::pair<int32_t, int32_t>> TouchedBars;
  // Bars as the program's own layout last laid the whole grid.
  std::set<std::pair<int32_t, int32_t>> LaidBars;
  // Actions of one kind, under way or made since the grid was last looked at.
  struct TEdits {
    int InFlight = 0;
    bool Since = false;
    // One under way or made since the last call, which forgets the latter.
    bool Take() {
      const bool Seen = Since || InFlight > 0;
      Since = false;
      return Seen;
    }
  };
  // Counts what runs in its life as an edit of that kind, when it is one.
  class TEditUnderWay {
   public:
    TEditUnderWay(TEdits& Kind, bool Is) : Kind(Is ? &Kind : nullptr) { Mark(1); }
    ~TEditUnderWay() { Mark(-1); }
    TEditUnderWay(const TEditUnderWay&) = delete;
    TEditUnderWay& operator=(const TEditUnderWay&) = delete;

   private:
    void Mark(int Step) {
      if (!Kind) return;
      Kind->InFlight += Step;
      Kind->Since = true;
    }
    TEdits* Kind;
  };
  TEdits LicensedEdits, BarlineMoves;  // see IsLicensed and MovesABarline
  std::vector<int32_t> SnapshotStarts;
  bool DropLaidOut = false;  // a drop has laid bars out afresh since the last look
  int32_t DropFrom = 0;      // ... from this frame on

  // The host's second run: the window that opens the files the first one wrote.
  int RunNumber = 1;
  bool SentThisWindow = false;         // the window that closed last wrote the host's files
  bool AwaitingReopenedSong = false;   // its song is opening; nothing is done until it is checked
  bool FuzzReopenedSong = false;       // ... and then the seed goes on in it
  std::vector<uint8_t> SentMain, SentSecond;  // what the first run sent
  std::vector<int32_t> SentStarts;     // the first run's bar starts at its close
  // The checks of intent.
  TDragWatch Drag;
  TPopupWatch Popup;
  TPopupDialogCheck PopupDialog;
  TReleaseElsewhere Elsewhere;
  QPointer<QDialog> QuestionBox;       // a question's own modal box while it is up
  std::unique_ptr<QWidget> Nowhere;    // where a lost release goes
  int GestureHeldAtRest = 0;           // consecutive looks at rest that found a gesture held

  TRun(uint64_t Seed, int Steps, const std::vector<TUserAction>* Replay);

  uint32_t Draw(uint32_t N) { return N == 0 ? 0 : static_cast<uint32_t>(AnswerRng() % N); }
  // Each kind of fault once, at its first sighting: its text without the figures.
  void Fault(const std::string& What);
  std::set<std::string> FaultKinds;
  bool LockHeldSeen = false;
  bool Closed() const { return Fake.TerminateCount > 0; }

  // ---- Where things stand (FormFuzz.cpp)
  QDialog* OpenDialog() const;
  static bool ProgressShown();
  static QMenu* OpenPopup();
  // A button the driver holds, or a gesture the program holds.
  bool Dragging() const;
  std::string UnderWay() const;
  bool AtRest() const;
  bool AtRestIgnoringThisStep();

  // ---- Setting up and the steps (FormFuzz.cpp)
  bool SetUp();
  bool SetUpThroughTheHost();
  // The window made as the program starts, shown, its first idle pass opening the host's song.
  void StartShownWindow();
  void WatchTheWindow();
  // Frees the window as the start routine does once its event loop has returned.
  void FreeWindow();
  void ScheduleStep();
  void Step();
  void CountDepth();
  void Deliver(const TUserAction& A);
  void Finish();

  // ---- The actions (FuzzActions.cpp)
  TUserAction Next();
  std::vector<QWidget*> Views() const;
  static bool Reachable(QWidget* W);
  QWidget* View(uint16_t I) const;
  QPoint PointOn(QWidget* W, uint16_t Where);
  QAbstractButton* ButtonOf(const TUserAction& A) const;
  bool IsLicensed(const TUserAction& A) const;
  bool MovesABarline(const TUserAction& A) const;
  bool LicensedItem(const QAction* A) const;
  void SendKey(QWidget* To, const TKeyChoice& K, Qt::KeyboardModifiers Extra);
  QWidget* KeyTarget(uint16_t B);
  // Press, release, then the context-menu event.
  void RightClick(QWidget* W, QPoint At);
  void DoAction(const TUserAction& A);
  void ReleaseHeld();
  // The bar a drop of the barline the ruler holds would end, once bar one is set (a first drop
  // lays the grid afresh); -1 when none is held.
  int32_t HeldDropOwnBar() const;
  // After a drop ended the bar OwnBar: the bars it laid out afresh are held to the ruler's range.
  void NoteDrop(int32_t OwnBar);
  QMenu* OpenFromMenuBar(QMenu* Menu);
  void ChooseFromMenuBar(uint16_t Which, uint16_t Item);
  void ChooseFromPopup(QMenu& Menu, uint16_t Item);
  void MoveClock(int Ms);
  void StepWorker(int Eighths);
  void TakeAWayOut(uint16_t Which);
  void ChooseExit();
  void AnswerDialog(QDialog& D);
  void WindDown();
  // Presses on the fine-tune slider, a barline or the chord strip, moves, then lets a popup, a
  // menu or the close question take the mouse; the release goes there or is lost.
  void HoldWhileAnotherWindowTakesTheMouse(uint16_t What, uint16_t Taker);
  // The held button comes up in the window that took the mouse, or nowhere the program sees.
  void ReleaseElsewhere(QWidget* Taker);

  // ---- The invariants (FuzzChecks.cpp)
  void TrackGrid();
  void ReportExceptions();
  void CheckAtRest();
  // No gesture is held and the tuning is one, at rest; empty when so.
  std::string GesturesAndTuningAtRest() const;
  // How the window was left, after how the first one was when it is the second.
  void NoteEnding(const std::string& How);
  void AfterClose();
  void CheckSentFiles(const std::vector<uint8_t>& M, const std::vector<uint8_t>& S);

  // ---- Intent (FuzzIntent.cpp)
  TRulerEvent BeforeRulerEvent(const QObject* Receiver, const QEvent& E);
  void AfterRulerEvent(const TRulerEvent& E);
  // The queued end of the audio panel's gestures, when another window took the release: a held
  // barline is dropped as the release would drop it, and held to the same checks.
  TRulerEvent BeforeGestureEnd(const QObject* Receiver, const QEvent& E);
  void AfterGestureEnd(const TRulerEvent& E);
  void PopupOpened();
  // Whether playback has paged the view since the audio popup opened.
  bool ViewMovedUnderThePopup() const;
  // Runs Click, the click on an item of the audio popup, and checks what it edited.
  void ChoosePopupItem(const QAction* Item, const std::function<void()>& Click);
  void CheckPopupDialog(QDialog& D);
  // After a close that wrote the files: a fresh window on them, as the host starts the program
  // again. False when the seed ends here.
  bool StartAgainOnTheSentFiles();
  void CheckReopenedSong();
};

extern TRun* Current;
extern std::atomic<int> ExceptionsSeen;
extern std::string LastException;

}  // namespace FuzzUi
