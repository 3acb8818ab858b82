/*
 * Creates the nested windows main, frame, host and view, and runs the messages that hold them
 * together. Sizes flow downwards: each WM_SIZE of a frame or host window refits its first child,
 * whose own WM_SIZE refits the next. Closing and destruction flow upwards, as registered messages
 * from a frame to its root window. Queued messages are first offered to the target window and its
 * parents, and only those not taken are translated and dispatched.
 */
#include "platform/zef/HostWindows.h"

#include "platform/zef/HostMenuBar.h"

namespace ZefStandIn {

namespace {

constexpr wchar_t kMainWindowClass[] = L"KymoraMainWindow";
constexpr wchar_t kProgramMainWindowClass[] = L"KymoraProgramWindow";
constexpr wchar_t kFrameWindowClass[] = L"KymoraViewFrame";
constexpr wchar_t kHostWindowClass[] = L"KymoraViewHost";

// Main window size in pixels.
constexpr int kMainWidth = 900;
constexpr int kMainHeight = 700;
// A new frame's place in the main window, in pixels.
constexpr int kFrameLeft = 10;
constexpr int kFrameTop = 10;
constexpr int kFrameWidth = 480;
constexpr int kFrameHeight = 360;

// Keeps the first child window filling the client area.
void FitFirstChild(HWND window) {
  // GW_CHILD gives the child at the top of the Z order, so a second child would be fitted only
  // once it came to the top.
  HWND child = ::GetWindow(window, GW_CHILD);
  if (!child) return;
  RECT client;
  ::GetClientRect(window, &client);
  ::MoveWindow(child, 0, 0, client.right, client.bottom, TRUE);
}

LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) FitFirstChild(window);
  return ::DefWindowProcW(window, message, wParam, lParam);
}

// A frame: a click into it activates it (after the default answer, which asks its parents).
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The program window closes the frame's view; a frame without one goes as it is.
  if (message == WM_CLOSE &&
      ::SendMessageW(::GetAncestor(window, GA_ROOT), FrameCloseMessage(), reinterpret_cast<WPARAM>(window), 0))
    return 0;
  // Whoever destroys it (the host closing its view, or its document), the program hears it.
  if (message == WM_DESTROY && ::GetAncestor(window, GA_ROOT) != window)
    ::SendMessageW(::GetAncestor(window, GA_ROOT), FrameDestroyedMessage(), reinterpret_cast<WPARAM>(window), 0);
  if (message == WM_MOUSEACTIVATE) {
    LRESULT answer = ::DefWindowProcW(window, message, wParam, lParam);
    // DefWindowProcW passes WM_MOUSEACTIVATE from a child to its parent, which is how a click deep
    // in the view arrives here. The answer is taken before the focus moves and returned unchanged.
    ActivateFrame(window);
    return answer;
  }
  return ContainerProc(window, message, wParam, lParam);
}

LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (HostMenuBar::Dispatch(window, message, wParam, lParam)) return 0;
  return ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ProgramMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Ends the thread's message loop; the message still goes on to MainProc, so the menu bar sees
  // the destruction too.
  if (message == WM_DESTROY) ::PostQuitMessage(0);
  return MainProc(window, message, wParam, lParam);
}

void RegisterOnce(const wchar_t* name, WNDPROC procedure, int background) {
  WNDCLASSW windowClass = {};
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Registering a name twice in one module fails, so an existing class is kept, along with the
  // procedure and background it was first given.
  if (::GetClassInfoW(instance, name, &windowClass)) return;
  windowClass.style = CS_HREDRAW | CS_VREDRAW;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // Win32 takes a system colour index plus one in place of a brush; the one keeps index 0 apart
  // from a null brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(background + 1));
  windowClass.lpszClassName = name;
  ::RegisterClassW(&windowClass);
}

}  // namespace

HostMainWindow::HostMainWindow(Mode mode) {
  bool program = mode == Mode::Program;
  const wchar_t* className = program ? kProgramMainWindowClass : kMainWindowClass;
  RegisterOnce(className, program ? ProgramMainProc : MainProc, COLOR_APPWORKSPACE);
  handle_ = ::CreateWindowExW(0, className, L"Kymora", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              program ? CW_USEDEFAULT : 0, program ? CW_USEDEFAULT : 0, kMainWidth, kMainHeight,
                              nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::ShowWindow(handle_, program ? SW_SHOW : SW_SHOWNA);
}

HostMainWindow::~HostMainWindow() {
  // The user may have closed the window already, in which case the handle no longer names one.
  if (::IsWindow(handle_)) ::DestroyWindow(handle_);
}

HWND CreateFrameWindow(HWND parent, const wchar_t* title) {
  RegisterOnce(kFrameWindowClass, FrameProc, COLOR_3DFACE);
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (parent ? WS_CHILD : WS_POPUP);
  HWND frame = ::CreateWindowExW(0, kFrameWindowClass, title, style, kFrameLeft, kFrameTop, kFrameWidth,
                                 kFrameHeight, parent, nullptr, ::GetModuleHandleW(nullptr), nullptr);
  ::ShowWindow(frame, SW_SHOWNA);
  return frame;
}

HWND CreateHostWindow(HWND frame) {
  RegisterOnce(kHostWindowClass, ContainerProc, COLOR_WINDOW);
  RECT client;
  ::GetClientRect(frame, &client);
  // The frame gets no WM_SIZE when a child is added, so the host window starts at the current
  // client size; later changes reach it through FitFirstChild.
  return ::CreateWindowExW(0, kHostWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, client.right,
                           client.bottom, frame, nullptr, ::GetModuleHandleW(nullptr), nullptr);
}

void ActivateFrame(HWND frame) {
  if (!::IsWindow(frame)) return;
  ::SetWindowPos(frame, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  HWND focus = ::GetFocus();
  // Checked after the raise, so a frame that already holds the focus still comes to the top, while
  // a control inside the view keeps its focus.
  if (focus && (focus == frame || ::IsChild(frame, focus))) return;
  HWND host = ::GetWindow(frame, GW_CHILD);
  // Without a host window or a view in it, the focus falls back to the frame itself.
  HWND view = host ? ::GetWindow(host, GW_CHILD) : nullptr;
  ::SetFocus(view ? view : frame);
}

UINT FrameCloseMessage() {
  // Windows gives the same id for the same string throughout the session, so it is looked up once
  // and kept.
  static const UINT id = ::RegisterWindowMessageW(L"Kymora.CloseFrame");
  return id;
}

UINT FrameDestroyedMessage() {
  static const UINT id = ::RegisterWindowMessageW(L"Kymora.FrameDestroyed");
  return id;
}

bool PreProcessModuleMessage(MSG& message) {
  static const UINT preProcess = ::RegisterWindowMessageW(L"OWL.PreProcessMsg");
  HWND desktop = ::GetDesktopWindow();
  DWORD thread = ::GetCurrentThreadId();
  // A thread message has a null window, so the loop is skipped and the message is dispatched as
  // usual.
  for (HWND window = message.hwnd; window && window != desktop; window = ::GetAncestor(window, GA_PARENT)) {
    // Sending to another thread's window would block until that thread answered.
    if (::GetWindowThreadProcessId(window, nullptr) != thread) break;
    if (::SendMessageW(window, preProcess, 0, reinterpret_cast<LPARAM>(&message))) return true;
  }
  return false;
}

void DispatchHostMessage(MSG& message) {
  if (PreProcessModuleMessage(message)) return;
  ::TranslateMessage(&message);
  ::DispatchMessageW(&message);
}

void RunWaitingMessages() {
  MSG message;
  while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    // PeekMessageW has removed the quit message, so it is posted again with its exit code for the
    // outer loop. Returning at once matters: another pass here would fetch it again without end.
    if (message.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    DispatchHostMessage(message);
  }
}

}  // namespace ZefStandIn
