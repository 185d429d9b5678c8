// The actions of the user-action fuzzer: what a user can do with the main window, drawn from the
// seed and sent as real Qt input to the widget a user would use.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <algorithm>

#include "app/AudioOutput.h"
#include "app/BarRuler.h"
#include "app/ui/AudioToMidiForm.h"
#include "app/ui/MarkerButton.h"
#include "app/ui/PaintBox.h"
#include "app/uifuzz/FuzzRun.h"
#include "common/ui/TextSlider2.h"
#include "harmony/AnalysisDriver.h"
#include "harmony/BackgroundAnalyzer.h"
#include "timeline/BarTable.h"
#include "timeline/BeatMapStretch.h"

namespace FuzzUi {

const char* const KindNames[KindCount] = {"Key",    "Press",  "Move",    "Release", "DoubleClick", "Wheel",
                                          "Button", "MenuItem", "PopupItem", "ListKey", "Slider",   "Radio",
                                          "Clock",  "Worker", "Typing",  "ScrollClick", "WayOut", "HeldElsewhere"};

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
const int KeyCount = static_cast<int>(std::size(Keys));

uint16_t KeyIndex(int Key) {
  for (int I = 0; I < KeyCount; ++I)
    if (Keys[I].Key == Key) return static_cast<uint16_t>(I);
  return 0;
}

namespace {

// Texts typed into the chord editor or a dialog's box: chords, numbers and text that is neither.
const char* const Texts[] = {"C", "Am7", "F#m7b5", "Bb/D", "G7sus", "Xq", "", "  ", "C//", "12", "-5", "0", "99999", "abc"};
constexpr int TextCount = static_cast<int>(std::size(Texts));

}  // namespace

// ---- The next action

TUserAction TRun::Next() {
  if (Replay) {
    if (ReplayAt >= Replay->size()) return {WayOut, 255, 0};
    return (*Replay)[ReplayAt++];
  }
  std::uniform_int_distribution<int> Pick(0, 999);
  const int P = Pick(ActionRng);
  TUserAction A;
  A.A = static_cast<uint16_t>(ActionRng());
  A.B = static_cast<uint16_t>(ActionRng());
  // A barline held on the ruler is moved, and meets the keys that change the grid or move the
  // view, more often than chance would have it: that is where a drag and an edit meet.
  if (Form && Form->PosPBTag != 0 && PressedOn == Form->PosPB && P < 800) {
    if (P < 300) {
      A.Kind = Move;
    } else if (P < 550) {
      static const int GridKeys[] = {Qt::Key_F6, Qt::Key_F8, Qt::Key_Tab, Qt::Key_Plus};
      A.Kind = Key;
      A.A = KeyIndex(GridKeys[P % 4]);
    } else if (P < 650) {
      static const int ViewKeys[] = {Qt::Key_Home, Qt::Key_End,  Qt::Key_PageUp, Qt::Key_PageDown,
                                     Qt::Key_Left, Qt::Key_Right, Qt::Key_Escape, Qt::Key_W};
      A.Kind = Key;
      A.A = KeyIndex(ViewKeys[P % 8]);
      A.B = 2;  // to the ruler, from where the window's key handler takes it
    } else {
      A.Kind = Release;
    }
    return A;
  }
  // While the audio popup is open during playback the song plays on under it, half a second at a
  // time, mostly until the view has paged on, and then an item is chosen soon.
  const bool Paged = ViewMovedUnderThePopup();
  if (OpenPopup() && PlayState.load() == 2 && P < (Paged ? 900 : 980)) {
    A.Kind = P < (Paged ? 450 : 940) ? Clock : PopupItem;
    if (A.Kind == Clock) A.A = 479;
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
      {705, Button}, {725, MenuItem}, {785, PopupItem}, {805, ListKey}, {815, Slider},  {825, Radio},
      {895, Clock},  {945, Worker},   {970, Typing}, {984, ScrollClick}, {999, HeldElsewhere}, {1000, WayOut}};
  for (const auto& [Upto, K] : Table)
    if (P < Upto) {
      A.Kind = K;
      break;
    }
  return A;
}

// ---- The views and controls a user reaches

std::vector<QWidget*> TRun::Views() const {
  // The ruler twice: its barlines are where most edits begin.
  return {Form->WavPB, Form->PosPB, Form->CStripPB, Form->LocMarkerSpdBut, Form->CSheetPB, Form->NotesPB, Form->PosPB};
}

bool TRun::Reachable(QWidget* W) { return W && !W->isHidden() && W->isEnabled(); }

QWidget* TRun::View(uint16_t I) const {
  const auto V = Views();
  QWidget* W = V[I % V.size()];
  return Reachable(W) ? W : nullptr;
}

// A point of W chosen by Where (0..1023 across the width); near a barline of the ruler when
// asked for there.
QPoint TRun::PointOn(QWidget* W, uint16_t Where) {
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
QAbstractButton* TRun::ButtonOf(const TUserAction& A) const {
  QAbstractButton* Buttons[] = {Form->PlayButton,        Form->StopButton,         Form->SetBar1But,
                                Form->F8Button,          Form->HorzZoomMinusBut,   Form->HorzZoomPlusBut,
                                Form->CSheetVertPlusBut, Form->CSheetVertMinusBut, Form->DebugDisplayBut,
                                Form->HelpBtn};
  return Buttons[A.A % std::size(Buttons)];
}

// A tap once bar one is set (before, it lays the whole grid); the popup's Insert Barline,
// Delete Bar and time-signature items are licensed as they are clicked.
bool TRun::IsLicensed(const TUserAction& A) const {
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
bool TRun::MovesABarline(const TUserAction& A) const {
  if (!Form || !Form->UserHasDefinedTheBar1) return false;
  return (A.Kind == Key && Keys[A.A % KeyCount].Key == Qt::Key_F6) || (A.Kind == Button && ButtonOf(A) == Form->SetBar1But) ||
         A.Kind == PopupItem || (A.Kind == DoubleClick && View(A.A) == Form->PosPB);
}

bool TRun::LicensedItem(const QAction* A) const {
  return A == Form->AudRtClickMenu_InsertBarline_MI || A == Form->AudRtClickMenu_DeleteBar_MI ||
         A == Form->AudRtClickMenu_ChangeTimesig_MI;
}

void TRun::SendKey(QWidget* To, const TKeyChoice& K, Qt::KeyboardModifiers Extra) {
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

QWidget* TRun::KeyTarget(uint16_t B) {
  if (Reachable(Form->InplaceEdit) && (B & 6) != 6) return Form->InplaceEdit;
  QWidget* Choices[] = {Form->focusWidget(), Form->PosPB, Form->CSheetPB, Form->TimeSigNumCombo};
  QWidget* W = Choices[(B >> 1) & 3];
  return W ? W : Form->PosPB;
}

void TRun::RightClick(QWidget* W, QPoint At) {
  // The audio popup reads the pointer, which QTest's clicks leave where it was.
  QCursor::setPos(W->mapToGlobal(At));
  const QPointer<QWidget> To = W;
  QTest::mousePress(W, Qt::RightButton, {}, At);
  if (To) QTest::mouseRelease(To, Qt::RightButton, {}, At);
  // Then the window system sends the context-menu event, as Windows does once the button is up.
  if (!To) return;
  QContextMenuEvent Menu(QContextMenuEvent::Mouse, At, To->mapToGlobal(At));
  QApplication::sendEvent(To, &Menu);
}

void TRun::DoAction(const TUserAction& A) {
  QMenu* Popup = OpenPopup();
  if (Popup && A.Kind != PopupItem && A.Kind != Clock && A.Kind != Worker) {
    // An open popup takes the input: a click elsewhere or a key closes it first.
    Popup->close();
    return;
  }
  // The mouse holds its button where it was pressed: it moves or comes up, and the wheel, the
  // keyboard and the window manager's close box stay free.
  const bool MouseAction = A.Kind == DoubleClick || A.Kind == Button || A.Kind == MenuItem || A.Kind == PopupItem ||
                           A.Kind == ListKey || A.Kind == Slider || A.Kind == Radio || A.Kind == ScrollClick ||
                           A.Kind == HeldElsewhere || (A.Kind == WayOut && A.A % 4 != 3);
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
      if (Button == Qt::RightButton) {
        RightClick(W, At);
        break;
      }
      PressedOn = W;
      PressedButton = Button;
      PressedAt = At;
      QTest::mousePress(W, Button, {}, At);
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
        RightClick(S, At);
      } else {
        const QPointer<QWidget> Held = S;
        QTest::mousePress(S, Qt::LeftButton, {}, At);
        // The slider follows the pointer, which it holds at its edge.
        QCursor::setPos(QCursor::pos() + QPoint(0, static_cast<int>(A.B % 64) - 32));
        if (!Held) break;
        const QPoint To(At.x(), At.y() + static_cast<int>(A.B % 64) - 32);
        QMouseEvent E(QEvent::MouseMove, To, S->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Held, &E);
        if (Held) QTest::mouseRelease(Held, Qt::LeftButton, {}, To);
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
      // Key by key: a key's handler lets steps through, and one of them may close the window,
      // which the desktop then sends no more keys.
      const auto Open = [this] { return Form && !Closed(); };
      for (const QChar C : QString::fromUtf8(Texts[A.A % TextCount]))
        if (Open()) QTest::keyClicks(To, QString(C));
      if ((A.B & 1) && Open()) QTest::keyClick(To, Qt::Key_Return);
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
    case HeldElsewhere:
      HoldWhileAnotherWindowTakesTheMouse(A.A, A.B);
      break;
    default:
      break;
  }
}

void TRun::ReleaseHeld() {
  if (!PressedOn) return;
  // A barline dropped on the ruler (where it lands is checked as the ruler takes the release).
  const int32_t DropOwnBar = PressedOn == Form->PosPB ? HeldDropOwnBar() : -1;
  QPointer<QWidget> W = PressedOn;
  const Qt::MouseButton B = PressedButton;
  PressedOn = nullptr;
  PressedButton = Qt::NoButton;
  QTest::mouseRelease(W, B, {}, PressedAt);
  NoteDrop(DropOwnBar);
}

int32_t TRun::HeldDropOwnBar() const {
  if (!Form || Form->PosPBTag == 0 || !Form->UserHasDefinedTheBar1 || !BeatMapStretch || MouseMoveBarIdx < 1 ||
      MouseMoveBarIdx >= BarInfoAryNumBars)
    return -1;
  return MouseMoveBarIdx - 1;
}

// The bar the drop ends and the bars after it, which it lays out afresh at the pace of the bars
// before it, are held to the ruler's range rather than to the floor: a bar may shrink to an
// eighth of its own length, and drops one after another shrink bars below any fixed floor.
void TRun::NoteDrop(int32_t OwnBar) {
  // A release while a command runs drops nothing; a drop ends with the held bar cleared. The
  // dropped barline ends OwnBar, whose start stays where it was.
  if (OwnBar < 0 || MouseMoveBarIdx != -1 || OwnBar >= BarInfoAryNumBars) return;
  DropFrom = BarInfoAry[OwnBar].EighthNoteSamp[0];
  TouchedBars.emplace(DropFrom, BarInfoAry[OwnBar + 1].EighthNoteSamp[0]);
  DropLaidOut = true;
}

// Clicks the menu bar's title of Menu, as the user would to open it; the menu that opened.
QMenu* TRun::OpenFromMenuBar(QMenu* Menu) {
  QMenuBar* Bar = Form->menuBar();
  if (!Menu || !Bar) return nullptr;
  Bar->adjustSize();
  const QRect R = Bar->actionGeometry(Menu->menuAction());
  if (R.isEmpty()) return nullptr;
  QTest::mouseClick(Bar, Qt::LeftButton, {}, R.center());
  return OpenPopup();
}

void TRun::ChooseFromMenuBar(uint16_t Which, uint16_t Item) {
  QMenu* Menus[] = {Form->File_MI, Form->Analysis_MI, Form->Help_MI};
  if (QMenu* Open = OpenFromMenuBar(Menus[Which % 3])) ChooseFromPopup(*Open, Item);
}

// Clicks an item of the open popup; a submenu opens and one of its items is clicked.
void TRun::ChooseFromPopup(QMenu& Menu, uint16_t Item) {
  const QPointer<QMenu> Top = &Menu;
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
    // Choosing an item closes every menu it was chosen through, before the item acts.
    if (M != &Menu && Top) Top->close();
    const TEditUnderWay Licensed(LicensedEdits, LicensedItem(A));
    const auto Click = [&] { QTest::mouseClick(M, Qt::LeftButton, {}, R.center()); };
    if (M == Form->AudRtClickMenu)
      ChoosePopupItem(A, Click);
    else
      Click();
    return;
  }
}

void TRun::MoveClock(int Ms) {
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

void TRun::StepWorker(int Eighths) {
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

void TRun::TakeAWayOut(uint16_t Which) {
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

void TRun::ChooseExit() {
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

void TRun::AnswerDialog(QDialog& D) {
  CheckPopupDialog(D);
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

void TRun::WindDown() {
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

// ---- A held button whose release goes to another window

void TRun::HoldWhileAnotherWindowTakesTheMouse(uint16_t What, uint16_t Taker) {
  if (PressedOn) return;  // one button at a time
  QWidget* Target = nullptr;
  QPoint At;
  switch (What % 3) {
    case 0:
      Target = Form->FineTuneCentsTS;
      At = QPoint(Target->width() / 2, Target->height() / 2);
      break;
    case 1:
      Target = Form->PosPB;
      At = PointOn(Target, static_cast<uint16_t>((What >> 2) | 4096));
      break;
    default:
      Target = Form->CStripPB;
      At = PointOn(Target, static_cast<uint16_t>(What >> 2));
      break;
  }
  if (!Reachable(Target)) return;
  const QPointer<QWidget> T = Target;
  PressedOn = Target;
  PressedButton = Qt::LeftButton;
  PressedAt = At;
  QTest::mousePress(Target, Qt::LeftButton, {}, At);
  // A step the press let through may have brought the button up already.
  if (!T || PressedOn != Target) return;
  // A move with the button held: the slider follows the pointer, the views the event.
  QPoint To = At;
  const int Steps = static_cast<int>((Taker >> 5) % 41) - 20;
  if (Target == Form->FineTuneCentsTS) {
    QCursor::setPos(QCursor::pos() + QPoint(0, Steps == 0 ? 7 : -Steps));
  } else if (Target == Form->PosPB && Form->PosPBTag != 0 && MaxMouseMoveBarTrackPixel > MinMouseMoveBarTrackPixel) {
    To.setX(MinMouseMoveBarTrackPixel +
            static_cast<int>((Taker >> 5) % static_cast<unsigned>(MaxMouseMoveBarTrackPixel - MinMouseMoveBarTrackPixel + 1)));
  } else {
    To = PointOn(Target, static_cast<uint16_t>(Taker >> 5));
  }
  QMouseEvent E(QEvent::MouseMove, To, T->mapToGlobal(To), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(T, &E);
  if (!T || PressedOn != Target) return;
  PressedAt = To;
  // Another window takes the mouse.
  Elsewhere = {true, (Taker & 4) != 0};
  QPointer<QMenu> Menu;
  switch (Taker % 3) {
    case 0: {
      // The audio popup, as a right click over the waveform opens it.
      QWidget* Wav = Form->WavPB;
      const QPoint P = PointOn(Wav, static_cast<uint16_t>(Taker >> 3));
      QCursor::setPos(Wav->mapToGlobal(P));
      QContextMenuEvent Click(QContextMenuEvent::Mouse, P, Wav->mapToGlobal(P));
      QApplication::sendEvent(Wav, &Click);
      Menu = OpenPopup();
      break;
    }
    case 1: {
      // A menu of the menu bar, as its Alt key opens it (the window takes no shortcut while a
      // command runs).
      if (Form->CommandIsRunning()) break;
      QMenu* Menus[] = {Form->File_MI, Form->Analysis_MI, Form->Help_MI};
      Menu = Menus[(Taker >> 3) % 3];
      Menu->popup(Form->mapToGlobal(QPoint(8, 8)));
      break;
    }
    default:
      // Alt+F4: the close question's box takes it.
      Form->close();
      break;
  }
  if (Menu && Menu->isVisible() && Elsewhere.Pending) ReleaseElsewhere(Menu);
  // Nothing took the mouse (a close asks nothing while a command runs): the release comes where
  // the button was pressed.
  if (Elsewhere.Pending) {
    Elsewhere = {};
    ReleaseHeld();
  }
}

void TRun::ReleaseElsewhere(QWidget* Taker) {
  const bool There = Elsewhere.ToThatWindow;
  Elsewhere = {};
  if (!PressedOn) return;
  const Qt::MouseButton B = PressedButton;
  PressedOn = nullptr;
  PressedButton = Qt::NoButton;
  // A release lost to the program still brings the button up.
  QTest::mouseRelease(There ? Taker : Nowhere.get(), B, {}, QPoint(2, 2));
}

}  // namespace FuzzUi
