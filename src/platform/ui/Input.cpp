#include "platform/ui/Input.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "platform/ui/Pointer.h"

namespace Platform {

namespace {

class TWindowSystemKeyState final : public IKeyState {
 public:
  bool ShiftIsDown() override { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }
  bool CtrlIsDown() override { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }
};

TWindowSystemKeyState WindowSystemKeyState;
IKeyState* CurrentKeyState = &WindowSystemKeyState;

}  // namespace

bool ShiftIsDown() { return CurrentKeyState->ShiftIsDown(); }

bool CtrlIsDown() { return CurrentKeyState->CtrlIsDown(); }

void SetKeyState(IKeyState* KeyState) { CurrentKeyState = KeyState ? KeyState : &WindowSystemKeyState; }

int DoubleClickTimeMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

QPoint GetCursorPos() { return Pointer().Pos(); }

void SetCursorPos(const QPoint& ScreenPos) { Pointer().SetPos(ScreenPos); }

}  // namespace Platform
