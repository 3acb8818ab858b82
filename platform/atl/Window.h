#pragma once
// The window templates of the compiler vendor's template library, as far as the module uses
// them: CWindow (a thin handle wrapper), CWinTraits (default styles), CWindowImpl (a window
// class of its own with a message map). The object of a window is kept in the window's own
// extra bytes, set at WM_NCCREATE from the object being created on this thread, so no
// executable code is generated. Classes are registered in the instance of the binary that
// holds this code and unregistered when that binary unloads. No exception leaves the window
// procedure: a message whose handler throws gets the default processing.
#include <windows.h>

#include <string>
#include <vector>

namespace ATL {

class CWindow {
 public:
  explicit CWindow(HWND window = nullptr) : m_hWnd(window) {}

  HWND Create(const wchar_t* className, HWND parent, const RECT& rect, const wchar_t* name, DWORD style,
              DWORD exStyle, HMENU menuOrId, void* param) {
    m_hWnd = ::CreateWindowExW(exStyle, className, name, style, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent, menuOrId, ModuleInstance(), param);
    return m_hWnd;
  }
  BOOL DestroyWindow() {
    if (!::DestroyWindow(m_hWnd)) return FALSE;
    m_hWnd = nullptr;
    return TRUE;
  }
  BOOL SetWindowText(const wchar_t* text) { return ::SetWindowTextW(m_hWnd, text); }
  int GetWindowText(wchar_t* text, int count) const { return ::GetWindowTextW(m_hWnd, text, count); }
  BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
  BOOL UpdateWindow() { return ::UpdateWindow(m_hWnd); }
  BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
  }
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  BOOL GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect); }
  BOOL GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect); }
  BOOL ScreenToClient(POINT* point) const { return ::ScreenToClient(m_hWnd, point); }
  // The window owns the region from now on (also when the call fails, as the system says).
  int SetWindowRgn(HRGN region, BOOL redraw = FALSE) { return ::SetWindowRgn(m_hWnd, region, redraw); }
  BOOL PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::PostMessageW(m_hWnd, msg, wParam, lParam); }
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) { return ::SendMessageW(m_hWnd, msg, wParam, lParam); }
  UINT_PTR SetTimer(UINT_PTR id, UINT milliseconds) { return ::SetTimer(m_hWnd, id, milliseconds, nullptr); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  HWND SetCapture() { return ::SetCapture(m_hWnd); }
  HDC GetDC() { return ::GetDC(m_hWnd); }
  HDC GetWindowDC() { return ::GetWindowDC(m_hWnd); }
  int ReleaseDC(HDC dc) { return ::ReleaseDC(m_hWnd, dc); }
  BOOL Invalidate(BOOL erase = TRUE) { return ::InvalidateRect(m_hWnd, nullptr, erase); }
  BOOL IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  operator HWND() const { return m_hWnd; }

  // The instance of the binary that holds this code: where its window classes live.
  static HINSTANCE ModuleInstance() {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         reinterpret_cast<LPCWSTR>(&ModuleInstance), &module);
    return module;
  }

  HWND m_hWnd;
};

template <DWORD Style, DWORD ExStyle = 0>
struct CWinTraits {
  static DWORD GetWndStyle(DWORD style) { return style ? style : Style; }
  static DWORD GetWndExStyle(DWORD exStyle) { return exStyle ? exStyle : ExStyle; }
};

using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;

// What DECLARE_WND_CLASS_EX gives a class: its name, class styles and background colour
// index (the arrow cursor always).
struct CWndClassInfo {
  const wchar_t* name;
  UINT style;
  int backgroundColor;
};

namespace detail {

// The classes registered by this binary, unregistered when it unloads.
class ClassRegistry {
 public:
  static ClassRegistry& Instance() {
    static ClassRegistry registry;
    return registry;
  }
  ~ClassRegistry() {
    for (const std::wstring& name : names_) ::UnregisterClassW(name.c_str(), CWindow::ModuleInstance());
  }
  bool Register(const CWndClassInfo& info, WNDPROC procedure) {
    WNDCLASSEXW existing{};
    existing.cbSize = sizeof existing;
    if (::GetClassInfoExW(CWindow::ModuleInstance(), info.name, &existing)) return true;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = info.style;
    windowClass.lpfnWndProc = procedure;
    windowClass.cbWndExtra = sizeof(void*);  // the window's object
    windowClass.hInstance = CWindow::ModuleInstance();
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(info.backgroundColor + 1));
    windowClass.lpszClassName = info.name;
    if (!::RegisterClassExW(&windowClass)) return false;
    names_.emplace_back(info.name);
    return true;
  }

 private:
  ClassRegistry() = default;
  std::vector<std::wstring> names_;
};

// The object whose window is being created on this thread.
inline thread_local void* creatingObject = nullptr;

}  // namespace detail

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public TBase {
 public:
  CWindowImpl() = default;
  CWindowImpl(const CWindowImpl&) = delete;
  CWindowImpl& operator=(const CWindowImpl&) = delete;
  virtual ~CWindowImpl() = default;

  // The message map (BEGIN_MSG_MAP); true when the message was handled, with its result.
  virtual BOOL ProcessWindowMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result,
                                    DWORD mapId = 0) = 0;
  // After the window's last message (WM_NCDESTROY): the handle is already cleared.
  virtual void OnFinalMessage(HWND) {}
  virtual WNDPROC GetWindowProc() { return WindowProc; }

  HWND Create(HWND parent, const RECT& rect, const wchar_t* name = nullptr, DWORD style = 0, DWORD exStyle = 0,
              HMENU menuOrId = nullptr, void* param = nullptr) {
    const CWndClassInfo& info = T::GetWndClassInfo();
    if (!detail::ClassRegistry::Instance().Register(info, GetWindowProc())) return nullptr;
    void* outer = detail::creatingObject;
    detail::creatingObject = static_cast<CWindowImpl*>(this);
    HWND window = TBase::Create(info.name, parent, rect, name, TWinTraits::GetWndStyle(style),
                                TWinTraits::GetWndExStyle(exStyle), menuOrId, param);
    detail::creatingObject = outer;
    return window;
  }

  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    return ::DefWindowProcW(this->m_hWnd, msg, wParam, lParam);
  }

  static LRESULT CALLBACK WindowProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CWindowImpl*>(::GetWindowLongPtrW(window, 0));
    if (!self && msg == WM_NCCREATE && detail::creatingObject) {
      self = static_cast<CWindowImpl*>(detail::creatingObject);
      detail::creatingObject = nullptr;
      self->m_hWnd = window;
      ::SetWindowLongPtrW(window, 0, reinterpret_cast<LONG_PTR>(self));
    }
    if (!self) return ::DefWindowProcW(window, msg, wParam, lParam);
    LRESULT result = 0;
    BOOL handled = FALSE;
    try {
      handled = self->ProcessWindowMessage(window, msg, wParam, lParam, result, 0);
    } catch (...) {
      handled = FALSE;
    }
    if (!handled) result = ::DefWindowProcW(window, msg, wParam, lParam);
    if (msg == WM_NCDESTROY) {
      ::SetWindowLongPtrW(window, 0, 0);
      self->m_hWnd = nullptr;
      try {
        self->OnFinalMessage(window);
      } catch (...) {
      }
    }
    return result;
  }
};

}  // namespace ATL

#define DECLARE_WND_CLASS_EX(className, classStyle, background)          \
  static ::ATL::CWndClassInfo& GetWndClassInfo() {                       \
    static ::ATL::CWndClassInfo info{className, classStyle, background}; \
    return info;                                                         \
  }

#define BEGIN_MSG_MAP(cls)                                                                            \
  BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,     \
                            DWORD dwMsgMapID = 0) override {                                          \
    (void)hWnd;                                                                                       \
    (void)dwMsgMapID;                                                                                 \
    BOOL bHandled = TRUE;

// Handler: LRESULT Handler(UINT msg, WPARAM, LPARAM, BOOL& handled); clearing handled passes
// the message on.
#define MESSAGE_HANDLER(msg, handler)                      \
  if (uMsg == (msg)) {                                     \
    bHandled = TRUE;                                       \
    lResult = handler(uMsg, wParam, lParam, bHandled);     \
    if (bHandled) return TRUE;                             \
  }

#define END_MSG_MAP() \
  return FALSE;       \
  }
