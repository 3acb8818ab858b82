#include "analysis/MessageOwner.h"

namespace Vasora {
namespace {

BOOL CALLBACK TakeFirstOfProcess(HWND window, LPARAM found) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId() || (GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

}  // namespace

// Until the host binding's GetTopmostWindow (which asks the host application for its main window
// first) is available, the owner is the process's first top-level window.
HWND MessageBoxOwner() {
  HWND found = nullptr;
  EnumWindows(TakeFirstOfProcess, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace Vasora
