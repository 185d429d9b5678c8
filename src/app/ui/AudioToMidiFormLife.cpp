// The main window's life: creation, first showing, idle passes, the exception handler, closing
// and destruction.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/AudioOutput.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/HintTiming.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "common/Language.h"
#include "common/ui/TextSlider2.h"
#include "common/ui/LanguageFont.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/ChordNames.h"
#include "harmony/FilterBank.h"
#include "platform/Folders.h"
#include "platform/MessageBoxes.h"
#include "platform/ui/CursorGuard.h"
#include "platform/ui/GestureEnd.h"
#include "platform/ui/Input.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"
#include "timeline/HostExchange.h"

TAudioToMidiForm* AudioToMidiForm = nullptr;
TBeatMapStretch* BeatMapStretch = nullptr;
std::string InputName;
bool FirstFormShowWasDone = false;
bool NeedToOpenFileAtStartup = false;
int32_t CurBarIdx = -1;
int32_t CurHalfBarIdx = 0;
uint32_t NextOnScreenPlaybackUpdateTime = 0;

bool ScrollSetsOutIdx = true;
int32_t FirstVisibleBar = 0;
int32_t LastVisibleBar = 0;
bool InHorzScrollChange = false;
bool LnVertScrollChange = false;
bool InCalcCurScreenNotesAndChords = false;
bool InWavPBPaint = false;
bool InPosPBPaint = false;
bool InCStripPBPaint = false;
bool InNotesPBPaint = false;
bool InCSheetPBPaint = false;

namespace {
// The window whose AppException handles exceptions that reach the event loop.
TAudioToMidiForm* ExceptionHandlerForm = nullptr;
// Set while an exception is being shown: one that escapes the message box's own event loop is
// not shown a second time.
bool InAppException = false;

const char* const VideoTutorialAddress = "https://www.norvane.com/quorvel/video-tutorial";
}  // namespace

void ClearAudioToMidiFormGlobals() {
  InputName.clear();
  FirstFormShowWasDone = false;
  NeedToOpenFileAtStartup = false;
  CurBarIdx = -1;
  CurHalfBarIdx = 0;
  NextOnScreenPlaybackUpdateTime = 0;
  ScrollSetsOutIdx = true;
  FirstVisibleBar = 0;
  LastVisibleBar = 0;
  InHorzScrollChange = false;
  LnVertScrollChange = false;
  InCalcCurScreenNotesAndChords = false;
  InWavPBPaint = InPosPBPaint = InCStripPBPaint = InNotesPBPaint = InCSheetPBPaint = false;
  InAppException = false;
}

TAudioToMidiForm::TAudioToMidiForm(QWidget* Parent) : QMainWindow(Parent) {
  BuildControls();
  ConnectViews();
  InstallAudioPanelViews();
  InstallPlayback();
  InstallLowerPanelViews();
  InstallSendBack();
  InstallChordEditing();
  InstallGridCommands();
  InstallHelpAndTuning();
  ClientPanel->installEventFilter(this);
  FormCreate();
}

TAudioToMidiForm::~TAudioToMidiForm() { FormDestroy(); }

void TAudioToMidiForm::FormCreate() {
  ExceptionHandlerForm = this;
  InstallHintTiming();

  StartAudioLibrary();
  // Linux clocks and sleeps are fine-grained already; there is no timer resolution to raise.

  QVLExchangeWasSaved = false;
  PosBB = std::make_unique<TBitBack>();
  WavBB = std::make_unique<TBitBack>();
  CStripBB = std::make_unique<TBitBack>();
  NotesBB = std::make_unique<TBitBack>();
  CSheetBB = std::make_unique<TBitBack>();
  CurBarIdx = -1;
  CurHalfBarIdx = 0;

  // Developer switch: Shift and Ctrl held while the program starts.
  const bool Developer = Platform::ShiftIsDown() && Platform::CtrlIsDown();
  DebugDisplayBut->setVisible(Developer);
  File_OpenAudio_MI->setVisible(Developer);

  BgndCursor.store(PackBgndCursor({BgndParkedBarIdx, 0}));
  FirstFormShowWasDone = false;
  NeedToOpenFileAtStartup = false;

  SampLocMarkerLeftLimit = NotesPB->x() - 7;
  SampLocMarkerRightLimit = SampLocMarkerLeftLimit + NotesPB->width();
  ZoomFracOfWavFile = 1.0;

  FilterBankFgnd = std::make_unique<TFilterBank>();
  FilterBankBgnd = std::make_unique<TFilterBank>();
  AnalysisDriver = std::make_unique<TAnalysisDriver>(*FilterBankFgnd, *FilterBankBgnd);
  TheDblClickTime = static_cast<uint32_t>(Platform::DoubleClickTimeMs());
  SetAnalysisSettingsDefaults();

  QVL_Bar1Samp = 0;
  QVL_Bar1CueAryIdx = 0;

  StartupStuff();
  ApplyLanguageFont(this);

  LoadTexts();

  // The manual is found as Windows finds files, in any letter case and only as a file; Help
  // opens the file found.
  const auto Manual = Platform::FindFileNoCase(BootupPath, PS(15417));
  HelpFileFName = Manual ? *Manual : BootupPath + PS(15417);
  VidHelpURLName = VideoTutorialAddress;
  const bool HaveManual = Manual.has_value();
  HelpBtn->setVisible(HaveManual);
  Help_ShowHelp_MI->setVisible(HaveManual);
  VidHelpBtn->setVisible(true);
  Help_ShowVideoHelp_MI->setVisible(true);

  // The fine-tune slider takes the placeholder's place and look.
  FineTuneCentsTSDummy->hide();
  FineTuneCentsTSDummy->setEnabled(false);
  SongFineTuneCents = 0;
  FineTuneCentsTS = new TTextSlider(FineTuneCentsTSDummy->parentWidget());
  FineTuneCentsTS->setObjectName(QStringLiteral("FineTuneCentsTS"));
  FineTuneCentsTS->setCursor(FineTuneCentsTSDummy->cursor());
  FineTuneCentsTS->move(FineTuneCentsTSDummy->pos());
  FineTuneCentsTS->SetTheWidth(FineTuneCentsTSDummy->width());
  FineTuneCentsTS->SetTheHeight(FineTuneCentsTSDummy->height());
  FineTuneCentsTS->setAlignment(FineTuneCentsTSDummy->alignment());
  FineTuneCentsTS->setPalette(FineTuneCentsTSDummy->palette());
  FineTuneCentsTS->setAutoFillBackground(FineTuneCentsTSDummy->autoFillBackground());
  FineTuneCentsTS->setFont(FineTuneCentsTSDummy->font());
  FineTuneCentsTS->setWordWrap(FineTuneCentsTSDummy->wordWrap());
  FineTuneCentsTS->SetMin(-100);
  FineTuneCentsTS->SetMax(100);
  FineTuneCentsTS->SetVal(0);
  SetHint(FineTuneCentsTS, QString::fromStdString(PS(15500)));
  FineTuneCentsTS->show();
  InstallAnalysisSettings();
  InstallKeyPreview();
}

void TAudioToMidiForm::showEvent(QShowEvent* Event) {
  QMainWindow::showEvent(Event);
  FormShow();
}

void TAudioToMidiForm::FormShow() {
  if (FirstFormShowWasDone) return;
  const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
  const int ScreenWidth = Screen ? Screen->geometry().width() : width() + 16;
  setGeometry(4, 4, ScreenWidth - 16, height());
  setWindowState(windowState() | Qt::WindowMaximized);

  // The idle handler runs each time the event queue has emptied. The start-up load is posted,
  // so it runs from the event loop rather than inside the dispatcher; the playback marker's step
  // runs in place, gated to once per 16 ms, so the queue empties again and the program waits
  // instead of spinning. In place it runs outside any event delivery, so an error in it is
  // caught here and handed to the exception handler from the event loop.
  if (auto* Dispatcher = QAbstractEventDispatcher::instance()) {
    connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
      if (NeedToOpenFileAtStartup) QMetaObject::invokeMethod(this, [this] { MyIdleHandler(); }, Qt::QueuedConnection);
      try {
        PlaybackPositionStep();
      } catch (...) {
        const auto Rethrow = [Error = std::current_exception()]() -> bool { std::rethrow_exception(Error); };
        QMetaObject::invokeMethod(this, [Rethrow] { DeliverGuarded(Rethrow); }, Qt::QueuedConnection);
      }
    });
  }
  QCoreApplication::processEvents();

  NeedToOpenFileAtStartup = true;
  FirstFormShowWasDone = true;

  KeySigCombo->clear();
  for (int K = 1; K < KeyCount; ++K) KeySigCombo->addItem(QString::fromUtf8(KeyName[K].data(), static_cast<int>(KeyName[K].size())));
  KeySigCombo->setCurrentIndex(0);
  SongKeyNum = 1;

  // It waits while no song exists.
  BgndAnalyzeThread = std::make_unique<TBGndAnalyzeThread>(*AnalysisDriver, *this);
  ShowHideChordSheet();
}

void TAudioToMidiForm::MyIdleHandler() {
  if (NeedToOpenFileAtStartup) {
    NeedToOpenFileAtStartup = false;
    // The host names the song in its exchange file; without one the window stays empty.
    bool HostSong = false;
    {
      Platform::TCursorGuard Hourglass;
      HostSong = LoadQVLExchange();
    }
    if (HostSong) {
      BgndPark();
      InputName = HostSongPath;
      StopButtonClick();
      OpenWavInFile();
    } else if (Platform::ShiftIsDown() && Platform::CtrlIsDown()) {
      File_OpenAudio_MIClick();
    }
  }
}

void TAudioToMidiForm::AppException(const std::string& Message) {
  Platform::MessageBoxes().ShowOk(Message, "Quorvel");
  // Closed from the event loop, after the handler that failed has unwound; the close question
  // decides whether the results are sent.
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

bool DeliverGuarded(const std::function<bool()>& Deliver) {
  std::string Message;
  try {
    return Deliver();
  } catch (const std::exception& E) {
    Message = E.what();
  } catch (...) {
    Message = "An unexpected error occurred.";
  }
  if (InAppException) {
    std::fprintf(stderr, "Quorvel: %s\n", Message.c_str());
    return false;
  }
  InAppException = true;
  if (ExceptionHandlerForm)
    ExceptionHandlerForm->AppException(Message);
  else
    Platform::MessageBoxes().ShowOk(Message, "Quorvel");
  InAppException = false;
  return false;
}

void TAudioToMidiForm::closeEvent(QCloseEvent* Event) {
  // Refused until closing is decided: after an error inside the close question the window stays
  // open, and the exception handler's close asks again.
  Event->ignore();
  bool CanClose = true;
  // A close that goes ahead has also stopped playback and the audio library there.
  FormCloseQuery(CanClose);
  if (!CanClose) return;
  // Not freed here: a close can come from inside a nested event loop, under a handler that still
  // uses the window. Its owner destroys it once the event loop has returned.
  Event->accept();
}

void TAudioToMidiForm::FormClose() {
  StopButtonClick();
  StopAudioLibrary();
}

void TAudioToMidiForm::FormDestroy() {
  if (Destroyed.exchange(true)) return;
  if (ExceptionHandlerForm == this) ExceptionHandlerForm = nullptr;
  // The worker reads the song and its bank: it has ended before either is freed.
  if (BgndAnalyzeThread) BgndAnalyzeThread->Terminate();
  BgndAnalyzeThread.reset();
  {
    std::lock_guard<std::recursive_mutex> Lock(AnalysisLock);
    AnalysisDriver->SetSong(nullptr);
    delete BeatMapStretch;
    BeatMapStretch = nullptr;
  }
  AnalysisDriver.reset();
  FilterBankFgnd.reset();
  FilterBankBgnd.reset();
  PosBB.reset();
  WavBB.reset();
  CStripBB.reset();
  NotesBB.reset();
  CSheetBB.reset();
  if (AudioToMidiForm == this) AudioToMidiForm = nullptr;
}

bool TAudioToMidiForm::PlaybackIsRunning() { return PlayState.load() == 2; }

void TAudioToMidiForm::SyncUpdateChords() {
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (!Destroyed) InvalidateAudioPanelParts(false, false, false, false, true);
      },
      Qt::BlockingQueuedConnection);
}

void TAudioToMidiForm::ServePendingCalls() { QCoreApplication::sendPostedEvents(this, QEvent::MetaCall); }

bool TAudioToMidiForm::eventFilter(QObject* Watched, QEvent* Event) {
  if (Watched == ClientPanel && Event->type() == QEvent::Resize) FormResize();
  return QMainWindow::eventFilter(Watched, Event);
}
