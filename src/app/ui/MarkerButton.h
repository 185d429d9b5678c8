#pragma once
// The playback position marker: a flat button whose picture is a vertical line 6 pixels right
// of its left edge, drawn in one of four looks (up, disabled, down, under the pointer).
#include <QAbstractButton>

class TMarkerButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit TMarkerButton(QWidget* Parent);
  // Pixels from the button's left edge to the marker line.
  static constexpr int LineOffset = 6;
  // 1 while the marker is being dragged.
  int Tag = 0;

 protected:
  void paintEvent(QPaintEvent*) override;
  void enterEvent(QEnterEvent*) override;
  void leaveEvent(QEvent*) override;

 private:
  bool Hot = false;
};
