#pragma once
// The system's wait cursor while a long step runs; the cursor before comes back at the end
// (RestoreCursor: set again, and the pointer moved onto itself so the window under it
// repaints its own cursor). Only a thread with the active window shows it: elsewhere the
// cursor is not the program's, and under Wine the system's cursors and the pointer need the
// desktop window, which a program that opens no window would otherwise start for them.
#include <windows.h>

namespace Vasora {

class WaitCursor {
 public:
  WaitCursor() : shown_(ThreadHasActiveWindow()) {
    if (shown_) saved_ = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
  }
  ~WaitCursor() {
    if (!shown_) return;
    SetCursor(saved_);
    POINT point;
    if (GetCursorPos(&point)) SetCursorPos(point.x, point.y);
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  static bool ThreadHasActiveWindow() { return GetActiveWindow() != nullptr; }

  bool shown_;
  HCURSOR saved_ = nullptr;
};

}  // namespace Vasora
