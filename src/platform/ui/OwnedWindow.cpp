#include "platform/ui/OwnedWindow.h"

#include <xcb/xproto.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace Platform {
namespace {

// Takes the minimised state off Window: it is on the screen at once when it shows, else at its
// next showing.
void Unminimise(QWidget& Window) {
  if (Window.isMinimized()) Window.setWindowState(Window.windowState() & ~Qt::WindowMinimized);
}

class TWindowReturn final : public QObject, public QAbstractNativeEventFilter {
 public:
  TWindowReturn(QWidget& Window, const QWidget* Owner, TComeBack How)
      : QObject(&Window), Window(Window), Owner(Owner), How(How) {
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
  }
  ~TWindowReturn() override { qApp->removeNativeEventFilter(this); }
  TWindowReturn(const TWindowReturn&) = delete;
  TWindowReturn& operator=(const TWindowReturn&) = delete;

  void Watch(const QWidget* NewOwner, TComeBack NewHow) {
    Owner = NewOwner;
    How = NewHow;
  }

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (E->type() == QEvent::WindowActivate) {
      const auto* W = qobject_cast<const QWidget*>(Watched);
      if (W && W->isWindow() && IsOwnersWindow(W->windowHandle())) Later();
    }
    return false;
  }

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t") return false;
    const auto* E = static_cast<const xcb_generic_event_t*>(Message);
    if ((E->response_type & 0x7F) != XCB_FOCUS_IN) return false;
    const auto* F = static_cast<const xcb_focus_in_event_t*>(Message);
    // The pointer's focus is no activation of the window (Qt ignores it too).
    if (F->detail == XCB_NOTIFY_DETAIL_POINTER) return false;
    for (const QWindow* W = OwnersWindow(); W; W = W->transientParent())
      if (W->handle() && F->event == W->winId()) {
        Later();
        break;
      }
    return false;
  }

 private:
  const QWindow* OwnersWindow() const { return Owner ? Owner->window()->windowHandle() : nullptr; }

  // Activated is the owner's window or one the owner opens over: a user who brings back the main
  // window expects back what opens over it.
  bool IsOwnersWindow(const QWindow* Activated) const {
    for (const QWindow* W = OwnersWindow(); W; W = W->transientParent())
      if (W == Activated) return true;
    return false;
  }

  // Outside the event being delivered: showing a window is not done from inside a filter.
  void Later() {
    QMetaObject::invokeMethod(
        this,
        [this] {
          // A window out of sight because the program hid it stays so.
          if (!Window.isVisible() || !Window.isMinimized()) return;
          Unminimise(Window);
          if (How == TComeBack::InPlace) return;
          Window.raise();
          Window.activateWindow();
        },
        Qt::QueuedConnection);
  }

  QWidget& Window;
  QPointer<const QWidget> Owner;
  TComeBack How;
};

}  // namespace

void BringBackWhenOwnerActivated(QWidget& Window, const QWidget* Owner, TComeBack How) {
  const QWidget* Top = Owner ? Owner->window() : nullptr;
  for (QObject* Child : Window.children())
    if (auto* Return = dynamic_cast<TWindowReturn*>(Child)) {
      Return->Watch(Top, How);
      return;
    }
  new TWindowReturn(Window, Top, How);
}

void ShowOver(QWidget& Window, const QWidget* Owner, TComeBack How) {
  // Transient for the owner's window as it is: an owner not yet on the screen has none, and a
  // transient parent is only told to the window system as the window is shown.
  QWindow* Over = Owner ? Owner->window()->windowHandle() : nullptr;
  Window.winId();  // its own native window, which is told the transient parent
  if (QWindow* Own = Window.windowHandle(); Own && Own != Over) Own->setTransientParent(Over);
  Unminimise(Window);
  BringBackWhenOwnerActivated(Window, Owner, How);
}

}  // namespace Platform
