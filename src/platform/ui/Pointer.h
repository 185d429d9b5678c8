#pragma once
// The mouse pointer as the window code reads and moves it. Some window systems (Wayland, some
// remote desktops) refuse to move it, so a move is a request: read the position again to see
// where the pointer is. Tests put in a pointer of their own, one that moves or one that does not.
#include <QPoint>

namespace Platform {

class IPointer {
 public:
  virtual ~IPointer() = default;
  virtual QPoint Pos() = 0;
  virtual void SetPos(const QPoint& ScreenPos) = 0;
};

// The pointer in use: the window system's unless a test put in another.
IPointer& Pointer();
// Null puts the window system's pointer back.
void SetPointer(IPointer* P);

}  // namespace Platform
