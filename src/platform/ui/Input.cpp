#include "platform/ui/Input.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStyleHints>

namespace Platform {

bool ShiftIsDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier); }

bool CtrlIsDown() { return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier); }

int DoubleClickTimeMs() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }

QPoint GetCursorPos() { return QCursor::pos(); }

void SetCursorPos(const QPoint& ScreenPos) { QCursor::setPos(ScreenPos); }

}  // namespace Platform
