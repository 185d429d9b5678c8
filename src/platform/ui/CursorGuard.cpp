#include "platform/ui/CursorGuard.h"

#include <QApplication>
#include <QCursor>

namespace Platform {

TCursorGuard::TCursorGuard(Qt::CursorShape Shape) { QApplication::setOverrideCursor(QCursor(Shape)); }

TCursorGuard::~TCursorGuard() { QApplication::restoreOverrideCursor(); }

}  // namespace Platform
