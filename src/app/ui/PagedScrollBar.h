#pragma once
// A scroll bar whose thumb stands for a page size of its own while a click beside the thumb
// moves by the page step. The window system's bar keeps the two apart; Qt's takes the thumb's
// length from the page step.
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

class TPagedScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

  // The units of the range the thumb stands for; 0 gives the style's smallest thumb.
  void SetPageSize(int Units) {
    if (Units == PageSize) return;
    PageSize = Units;
    update();
  }
  // Where the thumb is drawn and where the mouse finds it.
  QRect ThumbRect() const {
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &Option, QStyle::SC_ScrollBarSlider, this);
  }

 protected:
  // Painting and the mouse's hit tests both read the thumb from here, so they agree.
  void initStyleOption(QStyleOptionSlider* Option) const override {
    QScrollBar::initStyleOption(Option);
    Option->pageStep = PageSize;
  }

 private:
  int PageSize = 0;
};
