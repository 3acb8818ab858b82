#pragma once
// A look for a window of the calling thread by its class, as the tests find a balloon, a
// popup menu or a dialog that a control or the host opened.
#include <windows.h>

namespace TestSupport {

// A visible top-level window of this thread with the class name, or null.
inline HWND FindThreadWindow(const wchar_t* className) {
  struct Search {
    const wchar_t* className;
    HWND found;
  } search{className, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        wchar_t name[256] = {};  // the longest class name a window may have
        ::GetClassNameW(window, name, 256);
        if (::lstrcmpW(name, s.className) == 0 && ::IsWindowVisible(window)) s.found = window;
        return !s.found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace TestSupport
