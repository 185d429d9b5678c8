#pragma once
// The back buffer of one view: the view's last rendering, copied to the screen on every paint
// that does not need a new drawing.
#include <QImage>

class TBitBack {
 public:
  QImage Bmap;              // same size as its paint box once painted; empty at creation
  bool NeedsUpdate = true;  // the view must be drawn again before it is shown
};
