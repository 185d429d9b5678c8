#pragma once
// A small label showing an integer that the user changes with the mouse: dragging up or down with
// the left button changes it by one per pixel (the pointer is held at the label's right edge
// meanwhile, where the window system lets it be moved), and a right click opens a box in which
// the value can be typed.
#include <QLabel>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <memory>

namespace Platform {
class TCursorGuard;
class TGestureEndWatch;
}

class TTextSlider : public QLabel {
 public:
  // Range 0..127, value 100, 33 x 14 pixels.
  explicit TTextSlider(QWidget* AOwner = nullptr);
  ~TTextSlider() override;

  // Only changes made by the user fire it, after the caption shows the new value.
  std::function<void(TTextSlider* Sender)> OnValueChanged;
  // Runs the right button's value-entry box, when set: the owner may wrap it (the value it
  // returns is the one the box gave). The change, if any, fires after it has returned.
  std::function<int32_t(const std::function<int32_t()>& RunBox)> AroundEditBox;

  // Values set from code are clamped into the range and fire nothing.
  void SetVal(int32_t X);
  int32_t GetVal() const { return ValVal; }
  // A bound that meets the other pushes it one further.
  void SetMin(int32_t X);
  int32_t GetMin() const { return MinVal; }
  void SetMax(int32_t X);
  int32_t GetMax() const { return MaxVal; }

  // Resizing ends a drag in progress.
  void SetTheWidth(int Value);
  void SetTheHeight(int Value);

  bool IsTracking() const { return TrackingTextSlider; }
  // Ends a drag under way as its release would, through that release, so whoever watches the
  // slider's mouse sees it end too. A popup or modal window that opens during a drag takes the
  // release itself: the slider then ends the drag this way on its own.
  void EndDrag();
  // The screen point the pointer is held at during a drag: the right edge at half height.
  QPoint DragAnchor() const;
  // Where the press that started the last drag was, in screen coordinates.
  QPoint SaveClickPoint;

 protected:
  virtual void ValueChanged();
  void mousePressEvent(QMouseEvent* E) override;
  void mouseMoveEvent(QMouseEvent* E) override;
  void mouseReleaseEvent(QMouseEvent* E) override;
  void leaveEvent(QEvent* E) override;

 private:
  void InitTheVars();
  void DrawThumbPos();
  // Moves the pointer back to the anchor and notes where it is now, for the next step.
  void HoldPointerAtAnchor();
  void ApplyDragStep();
  void EndDragDisplay();
  void SwapColours();

  int32_t MinVal = 0;
  int32_t MaxVal = 127;
  int32_t ValVal = 0;
  bool TrackingTextSlider = false;
  bool InMouseMove = false;
  bool IndicatorIsTransparent = false;
  // The up-arrow cursor of a drag; while it exists the value shows inverted.
  std::unique_ptr<Platform::TCursorGuard> Save_Cursor;
  int32_t MouseYDistance = 0;
  // Screen row of the pointer after the last move back to the anchor.
  int32_t PointerY = 0;
  std::unique_ptr<Platform::TGestureEndWatch> DragEndWatch;
};
