#include "app/uifuzz/FormFuzz.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sstream>

#include "app/HostRestore.h"
#include "app/ui/ABOUT.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/EstimateTuningDlgUnit.h"
#include "app/ui/SetTimeSigDlgUnit.h"
#include "app/uifuzz/FuzzRun.h"
#include "common/Language.h"
#include "common/ui/Progress.h"
#include "common/ui/Progress2Level.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordTemplates.h"
#include "harmony/ui/DebugDisplayUnit.h"
#include "support/ByteFile.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

namespace FuzzUi {

TRun* Current = nullptr;
std::atomic<int> ExceptionsSeen{0};
std::string LastException;

TLockProbe::TLockProbe() : Thread([this] { Loop(); }) {}

TLockProbe::~TLockProbe() {
  {
    std::lock_guard G(M);
    Stop = true;
  }
  Cv.notify_all();
  Thread.join();
}

bool TLockProbe::Free() {
  std::unique_lock G(M);
  Asked = true;
  Answered = false;
  Cv.notify_all();
  Cv.wait(G, [this] { return Answered; });
  return Result;
}

void TLockProbe::Loop() {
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

TWriteCounter::TWriteCounter(const std::string& Folder) : Fd(inotify_init1(IN_NONBLOCK)) {
  if (Fd >= 0) inotify_add_watch(Fd, Folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
}

TWriteCounter::~TWriteCounter() {
  if (Fd >= 0) close(Fd);
}

int TWriteCounter::Writes(const std::string& Name) {
  Drain();
  return Seen[Name];
}

void TWriteCounter::Drain() {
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

TRun::TRun(uint64_t Seed, int Steps, const std::vector<TUserAction>* Replay)
    : Seed(Seed),
      StepBudget(Steps),
      Replay(Replay),
      ActionRng(Seed),
      AnswerRng(Seed * 0x9E3779B97F4A7C15ull + 1),
      ModalRng(Seed ^ 0xC2B2AE3D27D4EB4Full),
      Nowhere(std::make_unique<QWidget>()) {
  Result.Seed = Seed;
}

void TRun::Fault(const std::string& What) {
  std::string Kind;
  for (char C : What)
    if (C < '0' || C > '9') Kind += C;
  if (FaultKinds.insert(Kind).second && Result.Faults.size() < 8) Result.Faults.push_back(What);
}

// ---- Where things stand

QDialog* TRun::OpenDialog() const {
  QWidget* W = QApplication::activeModalWidget();
  auto* D = qobject_cast<QDialog*>(W);
  if (!D || !D->isVisible() || D == QuestionBox) return nullptr;
  if (dynamic_cast<TProgressForm*>(D) || dynamic_cast<TProgress2LevelForm*>(D)) return nullptr;
  return D;
}

bool TRun::ProgressShown() {
  for (QWidget* W : QApplication::topLevelWidgets())
    if ((dynamic_cast<TProgressForm*>(W) || dynamic_cast<TProgress2LevelForm*>(W)) && W->isVisible()) return true;
  return false;
}

QMenu* TRun::OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

bool TRun::Dragging() const {
  return PressedOn || (Form && (Form->PosPBTag != 0 || Form->CStripPBTag != 0 || Form->TrackingFineTune));
}

std::string TRun::UnderWay() const {
  std::ostringstream S;
  S << "steps nested " << StepNesting << ", questions " << QuestionsOpen;
  if (QDialog* D = OpenDialog()) S << ", dialog " << D->metaObject()->className() << " '" << D->windowTitle().toStdString() << "'";
  if (ProgressShown()) S << ", a progress window";
  if (OpenPopup()) S << ", a popup";
  if (PressedOn) S << ", a button held on " << PressedOn->metaObject()->className();
  if (Form) S << ", ruler " << Form->PosPBTag << ", strip " << Form->CStripPBTag << ", slider " << Form->TrackingFineTune
              << ", command " << Form->CommandIsRunning();
  S << ", closed " << Closed() << ", ending " << Ending << ", ways out " << WayOutTries << ", window " << RunNumber;
  return S.str();
}

// At rest as the user sees it: nothing is open and no button is held. A gesture the program
// still holds then is a fault the look at rest reports, not a reason to wait.
bool TRun::AtRest() const {
  return StepNesting == 0 && QuestionsOpen == 0 && !OpenDialog() && !ProgressShown() && !OpenPopup() && !PressedOn && Form &&
         !Form->CommandIsRunning();
}

bool TRun::AtRestIgnoringThisStep() {
  --StepNesting;
  const bool R = AtRest();
  ++StepNesting;
  return R;
}

// ---- Setting up

bool TRun::SetUp() {
  ClearFormTestGlobals();
  SongFineTuneCents = 0;
  Writes = std::make_unique<TWriteCounter>(Dir.Path().string());
  Result.HostOpening = Seed % 8 == 0;
  if (Result.HostOpening) return SetUpThroughTheHost();
  Form = new TAudioToMidiForm;
  AudioToMidiForm = Form;
  WatchTheWindow();
  Form->IdleTimer->stop();
  // A window of the window system, not shown: the menu bar places its menus on its screen.
  Form->winId();
  const std::vector<std::string> Chords{"C", "Am", "F", "G7", "Dm", "E7", "A", "D"};
  SongPath = Dir.File("song.wav");
  LoadChordSongInto(*Form, SongPath, Chords, 1 + static_cast<int>(Seed % 2));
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
bool TRun::SetUpThroughTheHost() {
  constexpr int32_t Rate = 44100;
  const std::vector<std::string> Chords{"C", "F", "G", "Am", "C", "G"};
  TAudioFixture Audio(Rate, 2, ChordSongFrames(Rate, 120.0, Rate / 2, Chords.size()));
  const TChordSong Song = AddChordSong(Audio, 120.0, Rate / 2, Chords);
  SongPath = Dir.File("host song.wav");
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
  StartShownWindow();
  return true;
}

void TRun::StartShownWindow() {
  Form = new TAudioToMidiForm;
  AudioToMidiForm = Form;
  WatchTheWindow();
  // Shown, as the program starts: the first idle pass opens the host's song, with the steps
  // already firing, and the window's own worker analyses in the background.
  Form->show();
}

// The audio popup's point is taken as it opens, after the window's own handler has run.
void TRun::WatchTheWindow() {
  QObject::connect(Form->AudRtClickMenu, &QMenu::aboutToShow, Form, [this] { PopupOpened(); });
}

void TRun::FreeWindow() {
  // As the start routine once its event loop has returned.
  if (Form) {
    Form->QVLExchangeWasSaved = true;
    delete Form.data();
  }
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  for (QWidget* W : QApplication::topLevelWidgets())
    if (qobject_cast<QMenu*>(W) && W->isVisible()) W->close();
}

// ---- Steps

void TRun::ScheduleStep() {
  QTimer::singleShot(1, Form ? static_cast<QObject*>(Form.data()) : qApp, [this] { Step(); });
}

void TRun::Step() {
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
  if (AwaitingReopenedSong) {
    // The host's second start: nothing is done until its opening has laid the song out, which
    // is then compared with what was sent.
    if (StepNesting != 1 || !Form || !Form->SongIsReady()) return;
    AwaitingReopenedSong = false;
    CheckReopenedSong();
    if (!FuzzReopenedSong) {
      Form->QVLExchangeWasSaved = true;
      Form->close();
      return;
    }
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

void TRun::CountDepth() {
  const bool Cmd = Form && Form->CommandIsRunning();
  const bool Q = QuestionsOpen > 0, D = OpenDialog() != nullptr, P = ProgressShown(), G = Dragging();
  Result.StepsInCommand += Cmd;
  Result.StepsInQuestion += Q;
  Result.StepsInDialog += D;
  Result.StepsInProgress += P;
  Result.StepsInDrag += G;
  if (Cmd || Q || D || P || G || StepNesting > 1 || OpenPopup()) ++Result.DeepSteps;
}

void TRun::Deliver(const TUserAction& A) {
  Result.Actions.push_back(A);
  ++Result.Steps;
  CountDepth();
  if (!Form) return;
  const TEditUnderWay Licensed(LicensedEdits, IsLicensed(A)), Moves(BarlineMoves, MovesABarline(A));
  DoAction(A);
}

void TRun::Finish() {
  Finished = true;
  QCoreApplication::exit(0);
}

// ---- Questions

namespace {

// Questions whose answer keeps the window open, answered so once the seed is winding down.
bool AnswerWhenEnding(const std::string& Caption, bool Drawn) {
  if (Caption == PS(15378)) return false;  // "set bar one first?"
  if (Caption == PS(15398)) return true;   // "are you sure?" (Cancel)
  if (Caption == MSGPC(28)) return false;  // "try to write again?"
  return Drawn;
}

}  // namespace

void TRandomBoxes::ShowOk(const std::string&, const std::string&) {}

bool TRandomBoxes::AskYesNo(const std::string&, const std::string& Caption) {
  TRun* R = Current;
  if (!R) return false;
  ++R->QuestionsOpen;
  // Some questions are a real modal box, as the program's own, so the main window is blocked
  // while it is up; always one when a held button's release is to go to it.
  QPointer<QDialog> Box;
  if (R->Form && !R->Finished && (R->Elsewhere.Pending || R->ModalRng() % 4 == 0)) {
    Box = new QDialog(R->Form);
    Box->setWindowModality(Qt::ApplicationModal);
    Box->setWindowTitle(QString::fromStdString(Caption));
    R->QuestionBox = Box;
    Box->show();
    QCoreApplication::processEvents();
    if (R->Elsewhere.Pending && Box) R->ReleaseElsewhere(Box);
  }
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
  if (Box) {
    Box->hide();
    delete Box.data();
  }
  R->QuestionBox = nullptr;
  --R->QuestionsOpen;
  return Yes;
}

}  // namespace FuzzUi

using namespace FuzzUi;

bool TWatchedApplication::notify(QObject* Receiver, QEvent* Event) {
  // The ruler's mouse events, and the end of a gesture whose release went elsewhere, are looked at
  // before and after the window handles them: a drop must land where the pointer was.
  TRun* R = Current;
  const TRulerEvent Ruler = R ? R->BeforeRulerEvent(Receiver, *Event) : TRulerEvent{};
  const TRulerEvent Ended = R ? R->BeforeGestureEnd(Receiver, *Event) : TRulerEvent{};
  const bool Done = DeliverGuarded([&] {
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
  if (Ruler.Watched && Current == R) R->AfterRulerEvent(Ruler);
  if (Ended.Watched && Current == R) R->AfterGestureEnd(Ended);
  return Done;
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

namespace {

// One window's life, from its first step until its event loop has returned.
void RunWindow(TRun& Run) {
  Run.Finished = false;
  ++Run.Result.Windows;
  Run.ScheduleStep();
  // A seed that runs away is ended: its steps are the fault. The timer ends with the window.
  QTimer Watchdog;
  Watchdog.setSingleShot(true);
  QObject::connect(&Watchdog, &QTimer::timeout, [&] {
    if (!Run.Finished) {
      Run.Fault("the seed did not end within a minute: " + Run.UnderWay());
      Run.Finish();
    }
  });
  Watchdog.start(60000);
  QApplication::exec();
  if (Run.Closed()) Run.AfterClose();
}

}  // namespace

TFuzzSeedResult RunFuzzSeed(uint64_t Seed, int Steps, const std::vector<TUserAction>* Replay) {
  auto Run = std::make_unique<TRun>(Seed, Steps, Replay);
  Current = Run.get();
  ExceptionsSeen = 0;
  if (!Run->SetUp()) {
    Run->Fault("the song could not be set up");
  } else {
    do {
      RunWindow(*Run);
    } while (Run->StartAgainOnTheSentFiles());
  }
  Run->FreeWindow();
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
