/*
 * Finds a window to own message boxes, lightens colours and tests the Windows version.
 * GetTopmostWindow asks the host first and enumerates this process's windows only when that gives
 * null. The version tests without an argument pass a record, read once and kept for the process,
 * to those that take one.
 */
#include "hostbinding/util/WindowUtils.h"

#include <algorithm>

#include "hostbinding/framework/FrameworkAccess.h"

namespace {

// The channel value that lightening moves towards, and the most it gives.
constexpr int kLightChannel = 240;

struct VersionRecord {
  SYSTEM_INFO system;
  OSVERSIONINFOW version;
};

const VersionRecord& Version() {
  static const VersionRecord record = [] {
    VersionRecord made = {};
    GetSystemInfo(&made.system);
    // GetVersionExW needs the size set beforehand. If it fails, the zeroed platform id stays and
    // both version tests give false.
    made.version.dwOSVersionInfoSize = sizeof made.version;  // the basic 276-byte record
    GetVersionExW(&made.version);
    return made;
  }();
  return record;
}

}  // namespace

HWND GetHostMainWindow() {
  HWND main = nullptr;
  if (ZEF::IHostApplication* application = GetHostApplication()) application->GetMainWindow(&main);
  return main;
}

HWND GetTopmostWindow() {
  if (HWND main = GetHostMainWindow()) return main;
  return TopmostWindow().First();
}

TopmostWindow::TopmostWindow() { EnumWindows(Collect, reinterpret_cast<LPARAM>(this)); }

// EnumWindows calls this before the constructor returns, so self stays valid throughout; returning
// TRUE keeps the enumeration going.
BOOL CALLBACK TopmostWindow::Collect(HWND window, LPARAM self) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD))
    reinterpret_cast<TopmostWindow*>(self)->windows_.push_back({window, IsWindowEnabled(window) != FALSE});
  return TRUE;
}

COLORREF LightenColor(COLORREF color, double factor) {
  int r = GetRValue(color), g = GetGValue(color), b = GetBValue(color);
  // One delta for the three channels keeps their differences until the clamp: RGB(0, 120, 240)
  // with factor 0.5 gives 360 * 0.5 / 3 = 60, so RGB(60, 180, 240).
  int delta = static_cast<int>((3 * kLightChannel - r - g - b) * factor / 3);
  auto lighten = [delta](int channel) { return static_cast<BYTE>(std::clamp(channel + delta, 0, kLightChannel)); };
  return RGB(lighten(r), lighten(g), lighten(b));
}

bool IsWinXPOrLater(const OSVERSIONINFOW& version) {
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT &&
         (version.dwMajorVersion > 5 || (version.dwMajorVersion == 5 && version.dwMinorVersion == 1));
}

bool IsVistaOrLater(const OSVERSIONINFOW& version) {
  return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion >= 6;
}

bool IsWinXPOrLater() { return IsWinXPOrLater(Version().version); }
bool IsVistaOrLater() { return IsVistaOrLater(Version().version); }
