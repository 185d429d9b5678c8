#include "support/ui/WindowFrame.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>

namespace {

// The frame as the window system last told it. The widget's own frame geometry can lag behind:
// it takes the frame's margins afresh only when the window moves, and a window shown again at
// its old place is framed without moving.
QRect ToldFrame(const QWidget& Window) {
  const QWindow* Handle = Window.windowHandle();
  return Handle ? Handle->frameGeometry() : QRect();
}

}  // namespace

bool WaitUntilFramed(QWidget& Window, int TimeoutMs) {
  const bool Framed = QTest::qWaitFor(
      [&Window] {
        const QWindow* Handle = Window.windowHandle();
        return Handle && Handle->isExposed() && !Handle->frameMargins().isNull();
      },
      TimeoutMs);
  // A round trip to the window system, and the events it brings, leave nothing it has sent untold.
  QGuiApplication::sync();
  QCoreApplication::processEvents();
  return Framed;
}

QRect FrameOnceAt(QWidget& Window, const std::function<QPoint(QSize)>& Want, int TimeoutMs) {
  const QDeadlineTimer Deadline(TimeoutMs);
  if (!WaitUntilFramed(Window, TimeoutMs)) return {};
  // Where it never comes, the caller sees the frame where it stands.
  static_cast<void>(QTest::qWaitFor(
      [&] {
        const QRect Frame = ToldFrame(Window);
        return Frame.topLeft() == Want(Frame.size());
      },
      static_cast<int>(Deadline.remainingTime())));
  return ToldFrame(Window);
}
