#pragma once
// A scroll bar whose thumb stands for a page size of its own while a click beside the thumb
// moves by the page step. The window system's bar keeps the two apart and makes the thumb
// page ÷ (maximum - minimum + 1) of the trough; Qt's takes the thumb's length from the page
// step, as page step ÷ (maximum - minimum + page step).
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <algorithm>
#include <climits>
#include <cmath>

class TPagedScrollBar final : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

  // The units of the range the thumb stands for; 0 gives the style's smallest thumb.
  void SetPageSize(int Units) {
    if (Units == PageSize) return;
    PageSize = Units;
    update();
  }
  // Where a part of the bar (the thumb, the trough) is drawn and where the mouse finds it.
  QRect PartRect(QStyle::SubControl Part) const {
    QStyleOptionSlider Option;
    initStyleOption(&Option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &Option, Part, this);
  }

 protected:
  // Painting and the mouse's hit tests both read the thumb from here, so they agree. The
  // position still runs over the whole range, so at the maximum the thumb meets the trough's end.
  void initStyleOption(QStyleOptionSlider* Option) const override {
    QScrollBar::initStyleOption(Option);
    Option->pageStep = StylePageStep(static_cast<double>(Option->maximum) - Option->minimum);
  }

 private:
  // The page step S for which Qt's S ÷ (Range + S) is PageSize ÷ (Range + 1).
  int StylePageStep(double Range) const {
    if (PageSize <= 0) return 0;
    const double Rest = Range + 1 - PageSize;
    if (Rest <= 0) return INT_MAX;  // the page covers the range: the thumb fills the trough
    return static_cast<int>(std::min(std::round(PageSize * Range / Rest), static_cast<double>(INT_MAX)));
  }

  int PageSize = 0;
};
