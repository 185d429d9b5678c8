#pragma once
// Keyboard state, double-click time and the screen cursor, as the window code asks for them.
#include <QPoint>

namespace Platform {

// Held right now (read from the window system, not from the last event), unless a key state of
// its own was installed.
bool ShiftIsDown();
bool CtrlIsDown();

// Where ShiftIsDown and CtrlIsDown look: tests install one that holds the keys as they choose.
class IKeyState {
 public:
  virtual ~IKeyState() = default;
  virtual bool ShiftIsDown() = 0;
  virtual bool CtrlIsDown() = 0;
};
// nullptr puts the window system back.
void SetKeyState(IKeyState* KeyState);

// The system's double-click interval in milliseconds.
int DoubleClickTimeMs();

// Global screen position of the mouse pointer, and moving it there. Some window systems
// (Wayland, some remote desktops) refuse to move it, so a move is a request: read the position
// again to know where the pointer is.
QPoint GetCursorPos();
void SetCursorPos(const QPoint& ScreenPos);

// Where GetCursorPos and SetCursorPos go: tests install a pointer that moves, or one that does not.
class IPointer {
 public:
  virtual ~IPointer() = default;
  virtual QPoint Pos() = 0;
  virtual void SetPos(const QPoint& ScreenPos) = 0;
};
// nullptr puts the window system back.
void SetPointer(IPointer* Pointer);

}  // namespace Platform
