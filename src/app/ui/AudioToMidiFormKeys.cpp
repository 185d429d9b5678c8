// The main window's keys: every key pressed while the window or one of its controls has the
// focus reaches FormKeyDown first, which may act on it and consume it.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <string>

#include "app/AudioOutput.h"
#include "app/KeyCommands.h"
#include "app/Playback.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/MarkerButton.h"
#include "platform/MessageBoxes.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace {

// The Windows virtual-key code of a Qt key; 0 for keys the window has no use for.
int32_t VirtualKeyOf(const QKeyEvent& E) {
  const int K = E.key();
  if (K >= Qt::Key_A && K <= Qt::Key_Z) return K;  // Qt's letter codes are the capitals' codes
  switch (K) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK::Tab;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK::Return;
    case Qt::Key_Pause: return VK::Pause;
    case Qt::Key_Escape: return VK::Escape;
    case Qt::Key_Space: return VK::Space;
    case Qt::Key_PageUp: return VK::Prior;
    case Qt::Key_PageDown: return VK::Next;
    case Qt::Key_End: return VK::End;
    case Qt::Key_Home: return VK::Home;
    case Qt::Key_Left: return VK::Left;
    case Qt::Key_Up: return VK::Up;
    case Qt::Key_Right: return VK::Right;
    case Qt::Key_Down: return VK::Down;
    // Only the keypad's plus taps a barline; the main keyboard's is another key.
    case Qt::Key_Plus: return (E.modifiers() & Qt::KeypadModifier) ? VK::Add : 0;
    case Qt::Key_F6: return VK::F6;
    case Qt::Key_F8: return VK::F8;
    case Qt::Key_MediaNext: return VK::MediaNextTrack;
    case Qt::Key_MediaPrevious: return VK::MediaPrevTrack;
    case Qt::Key_MediaStop: return VK::MediaStop;
    case Qt::Key_MediaTogglePlayPause: return VK::MediaPlayPause;
    case Qt::Key_MediaPlay: return VK::Play;
    default: return 0;
  }
}

// Sees the window's key presses before the control they are sent to. Qt offers a key that
// nobody accepted to each parent in turn, the same event object each time; that walk up from
// the control already seen is not a new key press. Events are built on the stack, so the next
// press often has the same address: a new press is told by the shortcut override Qt sends to
// its receiver before the press itself, which never comes between the steps of one walk.
class TKeyPreviewFilter final : public QObject {
 public:
  explicit TKeyPreviewFilter(TAudioToMidiForm& Form) : QObject(&Form), Form(Form) {}

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override {
    const QEvent::Type Type = Event->type();
    if ((Type != QEvent::KeyPress && Type != QEvent::ShortcutOverride) || !Watched->isWidgetType()) return false;
    auto* W = static_cast<QWidget*>(Watched);
    if (W->window() != &Form) return false;
    if (Type == QEvent::ShortcutOverride) {
      PressAnnounced = true;
      return false;
    }
    const bool PassedUp =
        !PressAnnounced && Event == LastEvent && LastReceiver && W == LastReceiver->parentWidget();
    PressAnnounced = false;
    LastEvent = Event;
    LastReceiver = W;
    if (PassedUp) return false;
    int32_t Key = VirtualKeyOf(*static_cast<QKeyEvent*>(Event));
    if (Key == 0) return false;
    Form.FormKeyDown(Key, static_cast<QKeyEvent*>(Event)->modifiers());
    return Key == 0;
  }

 private:
  TAudioToMidiForm& Form;
  bool PressAnnounced = false;        // a shortcut override came since the last key press
  const QEvent* LastEvent = nullptr;  // compared, never used: it may be gone
  QPointer<QWidget> LastReceiver;
};

}  // namespace

void TAudioToMidiForm::InstallKeyPreview() { qApp->installEventFilter(new TKeyPreviewFilter(*this)); }

void TAudioToMidiForm::FormKeyDown(int32_t& Key, Qt::KeyboardModifiers Shift) {
  if (!BeatMapStretch) return;

  if (InplaceEdit_State != 0) {
    const TEditorKey EditorKey = EditorKeyOf(Key);
    if (EditorKey == TEditorKey::None) return;
    Key = 0;
    if (EditorKey == TEditorKey::Commit) {
      // Committed by the next idle pass, outside this handler.
      NeedToHideInplaceEdit = true;
      return;
    }
    int32_t BarIdx = InplaceEdit_BarIdx;
    int32_t HalfBarIdx = InplaceEdit_HalfBarIdx;
    if (PossiblyStopInplaceEditing()) {
      EditorArrowCell(EditorKey, CSNumCols, BarIdx, HalfBarIdx);
      EnterInplaceEditing(1, BarIdx, HalfBarIdx, std::string(), true);
    } else {
      // Not a chord: the same cell again with the text as typed.
      Platform::MessageBoxes().Beep();
      EnterInplaceEditing(1, BarIdx, HalfBarIdx, LastInplaceEditText, true);
    }
    return;
  }

  const Qt::KeyboardModifiers Mods = Shift & ~Qt::KeypadModifier;
  const TKeyCommand Command = KeyCommandOf(Key, Mods == Qt::NoModifier || Mods == Qt::ShiftModifier);
  if (Command == TKeyCommand::None) return;
  if (KeyCommandConsumesKey(Command)) {
    const int32_t Letter = Key;
    Key = 0;
    if (Command == TKeyCommand::OpenChordEditor) {
      // Not on a grid that a command is changing or a song being set up.
      if (SongIsReady())
        EnterInplaceEditing(1, CurBarIdx, CurHalfBarIdx, std::string(1, static_cast<char>(Letter)), false);
      return;
    }
  }

  TBeatMapStretch& Song = *BeatMapStretch;
  const bool Playing = PlayState.load() == 2;
  const auto Position = [&Song] { return CalcRTSampLoc(Song); };
  switch (Command) {
    case TKeyCommand::TapBarline:
      F8ButtonMouseDown();
      break;
    case TKeyCommand::SetBar1:
      SetBar1ButMouseDown();
      break;
    case TKeyCommand::StepPartMarker: {
      const int32_t Pos = Position();
      const int32_t BarIdx = Song.BarInfoFindBarIdxOfSamp(Pos);
      SetPartMarker(PartMarkerKeyBar(BarInfoAry, BarInfoAryNumBars, BarIdx, Pos, Playing), true, 0);
      break;
    }
    case TKeyCommand::PlayPause:
      if (!FirstFormShowWasDone) break;
      PlayButtonClick(LocMarkerSpdBut);
      LocMarkerSpdBut->Tag = 0;
      PosPBTag = 0;
      break;
    case TKeyCommand::Stop:
      if (FirstFormShowWasDone) StopButtonClick();
      break;
    case TKeyCommand::Rewind:
      BSetOutIdx(0, Playing);
      break;
    case TKeyCommand::ToEnd:
      if (!FirstFormShowWasDone) break;
      StopButtonClick();
      BSetOutIdx(static_cast<int32_t>(Song.AudioAryNumSampFrames) - 1, false);
      break;
    case TKeyCommand::PrevHalfBar:
    case TKeyCommand::NextHalfBar:
    case TKeyCommand::RowUp:
    case TKeyCommand::RowDown: {
      const int32_t Pos = Position();
      const int32_t BarIdx = Song.BarInfoFindBarIdxOfSamp(Pos);
      int32_t Target = 0;
      if (Command == TKeyCommand::PrevHalfBar)
        Target = PrevHalfBarSamp(BarInfoAry, BarInfoAryNumBars, BarIdx, Pos);
      else if (Command == TKeyCommand::NextHalfBar)
        Target = NextHalfBarSamp(BarInfoAry, BarInfoAryNumBars, BarIdx, Pos);
      else
        Target = RowStepSamp(BarInfoAry, BarInfoAryNumBars, BarIdx, CSNumCols, Command == TKeyCommand::RowUp ? -1 : 1);
      BSetOutIdx(Target, Playing);
      break;
    }
    case TKeyCommand::None:
    case TKeyCommand::OpenChordEditor: break;
  }
}
