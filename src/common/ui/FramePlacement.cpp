#include "common/ui/FramePlacement.h"

#include <QApplication>
#include <QScreen>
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

// Pos of a span of Size kept ScreenEdgeGap inside the screen's span from ScreenStart up to (not
// including) ScreenEnd.
int KeptInside(int Pos, int Size, int ScreenStart, int ScreenEnd) {
  if (Pos < ScreenStart + ScreenEdgeGap) return ScreenStart + ScreenEdgeGap;
  if (Pos + Size > ScreenEnd - ScreenEdgeGap) return ScreenEnd - ScreenEdgeGap - Size;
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

QPoint CentredFrameTopLeft(QPoint Centre, QSize FrameSize, const QRect& Screen) {
  // QRect's right() and bottom() are the last pixels inside it.
  return {KeptInside(Centre.x() - FrameSize.width() / 2, FrameSize.width(), Screen.left(), Screen.right() + 1),
          KeptInside(Centre.y() - FrameSize.height() / 2, FrameSize.height(), Screen.top(), Screen.bottom() + 1)};
}

QPoint CentreOf(const QRect& R) { return R.topLeft() + QPoint(R.width() / 2, R.height() / 2); }

void PlaceFrameCentredOn(QWidget& Window, QPoint Centre, const QWidget* Near) {
  const QScreen* Screen = QGuiApplication::screenAt(Centre);
  if (!Screen && Near) Screen = Near->screen();
  if (!Screen) Screen = QGuiApplication::primaryScreen();
  if (!Screen) return;
  const QSize Frame = Window.size().grownBy(FrameMarginsOf(Window, Near));
  // A window's position is that of its frame.
  Window.move(CentredFrameTopLeft(Centre, Frame, Screen->geometry()));
}
