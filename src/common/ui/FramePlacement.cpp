#include "common/ui/FramePlacement.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int ScreenEdgeGap = 4;

// What the window system reports for W's window: nothing before it exists, and on some window
// systems nothing before it has been shown.
QMargins ReportedMargins(const QWidget* W) {
  const QWindow* Handle = W ? W->windowHandle() : nullptr;
  return Handle ? Handle->frameMargins() : QMargins();
}

int KeptInside(int Pos, int Size, int ScreenSize) {
  if (Pos < ScreenEdgeGap) return ScreenEdgeGap;
  if (Pos + Size > ScreenSize - ScreenEdgeGap) return ScreenSize - ScreenEdgeGap - Size;
  return Pos;
}

}  // namespace

QMargins FrameMarginsOf(const QWidget& Window, const QWidget* Near) {
  // The window system's window is made now, so its frame is known where the system tells it early.
  Window.winId();
  const QWidget* const Candidates[] = {&Window, Near ? Near->window() : nullptr, QApplication::activeWindow()};
  for (const QWidget* W : Candidates) {
    const QMargins M = ReportedMargins(W);
    if (!M.isNull()) return M;
  }
  return {};
}

QPoint CentredFrameTopLeft(QPoint Centre, QSize FrameSize, QSize ScreenSize) {
  return {KeptInside(Centre.x() - FrameSize.width() / 2, FrameSize.width(), ScreenSize.width()),
          KeptInside(Centre.y() - FrameSize.height() / 2, FrameSize.height(), ScreenSize.height())};
}

void PlaceFrameCentredOn(QWidget& Window, QPoint Centre, QSize ScreenSize, const QWidget* Near) {
  const QMargins M = FrameMarginsOf(Window, Near);
  const QSize Frame = Window.size().grownBy(M);
  // A window's position is that of its frame.
  Window.move(CentredFrameTopLeft(Centre, Frame, ScreenSize));
}
