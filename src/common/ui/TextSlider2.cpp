#include "common/ui/TextSlider2.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPalette>
#include <algorithm>
#include <string>

#include "common/ui/TextSliderEdit2.h"
#include "platform/ui/CursorGuard.h"
#include "platform/ui/GestureEnd.h"
#include "platform/ui/Input.h"

namespace {

int32_t Clamp64(int64_t V, int32_t Lo, int32_t Hi) {
  return static_cast<int32_t>(std::clamp<int64_t>(V, Lo, Hi));
}

}  // namespace

TTextSlider::TTextSlider(QWidget* AOwner) : QLabel(AOwner) {
  InitTheVars();
  MinVal = 0;
  MaxVal = 127;
  SetVal(100);
  SetTheHeight(14);
  SetTheWidth(33);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setCursor(Qt::PointingHandCursor);
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  setFont(font);
  DragEndWatch = std::make_unique<Platform::TGestureEndWatch>(
      *this, [this] { return TrackingTextSlider ? Qt::MouseButtons(Qt::LeftButton) : Qt::NoButton; },
      [this] { EndDrag(); });
}

TTextSlider::~TTextSlider() = default;

void TTextSlider::SetTheWidth(int Value) {
  resize(Value, height());
  InitTheVars();
}

void TTextSlider::SetTheHeight(int Value) {
  resize(width(), Value);
  InitTheVars();
}

void TTextSlider::InitTheVars() {
  TrackingTextSlider = false;
  InMouseMove = false;
}

void TTextSlider::SetVal(int32_t X) {
  ValVal = std::clamp(X, MinVal, MaxVal);
  DrawThumbPos();
}

void TTextSlider::SetMin(int32_t X) {
  MinVal = X;
  if (MinVal >= MaxVal) {
    if (MinVal == INT32_MAX) MinVal = INT32_MAX - 1;  // leave room for a maximum above it
    MaxVal = MinVal + 1;
  }
  if (ValVal < MinVal) SetVal(MinVal);
}

void TTextSlider::SetMax(int32_t X) {
  MaxVal = X;
  if (MaxVal <= MinVal) {
    if (MaxVal == INT32_MIN) MaxVal = INT32_MIN + 1;  // leave room for a minimum below it
    MinVal = MaxVal - 1;
  }
  if (ValVal > MaxVal) SetVal(MaxVal);
}

void TTextSlider::DrawThumbPos() {
  setText(QString::number(ValVal));
  repaint();
}

void TTextSlider::ValueChanged() {
  DrawThumbPos();
  if (OnValueChanged) OnValueChanged(this);
}

QPoint TTextSlider::DragAnchor() const { return mapToGlobal(QPoint(width() - 1, height() / 2)); }

void TTextSlider::SwapColours() {
  QPalette pal = palette();
  const QColor text = pal.color(QPalette::WindowText);
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Window));
  pal.setColor(QPalette::Window, text);
  setPalette(pal);
}

void TTextSlider::mousePressEvent(QMouseEvent* E) {
  // Accepting the press keeps the mouse with the slider until the button is released.
  E->accept();
  if (E->button() == Qt::LeftButton) {
    TrackingTextSlider = true;
    // A press while the drag display is already up (the second press of a double click) keeps
    // the look saved by the first.
    if (!Save_Cursor) {
      IndicatorIsTransparent = !autoFillBackground();
      setAutoFillBackground(true);
      Save_Cursor = std::make_unique<Platform::TCursorGuard>(Qt::UpArrowCursor);
      SwapColours();
    }
    SaveClickPoint = E->globalPosition().toPoint();
    HoldPointerAtAnchor();
    MouseYDistance = 0;
    repaint();
  } else if (E->button() == Qt::RightButton) {
    // The box below takes the mouse, so a drag under way would never see its release.
    TrackingTextSlider = false;
    EndDragDisplay();
    const std::string range = "(" + std::to_string(MinVal) + " to " + std::to_string(MaxVal) + ")";
    const auto RunBox = [&] { return RunTheSliderEditDlg(this, 0, ValVal, MinVal, MaxVal, range); };
    const int32_t v = AroundEditBox ? AroundEditBox(RunBox) : RunBox();
    if (v != ValVal) {
      ValVal = v;
      ValueChanged();
    }
  }
}

void TTextSlider::HoldPointerAtAnchor() {
  Platform::SetCursorPos(DragAnchor());
  // Where the window system refuses to move the pointer, the next step is measured from where
  // it stayed, so the value still follows the mouse one step per pixel.
  PointerY = Platform::GetCursorPos().y();
}

void TTextSlider::ApplyDragStep() {
  MouseYDistance += PointerY - Platform::GetCursorPos().y();
  HoldPointerAtAnchor();
  // A change handler that runs window events can bring a nested move: its distance waits for
  // the next event instead of applying a second step inside this one.
  if (!InMouseMove && MouseYDistance != 0) {
    InMouseMove = true;
    const int32_t d = MouseYDistance;
    MouseYDistance = 0;
    const int32_t v = Clamp64(static_cast<int64_t>(ValVal) + d, MinVal, MaxVal);
    if (v != ValVal) {
      ValVal = v;
      ValueChanged();
    }
    InMouseMove = false;
  }
}

void TTextSlider::mouseMoveEvent(QMouseEvent* E) {
  if (!TrackingTextSlider) return;
  ApplyDragStep();
  E->accept();
}

void TTextSlider::leaveEvent(QEvent* E) {
  // The pointer left for a popup or a modal window, or with the button up: the drag ends
  // instead of pulling the pointer back.
  if (!TrackingTextSlider || DragEndWatch->MouseIsElsewhere()) return;
  ApplyDragStep();
  QLabel::leaveEvent(E);
}

void TTextSlider::EndDragDisplay() {
  if (!Save_Cursor) return;
  Save_Cursor.reset();
  SwapColours();
  setAutoFillBackground(!IndicatorIsTransparent);
  repaint();
}

void TTextSlider::EndDrag() {
  if (!TrackingTextSlider) return;
  const QPointF At(width() - 1, height() / 2);
  QMouseEvent Up(QEvent::MouseButtonRelease, At, mapToGlobal(At), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(this, &Up);
}

void TTextSlider::mouseReleaseEvent(QMouseEvent* E) {
  TrackingTextSlider = false;
  if (E->button() == Qt::LeftButton) EndDragDisplay();
  E->accept();
}
