#pragma once
// The host program's windows, plain Win32: its main window, the frame windows that views
// live in (child windows of the main window, each with a caption, a sizing border and a
// maximise box) and the host window inside each frame that a view wrapper attaches to. A
// frame keeps its host window filling its client area, and a host window keeps its first
// child (the module's view window) filling its own.
#include <windows.h>

namespace ZefStandIn {

class HostMainWindow {
 public:
  // Shown without activation (tests) or shown and activated (the host program, which also
  // ends its message loop when the window is destroyed).
  enum class Mode { Background, Program };

  explicit HostMainWindow(Mode mode = Mode::Background);
  ~HostMainWindow();
  HostMainWindow(const HostMainWindow&) = delete;
  HostMainWindow& operator=(const HostMainWindow&) = delete;

  HWND Handle() const { return handle_; }

 private:
  HWND handle_;
};

// A frame window in parent (top-level when parent is null), shown without activation.
HWND CreateFrameWindow(HWND parent, const wchar_t* title);
// The host window that fills the frame's client area.
HWND CreateHostWindow(HWND frame);

}  // namespace ZefStandIn
