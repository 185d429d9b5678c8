#include "platform/ui/Pointer.h"

#include <QCursor>

namespace Platform {

namespace {

class TQtPointer final : public IPointer {
 public:
  QPoint Pos() override { return QCursor::pos(); }
  void SetPos(const QPoint& ScreenPos) override { QCursor::setPos(ScreenPos); }
};

TQtPointer QtPointer;
IPointer* Current = &QtPointer;

}  // namespace

IPointer& Pointer() { return *Current; }

void SetPointer(IPointer* P) { Current = P ? P : &QtPointer; }

}  // namespace Platform
