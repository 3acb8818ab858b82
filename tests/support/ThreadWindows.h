#pragma once
// A look for a window of the calling thread, as the tests find a balloon, a popup menu or a
// dialog that a control or the host opened.
#include <windows.h>

#include <functional>

namespace TestSupport {

// The first visible top-level window of this thread that matches accepts, or null.
inline HWND FindThreadWindowWhere(const std::function<bool(HWND)>& matches) {
  struct Search {
    const std::function<bool(HWND)>& matches;
    HWND found;
  } search{matches, nullptr};
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(data);
        if (::IsWindowVisible(window) && s.matches(window)) s.found = window;
        return !s.found;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// A visible top-level window of this thread with the class name, or null.
inline HWND FindThreadWindow(const wchar_t* className) {
  return FindThreadWindowWhere([className](HWND window) {
    wchar_t name[256] = {};  // the longest class name a window may have
    ::GetClassNameW(window, name, 256);
    return ::lstrcmpW(name, className) == 0;
  });
}

}  // namespace TestSupport
