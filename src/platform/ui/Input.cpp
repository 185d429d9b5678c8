#include "platform/ui/Input.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

namespace Platform {

namespace {

class TWindowSystemKeyState final : public IKeyState {
 public:
  bool ShiftIsDown() override { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }
  bool CtrlIsDown() override { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }
};

class TWindowSystemPointer final : public IPointer {
 public:
  QPoint Pos() override { return QCursor::pos(); }
  void SetPos(const QPoint& ScreenPos) override { QCursor::setPos(ScreenPos); }
};

TWindowSystemKeyState WindowSystemKeyState;
IKeyState* CurrentKeyState = &WindowSystemKeyState;
TWindowSystemPointer WindowSystemPointer;
IPointer* CurrentPointer = &WindowSystemPointer;

}  // namespace

bool ShiftIsDown() { return CurrentKeyState->ShiftIsDown(); }

bool CtrlIsDown() { return CurrentKeyState->CtrlIsDown(); }

void SetKeyState(IKeyState* KeyState) { CurrentKeyState = KeyState ? KeyState : &WindowSystemKeyState; }

int DoubleClickTimeMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

QPoint GetCursorPos() { return CurrentPointer->Pos(); }

void SetCursorPos(const QPoint& ScreenPos) { CurrentPointer->SetPos(ScreenPos); }

void SetPointer(IPointer* Pointer) { CurrentPointer = Pointer ? Pointer : &WindowSystemPointer; }

}  // namespace Platform
