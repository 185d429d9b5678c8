#pragma once
// Drawing with the rules of the Windows GDI canvas over a QPainter, so view code can keep its
// pixel arithmetic: text is placed by the top-left corner of its cell, rectangles exclude their
// right and bottom edges, a line excludes its end point, font heights are in pixels (negative:
// character height, positive: cell height) and text is written on an opaque background in the
// brush colour unless the brush is clear. Colours are 0x00BBGGRR.
#include <QFont>
#include <QPainter>
#include <QString>
#include <cstdint>

namespace Platform {

enum class TBrushStyle { Solid, Clear };

struct TTextMetrics {
  int Height;            // ascent + descent
  int Ascent;
  int Descent;
  int InternalLeading;   // Height less the character height
  int ExternalLeading;   // extra space between lines
};

class TCanvas {
 public:
  // Draws through Painter, which must stay active while the canvas is used.
  explicit TCanvas(QPainter& Painter);
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  // Brush: fill of FillRect and Rectangle, and the text background.
  void SetBrushColor(uint32_t Color);
  void SetBrushStyle(TBrushStyle Style);

  // Pen: lines and rectangle outlines.
  void SetPenColor(uint32_t Color);
  void SetPenWidth(int Width);

  // Font.
  void SetFontName(const QString& Name);
  // Negative: character height (em size) in pixels; positive: cell height; 0: the default size.
  void SetFontHeight(int Height);
  int FontHeight() const { return FontHeight_; }
  // Points at 96 pixels per inch: the height becomes -(Points x 96 / 72), halves away from zero.
  void SetFontSize(int Points);
  void SetFontBold(bool Bold);
  void SetFontColor(uint32_t Color);
  const QFont& Font() const { return Font_; }

  void FillRect(int Left, int Top, int Right, int Bottom);
  // Outline in the pen, inside filled with the brush (unless clear); right and bottom excluded.
  void Rectangle(int Left, int Top, int Right, int Bottom);
  void MoveTo(int X, int Y);
  // A line from the pen position to (X, Y), without that last pixel; the pen position moves there.
  void LineTo(int X, int Y);
  QPoint PenPos() const { return PenPos_; }

  // Text with the top-left corner of its cell at (X, Y).
  void TextOut(int X, int Y, const QString& Text);
  int TextWidth(const QString& Text) const;
  int TextHeight(const QString& Text) const;
  TTextMetrics TextMetrics() const;

 private:
  void ApplyPen();
  QPainter& P_;
  uint32_t BrushColor_ = 0xFFFFFF;
  TBrushStyle BrushStyle_ = TBrushStyle::Solid;
  uint32_t PenColor_ = 0x000000;
  int PenWidth_ = 1;
  uint32_t FontColor_ = 0x000000;
  int FontHeight_ = 0;
  QFont Font_;
  QPoint PenPos_{0, 0};
};

}  // namespace Platform
