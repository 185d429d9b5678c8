#pragma once
// Replaces a view's drawing for one scope and puts the window's own back when the scope ends,
// so a test's drawing lambda never outlives the locals it counts into (closing the window in
// the fixture's tear-down repaints the views).
#include <utility>

#include "app/ui/AudioToMidiForm.h"

class TViewDrawOverride {
 public:
  TViewDrawOverride(TViewDraw& Slot, TViewDraw Draw) : Slot_(Slot), Saved_(std::move(Slot)) {
    Slot_ = std::move(Draw);
  }
  ~TViewDrawOverride() { Slot_ = std::move(Saved_); }
  TViewDrawOverride(const TViewDrawOverride&) = delete;
  TViewDrawOverride& operator=(const TViewDrawOverride&) = delete;

 private:
  TViewDraw& Slot_;
  TViewDraw Saved_;
};
