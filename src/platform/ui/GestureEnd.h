#pragma once
// A mouse gesture ends at its release, but Qt gives the release to whichever window has the mouse
// at that moment: a popup or a modal window that opened during the drag takes it, or the window
// manager keeps it, and the widget that saw the press never hears that its button came up. This
// watch tells the owner instead: while the owner holds a gesture, it ends it as the release would
// once the program learns that the button is up or that another window took the mouse.
#include <QObject>
#include <functional>

class QWidget;

namespace Platform {

class TGestureEndWatch final : public QObject {
 public:
  // HeldBy: the buttons that keep the owner's gesture on (any one of them down keeps it), none
  // while no gesture is held. End: ends the gesture as its release would. Owner outlives the
  // watch.
  TGestureEndWatch(QWidget& Owner, std::function<Qt::MouseButtons()> HeldBy, std::function<void()> End);
  ~TGestureEndWatch() override;
  TGestureEndWatch(const TGestureEndWatch&) = delete;
  TGestureEndWatch& operator=(const TGestureEndWatch&) = delete;

  // The gesture's release will not come to the owner: its buttons are all up, a popup is open,
  // or a modal window blocks the owner's window.
  bool MouseIsElsewhere() const;

 protected:
  bool eventFilter(QObject* Watched, QEvent* Event) override;

 private:
  // Ending may process window messages (a drop repaints, a retune analyses), which must not
  // happen inside a popup's show or a modal window's opening: it runs from a queued call, and only
  // when the mouse is still elsewhere then, since a press meanwhile begins a gesture of its own.
  void EndSoon();
  bool InOwnersWindow(QObject* Watched) const;

  QWidget& Owner;
  std::function<Qt::MouseButtons()> HeldBy;
  std::function<void()> End;
  bool OwnerBlocked = false;
  bool EndQueued = false;
};

}  // namespace Platform
