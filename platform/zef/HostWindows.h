#pragma once
// The host program's windows, plain Win32: its main window, the frame windows that views
// live in (child windows of the main window, each with a caption, a sizing border and a
// maximise box) and the host window inside each frame that a view wrapper attaches to. A
// frame keeps its host window filling its client area, and a host window keeps its first
// child (the module's view window) filling its own. The host program does not link the
// window layer that the module's windows are written on; it meets them only through the
// layer's registered messages.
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

// A frame window in parent (top-level when parent is null), shown without activation. A
// click into it (its view) activates it.
HWND CreateFrameWindow(HWND parent, const wchar_t* title);
// The host window that fills the frame's client area.
HWND CreateHostWindow(HWND frame);
// What the host does for the view the user turns to: the frame comes to the top of its
// siblings, and the keyboard focus goes to the view window in it unless the focus is inside
// the frame already.
void ActivateFrame(HWND frame);

// The registered message a frame sends its top-level window when the user closes it
// (wParam: the frame): nonzero when that window took the close (it asks the view and closes
// it, or keeps it when the view refuses); zero, and the frame is destroyed as it is.
UINT FrameCloseMessage();
// The registered message a frame sends its top-level window as it is destroyed, by whatever
// means (wParam: the frame, whose handle names no window after it); the answer is not used.
UINT FrameDestroyedMessage();

// The window layer's pre-processing of a queued message, as the host's message loops run it
// before TranslateMessage: the layer's registered message "OWL.PreProcessMsg" (lParam: the
// MSG) goes to the message's window and then its parents, as far as windows of this thread
// go, until one answers nonzero. True: the message was taken and is not dispatched.
bool PreProcessModuleMessage(MSG& message);
// One queued message as the host's loops handle it: pre-processed, else translated and
// dispatched.
void DispatchHostMessage(MSG& message);
// Handles the messages waiting in the thread's queue, then returns.
void RunWaitingMessages();

}  // namespace ZefStandIn
