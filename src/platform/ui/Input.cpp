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

TWindowSystemKeyState WindowSystemKeyState;
IKeyState* CurrentKeyState = &WindowSystemKeyState;

}  // namespace

bool ShiftIsDown() { return CurrentKeyState->ShiftIsDown(); }

bool CtrlIsDown() { return CurrentKeyState->CtrlIsDown(); }

void SetKeyState(IKeyState* KeyState) { CurrentKeyState = KeyState ? KeyState : &WindowSystemKeyState; }

int DoubleClickTimeMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

QPoint GetCursorPos() { return QCursor::pos(); }

void SetCursorPos(const QPoint& ScreenPos) { QCursor::setPos(ScreenPos); }

}  // namespace Platform
