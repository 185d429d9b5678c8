#include "app/uifuzz/FormFuzz.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "app/AudioOutput.h"
#include "app/BarRuler.h"
#include "app/FakeAudioBackend.h"
#include "app/HostRestore.h"
#include "app/Playback.h"
#include "app/RecordingShell.h"
#include "app/ui/ABOUT.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/FormSongSetup.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "common/Language.h"
#include "common/ui/Progress.h"
#include "common/ui/Progress2Level.h"
#include "common/ui/TextSlider2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordTemplates.h"
#include "harmony/ui/DebugDisplayUnit.h"
#include "platform/MessageBoxes.h"
#include "support/ByteFile.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace {

enum TKind : uint8_t {
  Key,          // A: which key, B: bit 0 Shift, bits 1-2 the widget it goes to
  Press,        // A: which view, B: where (bits 0-9), which button (bits 10-11), near a barline (bit 12)
  Move,         // A: where, on the view holding the press (or hovering view B)
  Release,      // the held button comes up where it was pressed
  DoubleClick,  // A: which view, B: where
  Wheel,        // A: which view, B: bit 0 the direction
  Button,       // A: which button, B: bit 0 the right mouse button
  MenuItem,     // A: which menu of the menu bar, B: which item
  PopupItem,    // A: which item of the open popup (Escape when none fits)
  ListKey,      // A: which list, B: bit 0 up or down
  Slider,       // A: 0 a drag by B - 32 pixels, 1 a right click
  Radio,        // A: which view of the lower panel
  Clock,        // A: milliseconds the song's stream moves on, with the idle pass after
  Worker,       // A: eighths the background worker analyses
  Typing,       // A: which text, B: bit 0 Enter after it
  ScrollClick,  // A: which scroll bar, B: where
  WayOut,       // A: OK, Cancel, File > Exit or the close box
  KindCount
};

const char* const KindNames[KindCount] = {"Key",    "Press",  "Move",    "Release", "DoubleClick", "Wheel",
                                          "Button", "MenuItem", "PopupItem", "ListKey", "Slider",   "Radio",
                                          "Clock",  "Worker", "Typing",  "ScrollClick", "WayOut"};

// Every key of the key table, and some that are not in it.
struct TKeyChoice {
  int Key;
  Qt::KeyboardModifiers Mods;
};
const TKeyChoice Keys[] = {
    {Qt::Key_A, {}},        {Qt::Key_B, {}},      {Qt::Key_C, {}},        {Qt::Key_D, {}},
    {Qt::Key_E, {}},        {Qt::Key_F, {}},      {Qt::Key_G, {}},        {Qt::Key_P, {}},
    {Qt::Key_W, {}},        {Qt::Key_H, {}},      {Qt::Key_Space, {}},    {Qt::Key_Left, {}},
    {Qt::Key_Right, {}},    {Qt::Key_Up, {}},     {Qt::Key_Down, {}},     {Qt::Key_Home, {}},
    {Qt::Key_End, {}},      {Qt::Key_PageUp, {}}, {Qt::Key_PageDown, {}}, {Qt::Key_F6, {}},
    {Qt::Key_F8, {}},       {Qt::Key_Tab, {}},    {Qt::Key_Plus, Qt::KeypadModifier},
    {Qt::Key_Escape, {}},   {Qt::Key_Return, {}}, {Qt::Key_Enter, Qt::KeypadModifier},
    {Qt::Key_Delete, {}},   {Qt::Key_Backspace, {}}, {Qt::Key_Pause, {}}, {Qt::Key_MediaPlay, {}},
    {Qt::Key_MediaStop, {}}, {Qt::Key_MediaNext, {}}, {Qt::Key_MediaPrevious, {}},
    {Qt::Key_MediaTogglePlayPause, {}}, {Qt::Key_7, {}}, {Qt::Key_M, {}},
};
constexpr int KeyCount = static_cast<int>(std::size(Keys));
uint16_t KeyIndex(int Key) {
  for (int I = 0; I < KeyCount; ++I)
    if (Keys[I].Key == Key) return static_cast<uint16_t>(I);
  return 0;
}

// Texts typed into the chord editor or a dialog's box: chords, numbers and text that is neither.
const char* const Texts[] = {"C", "Am7", "F#m7b5", "Bb/D", "G7sus", "Xq", "", "  ", "C//", "12", "-5", "0", "99999", "abc"};
constexpr int TextCount = static_cast<int>(std::size(Texts));

// Questions whose answer keeps the window open, answered so once the seed is winding down.
bool AnswerWhenEnding(const std::string& Caption, bool Drawn) {
  if (Caption == PS(15378)) return false;  // "set bar one first?"
  if (Caption == PS(15398)) return true;   // "are you sure?" (Cancel)
  if (Caption == MSGPC(28)) return false;  // "try to write again?"
  return Drawn;
}

// The analysis lock looked at from another thread, as the background worker would find it: the
// user-interface thread must never hold it while window messages are processed.
class TLockProbe {
 public:
  TLockProbe() : Thread([this] { Loop(); }) {}
  ~TLockProbe() {
    {
      std::lock_guard G(M);
      Stop = true;
    }
    Cv.notify_all();
    Thread.join();
  }
  // True when another thread could take the lock within a while (the worker may hold it for a
  // step).
  bool Free() {
    std::unique_lock G(M);
    Asked = true;
    Answered = false;
    Cv.notify_all();
    Cv.wait(G, [this] { return Answered; });
    return Result;
  }

 private:
  void Loop() {
    std::unique_lock G(M);
    for (;;) {
      Cv.wait(G, [this] { return Stop || Asked; });
      if (Stop) return;
      Asked = false;
      G.unlock();
      bool Got = false;
      for (int Try = 0; Try < 200 && !Got; ++Try) {
        if (AnalysisLock.try_lock()) {
          AnalysisLock.unlock();
          Got = true;
        } else {
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      }
      G.lock();
      Result = Got;
      Answered = true;
      Cv.notify_all();
    }
  }
  std::mutex M;
  std::condition_variable Cv;
  bool Stop = false, Asked = false, Answered = false, Result = false;
  std::thread Thread;
};

// Counts the renames that put each of the host's files in place: one per write.
class TWriteCounter {
 public:
  explicit TWriteCounter(const std::string& Folder) : Fd(inotify_init1(IN_NONBLOCK)) {
    if (Fd >= 0) inotify_add_watch(Fd, Folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~TWriteCounter() {
    if (Fd >= 0) close(Fd);
  }
  int Writes(const std::string& Name) {
    Drain();
    return Seen[Name];
  }

 private:
  void Drain() {
    alignas(inotify_event) char Buf[4096];
    for (;;) {
      const ssize_t N = read(Fd, Buf, sizeof Buf);
      if (N <= 0) return;
      for (ssize_t At = 0; At < N;) {
        const auto* E = reinterpret_cast<const inotify_event*>(Buf + At);
        if ((E->mask & IN_MOVED_TO) && E->len > 0) ++Seen[E->name];
        At += static_cast<ssize_t>(sizeof(inotify_event) + E->len);
      }
    }
  }
  int Fd;
  std::map<std::string, int> Seen;
};

struct TRun;
TRun* Current = nullptr;
std::atomic<int> ExceptionsSeen{0};
std::string LastException;

// Questions answered from the seed; an answer may first let more input through while the
// question counts as open, as input already queued would arrive.
class TRandomBoxes final : public Platform::IMessageBoxes {
 public:
  TRandomBoxes() { Platform::SetMessageBoxes(this); }
  ~TRandomBoxes() override { Platform::SetMessageBoxes(nullptr); }
  void ShowOk(const std::string& Text, const std::string& Caption) override;
  bool AskYesNo(const std::string& Text, const std::string& Caption) override;
  void Beep() override {}
};

// One seed's run.
struct TRun {
  uint64_t Seed;
  int StepBudget;
  const std::vector<TUserAction>* Replay;
  size_t ReplayAt = 0;
  std::mt19937_64 ActionRng, AnswerRng;
  TFuzzSeedResult Result;

  TTempProgramFolder Dir;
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
  bool Ending = false;       // no new actions: everything is wound down and the window left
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

  TRun(uint64_t Seed, int Steps, const std::vector<TUserAction>* Replay)
      : Seed(Seed), StepBudget(Steps), Replay(Replay), ActionRng(Seed), AnswerRng(Seed * 0x9E3779B97F4A7C15ull + 1) {
    Result.Seed = Seed;
  }

  uint32_t Draw(uint32_t N) { return N == 0 ? 0 : static_cast<uint32_t>(AnswerRng() % N); }

  // Each kind of fault once, at its first sighting: its text without the figures.
  void Fault(const std::string& What) {
    std::string Kind;
    for (char C : What)
      if (C < '0' || C > '9') Kind += C;
    if (FaultKinds.insert(Kind).second && Result.Faults.size() < 8) Result.Faults.push_back(What);
  }
  std::set<std::string> FaultKinds;
  bool LockHeldSeen = false;
  bool Closed() const { return Fake.TerminateCount > 0; }

  // ---- Where things stand
  static QDialog* OpenDialog() {
    QWidget* W = QApplication::activeModalWidget();
    auto* D = qobject_cast<QDialog*>(W);
    if (!D || !D->isVisible()) return nullptr;
    if (dynamic_cast<TProgressForm*>(D) || dynamic_cast<TProgress2LevelForm*>(D)) return nullptr;
    return D;
  }
  static bool ProgressShown() {
    for (QWidget* W : QApplication::topLevelWidgets())
      if ((dynamic_cast<TProgressForm*>(W) || dynamic_cast<TProgress2LevelForm*>(W)) && W->isVisible()) return true;
    return false;
  }
  static QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }
  bool Dragging() const {
    return PressedOn || (Form && (Form->PosPBTag != 0 || Form->CStripPBTag != 0 || Form->TrackingFineTune));
  }
  // What keeps the program from rest, for a report.
  std::string UnderWay() const {
    std::ostringstream S;
    S << "steps nested " << StepNesting << ", questions " << QuestionsOpen;
    if (QDialog* D = OpenDialog()) S << ", dialog " << D->metaObject()->className() << " '" << D->windowTitle().toStdString() << "'";
    if (ProgressShown()) S << ", a progress window";
    if (OpenPopup()) S << ", a popup";
    if (PressedOn) S << ", a button held on " << PressedOn->metaObject()->className();
    if (Form) S << ", ruler " << Form->PosPBTag << ", strip " << Form->CStripPBTag << ", slider " << Form->TrackingFineTune
                << ", command " << Form->CommandIsRunning();
    S << ", closed " << Closed() << ", ending " << Ending << ", ways out " << WayOutTries;
    return S.str();
  }
  bool AtRest() const {
    return StepNesting == 0 && QuestionsOpen == 0 && !OpenDialog() && !ProgressShown() && !OpenPopup() && !Dragging() &&
           Form && !Form->CommandIsRunning();
  }

  // ---- Setting up
  bool SetUp() {
    ClearFormTestGlobals();
    SongFineTuneCents = 0;
    Writes = std::make_unique<TWriteCounter>(Dir.Path().string());
    Result.HostOpening = Seed % 8 == 0;
    if (Result.HostOpening) return SetUpThroughTheHost();
    Form = new TAudioToMidiForm;
    AudioToMidiForm = Form;
    Form->IdleTimer->stop();
    // A window of the window system, not shown: the menu bar places its menus on its screen.
    Form->winId();
    const std::vector<std::string> Chords{"C", "Am", "F", "G7", "Dm", "E7", "A", "D"};
    LoadChordSongInto(*Form, Dir.File("song.wav"), Chords, 1 + static_cast<int>(Seed % 2));
    if (!BeatMapStretch || !BeatMapStretch->ReadyToGo) return false;
    FirstFormShowWasDone = true;
    // As an opening does: the song's onsets, median tempo and tempo map, which the tempo
    // settings lay a new grid from (the grid itself stays the one laid by hand), and the worker
    // starts from the first bar.
    AvgTempo_TempoTrackRangeMul = 1.0 + DefaultTempoTrackRangePct / 100.0;
    AnalyseSongOnsetsAndTempo(*BeatMapStretch);
    BgndRestartFromStart();
    Form->UserHasDefinedTheBar1 = Seed % 3 == 0;
    return true;
  }
  // The host names the song, with results of an earlier run: a grid with bar one at bar 1,
  // stored barlines, locked chords and part markers, and bytes of its own.
  bool SetUpThroughTheHost() {
    constexpr int32_t Rate = 44100;
    const std::vector<std::string> Chords{"C", "F", "G", "Am", "C", "G"};
    TAudioFixture Audio(Rate, 2, ChordSongFrames(Rate, 120.0, Rate / 2, Chords.size()));
    const TChordSong Song = AddChordSong(Audio, 120.0, Rate / 2, Chords);
    const std::string SongPath = Dir.File("host song.wav");
    if (!WriteAudioFile(SongPath, Audio)) return false;
    static TQVLExchangeFmt X;
    static TQVLExchangeFmtS S;
    std::memset(static_cast<void*>(&X), 0, sizeof X);
    std::memset(static_cast<void*>(&S), 0, sizeof S);
    X.FileVersion = 2;
    X.QVLDataIncluded = 0xFFFFFFFFu;
    X.InWavFileName.Assign(SongPath);
    X.SongTitle.Assign("Fuzz");
    X.DefaultTimeSigNumerator = 4;
    X.DefaultTimeSigDenominator = 4;
    X.SongKeyNum = 1;
    X.AvgTempoA = 120.0;
    const int32_t NumBars = static_cast<int32_t>(Song.BarStarts.size()) + 1;
    X.QVLBarAry_NumBars = NumBars;
    X.QVLBarAry_Bar1Idx = 1;
    X.Bar1Samp = static_cast<int32_t>(Song.BarStarts[0]);
    for (int32_t B = 0; B < NumBars; ++B) {
      // Bar 0 is the lead-in before the song's first bar.
      const double Start = B == 0 ? 0.0 : static_cast<double>(Song.BarStarts[B - 1]);
      const double Len = B == 0 ? static_cast<double>(Song.BarStarts[0]) : Song.BarFrames;
      TQVLBar& Q = X.QVLBarAry[B];
      Q.BarNum = B - 1;
      Q.TSNumerator = 4;
      Q.TSDenominator = 4;
      Q.NumEighths = 8;
      for (int E = 0; E < 8; ++E) Q.EighthNoteMs[E] = (Start + Len * E / 8.0) * 1000.0 / Rate;
      if (B >= 1 && B % 2 == 0) {
        S.GblSampPos[B] = static_cast<int32_t>(Start);  // a barline the user had set
      }
    }
    X.CSFlagsAry[1] = CSF_Bar1;
    X.CSFlagsAry[2] = CSF_LockWholeBar;
    X.CSFlagsAry[3] = 2;  // a part marker
    X.CSFlagsAry[4] = CSF_LockFirstHalf;
    X.QVLBarAry[2].TChords[0] = TChord{};
    S.FileVersion = 3;
    for (size_t I = 0; I < OVUseOnlySize; ++I) S.OVUseOnly[I] = static_cast<uint8_t>(I * 7 + 3);
    for (int32_t I = 1990; I <= MaxBarIdx; ++I) S.GblSampPos[I] = 5000 + I;
    EncodeQVLExchange(X, HostMain);
    EncodeQVLExchangeS(S, HostSecond);
    WriteAll(Dir.File(QVLExchangeFileName), HostMain);
    WriteAll(Dir.File(QVLExchangeSFileName), HostSecond);
    Form = new TAudioToMidiForm;
    AudioToMidiForm = Form;
    // Shown, as the program starts: the first idle pass opens the host's song, with the steps
    // already firing, and the window's own worker analyses in the background.
    Form->show();
    return true;
  }

  // ---- The next action
  TUserAction Next() {
    if (Replay) {
      if (ReplayAt >= Replay->size()) return {WayOut, 255, 0};
      return (*Replay)[ReplayAt++];
    }
    std::uniform_int_distribution<int> Pick(0, 999);
    const int P = Pick(ActionRng);
    TUserAction A;
    A.A = static_cast<uint16_t>(ActionRng());
    A.B = static_cast<uint16_t>(ActionRng());
    // A barline held on the ruler is moved, and meets the keys that change the grid, more often
    // than chance would have it: that is where a drag and an edit meet.
    if (Form && Form->PosPBTag != 0 && PressedOn == Form->PosPB && P < 800) {
      if (P < 350) {
        A.Kind = Move;
      } else if (P < 650) {
        static const int GridKeys[] = {Qt::Key_F6, Qt::Key_F8, Qt::Key_Tab, Qt::Key_Plus};
        A.Kind = Key;
        A.A = KeyIndex(GridKeys[P % 4]);
      } else {
        A.Kind = Release;
      }
      return A;
    }
    // Any other held button moves or comes up soon, as a user's would.
    if (PressedOn && P < 500) {
      A.Kind = P < 250 ? Release : Move;
      return A;
    }
    // Weights out of 1000: keys and the views most, settings and ways out rarely.
    static constexpr std::pair<int, TKind> Table[] = {
        {220, Key},    {420, Press},    {500, Move},   {590, Release}, {615, DoubleClick}, {635, Wheel},
        {705, Button}, {725, MenuItem}, {785, PopupItem}, {805, ListKey}, {820, Slider},  {830, Radio},
        {900, Clock},  {950, Worker},   {985, Typing}, {999, ScrollClick}, {1000, WayOut}};
    for (const auto& [Upto, K] : Table)
      if (P < Upto) {
        A.Kind = K;
        break;
      }
    return A;
  }

  // ---- Steps
  void ScheduleStep() {
    QTimer::singleShot(1, Form ? static_cast<QObject*>(Form.data()) : qApp, [this] { Step(); });
  }

  void Step() {
    if (Finished) return;
    // The next step is already waiting, so it fires inside whatever this one starts.
    ScheduleStep();
    ++StepNesting;
    struct TOut {
      int& N;
      ~TOut() { --N; }
    } Out{StepNesting};
    // Once seen, not looked for again: each look waits while the lock is held.
    if (!LockHeldSeen && !LockProbe.Free()) {
      LockHeldSeen = true;
      Fault("the analysis lock is held while window messages are processed");
    }
    // What the host finds is looked at once the event loop has returned: a handler that was
    // under way when the window closed has finished by then, and anything it did to the song
    // after the write shows. A dialog still open is answered first, as the user would: ending the
    // event loop would cancel it, and with it what its handler does next.
    if (Closed() && !OpenDialog()) {
      Finish();
      return;
    }
    if (StepNesting == 1) {
      TrackGrid();
      if (AtRestIgnoringThisStep()) CheckAtRest();
    }
    if (QDialog* D = OpenDialog()) {
      CountDepth();
      AnswerDialog(*D);
      return;
    }
    if (Ending || Result.Steps >= StepBudget) {
      Ending = true;
      WindDown();
      return;
    }
    Deliver(Next());
  }
  bool AtRestIgnoringThisStep() {
    --StepNesting;
    const bool R = AtRest();
    ++StepNesting;
    return R;
  }

  void CountDepth() {
    const bool Cmd = Form && Form->CommandIsRunning();
    const bool Q = QuestionsOpen > 0, D = OpenDialog() != nullptr, P = ProgressShown(), G = Dragging();
    Result.StepsInCommand += Cmd;
    Result.StepsInQuestion += Q;
    Result.StepsInDialog += D;
    Result.StepsInProgress += P;
    Result.StepsInDrag += G;
    if (Cmd || Q || D || P || G || StepNesting > 1 || OpenPopup()) ++Result.DeepSteps;
  }

  void Deliver(const TUserAction& A) {
    Result.Actions.push_back(A);
    ++Result.Steps;
    CountDepth();
    if (!Form) return;
    const TEditUnderWay Licensed(LicensedEdits, IsLicensed(A)), Moves(BarlineMoves, MovesABarline(A));
    DoAction(A);
  }

  // ---- The views and controls a user reaches
  std::vector<QWidget*> Views() const {
    // The ruler twice: its barlines are where most edits begin.
    return {Form->WavPB, Form->PosPB, Form->CStripPB, Form->LocMarkerSpdBut, Form->CSheetPB, Form->NotesPB, Form->PosPB};
  }
  static bool Reachable(QWidget* W) { return W && !W->isHidden() && W->isEnabled(); }
  QWidget* View(uint16_t I) const {
    const auto V = Views();
    QWidget* W = V[I % V.size()];
    return Reachable(W) ? W : nullptr;
  }
  // A point of W chosen by Where (0..1023 across the width); near a barline of the ruler when
  // asked for there.
  QPoint PointOn(QWidget* W, uint16_t Where) {
    const int Wd = std::max(1, W->width()), H = std::max(1, W->height());
    int X = (Where & 1023) * Wd / 1024;
    const int Y = static_cast<int>((Where >> 4) % static_cast<unsigned>(H));
    if (W == Form->PosPB && (Where & 4096) && BeatMapStretch && BarInfoAryNumBars > 1) {
      const int32_t Bar = 1 + (Where & 1023) % BarInfoAryNumBars;
      int32_t Px = 0;
      if (Form->SampToHorzPixel(BarInfoAry[std::min(Bar, BarInfoAryNumBars)].EighthNoteSamp[0], Px))
        X = std::clamp(Px + static_cast<int>((Where >> 13) & 7) * 3 - 10, 0, Wd - 1);
    }
    return {std::clamp(X, 0, Wd - 1), std::clamp(Y, 0, H - 1)};
  }

  // The toolbar button a Button action clicks.
  QAbstractButton* ButtonOf(const TUserAction& A) const {
    QAbstractButton* Buttons[] = {Form->PlayButton,        Form->StopButton,         Form->SetBar1But,
                                  Form->F8Button,          Form->HorzZoomMinusBut,   Form->HorzZoomPlusBut,
                                  Form->CSheetVertPlusBut, Form->CSheetVertMinusBut, Form->DebugDisplayBut,
                                  Form->HelpBtn};
    return Buttons[A.A % std::size(Buttons)];
  }

  // A tap once bar one is set (before, it lays the whole grid); the popup's Insert Barline,
  // Delete Bar and time-signature items are licensed as they are clicked.
  bool IsLicensed(const TUserAction& A) const {
    if (!Form || !Form->UserHasDefinedTheBar1) return false;
    switch (A.Kind) {
      case Key: {
        const int K = Keys[A.A % KeyCount].Key;
        return K == Qt::Key_F8 || K == Qt::Key_Tab || K == Qt::Key_Plus;
      }
      case Button:
        return ButtonOf(A) == Form->F8Button;
      default:
        return false;
    }
  }
  // Set Bar One once bar one is set moves the nearest barline, as a drop does, and is no fresh
  // layout of the grid. So is a double click on the ruler: each of its presses may grab a barline
  // and each release drop it, laying the bars after it out afresh at the pace of those before.
  bool MovesABarline(const TUserAction& A) const {
    if (!Form || !Form->UserHasDefinedTheBar1) return false;
    return (A.Kind == Key && Keys[A.A % KeyCount].Key == Qt::Key_F6) || (A.Kind == Button && ButtonOf(A) == Form->SetBar1But) ||
           A.Kind == PopupItem || (A.Kind == DoubleClick && View(A.A) == Form->PosPB);
  }
  bool LicensedItem(const QAction* A) const {
    return A == Form->AudRtClickMenu_InsertBarline_MI || A == Form->AudRtClickMenu_DeleteBar_MI ||
           A == Form->AudRtClickMenu_ChangeTimesig_MI;
  }

  void SendKey(QWidget* To, const TKeyChoice& K, Qt::KeyboardModifiers Extra) {
    const Qt::KeyboardModifiers Mods = K.Mods | Extra;
    if (K.Key >= Qt::Key_MediaPlay && K.Key <= Qt::Key_MediaLast) {
      // Keys without a character, which QTest cannot spell, sent as the platform would.
      QKeyEvent Down(QEvent::KeyPress, K.Key, Mods);
      QApplication::sendEvent(To, &Down);
      QKeyEvent Up(QEvent::KeyRelease, K.Key, Mods);
      QApplication::sendEvent(To, &Up);
      return;
    }
    QTest::keyClick(To, static_cast<Qt::Key>(K.Key), Mods);
  }
  QWidget* KeyTarget(uint16_t B) {
    if (Reachable(Form->InplaceEdit) && (B & 6) != 6) return Form->InplaceEdit;
    QWidget* Choices[] = {Form->focusWidget(), Form->PosPB, Form->CSheetPB, Form->TimeSigNumCombo};
    QWidget* W = Choices[(B >> 1) & 3];
    return W ? W : Form->PosPB;
  }

  void PressOn(QWidget* W, Qt::MouseButton Button, QPoint At) {
    QTest::mousePress(W, Button, {}, At);
    if (Button == Qt::RightButton && W) {
      // The window system follows a right press with a context-menu event.
      QContextMenuEvent Menu(QContextMenuEvent::Mouse, At, W->mapToGlobal(At));
      QApplication::sendEvent(W, &Menu);
    }
  }

  void DoAction(const TUserAction& A) {
    QMenu* Popup = OpenPopup();
    if (Popup && A.Kind != PopupItem && A.Kind != Clock && A.Kind != Worker) {
      // An open popup takes the input: a click elsewhere or a key closes it first.
      Popup->close();
      return;
    }
    // The mouse holds its button where it was pressed: it moves or comes up, and the keyboard
    // and the window manager's close box stay free.
    const bool MouseAction = A.Kind == DoubleClick || A.Kind == Wheel || A.Kind == Button || A.Kind == MenuItem ||
                             A.Kind == PopupItem || A.Kind == ListKey || A.Kind == Slider || A.Kind == Radio ||
                             A.Kind == ScrollClick || (A.Kind == WayOut && A.A % 4 != 3);
    if (PressedOn && MouseAction) return;
    switch (A.Kind) {
      case Key:
        SendKey(KeyTarget(A.B), Keys[A.A % KeyCount], (A.B & 1) ? Qt::ShiftModifier : Qt::NoModifier);
        break;
      case Press: {
        if (PressedOn) break;  // one button at a time
        QWidget* W = View(A.A);
        if (!W) break;
        static constexpr Qt::MouseButton Buttons[] = {Qt::LeftButton, Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
        const Qt::MouseButton Button = Buttons[(A.B >> 10) & 3];
        const QPoint At = PointOn(W, A.B);
        PressedOn = W;
        PressedButton = Button;
        PressedAt = At;
        PressOn(W, Button, At);
        break;
      }
      case Move: {
        QWidget* W = PressedOn ? PressedOn.data() : View(A.B);
        if (!W) break;
        QPoint At = PointOn(W, A.A);
        // A barline held on the ruler is mostly moved inside the range the drag allows, where a
        // user moves it; the rest of the time anywhere.
        if (W == Form->PosPB && Form->PosPBTag != 0 && (A.A & 3) != 0 && MaxMouseMoveBarTrackPixel > MinMouseMoveBarTrackPixel)
          At.setX(MinMouseMoveBarTrackPixel +
                  static_cast<int>((A.A >> 2) % static_cast<unsigned>(MaxMouseMoveBarTrackPixel - MinMouseMoveBarTrackPixel + 1)));
        QMouseEvent E(QEvent::MouseMove, At, W->mapToGlobal(At), Qt::NoButton,
                      PressedOn ? Qt::MouseButtons(PressedButton) : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(W, &E);
        if (PressedOn) PressedAt = At;
        break;
      }
      case Release:
        ReleaseHeld();
        break;
      case DoubleClick: {
        if (PressedOn) break;
        QWidget* W = View(A.A);
        if (!W) break;
        const QPoint At = PointOn(W, A.B);
        // As the window system sends it: press, release, double click, release. QTest's double
        // click sends the first three.
        QPointer<QWidget> To = W;
        QTest::mouseDClick(W, Qt::LeftButton, {}, At);
        if (To) QTest::mouseRelease(To, Qt::LeftButton, {}, At);
        break;
      }
      case Wheel: {
        QWidget* W = A.A % 2 ? static_cast<QWidget*>(Form->HorzScroll) : View(A.A);
        if (!W) break;
        const QPoint At(W->width() / 2, W->height() / 2);
        QWheelEvent E(At, W->mapToGlobal(At), {}, QPoint(0, (A.B & 1) ? 120 : -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(W, &E);
        break;
      }
      case Button: {
        QAbstractButton* W = ButtonOf(A);
        if (!Reachable(W)) break;
        QTest::mouseClick(W, (A.B & 1) ? Qt::RightButton : Qt::LeftButton);
        break;
      }
      case MenuItem:
        ChooseFromMenuBar(A.A, A.B);
        break;
      case PopupItem:
        if (Popup) ChooseFromPopup(*Popup, A.A);
        break;
      case ListKey: {
        QComboBox* Lists[] = {Form->TimeSigNumCombo, Form->TimeSigDenomCombo, Form->KeySigCombo};
        QComboBox* L = Lists[A.A % 3];
        if (Reachable(L)) QTest::keyClick(L, (A.B & 1) ? Qt::Key_Up : Qt::Key_Down);
        break;
      }
      case Slider: {
        QWidget* S = Form->FineTuneCentsTS;
        if (!Reachable(S)) break;
        const QPoint At(S->width() / 2, S->height() / 2);
        if (A.A % 2) {
          PressOn(S, Qt::RightButton, At);
          if (S) QTest::mouseRelease(S, Qt::RightButton, {}, At);
        } else {
          QTest::mousePress(S, Qt::LeftButton, {}, At);
          const QPoint To(At.x(), At.y() + static_cast<int>(A.B % 64) - 32);
          QMouseEvent E(QEvent::MouseMove, To, S->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
          if (S) QApplication::sendEvent(S, &E);
          if (S) QTest::mouseRelease(S, Qt::LeftButton, {}, To);
        }
        break;
      }
      case Radio: {
        QRadioButton* R = Form->DispRGItems[A.A % 2];
        if (Reachable(R)) QTest::mouseClick(R, Qt::LeftButton);
        break;
      }
      case Clock:
        MoveClock(20 + A.A % 480);
        break;
      case Worker:
        StepWorker(1 + A.A % 8);
        break;
      case Typing: {
        QWidget* To = Reachable(Form->InplaceEdit) ? static_cast<QWidget*>(Form->InplaceEdit) : Form->CSheetPB;
        QTest::keyClicks(To, QString::fromUtf8(Texts[A.A % TextCount]));
        if ((A.B & 1) && To) QTest::keyClick(To, Qt::Key_Return);
        break;
      }
      case ScrollClick: {
        QScrollBar* S = A.A % 2 ? Form->VertScroll : static_cast<QScrollBar*>(Form->HorzScroll);
        if (!Reachable(S)) break;
        const QPoint At = S->orientation() == Qt::Horizontal
                              ? QPoint(static_cast<int>(A.B % 1024) * std::max(1, S->width()) / 1024, S->height() / 2)
                              : QPoint(S->width() / 2, static_cast<int>(A.B % 1024) * std::max(1, S->height()) / 1024);
        QTest::mouseClick(S, Qt::LeftButton, {}, At);
        break;
      }
      case WayOut:
        TakeAWayOut(A.A);
        break;
      default:
        break;
    }
  }

  void ReleaseHeld() {
    if (!PressedOn) return;
    // A barline dropped on the ruler: it may go no further than the ruler lets it in the grid it
    // is dropped on, from the second eighth of the bar before it to the last eighth of its own
    // bar, give or take the 60 ms it may snap to an onset. The bar it ends and the bars after it,
    // which it lays out afresh at the pace of the bars before it, are held to that rather than to
    // the floor: a bar may shrink to an eighth of its own length, and drops one after another
    // shrink bars below any fixed floor.
    bool Drop = false;
    int32_t MinFrame = 0, MaxFrame = 0, DropOwnBar = -1;
    if (PressedOn == Form->PosPB && Form->PosPBTag != 0 && Form->UserHasDefinedTheBar1 && MouseMoveBarIdx >= 1 &&
        MouseMoveBarIdx < BarInfoAryNumBars && BeatMapStretch) {
      const int32_t I = MouseMoveBarIdx;
      const int32_t Snap = static_cast<int32_t>(0.06 * BeatMapStretch->SampRate) + 1;
      const TBarInfo& Own = BarInfoAry[I];
      Drop = true;
      MinFrame = BarInfoAry[I - 1].EighthNoteSamp[1] - Snap;
      MaxFrame = Own.EighthNoteSamp[std::clamp(Own.NumEighths - 1, 0, MaxEighthsPerBar - 1)] + Snap;
      DropFrom = BarInfoAry[I - 1].EighthNoteSamp[0];
      DropOwnBar = I - 1;
    }
    QPointer<QWidget> W = PressedOn;
    const Qt::MouseButton B = PressedButton;
    PressedOn = nullptr;
    PressedButton = Qt::NoButton;
    QTest::mouseRelease(W, B, {}, PressedAt);
    // A release while a command runs drops nothing; a drop ends with the held bar cleared.
    if (!Drop || MouseMoveBarIdx != -1) return;
    if (DropOwnBar >= 0 && DropOwnBar < BarInfoAryNumBars)
      TouchedBars.emplace(BarInfoAry[DropOwnBar].EighthNoteSamp[0], BarInfoAry[DropOwnBar + 1].EighthNoteSamp[0]);
    DropLaidOut = true;
    if (MouseMoveBarTrackSamp < MinFrame || MouseMoveBarTrackSamp > MaxFrame)
      Fault("a barline was dropped at frame " + std::to_string(MouseMoveBarTrackSamp) + ", outside " +
            std::to_string(MinFrame) + ".." + std::to_string(MaxFrame) + " that the grid under it allows");
  }

  // Clicks the menu bar's title of Menu, as the user would to open it; the menu that opened.
  QMenu* OpenFromMenuBar(QMenu* Menu) {
    QMenuBar* Bar = Form->menuBar();
    if (!Menu || !Bar) return nullptr;
    Bar->adjustSize();
    const QRect R = Bar->actionGeometry(Menu->menuAction());
    if (R.isEmpty()) return nullptr;
    QTest::mouseClick(Bar, Qt::LeftButton, {}, R.center());
    return OpenPopup();
  }
  void ChooseFromMenuBar(uint16_t Which, uint16_t Item) {
    QMenu* Menus[] = {Form->File_MI, Form->Analysis_MI, Form->Help_MI};
    if (QMenu* Open = OpenFromMenuBar(Menus[Which % 3])) ChooseFromPopup(*Open, Item);
  }
  // Clicks an item of the open popup; a submenu opens and one of its items is clicked.
  void ChooseFromPopup(QMenu& Menu, uint16_t Item) {
    QPointer<QMenu> M = &Menu;
    for (int Level = 0; Level < 3 && M; ++Level) {
      std::vector<QAction*> Items;
      for (QAction* A : M->actions())
        if (A->isVisible() && !A->isSeparator()) Items.push_back(A);
      if (Items.empty() || Item % 17 == 16) {
        QTest::keyClick(M, Qt::Key_Escape);
        return;
      }
      QAction* A = Items[Item % Items.size()];
      Item = static_cast<uint16_t>(Item / 7 + 3);
      const QRect R = M->actionGeometry(A);
      if (R.isEmpty() || !A->isEnabled()) {
        M->close();
        return;
      }
      if (QMenu* Sub = A->menu()) {
        Sub->popup(M->mapToGlobal(R.topRight()));
        M = Sub;
        continue;
      }
      const TEditUnderWay Licensed(LicensedEdits, LicensedItem(A));
      QTest::mouseClick(M, Qt::LeftButton, {}, R.center());
      return;
    }
  }

  void MoveClock(int Ms) {
    if (Fake.IsRunning && Fake.Callback) {
      const int Buffers = std::max(1, Ms * 44100 / 1000 / 512);
      for (int B = 0; B < Buffers && Fake.IsRunning && Fake.Callback; ++B) {
        StreamTime += 512.0 / 44100.0;
        Fake.RunBufferAt(StreamTime);
      }
    } else {
      StreamTime += Ms / 1000.0;
      Fake.Clock = StreamTime;
    }
    // The idle pass that follows the play position with the marker.
    if (Form) Form->IdleTimerTimer();
  }

  void StepWorker(int Eighths) {
    // A shown window has a worker of its own.
    if (!Form || Form->BgndAnalyzeThread) return;
    for (int I = 0; I < Eighths && Form; ++I) {
      const TBgndStep S = BgndAnalyzeStep(*Form->AnalysisDriver);
      if (S == TBgndStep::FinishedABar && PlayState.load() != 2) {
        // What the worker's synchronous repaint request runs.
        Form->InvalidateAudioPanelParts(false, false, false, false, true);
      }
      if (S == TBgndStep::Idle || S == TBgndStep::NoSong) break;
    }
  }

  void TakeAWayOut(uint16_t Which) {
    switch (Which % 4) {
      case 0: {
        // OK decides only when it sends: while a command runs, or once the results are written,
        // its click does nothing.
        const bool WasSent = Form->QVLExchangeWasSaved;
        if (Reachable(Form->OKBut)) QTest::mouseClick(Form->OKBut, Qt::LeftButton);
        if (!WasSent && Form && Form->QVLExchangeWasSaved) DecidedAccepted = true;
        break;
      }
      case 1:
        if (Reachable(Form->CancelBut)) QTest::mouseClick(Form->CancelBut, Qt::LeftButton);
        break;
      case 2:
        ChooseExit();
        break;
      default:
        // The window manager's close box.
        Form->close();
        break;
    }
  }
  void ChooseExit() {
    QMenu* Open = OpenFromMenuBar(Form->File_MI);
    if (!Open) return;
    const QRect Item = Open->actionGeometry(Form->Exit_MI);
    if (Item.isEmpty()) {
      Open->close();
      return;
    }
    QTest::mouseClick(Open, Qt::LeftButton, {}, Item.center());
  }

  // ---- Answers to the dialogs
  void AnswerDialog(QDialog& D) {
    if (auto* Open = qobject_cast<QFileDialog*>(&D)) {
      // Never another song: a second opening would double the seed's time; a name that is no
      // file, or no choice.
      if (Draw(2)) {
        Open->selectFile(QStringLiteral("no such song.wav"));
        static_cast<QDialog*>(Open)->accept();
      } else {
        Open->reject();
      }
      return;
    }
    switch (Draw(5)) {
      case 0:
        QTest::keyClick(&D, Qt::Key_Escape);
        break;
      case 1: {
        // A number or text typed into the dialog's box, then Enter.
        const auto Boxes = D.findChildren<QLineEdit*>();
        QLineEdit* Box = Boxes.isEmpty() ? nullptr : Boxes[static_cast<qsizetype>(Draw(static_cast<uint32_t>(Boxes.size())))];
        if (Box && Box->isVisible()) {
          Box->selectAll();
          QTest::keyClicks(Box, QString::fromUtf8(Texts[Draw(TextCount)]));
          if (Box) QTest::keyClick(Box, Qt::Key_Return);
        } else {
          QTest::keyClick(&D, Qt::Key_Return);
        }
        break;
      }
      case 2: {
        const auto Lists = D.findChildren<QComboBox*>();
        if (!Lists.isEmpty()) {
          QComboBox* L = Lists[static_cast<qsizetype>(Draw(static_cast<uint32_t>(Lists.size())))];
          QTest::keyClick(L, Draw(2) ? Qt::Key_Up : Qt::Key_Down);
        }
        break;
      }
      default: {
        std::vector<QPushButton*> Buttons;
        for (QPushButton* B : D.findChildren<QPushButton*>())
          if (B->isVisible() && B->isEnabled()) Buttons.push_back(B);
        if (Buttons.empty()) {
          QTest::keyClick(&D, Qt::Key_Escape);
        } else {
          QTest::mouseClick(Buttons[Draw(static_cast<uint32_t>(Buttons.size()))], Qt::LeftButton);
        }
        break;
      }
    }
  }

  // ---- Winding down: everything under way ends, then a way out, until the window has closed.
  void WindDown() {
    if (QMenu* P = OpenPopup()) {
      P->close();
      return;
    }
    if (PressedOn) {
      ReleaseHeld();
      return;
    }
    if (!AtRestIgnoringThisStep()) return;  // a command, question or progress row still runs
    if (WayOutTries >= 24) {
      Fault("the window could not be left: " + std::to_string(WayOutTries) + " ways out tried");
      Finish();
      return;
    }
    ++WayOutTries;
    const TUserAction Out{WayOut, static_cast<uint16_t>(Draw(4)), 0};
    Result.Actions.push_back(Out);
    DoAction(Out);
  }

  // ---- Invariants
  void TrackGrid() {
    if (!BeatMapStretch || !BeatMapStretch->ReadyToGo) {
      SnapshotStarts.clear();
      return;
    }
    std::vector<int32_t> Starts;
    for (int32_t B = 0; B <= std::min(BarInfoAryNumBars, MaxBarIdx); ++B) Starts.push_back(BarInfoAry[B].EighthNoteSamp[0]);
    // The bars that changed since the last look, from a frame on.
    const auto TouchFrom = [&](int32_t From) {
      std::set<std::pair<int32_t, int32_t>> Old;
      for (size_t I = 0; I + 1 < SnapshotStarts.size(); ++I) Old.emplace(SnapshotStarts[I], SnapshotStarts[I + 1]);
      for (size_t I = 0; I + 1 < Starts.size(); ++I)
        if (Starts[I] >= From && !Old.count({Starts[I], Starts[I + 1]})) TouchedBars.emplace(Starts[I], Starts[I + 1]);
    };
    const bool Licensed = LicensedEdits.Take(), Moved = BarlineMoves.Take();
    const bool Edited = Licensed || Moved || DropLaidOut;
    if (Licensed) TouchFrom(0);
    if (DropLaidOut) {
      TouchFrom(DropFrom);
      DropLaidOut = false;
    }
    // A grid laid out afresh (the first one, a rebuild, a tempo setting's relay, the host's
    // restore) shares few barlines with the one before, and came from no drop or licensed edit:
    // its bars are the program's own layout, which the floor is about. Bars that a later edit
    // makes are held to that edit's own rules.
    {
      const std::set<int32_t> Old(SnapshotStarts.begin(), SnapshotStarts.end());
      size_t Kept = 0;
      for (int32_t S : Starts) Kept += Old.count(S);
      if (SnapshotStarts.empty() || (!Edited && 2 * Kept < Starts.size())) {
        LaidBars.clear();
        for (size_t I = 0; I + 1 < Starts.size(); ++I) LaidBars.emplace(Starts[I], Starts[I + 1]);
      }
    }
    SnapshotStarts = std::move(Starts);
  }

  void ReportExceptions() {
    if (ExceptionsSeen.load() == 0) return;
    Fault("an exception reached the program's handler: " + LastException);
    ExceptionsSeen = 0;
  }

  // An eighth at the average tempo, less the 60 ms a dropped barline may snap to an onset.
  static double ShortestBar(const TBeatMapStretch& Song) {
    return Song.SampsPerMinute / (2.0 * AverageTempo) - 0.06 * Song.SampRate;
  }

  void CheckAtRest() {
    ReportExceptions();
    TBeatMapStretch* Song = BeatMapStretch;
    if (!Song || !Song->ReadyToGo) return;
    const int64_t Frames = Song->AudioAryNumSampFrames;
    std::ostringstream Why;
    if (BarInfoAryNumBars < 1 || BarInfoAryNumBars > MaxBarsInUse) Why << "bars in use: " << BarInfoAryNumBars << "; ";
    const int32_t N = std::clamp(BarInfoAryNumBars, 0, MaxBarsInUse);
    for (int32_t B = 0; B < N; ++B) {
      const TBarInfo& Bar = BarInfoAry[B];
      if (B > 0 && Bar.EighthNoteSamp[0] < BarInfoAry[B - 1].EighthNoteSamp[0]) Why << "bar " << B << " starts before bar " << B - 1 << "; ";
      for (int E = 0; E < std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar); ++E)
        if (Bar.EighthNoteSamp[E] < 0 || Bar.EighthNoteSamp[E] >= Frames)
          Why << "bar " << B << " eighth " << E << " at frame " << Bar.EighthNoteSamp[E] << "; ";
    }
    // Bar one is the bar numbered 0, and it starts at bar one's frame; after a tap or bar one in
    // the last bar's second half no bar may be bar one.
    int32_t Bar1 = -1;
    for (int32_t B = 0; B < N && Bar1 < 0; ++B)
      if (BarInfoAry[B].BarNum == 0) Bar1 = B;
    if (Bar1 >= 0 && (QVL_Bar1_BarIdx != Bar1 || QVL_Bar1Samp != BarInfoAry[Bar1].EighthNoteSamp[0]))
      Why << "bar one is bar " << Bar1 << " at " << BarInfoAry[Bar1].EighthNoteSamp[0] << ", but recorded as bar "
          << QVL_Bar1_BarIdx << " at " << QVL_Bar1Samp << "; ";
    // Up to the last barline the user set, no bar untouched by a tap, an insert, a delete or a
    // time-signature change is shorter than an eighth at the average tempo, less the 60 ms a
    // dropped barline may snap to an onset. Bar 0 is left out: before bar one it is the partial
    // first bar, and Set Bar One at the song's start makes it bar one as it stands, however short.
    // So are the bars the song's end cuts.
    if (AverageTempo > 0) {
      const double Shortest = ShortestBar(*Song);
      int32_t LastSet = N - 1;
      while (LastSet > 0 && !BarInfoAry[LastSet].IsGBL) --LastSet;
      int32_t Short = 0;
      for (int32_t B = 1; B < LastSet; ++B) {
        const TBarInfo& Bar = BarInfoAry[B];
        const int32_t End = BarInfoAry[B + 1].EighthNoteSamp[0];
        if (TouchedBars.count({Bar.EighthNoteSamp[0], End}) || !LaidBars.count({Bar.EighthNoteSamp[0], End})) continue;
        // The song's end cuts the bars that reach it, as bar one laid at its last frame does.
        if (End >= Frames - 1) continue;
        if (End - Bar.EighthNoteSamp[0] >= Shortest) continue;
        if (Short++ == 0)
          Why << "bar " << B << " is " << End - Bar.EighthNoteSamp[0] << " frames long, shorter than an eighth at "
              << AverageTempo << " BPM";
      }
      if (Short > 1) Why << " (and " << Short - 1 << " bars more)";
      if (Short > 0) Why << "; ";
    }
    if (PlayState.load() != 2) {
      const int32_t At = CalcRTSampLoc(*Song);
      if (At < 0 || At > Frames) Why << "the play position " << At << " lies outside the song; ";
    }
    if (BgndBarIdx() == BgndParkedBarIdx) Why << "the background worker is left parked; ";
    if (!Why.str().empty()) Fault("at rest after step " + std::to_string(Result.Steps) + ": " + Why.str());
  }

  void AfterClose() {
    // The window has closed and its event loop has returned: what the host finds.
    const std::string MainPath = Dir.File(QVLExchangeFileName), SecondPath = Dir.File(QVLExchangeSFileName);
    const int Written = Writes->Writes(QVLExchangeFileName);
    if (Written > 1) Fault("the host's files were written " + std::to_string(Written) + " times");
    ReportExceptions();
    if (Written == 0) {
      const bool Untouched = (HostMain.empty() ? !std::filesystem::exists(MainPath) : ReadAll(MainPath) == HostMain) &&
                             (HostSecond.empty() ? !std::filesystem::exists(SecondPath) : ReadAll(SecondPath) == HostSecond);
      if (!Untouched) Fault("the host's files changed without being written");
      Result.Ending = "left without sending";
    } else {
      CheckSentFiles(ReadAll(MainPath), ReadAll(SecondPath));
    }
  }

  void CheckSentFiles(const std::vector<uint8_t>& M, const std::vector<uint8_t>& S) {
    if (M.size() != QVLExchangeFmtSize || S.size() != QVLExchangeFmtSSize) {
      Fault("the host's files have the wrong sizes");
      return;
    }
    static TQVLExchangeFmt X;
    static TQVLExchangeFmtS Y, Host;
    DecodeQVLExchange(M.data(), X);
    DecodeQVLExchangeS(S.data(), Y);
    std::memset(static_cast<void*>(&Host), 0, sizeof Host);
    if (!HostSecond.empty()) DecodeQVLExchangeS(HostSecond.data(), Host);
    std::ostringstream Why;
    const bool Accepted = X.QVLDataIncluded != 0;
    Result.Ending = Accepted ? "sent, accepted" : "sent, not accepted";
    if (Accepted != DecidedAccepted) Why << "the results were sent " << (Accepted ? "" : "not ") << "accepted against the user's answer; ";
    if (!BeatMapStretch) {
      Why << "no song left to compare with; ";
    } else {
      const double Rate = BeatMapStretch->SampRate;
      if (X.QVLBarAry_NumBars != BarInfoAryNumBars) Why << "bars sent " << X.QVLBarAry_NumBars << " of " << BarInfoAryNumBars << "; ";
      if (X.QVLBarAry_Bar1Idx != QVL_Bar1_BarIdx) Why << "bar one sent as bar " << X.QVLBarAry_Bar1Idx << "; ";
      const int32_t N = std::clamp(BarInfoAryNumBars, 0, QVLExchangeNumBars);
      for (int32_t B = 0; B < N; ++B) {
        const TBarInfo& Bar = BarInfoAry[B];
        const TQVLBar& Q = X.QVLBarAry[B];
        std::string Diff;
        if (Q.NumEighths != Bar.NumEighths) Diff += " eighths";
        if ((Q.IsGBL != 0) != Bar.IsGBL) Diff += " user barline";
        if (X.CSFlagsAry[B] != Bar.CSFlags) Diff += " flags";
        for (int E = 0; E < std::clamp(Bar.NumEighths, 0, MaxEighthsPerBar); ++E)
          if (Q.EighthNoteMs[E] != Bar.EighthNoteSamp[E] * 1000.0 / Rate) {
            Diff += " eighth " + std::to_string(E);
            break;
          }
        const TChord First = Form && Form->ShowBarChordsOnly ? Bar.BarTChord : Bar.HalfBarTChord[0];
        // Results sent unaccepted, without the whole-song analysis, hold the bars not analysed yet
        // without a chord. The window's views may still scroll while it closes (its stop places
        // the play position), and a scroll analyses the bars shown: such a bar may have been
        // named since, its flags unchanged.
        const bool NamedSince = !Accepted && Q.TChords[0] == TChord{} && X.CSFlagsAry[B] == Bar.CSFlags;
        if (!NamedSince && std::memcmp(&Q.TChords[0], &First, sizeof First) != 0) Diff += " chord";
        if (!Diff.empty()) {
          Why << "bar " << B << " was sent otherwise than it stands:" << Diff << "; ";
          break;
        }
      }
      for (int32_t I = N; I <= MaxBarIdx; ++I)
        if (Y.GblSampPos[I] != Host.GblSampPos[I]) {
          Why << "the host's barline value past the bars, at " << I << ", was overwritten; ";
          break;
        }
    }
    if (std::memcmp(Y.OVUseOnly, Host.OVUseOnly, sizeof Host.OVUseOnly) != 0) Why << "the host's own bytes were overwritten; ";
    if (!Why.str().empty()) Fault("after sending: " + Why.str());
  }

  void Finish() {
    Finished = true;
    QCoreApplication::exit(0);
  }
};

void TRandomBoxes::ShowOk(const std::string&, const std::string&) {}

bool TRandomBoxes::AskYesNo(const std::string&, const std::string& Caption) {
  TRun* R = Current;
  if (!R) return false;
  ++R->QuestionsOpen;
  // Input the user had already given arrives while the question is open.
  if (!R->Ending && !R->Finished && !R->Closed()) {
    const uint32_t More = R->Draw(4) == 0 ? 1 + R->Draw(2) : 0;
    for (uint32_t I = 0; I < More && R->Result.Steps < R->StepBudget && R->Form; ++I) {
      ++R->StepNesting;
      R->Deliver(R->Next());
      --R->StepNesting;
    }
  }
  bool Yes = R->Draw(2) == 1;
  if (R->Ending && R->WayOutTries > 3) Yes = AnswerWhenEnding(Caption, Yes);
  if (Caption == PS(15370)) R->DecidedAccepted = Yes;        // send the results?
  if (Caption == PS(15398) && Yes) R->DecidedAccepted = false;  // leave without them?
  --R->QuestionsOpen;
  return Yes;
}

}  // namespace

bool TWatchedApplication::notify(QObject* Receiver, QEvent* Event) {
  return DeliverGuarded([&] {
    try {
      return QApplication::notify(Receiver, Event);
    } catch (const std::exception& E) {
      LastException = E.what();
      ++ExceptionsSeen;
      throw;
    } catch (...) {
      LastException = "an unknown exception";
      ++ExceptionsSeen;
      throw;
    }
  });
}

void SetUpFuzzProcess() {
  InitKordStuff();
  // The run goes on after each seed's window has closed.
  QApplication::setQuitOnLastWindowClosed(false);
  // The program's own progress windows and dialogs, as the start routine makes them.
  static auto* Progress = new TProgressForm;
  static auto* Progress2 = new TProgress2LevelForm;
  static auto* Tuning = new TEstimateTuningDlgForm;
  static auto* About = new TAboutBox;
  static auto* TimeSig = new TSetTimeSigDlg;
  static auto* Dump = new TDebugDisplayForm;
  (void)Progress, (void)Progress2, (void)Tuning, (void)About, (void)TimeSig, (void)Dump;
}

TFuzzSeedResult RunFuzzSeed(uint64_t Seed, int Steps, const std::vector<TUserAction>* Replay) {
  auto Run = std::make_unique<TRun>(Seed, Steps, Replay);
  Current = Run.get();
  ExceptionsSeen = 0;
  if (!Run->SetUp()) {
    Run->Fault("the song could not be set up");
  } else {
    Run->ScheduleStep();
    // A seed that runs away is ended: its steps are the fault. The timer ends with the seed.
    QTimer Watchdog;
    Watchdog.setSingleShot(true);
    QObject::connect(&Watchdog, &QTimer::timeout, [&] {
      if (!Run->Finished) {
        Run->Fault("the seed did not end within a minute: " + Run->UnderWay());
        Run->Finish();
      }
    });
    Watchdog.start(60000);
    QApplication::exec();
    if (Run->Closed()) Run->AfterClose();
  }
  // As the start routine once its event loop has returned.
  if (Run->Form) {
    Run->Form->QVLExchangeWasSaved = true;
    delete Run->Form.data();
  }
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* W : QApplication::topLevelWidgets())
    if (qobject_cast<QMenu*>(W) && W->isVisible()) W->close();
  Current = nullptr;
  TFuzzSeedResult R = std::move(Run->Result);
  Run.reset();
  ClearFormTestGlobals();
  return R;
}

std::vector<TUserAction> ShrinkFuzzSeed(uint64_t Seed, const std::vector<TUserAction>& Actions, const std::string& Fault) {
  // The fault's kind: its text up to the first figure, which may differ between runs.
  const auto KindOf = [](const std::string& F) {
    const size_t Colon = F.find(": ");
    std::string K = F.substr(Colon == std::string::npos ? 0 : Colon + 2);
    const size_t Digit = K.find_first_of("0123456789");
    return K.substr(0, Digit);
  };
  const std::string Want = KindOf(Fault);
  const auto Fails = [&](const std::vector<TUserAction>& List) {
    const TFuzzSeedResult R = RunFuzzSeed(Seed, static_cast<int>(List.size()), &List);
    return std::any_of(R.Faults.begin(), R.Faults.end(), [&](const std::string& F) { return KindOf(F) == Want; });
  };
  std::vector<TUserAction> Best = Actions;
  // The shortest failing start of the list first: what comes after the fault rarely matters.
  size_t Lo = 0, Hi = Best.size();
  while (Lo + 1 < Hi) {
    const size_t Mid = (Lo + Hi) / 2;
    if (Fails(std::vector<TUserAction>(Best.begin(), Best.begin() + static_cast<std::ptrdiff_t>(Mid))))
      Hi = Mid;
    else
      Lo = Mid;
  }
  if (Hi < Best.size()) Best.resize(Hi);
  // Removing chunks, halving their size, then single actions until none can go.
  for (size_t Chunk = std::max<size_t>(1, Best.size() / 2); Chunk >= 1; Chunk /= 2) {
    bool Removed = true;
    while (Removed) {
      Removed = false;
      for (size_t At = 0; At < Best.size();) {
        std::vector<TUserAction> Try = Best;
        Try.erase(Try.begin() + static_cast<std::ptrdiff_t>(At),
                  Try.begin() + static_cast<std::ptrdiff_t>(std::min(Best.size(), At + Chunk)));
        if (Fails(Try)) {
          Best = std::move(Try);
          Removed = true;
        } else {
          At += Chunk;
        }
      }
    }
    if (Chunk == 1) break;
  }
  return Best;
}

std::string ActionKindName(uint8_t Kind) { return Kind < KindCount ? KindNames[Kind] : "?"; }

std::string ActionListText(const std::vector<TUserAction>& Actions) {
  std::ostringstream Out;
  for (const TUserAction& A : Actions)
    Out << "{" << static_cast<int>(A.Kind) << ", " << A.A << ", " << A.B << "},  // " << ActionKindName(A.Kind) << "\n";
  return Out.str();
}
