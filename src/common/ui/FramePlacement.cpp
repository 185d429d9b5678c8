#include "common/ui/FramePlacement.h"

#include <QApplication>
#include <QEvent>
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

// The frames of windows this module saw framed, a fixed-size one's and a sizable one's: a window
// manager may frame the two differently (a fixed-size window has no grip to resize it by).
QMargins LearntFrames[2];
QMargins& LearntFrameOf(const QWidget& W) { return LearntFrames[W.minimumSize() == W.maximumSize() ? 0 : 1]; }

// Where the window system tells a window's frame only once the window is on the screen, the
// frame that stood in for it may have been another's. Once the window is painted the first time
// its own frame is known, and the keeper puts that frame where it belongs. It moves the native
// window by its frame: the widget's own idea of its frame may still be the stand-in's.
class TFrameKeeper final : public QObject {
 public:
  static constexpr const char* Name = "FrameKeeper";

  TFrameKeeper(QWidget& Window, QPoint Centre, const QRect& Screen)
      : QObject(&Window), Window(Window), Centre(Centre), Screen(Screen) {
    setObjectName(QLatin1String(Name));
    Window.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (Watched != &Window || (E->type() != QEvent::Paint && E->type() != QEvent::Hide)) return false;
    QWindow* Handle = Window.windowHandle();
    const QMargins Own = ReportedMargins(&Window);
    if (E->type() == QEvent::Paint && Own.isNull()) return false;
    Window.removeEventFilter(this);
    deleteLater();
    if (E->type() == QEvent::Paint) {
      LearntFrameOf(Window) = Own;
      const QPoint Want = CentredFrameTopLeft(Centre, Window.size().grownBy(Own), Screen);
      if (Handle->framePosition() != Want) Handle->setFramePosition(Want);
    }
    return false;
  }

 private:
  QWidget& Window;
  const QPoint Centre;
  const QRect Screen;
};

}  // namespace

QMargins FrameMarginsOf(const QWidget& Window, const QWidget* Near) {
  // Window's own native window is not made here to ask for its frame: a window made before it is
  // first shown takes a move as the position of its inside, and under a window manager its frame
  // would land off by the border and the title bar.
  if (const QMargins Own = ReportedMargins(&Window); !Own.isNull()) return Own;
  if (const QMargins Learnt = LearntFrameOf(Window); !Learnt.isNull()) return Learnt;
  QList<const QWidget*> Others{Near ? Near->window() : nullptr, QApplication::activeWindow()};
  for (const QWidget* W : QApplication::topLevelWidgets())
    if (W->isVisible()) Others.append(W);
  for (const QWidget* W : Others) {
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
  // The last placement is the one that holds.
  delete Window.findChild<QObject*>(QLatin1String(TFrameKeeper::Name), Qt::FindDirectChildrenOnly);
  if (ReportedMargins(&Window).isNull()) new TFrameKeeper(Window, Centre, Screen->geometry());
}
