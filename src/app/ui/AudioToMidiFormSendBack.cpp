// How work on a song ends: OK sends the results to the host, Cancel leaves without sending them,
// and any other close asks which of the two it is. The results leave only through the exchange
// files, written at most once for a song.
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QPushButton>
#include <mutex>
#include <string>

#include "app/ui/AudioToMidiForm.h"
#include "common/Language.h"
#include "common/ui/TextSlider2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "harmony/ChordNames.h"
#include "platform/MessageBoxes.h"
#include "platform/ui/CursorGuard.h"
#include "timeline/BeatMapStretch.h"

namespace {

// "Bar 1 has not yet been set ..." composed from its lines; Yes means "let me set bar one first".
bool AskToSetBarOneFirst() {
  const std::string Text = PS(15371) + "\n\n" + PS(15372) + "\n" + PS(15373) + "\n\n" + PS(15374) + "\n\n" + PS(15375) +
                           "\n" + PS(15376) + "\n\n" + PS(15484);
  return Platform::MessageBoxes().AskYesNo(Text, MSGPC(15378));
}

// While a command lets window messages through, input meant for the main window is dropped, so
// no command or key acts on the song under it. Releases pass, so a button pressed as the command
// began comes up again; so does everything meant for the command's own dialogs and message
// boxes, which are windows of their own, their keys and mnemonics included.
class TCommandInputBlocker final : public QObject {
 public:
  explicit TCommandInputBlocker(QWidget* Main) : Main(Main) { QCoreApplication::instance()->installEventFilter(this); }
  ~TCommandInputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }
  TCommandInputBlocker(const TCommandInputBlocker&) = delete;
  TCommandInputBlocker& operator=(const TCommandInputBlocker&) = delete;

  bool eventFilter(QObject* Watched, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Shortcut:
        return BelongsToMain(Watched);
      default:
        return false;
    }
  }

 private:
  // A widget of the main window, or one of its actions (a shortcut goes to the action itself)
  // or menus, which pop up as windows of their own.
  bool BelongsToMain(QObject* O) const {
    for (; O; O = O->parent()) {
      if (!O->isWidgetType() || qobject_cast<QMenu*>(O)) continue;
      return static_cast<QWidget*>(O)->window() == Main;
    }
    return false;
  }

  QWidget* Main;
};

}  // namespace

bool TAudioToMidiForm::SongIsReady() const {
  return BeatMapStretch && BeatMapStretch->ReadyToGo.load() && !CommandIsRunning();
}

void TAudioToMidiForm::AnalyzeWholeSongForSending() {
  Platform::TCursorGuard Hourglass;
  AnalysisDriver->FullAnalyzeSong();
}

bool TAudioToMidiForm::SendResultsToHost(bool UserClickedOK) {
  bool Written;
  {
    Platform::TCursorGuard Hourglass;
    // The worker may still be analysing bars whose results are being copied.
    std::lock_guard Lock(AnalysisLock);
    Written = BeatMapStretch->SaveQVLExchange(UserClickedOK, ShowBarChordsOnly, SongKeyNum.load());
  }
  // The host would otherwise take its old files for the answer. Yes keeps the window open, so
  // that room can be made and the results sent again; No leaves without sending.
  if (!Written && Platform::MessageBoxes().AskYesNo(PC(15601), MSGPC(28))) return false;
  QVLExchangeWasSaved = true;
  return true;
}

TAudioToMidiForm::TCommandScope::TCommandScope(TAudioToMidiForm& Form) : Form(Form) {
  if (Form.CommandsRunning == 0) Form.CommandInputBlocker = std::make_unique<TCommandInputBlocker>(&Form);
  ++Form.CommandsRunning;
}

TAudioToMidiForm::TCommandScope::~TCommandScope() {
  if (--Form.CommandsRunning > 0) return;
  Form.CommandInputBlocker.reset();
  if (!Form.CloseWaiting) return;
  Form.CloseWaiting = false;
  QMetaObject::invokeMethod(&Form, [F = &Form] { F->close(); }, Qt::QueuedConnection);
}

void TAudioToMidiForm::OKButClick() {
  // Once the results are written the window is on its way out: they are never written twice.
  if (CommandIsRunning() || QVLExchangeWasSaved) return;
  if (!BeatMapStretch) {
    close();
    return;
  }
  if (!SongIsReady()) return;
  bool Leave = false;
  {
    // Stopping an open stream lets window messages through already.
    const TCommandScope Command(*this);
    // A chord entered just before is among those sent.
    CommitEnteredInplaceEdit();
    StopButtonClick();
    if (!UserHasDefinedTheBar1 && AskToSetBarOneFirst()) return;
    AnalyzeWholeSongForSending();
    Leave = SendResultsToHost(true);
  }
  // Once the command has ended, so that its own close is not held back.
  if (Leave) close();
}

void TAudioToMidiForm::CancelButClick() {
  if (QVLExchangeWasSaved || !SongIsReady()) return;
  bool Leave = false;
  {
    // Stopping an open stream lets window messages through already.
    const TCommandScope Command(*this);
    StopButtonClick();
    // The worker goes on where it stood unless the window closes, also after an error.
    TBgndParkScope Parked;
    Leave = Platform::MessageBoxes().AskYesNo(PC(15485), MSGPC(15398)) && SendResultsToHost(false);
    if (Leave) Parked.Keep();
  }
  if (Leave) close();
}

void TAudioToMidiForm::Exit_MIClick() { close(); }

void TAudioToMidiForm::FormCloseQuery(bool& CanClose) {
  // A command under way (a song loading, or a progress window, question or repaint letting
  // messages through) goes on undisturbed; the close is asked again once it has returned.
  if (CommandIsRunning()) {
    CloseWaiting = true;
    CanClose = false;
    return;
  }
  // Stopping playback, the questions and the whole-song analysis let window messages through.
  const TCommandScope Command(*this);
  // The question takes the mouse, and with it the release of a drag under way: the drag ends
  // here, inside the command, so it drops nothing, and the fine tune goes back to the tuning the
  // analysis was made with, which is what is sent. Also when the close is refused.
  EndHeldGestures();
  FineTuneCentsTS->EndDrag();
  // A chord entered just before is among those sent.
  CommitEnteredInplaceEdit();
  StopButtonClick();
  // Parked while the window closes; put back when the close is refused, or fails.
  TBgndParkScope Parked;
  if (BeatMapStretch && !QVLExchangeWasSaved) {
    if (Platform::MessageBoxes().AskYesNo(PC(15483), MSGPC(15370))) {
      if (!UserHasDefinedTheBar1 && AskToSetBarOneFirst()) {
        CanClose = false;
        return;
      }
      AnalyzeWholeSongForSending();
      CanClose = SendResultsToHost(true);
    } else {
      CanClose = SendResultsToHost(false);
    }
  }
  if (!CanClose) return;
  Parked.Keep();
  // Still inside the command: stopping the stream lets window messages through, and what waited
  // in the queue meanwhile (a click made during the whole-song analysis) must not act on a song
  // whose results have just been written.
  FormClose();
}

void TAudioToMidiForm::InstallSendBack() {
  connect(OKBut, &QPushButton::clicked, this, [this] { OKButClick(); });
  connect(CancelBut, &QPushButton::clicked, this, [this] { CancelButClick(); });
  connect(Exit_MI, &QAction::triggered, this, [this] { Exit_MIClick(); });
  connect(File_OpenAudio_MI, &QAction::triggered, this, [this] { File_OpenAudio_MIClick(); });
}
