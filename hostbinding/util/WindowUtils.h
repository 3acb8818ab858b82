#pragma once
// Small services of the module's windows: the owner of message boxes, a colour-lightening
// rule and Windows version tests.
#include <windows.h>

#include <vector>

// The host application's main window (null when the host names none).
HWND GetHostMainWindow();
// The window to own message boxes: the host's main window, else the first top-level window
// of this process, else null.
HWND GetTopmostWindow();

// This process's top-level windows in the order the system enumerates them.
class TopmostWindow {
 public:
  struct Entry {
    HWND window;
    bool enabled;
  };
  TopmostWindow();  // enumerates at once
  const std::vector<Entry>& Windows() const { return windows_; }
  HWND First() const { return windows_.empty() ? nullptr : windows_.front().window; }

 private:
  static BOOL CALLBACK Collect(HWND window, LPARAM self);
  std::vector<Entry> windows_;
};

// Moves the mean of the channels towards 240 by the fraction factor, clamping each channel to
// 0..240.
COLORREF LightenColor(COLORREF color, double factor);

bool IsWinXPOrLater();
bool IsVistaOrLater();
// The tests for a given version record.
bool IsWinXPOrLater(const OSVERSIONINFOW& version);
bool IsVistaOrLater(const OSVERSIONINFOW& version);
