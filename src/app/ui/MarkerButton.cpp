#include "app/ui/MarkerButton.h"

#include <QPainter>
#include <QPolygon>

TMarkerButton::TMarkerButton(QWidget* Parent) : QAbstractButton(Parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
}

void TMarkerButton::enterEvent(QEnterEvent* E) {
  Hot = true;
  update();
  QAbstractButton::enterEvent(E);
}

void TMarkerButton::leaveEvent(QEvent* E) {
  Hot = false;
  update();
  QAbstractButton::leaveEvent(E);
}

void TMarkerButton::paintEvent(QPaintEvent*) {
  QPainter P(this);
  QColor Line;
  if (!isEnabled())
    Line = QColor(0x9F, 0x9F, 0x9F);
  else if (isDown())
    Line = QColor(0x80, 0x00, 0x00);
  else if (Hot)
    Line = QColor(0xFF, 0x40, 0x40);
  else
    Line = QColor(0xFF, 0x00, 0x00);
  P.setPen(Line);
  P.drawLine(LineOffset, 0, LineOffset, height() - 1);
  // A small head at the top so the marker can be found and grabbed.
  P.setBrush(Line);
  const QPolygon Head({QPoint(LineOffset - 5, 0), QPoint(LineOffset + 5, 0), QPoint(LineOffset, 6)});
  P.drawPolygon(Head);
}
