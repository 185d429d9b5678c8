// The main window's share of playback: the Play and Stop buttons, the position marker with its
// press, drag and double click, the Jump To items, and the marker and chord sheet following the
// audible position. The state machine and the stream live in app/Playback.cpp.
#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "app/AudioOutput.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "common/Language.h"
#include "common/SampleConversion.h"
#include "platform/Clock.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

// The window as the playback state machine sees it.
class TFormPlaybackWindow final : public IPlaybackWindow {
 public:
  explicit TFormPlaybackWindow(TAudioToMidiForm& F) : Form(F) {}
  void SetPlayButtonCaption(int32_t StringId) override {
    Form.PlayButton->setText(QString::fromStdString(PS(static_cast<uint16_t>(StringId))));
  }
  void UpdateOnscreenPlaybackPos(int32_t SampLocation) override { Form.UpdateOnscreenPlaybackPos(SampLocation); }
  void ProcessPendingMessages() override { QCoreApplication::processEvents(); }

 private:
  TAudioToMidiForm& Form;
};

// Routes the marker button's mouse to the window's handlers; the button still sees every event,
// so it keeps drawing itself pressed.
class TMarkerMouseFilter final : public QObject {
 public:
  TMarkerMouseFilter(TAudioToMidiForm& F, QObject* Parent) : QObject(Parent), Form(F) {}
  bool eventFilter(QObject*, QEvent* Event) override {
    switch (Event->type()) {
      // The window tells double clicks apart by the time between presses itself. The second
      // press of a double click may come as a double-click event alone or follow its own press
      // event; either way it is handled once. Any button: a right press places the position too,
      // pausing first, before the audio popup opens.
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        const auto* M = static_cast<QMouseEvent*>(Event);
        if (Event->type() == QEvent::MouseButtonDblClick && HavePress && M->timestamp() == LastPressTime) break;
        HavePress = Event->type() == QEvent::MouseButtonPress;
        LastPressTime = M->timestamp();
        Form.LocMarkerSpdButMouseDown(M->buttons(), M->position().toPoint().x());
        break;
      }
      case QEvent::MouseMove:
        Form.LocMarkerSpdButMouseMove(static_cast<QMouseEvent*>(Event)->position().toPoint().x());
        break;
      case QEvent::MouseButtonRelease:
        Form.LocMarkerSpdButMouseUp();
        break;
      default:
        break;
    }
    return false;
  }

 private:
  TAudioToMidiForm& Form;
  bool HavePress = false;
  quint64 LastPressTime = 0;
};

}  // namespace

void TAudioToMidiForm::InstallPlayback() {
  // A press taken before a command began can end in a click during it: playing would then
  // follow a grid the command is still laying out, and stopping would rewind under it. OK,
  // Cancel and the close stop playback themselves, inside their commands.
  connect(PlayButton, &QPushButton::clicked, this, [this] {
    if (!CommandIsRunning()) PlayButtonClick(PlayButton);
  });
  connect(StopButton, &QPushButton::clicked, this, [this] {
    if (!CommandIsRunning()) StopButtonClick();
  });
  connect(AudRtClickMenu_JumpTo_Bar1_MI, &QAction::triggered, this, [this] { AudRtClickMenu_JumpTo_Bar1_MIClick(); });
  connect(AudRtClickMenu_JumpTo_WavStart_MI, &QAction::triggered, this,
          [this] { AudRtClickMenu_JumpTo_WavStart_MIClick(); });
  connect(AudRtClickMenu_JumpTo_WavEnd_MI, &QAction::triggered, this, [this] { AudRtClickMenu_JumpTo_WavEnd_MIClick(); });
  // A right press on the marker opens the audio popup, which takes the release: the drag the
  // press began ends as the popup opens (GestureEndWatch).
  LocMarkerSpdBut->installEventFilter(new TMarkerMouseFilter(*this, this));
  connect(IdleTimer, &QTimer::timeout, this, [this] { IdleTimerTimer(); });
  IdleTimer->start();
}

void TAudioToMidiForm::PlayButtonClick(QObject* Sender) {
  TFormPlaybackWindow W(*this);
  PlayCommand(BeatMapStretch, Sender == LocMarkerSpdBut, W);
}

void TAudioToMidiForm::StopButtonClick() {
  TFormPlaybackWindow W(*this);
  StopCommand(BeatMapStretch, W);
}

void TAudioToMidiForm::BSetOutIdx(int32_t SampLoc, bool XFade) {
  if (!BeatMapStretch) return;
  TFormPlaybackWindow W(*this);
  SetPlayPosition(*BeatMapStretch, SampLoc, XFade, W);
}

void TAudioToMidiForm::OpenOutputStreamForSong(TBeatMapStretch& Song) {
  if (!PA_Is_Initted) return;
  PlayButton->setEnabled(::OpenOutputStreamForSong(Song));
}

void TAudioToMidiForm::UpdateOnscreenPlaybackPos(int32_t SampLocation) {
  if (!BeatMapStretch) return;
  int32_t Pixel = 0;
  if (!SampToHorzPixel(SampLocation, Pixel)) {
    // Scroll so the frame becomes the first one shown, without moving the play position.
    ScrollSetsOutIdx = false;
    HorzScroll->setValue(ScrollPosStartingAt(*this, SampLocation));
    ScrollSetsOutIdx = true;
    // Still outside (the scroll bar stops at the song's end): the marker goes to the nearer
    // end of the view, which the pixel from the frame-to-pixel mapping already is.
    SampToHorzPixel(SampLocation, Pixel);
  }
  PinLocMarker(Pixel - TMarkerButton::LineOffset);
  SetCurBarAndHalfOfPos(SampLocation);
}

void TAudioToMidiForm::SetCurBarAndHalfOfPos(int32_t SampLocation) {
  if (!BeatMapStretch) return;
  const int32_t Bar = BeatMapStretch->BarInfoFindBarIdxOfSamp(SampLocation);
  const TBarInfo& Info = BarInfoAry[Bar];
  const int64_t HalfStart =
      static_cast<int64_t>(Info.EighthNoteSamp[0]) + (static_cast<uint32_t>(Info.BarDurSamps) >> 1);
  const int32_t Half = SampLocation >= HalfStart ? 1 : 0;
  if (Bar == CurBarIdx && Half == CurHalfBarIdx) return;
  CurBarIdx = Bar;
  CurHalfBarIdx = Half;
  ScrollSetsOutIdx = false;
  VertScroll->setValue(Bar);
  ScrollSetsOutIdx = true;
  // The sheet's highlight of the current bar and half bar moves.
  CSheetBB->NeedsUpdate = true;
  CSheetPB->update();
}

void TAudioToMidiForm::LocMarkerSpdButMouseDown(Qt::MouseButtons, int32_t X) {
  if (!BeatMapStretch) return;
  if (PlayState.load() == 2) {
    if (!FirstFormShowWasDone) return;
    PlayButtonClick(LocMarkerSpdBut);
  }
  // The marker's line is LineOffset pixels into the button and stands on view pixel
  // Left + LineOffset, so a press at X is view pixel Left + X: a press on the line keeps the
  // marker where it is.
  BSetOutIdx(HorzPixelToSamp(LocMarkerSpdBut->x() + X), false);
  const uint32_t Now = Platform::TimeGetTimeMs();
  if (IsMarkerDoubleClick(Now, LastLocMarkerMouseDownTime, TheDblClickTime)) {
    PlayButtonClick(LocMarkerSpdBut);
    LastLocMarkerMouseDownTime = 0;
    LocMarkerSpdBut->Tag = 0;
    CStripPBTag = 0;
  } else {
    LocMarkerSpdBut->Tag = 1;
    LastLocMarkerMouseDownTime = Now;
  }
}

void TAudioToMidiForm::LocMarkerSpdButMouseMove(int32_t X) {
  if (!BeatMapStretch || LocMarkerSpdBut->Tag == 0) return;
  BSetOutIdx(HorzPixelToSamp(LocMarkerSpdBut->x() + X), PlayState.load() == 2);
}

void TAudioToMidiForm::LocMarkerSpdButMouseUp() {
  LocMarkerSpdBut->Tag = 0;
  CStripPBTag = 0;
}

void TAudioToMidiForm::AudRtClickMenu_JumpTo_Bar1_MIClick() {
  // Not on a song a command is loading, relaying or sending.
  if (!SongIsReady()) return;
  int32_t Target = CheckedRoundToInt32(static_cast<double>(QVL_Bar1Samp) - WindowSampSize / 2.0);
  if (Target < 0) Target = 0;
  const bool WasPlaying = PlayState.load() == 2;
  if (WasPlaying) PlayButtonClick(this);
  QCoreApplication::processEvents();
  BSetOutIdx(QVL_Bar1Samp, false);
  // The first call scrolls the target to the view's start, which centres bar one; the second
  // puts the marker on bar one.
  UpdateOnscreenPlaybackPos(Target);
  UpdateOnscreenPlaybackPos(QVL_Bar1Samp);
  QCoreApplication::processEvents();
  if (WasPlaying && BeatMapStretch) PlayButtonClick(this);
}

void TAudioToMidiForm::AudRtClickMenu_JumpTo_WavStart_MIClick() {
  if (!SongIsReady()) return;
  BSetOutIdx(0, PlayState.load() == 2);
}

void TAudioToMidiForm::AudRtClickMenu_JumpTo_WavEnd_MIClick() {
  if (!SongIsReady()) return;
  if (PlayState.load() == 2) PlayButtonClick(this);
  const uint32_t N = BeatMapStretch->AudioAryNumSampFrames;
  BSetOutIdx(N > INT32_MAX ? INT32_MAX : static_cast<int32_t>(N), false);
}

void TAudioToMidiForm::PlaybackPositionStep() {
  TFormPlaybackWindow W(*this);
  PlaybackFollowStep(BeatMapStretch, Platform::TimeGetTimeMs(), NextOnScreenPlaybackUpdateTime, W);
}

void TAudioToMidiForm::IdleTimerTimer() { PlaybackPositionStep(); }
