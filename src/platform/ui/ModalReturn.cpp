#include "platform/ui/ModalReturn.h"

#include <xcb/xproto.h>

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace Platform {
namespace {

class TModalReturn final : public QObject, public QAbstractNativeEventFilter {
 public:
  TModalReturn(QWidget& Modal, const QWidget* Owner) : QObject(&Modal), Modal(Modal), Owner(Owner) {
    qApp->installEventFilter(this);
    qApp->installNativeEventFilter(this);
  }
  ~TModalReturn() override { qApp->removeNativeEventFilter(this); }
  TModalReturn(const TModalReturn&) = delete;
  TModalReturn& operator=(const TModalReturn&) = delete;

 protected:
  bool eventFilter(QObject* Watched, QEvent* E) override {
    if (E->type() == QEvent::WindowActivate && Owner && Watched == Owner) Later();
    return false;
  }

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t" || !Owner) return false;
    const auto* E = static_cast<const xcb_generic_event_t*>(Message);
    if ((E->response_type & 0x7F) != XCB_FOCUS_IN) return false;
    const auto* F = static_cast<const xcb_focus_in_event_t*>(Message);
    // The pointer's focus is no activation of the window (Qt ignores it too).
    if (F->detail != XCB_NOTIFY_DETAIL_POINTER && F->event == Owner->internalWinId()) Later();
    return false;
  }

 private:
  // Outside the event being delivered: showing a window is not done from inside a filter.
  void Later() {
    QMetaObject::invokeMethod(
        this,
        [this] {
          if (!Modal.isMinimized()) return;
          Modal.showNormal();
          Modal.raise();
          Modal.activateWindow();
        },
        Qt::QueuedConnection);
  }

  QWidget& Modal;
  const QPointer<const QWidget> Owner;
};

}  // namespace

void BringBackWhenOwnerActivated(QWidget& Modal, const QWidget* Owner) {
  new TModalReturn(Modal, Owner ? Owner->window() : nullptr);
}

}  // namespace Platform
