#include "platform/ui/Input.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "platform/ui/Pointer.h"

namespace Platform {

bool ShiftIsDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

bool CtrlIsDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

int DoubleClickTimeMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

QPoint GetCursorPos() { return Pointer().Pos(); }

void SetCursorPos(const QPoint& ScreenPos) { Pointer().SetPos(ScreenPos); }

}  // namespace Platform
