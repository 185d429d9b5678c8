#include "platform/ui/Canvas.h"

#include <QFontMetrics>
#include <QPen>
#include <QVector>
#include <cmath>
#include <cstdlib>

#include "platform/ui/Colors.h"

namespace Platform {

namespace {

// Em size in pixels of a font given by pixels or by points (96 pixels per inch).
int EmPixels(const QFont& F) {
  if (F.pixelSize() > 0) return F.pixelSize();
  return static_cast<int>(std::lround(F.pointSizeF() * 96.0 / 72.0));
}

}  // namespace

TCanvas::TCanvas(QPainter& Painter) : P_(Painter), Font_(Painter.font()) {
  P_.setRenderHint(QPainter::Antialiasing, false);
  FontHeight_ = -EmPixels(Font_);
}

void TCanvas::SetBrushColor(uint32_t Color) { BrushColor_ = Color & 0xFFFFFFu; }
void TCanvas::SetBrushStyle(TBrushStyle Style) { BrushStyle_ = Style; }
void TCanvas::SetPenColor(uint32_t Color) { PenColor_ = Color & 0xFFFFFFu; }
void TCanvas::SetPenWidth(int Width) { PenWidth_ = Width < 1 ? 1 : Width; }
void TCanvas::SetFontColor(uint32_t Color) { FontColor_ = Color & 0xFFFFFFu; }
void TCanvas::SetFontName(const QString& Name) { Font_.setFamily(Name); }
void TCanvas::SetFontBold(bool Bold) { Font_.setBold(Bold); }

void TCanvas::SetFontHeight(int Height) {
  if (Height < 0) {
    Font_.setPixelSize(-Height);
  } else if (Height > 0) {
    // A cell height: scale the em size by the font's own cell-to-em ratio.
    QFont probe = Font_;
    probe.setPixelSize(100);
    const int cell100 = QFontMetrics(probe).height();
    const int em = cell100 > 0 ? static_cast<int>(std::lround(Height * 100.0 / cell100)) : Height;
    Font_.setPixelSize(em < 1 ? 1 : em);
  } else {
    return;  // 0 keeps the current size
  }
  FontHeight_ = Height;
}

void TCanvas::SetFontSize(int Points) {
  // MulDiv(Points, 96, 72): halves round away from zero.
  const int n = std::abs(Points) * 96;
  const int h = (n + 36) / 72;
  SetFontHeight(Points >= 0 ? -h : h);
}

void TCanvas::FillRect(int Left, int Top, int Right, int Bottom) {
  if (BrushStyle_ == TBrushStyle::Clear || Right <= Left || Bottom <= Top) return;
  P_.fillRect(QRect(Left, Top, Right - Left, Bottom - Top), ToQColor(BrushColor_));
}

void TCanvas::ApplyPen() {
  QPen pen(ToQColor(PenColor_));
  pen.setWidth(PenWidth_);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  P_.setPen(pen);
  P_.setBrush(Qt::NoBrush);
}

void TCanvas::Rectangle(int Left, int Top, int Right, int Bottom) {
  if (Right <= Left || Bottom <= Top) return;
  FillRect(Left, Top, Right, Bottom);
  if (PenWidth_ == 1) {
    // The outline runs along the first and last covered rows and columns.
    const QColor c = ToQColor(PenColor_);
    P_.fillRect(QRect(Left, Top, Right - Left, 1), c);
    P_.fillRect(QRect(Left, Bottom - 1, Right - Left, 1), c);
    P_.fillRect(QRect(Left, Top, 1, Bottom - Top), c);
    P_.fillRect(QRect(Right - 1, Top, 1, Bottom - Top), c);
  } else {
    ApplyPen();
    P_.drawRect(QRect(Left, Top, Right - Left - 1, Bottom - Top - 1));
  }
}

void TCanvas::MoveTo(int X, int Y) { PenPos_ = QPoint(X, Y); }

void TCanvas::LineTo(int X, int Y) {
  const QPoint from = PenPos_;
  PenPos_ = QPoint(X, Y);
  if (from == PenPos_) return;
  if (PenWidth_ > 1) {
    // Wide pens are geometric with round ends, which cover both end points.
    ApplyPen();
    P_.drawLine(from, PenPos_);
    return;
  }
  const QColor c = ToQColor(PenColor_);
  const int dx = X - from.x(), dy = Y - from.y();
  if (dy == 0) {
    const int l = dx > 0 ? from.x() : X + 1;
    P_.fillRect(QRect(l, Y, std::abs(dx), 1), c);
    return;
  }
  if (dx == 0) {
    const int t = dy > 0 ? from.y() : Y + 1;
    P_.fillRect(QRect(X, t, 1, std::abs(dy)), c);
    return;
  }
  // Bresenham from the start up to, not including, the end point.
  const int ax = std::abs(dx), ay = std::abs(dy);
  const int sx = dx > 0 ? 1 : -1, sy = dy > 0 ? 1 : -1;
  const int steps = ax > ay ? ax : ay;
  QVector<QPoint> pts;
  pts.reserve(steps);
  int x = from.x(), y = from.y();
  int err = (ax > ay ? ax : -ay) / 2;
  for (int i = 0; i < steps; ++i) {
    pts.append(QPoint(x, y));
    const int e = err;
    if (e > -ax) {
      err -= ay;
      x += sx;
    }
    if (e < ay) {
      err += ax;
      y += sy;
    }
  }
  QPen pen(c);
  pen.setWidth(1);
  P_.setPen(pen);
  P_.drawPoints(pts.constData(), static_cast<int>(pts.size()));
}

void TCanvas::TextOut(int X, int Y, const QString& Text) {
  const QFontMetrics fm(Font_);
  if (BrushStyle_ == TBrushStyle::Solid)
    P_.fillRect(QRect(X, Y, fm.horizontalAdvance(Text), fm.height()), ToQColor(BrushColor_));
  P_.setFont(Font_);
  P_.setPen(ToQColor(FontColor_));
  P_.drawText(QPoint(X, Y + fm.ascent()), Text);
}

int TCanvas::TextWidth(const QString& Text) const { return QFontMetrics(Font_).horizontalAdvance(Text); }

int TCanvas::TextHeight(const QString&) const { return QFontMetrics(Font_).height(); }

TTextMetrics TCanvas::TextMetrics() const {
  const QFontMetrics fm(Font_);
  TTextMetrics m{};
  m.Height = fm.height();
  m.Ascent = fm.ascent();
  m.Descent = fm.descent();
  m.InternalLeading = m.Height - EmPixels(Font_);
  if (m.InternalLeading < 0) m.InternalLeading = 0;
  m.ExternalLeading = fm.leading() > 0 ? fm.leading() : 0;
  return m;
}

}  // namespace Platform
