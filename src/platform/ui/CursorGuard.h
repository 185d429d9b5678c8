#pragma once
// The hourglass while a long operation runs on the user-interface thread. Qt keeps override
// cursors on a stack, so each guard pushes one and pops exactly that one when it ends.
#include <Qt>

namespace Platform {

class TCursorGuard {
 public:
  explicit TCursorGuard(Qt::CursorShape Shape = Qt::WaitCursor);
  ~TCursorGuard();
  TCursorGuard(const TCursorGuard&) = delete;
  TCursorGuard& operator=(const TCursorGuard&) = delete;
};

}  // namespace Platform
