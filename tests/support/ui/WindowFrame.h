#pragma once
// Waiting for the window system to frame a window. Under a window manager the frame comes some
// time after the window is shown (the manager wraps the window in its frame on its own time);
// until then the window system tells no frame. The offscreen platform frames a window at once.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <functional>

class QWidget;

// Runs the event loop until Window is on the screen with a frame around it; false when no frame
// has come within TimeoutMs.
bool WaitUntilFramed(QWidget& Window, int TimeoutMs = 10000);

// Waits as WaitUntilFramed, then, as a window may be moved by its frame once more when the window
// system has told it, until the frame's top-left is Want(the frame's size), within TimeoutMs in
// all. Returns the frame as it then stands; empty when no frame came.
QRect FrameOnceAt(QWidget& Window, const std::function<QPoint(QSize)>& Want, int TimeoutMs = 10000);

// The top-left of a frame of FrameSize centred on Screen, for a frame that fits 4 pixels inside
// it: the screen's half and the frame's half are each rounded down. Worked out here, not by the
// program's placement, so that a test of that placement does not take its result for granted.
inline QPoint CentredOn(const QRect& Screen, QSize FrameSize) {
  return Screen.topLeft() +
         QPoint(Screen.width() / 2 - FrameSize.width() / 2, Screen.height() / 2 - FrameSize.height() / 2);
}
