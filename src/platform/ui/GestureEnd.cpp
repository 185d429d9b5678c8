#include "platform/ui/GestureEnd.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace Platform {

TGestureEndWatch::TGestureEndWatch(QWidget& Owner, std::function<Qt::MouseButtons()> HeldBy, std::function<void()> End)
    : Owner(Owner), HeldBy(std::move(HeldBy)), End(std::move(End)) {
  // Popups and modal windows are windows of their own: only the application sees them all.
  QCoreApplication::instance()->installEventFilter(this);
}

TGestureEndWatch::~TGestureEndWatch() { QCoreApplication::instance()->removeEventFilter(this); }

bool TGestureEndWatch::MouseIsElsewhere() const {
  return !(QGuiApplication::mouseButtons() & HeldBy()) || QApplication::activePopupWidget() || OwnerBlocked;
}

bool TGestureEndWatch::InOwnersWindow(QObject* Watched) const {
  return Watched->isWidgetType() && static_cast<QWidget*>(Watched)->window() == Owner.window();
}

bool TGestureEndWatch::eventFilter(QObject* Watched, QEvent* Event) {
  bool Lost = false;
  switch (Event->type()) {
    case QEvent::WindowBlocked:
    case QEvent::WindowUnblocked:
      if (Watched == Owner.window()) OwnerBlocked = Event->type() == QEvent::WindowBlocked;
      Lost = OwnerBlocked;
      break;
    case QEvent::Show:
      // Any menu, a list's drop-down: a popup takes the mouse as it opens.
      Lost = Watched->isWidgetType() && static_cast<QWidget*>(Watched)->windowType() == Qt::Popup;
      break;
    case QEvent::MouseMove:
      Lost = InOwnersWindow(Watched) && !(static_cast<QMouseEvent*>(Event)->buttons() & HeldBy());
      break;
    case QEvent::Enter:
    case QEvent::Leave:
      Lost = InOwnersWindow(Watched) && MouseIsElsewhere();
      break;
    default:
      break;
  }
  if (Lost && HeldBy()) EndSoon();
  return false;
}

void TGestureEndWatch::EndSoon() {
  if (EndQueued) return;
  EndQueued = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        EndQueued = false;
        if (HeldBy() && MouseIsElsewhere()) End();
      },
      Qt::QueuedConnection);
}

}  // namespace Platform
