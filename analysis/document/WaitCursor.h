#pragma once
// The system's wait cursor while a long step runs; the cursor before comes back at the end
// (RestoreCursor: set again, and the pointer moved onto itself so the window under it
// repaints its own cursor).
#include <windows.h>

namespace Vasora {

class WaitCursor {
 public:
  WaitCursor() : saved_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
  ~WaitCursor() {
    SetCursor(saved_);
    POINT point;
    if (GetCursorPos(&point)) SetCursorPos(point.x, point.y);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR saved_;
};

}  // namespace Vasora
