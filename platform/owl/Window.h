#pragma once
// TWindow: the object behind a window. The layer finds the object of a window through one map
// from window handles to objects; every window it creates or subclasses goes through one
// window procedure that looks the object up and hands it the message, which the object
// routes through its response table (unhandled messages go to the window's default
// processing: the window class's own procedure, or DefWindowProc).
//
// Objects form a tree that mirrors the windows: a window object is owned by its parent
// object, and deleting an object deletes its children (their windows go with the parent's
// window anyway). Children constructed before their parent's window exists are created with
// it, in the parent's SetupWindow; controls constructed over a dialog item by id are bound to
// that item when the dialog sets up.
//
// An alias object stands for a window that the layer did not create (the host's frame, an
// existing control): it subclasses the window while it lives, never destroys it, and is
// deleted by whoever made it. An alias over a window that already has an object chains in
// front of it: the alias sees the messages first, and what it leaves goes on to the object.
//
// Owner drawing: WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM and WM_DELETEITEM of a control
// that the window's own table does not take are passed to the control's object (found by
// the control's window, else by the control id among the child objects: the first
// WM_MEASUREITEM comes while the control is being created, before its object is bound).
//
// Deleting an object whose window still exists destroys the window from TWindow's destructor,
// when the derived parts are already gone: a class whose CleanupWindow must run is destroyed
// (Destroy) before it is deleted. Children are cleaned up with their own CleanupWindow either
// way.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/owl/CommandEnabler.h"
#include "platform/owl/DC.h"
#include "platform/owl/Dispatch.h"
#include "platform/owl/EventHandler.h"
#include "platform/owl/Geometry.h"
#include "platform/owl/Module.h"

namespace OWL {

class TApplication;

// The window flags. The low byte is the flag byte that a holder of a window object reads.
enum TWindowFlag : uint16_t {
  // The holder of the object deletes it when it lets the window go (the view binding's
  // detach); the layer itself never reads this flag.
  wfDeleteOnDetach = 0x0001,
  wfAlias = 0x0002,            // stands for a window the layer did not create
  wfAutoCreate = 0x0004,       // created with its parent (set for every child)
  wfFromResource = 0x0008,     // bound by id to an item of its parent's dialog template
  wfFullyCreated = 0x0010,     // SetupWindow has run; cleared when CleanupWindow runs
  wfPredefinedClass = 0x0020,  // a system window class, subclassed after creation
  wfDeleteOnClose = 0x0800,    // CloseWindow deletes the object after destroying the window
};

// What CreateWindowEx is given. Kept when the window does not exist yet, so that moves and
// style changes made before creation take effect with it.
struct TWindowAttr {
  DWORD Style;
  DWORD ExStyle;
  int X, Y, W, H;
  int Id;       // the child id (menu handle parameter) of a child window
  LPVOID Param;  // the creation parameter
};

class TWindow : public TEventHandler {
 public:
  // A window of the layer's own class. A child (with a parent) takes WS_CHILD | WS_VISIBLE
  // and is created with its parent; a window without one is an overlapped window. Without a
  // module the window uses its parent's, or the application's.
  TWindow(TWindow* parent, const wchar_t* title = nullptr, TModule* module = nullptr);
  // An alias of an existing window (see above). Its parent object is the object of the
  // window's parent, when there is one. A window of another thread is only looked up, not
  // subclassed: its messages do not reach the alias.
  explicit TWindow(HWND handle, TModule* module = nullptr);
  ~TWindow() override;

  // Creates the window (it then sets itself up, and with it its children). True when the
  // window exists afterwards; false when the parent has no window or creation failed. What
  // the set-up throws comes out of Create.
  virtual bool Create();
  // Destroys the window (not an alias's); the object stays. The value is for dialogs.
  virtual void Destroy(int retVal = 0);
  // Whether the window may close: the consent of every child. Derived windows add checks.
  virtual bool CanClose();
  // Closes on consent: Destroy, then delete the object when wfDeleteOnClose is set.
  virtual void CloseWindow(int retVal = 0);

  // Runs once the window exists (inside WM_CREATE for the layer's own windows, at
  // WM_INITDIALOG for dialogs, after creation or binding for controls): creates or binds the
  // children. Overrides call the base first, then do their own set-up.
  virtual void SetupWindow();
  // Runs when the window is being destroyed (at WM_DESTROY), before its children's.
  virtual void CleanupWindow();
  // Draws the window under WM_PAINT: dc is the paint context, erase the system's request to
  // erase the background, rect the area to paint.
  virtual void Paint(TDC& dc, bool erase, TRect& rect);
  // Sees a message before it is translated and dispatched: the layer's modal loops and the
  // host's message loop (TApplication::ProcessAppMsg) offer every message to its window and
  // then to the window's parents. True when the message was handled and must not be
  // dispatched.
  virtual bool PreProcessMsg(MSG& msg);
  // Idle-time work (command enabling, see TCommandEnabler); the base passes the call to the
  // children. True when the window wants more idle calls.
  virtual bool IdleAction(long idleCount);

  // The window class: its name, how it is filled in, and its registration in the module
  // (once per name: a class that fills it in differently gives it a name of its own).
  virtual const wchar_t* GetClassName();
  virtual void GetWindowClass(WNDCLASSEXW& windowClass);
  virtual bool Register();

  // WM_COMMAND: a control's notification goes to the control's object (EV_NOTIFY_AT_CHILD),
  // then to this window's table (EV_CHILD_NOTIFY); a command (and a button's click not
  // otherwise taken) goes to EV_COMMAND of this window and then of its parents, up to the
  // first window that is not a child window.
  virtual LRESULT EvCommand(UINT id, HWND control, UINT notifyCode);
  // WM_NOTIFY: EV_NOTIFY entries of this window.
  virtual LRESULT EvNotify(UINT id, NMHDR& info);
  // A command-enable request (CommandEnableMessage): see RouteCommandEnable.
  virtual void EvCommandEnable(TCommandEnabler& enabler);
  // Finds the answer for the enabler: EV_COMMAND_ENABLE of this window or its parents (as
  // far as commands climb), else EV_COMMAND there (enabled), else nobody (not handled).
  void RouteCommandEnable(TCommandEnabler& enabler);

  HWND GetHandle() const { return handle_; }
  operator HWND() const { return handle_; }
  bool IsWindow() const { return handle_ && ::IsWindow(handle_); }
  TWindow* GetParentO() const { return parent_; }
  HWND GetParentH() const { return handle_ ? ::GetParent(handle_) : nullptr; }
  TModule* GetModule() const { return module_; }
  TApplication* GetApplication() const;
  int GetId() const { return Attr.Id; }
  const wchar_t* GetCaption() const { return title_.c_str(); }
  void SetCaption(const wchar_t* title);

  bool IsFlagSet(uint16_t mask) const { return (flags_ & mask) != 0; }
  void SetFlag(uint16_t mask) { flags_ = static_cast<uint16_t>(flags_ | mask); }
  void ClearFlag(uint16_t mask) { flags_ = static_cast<uint16_t>(flags_ & ~mask); }
  uint16_t GetFlags() const { return flags_; }
  void EnableAutoCreate() { SetFlag(wfAutoCreate); }
  void DisableAutoCreate() { ClearFlag(wfAutoCreate); }

  // The child objects, in order of construction.
  const std::vector<TWindow*>& GetChildren() const { return children_; }
  TWindow* ChildWithId(int id) const;

  // Dispatches a message to this object as if it had come through the window procedure.
  LRESULT HandleMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  // The default processing of the message being handled (outside a handler: nothing, 0).
  LRESULT DefaultProcessing();
  LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  bool PostMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;

  // A message box owned by this window, through the layer's message-box function.
  int MessageBox(const wchar_t* text, const wchar_t* caption = nullptr, UINT type = MB_OK) const;
  // WM_COMMAND (id, code, control) to the parent window, as a control notifies its parent.
  void SendNotification(int id, int notifyCode, HWND control) const;

  // Asks the system for one WM_MOUSELEAVE when the pointer leaves the window (the record
  // passed with its real size on each target); whether the request was taken.
  bool TrackMouseLeave() const;

  // Window timers: WM_TIMER with the id arrives at EvTimer.
  UINT_PTR SetTimer(UINT_PTR timerId, UINT milliseconds);
  bool KillTimer(UINT_PTR timerId);

  // Thin calls on the window. Position and size also go into Attr, so that they hold for a
  // window created later.
  bool ShowWindow(int command);
  bool MoveWindow(int x, int y, int width, int height, bool repaint = false);
  bool MoveWindow(const TRect& rect, bool repaint = false);
  bool SetWindowPos(HWND insertAfter, const TRect& rect, UINT flags);
  TRect GetClientRect() const;
  TRect GetWindowRect() const;  // screen coordinates
  void Invalidate(bool erase = true) const;
  void InvalidateRect(const TRect& rect, bool erase = true) const;
  bool UpdateWindow() const { return handle_ && ::UpdateWindow(handle_); }
  // Moves the pixels of the scroll area (the client area when null) by dx, dy inside the clip
  // area; flags are ScrollWindowEx's (SW_INVALIDATE, SW_ERASE, SW_SCROLLCHILDREN).
  int ScrollWindowEx(int dx, int dy, const TRect* scroll, const TRect* clip, UINT flags) const {
    return handle_ ? ::ScrollWindowEx(handle_, dx, dy, scroll, clip, nullptr, nullptr, flags) : ERROR;
  }
  bool EnableWindow(bool enable) const { return handle_ && ::EnableWindow(handle_, enable); }
  bool IsWindowEnabled() const { return handle_ && ::IsWindowEnabled(handle_); }
  bool IsWindowVisible() const { return handle_ && ::IsWindowVisible(handle_); }
  bool IsZoomed() const { return handle_ && ::IsZoomed(handle_); }
  bool IsIconic() const { return handle_ && ::IsIconic(handle_); }
  void SetWindowText(const wchar_t* text);  // also the caption
  std::wstring GetWindowText() const;
  int GetWindowTextLength() const { return handle_ ? ::GetWindowTextLengthW(handle_) : 0; }
  HWND GetDlgItem(int childId) const { return handle_ ? ::GetDlgItem(handle_, childId) : nullptr; }
  LRESULT SendDlgItemMessage(int childId, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;
  HWND SetFocus() const { return ::SetFocus(handle_); }
  HWND SetCapture() const { return ::SetCapture(handle_); }
  // Stores the window's cursor (a null module: a system cursor IDC_*; a null id clears it)
  // and shows it at once while the pointer is over the client area or the window has the
  // capture. The window's WM_SETCURSOR answers with it over its client area.
  bool SetCursor(TModule* module, TResId cursor);
  HCURSOR GetStoredCursor() const { return cursor_; }
  void ClientToScreen(TPoint& point) const { ::ClientToScreen(handle_, &point); }
  void ScreenToClient(TPoint& point) const { ::ScreenToClient(handle_, &point); }
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  void SetStyle(DWORD style);
  void SetExStyle(DWORD exStyle);
  // Removes, then adds style bits; with swpFlags also applies them (SetWindowPos).
  void ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  void ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  HFONT GetWindowFont() const;
  void SetWindowFont(HFONT font, bool redraw) const;

  // The default handlers: each passes its message to the default processing, except where
  // said. Derived handlers call them for "the default handling first".
  void EvSize(UINT sizeType, const TSize& size);
  void EvMove(const TPoint& clientOrigin);
  void EvPaint();  // a TPaintDC and Paint; an alias's window paints itself (so do controls)
  bool EvEraseBkgnd(HDC dc);
  void EvTimer(UINT timerId);
  // Scroll messages from a scroll-bar control go to the control's object (its EvHScroll
  // or EvVScroll entry); the window's own scroll bars get the default processing.
  void EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);
  void EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar);
  void EvMouseMove(UINT modKeys, const TPoint& point);
  void EvLButtonDown(UINT modKeys, const TPoint& point);
  void EvLButtonUp(UINT modKeys, const TPoint& point);
  void EvLButtonDblClk(UINT modKeys, const TPoint& point);
  void EvRButtonDown(UINT modKeys, const TPoint& point);
  void EvRButtonUp(UINT modKeys, const TPoint& point);
  void EvMButtonDown(UINT modKeys, const TPoint& point);
  void EvCancelMode();
  void EvEnable(bool enabled);
  void EvThemeChanged();
  void EvSysColorChange();
  void EvInitMenuPopup(HMENU popup, UINT index, bool systemMenu);
  bool EvMouseWheel(UINT modKeys, int zDelta, const TPoint& screenPoint);
  void EvMouseLeave();
  UINT EvNCHitTest(const TPoint& screenPoint);
  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg);
  void EvContextMenu(HWND window, int x, int y);
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags);
  void EvKeyUp(UINT key, UINT repeatCount, UINT flags);
  void EvChar(UINT key, UINT repeatCount, UINT flags);
  void EvSetFocus(HWND lostFocus);
  void EvKillFocus(HWND getsFocus);
  UINT EvGetDlgCode(const MSG* msg);
  void EvWindowPosChanged(const WINDOWPOS& windowPos);
  void EvClose();  // CloseWindow
  void EvDestroy();

  // Follows the window: moves made through the object and every WM_WINDOWPOSCHANGED (taken in
  // before the window's own handler runs) update the position and size.
  TWindowAttr Attr;

 protected:
  // Binds the object to an existing window: subclasses it, records it in the map and reads
  // its text, style, id and position. Create overrides that obtain their window elsewhere
  // use it, then mark the object (wfAlias, wfFullyCreated) as they need.
  bool AttachHandle(HWND handle);
  // The whole dispatch of one message (the window procedure calls it).
  LRESULT ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  // Binds and subclasses a window whose first messages went to another procedure (dialogs).
  void BindSubclassed(HWND handle);
  // SetupWindow, then the object counts as fully created.
  void PerformSetup();
  // Passes an owner-draw message of a control to the control's object (see above); false
  // when the message is not for a control object (menus, controls without one).
  bool ForwardOwnerDraw(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

 private:
  friend LRESULT CALLBACK StandardWindowProc(HWND, UINT, WPARAM, LPARAM);
  friend bool RunIdleActions(long idleCount);
  class TDispatchFrame;

  void Bind(HWND handle);
  void Unbind();
  void ReadWindowState();
  void CreateChildren();
  void PerformCleanup();
  void AddChild(TWindow* child) { children_.push_back(child); }
  void RemoveChild(TWindow* child);
  LRESULT DispatchOrDefault(UINT msg, WPARAM wParam, LPARAM lParam);
  LRESULT CallDefault(UINT msg, WPARAM wParam, LPARAM lParam);
  void ApplyStyleChange(UINT swpFlags) const;
  void DispatchScroll(UINT msg, UINT scrollCode, UINT thumbPos, HWND scrollBar);
  // Finds the event in this window's table or its parents', as far as commands climb.
  bool FindInCommandChain(TEventInfo& info);
  bool IsTopLevel() const;

  HWND handle_ = nullptr;
  HCURSOR cursor_ = nullptr;
  TWindow* parent_;
  TModule* module_;
  std::wstring title_;
  uint16_t flags_ = 0;
  std::vector<TWindow*> children_;
  // The default processing: the object bound before this one to the same window (an alias
  // chained in front of it), else the window procedure that was there before the layer's
  // (null: DefWindowProc).
  TWindow* next_ = nullptr;
  WNDPROC defaultProc_ = nullptr;
  bool subclassed_ = false;

  DECLARE_RESPONSE_TABLE(TWindow);
};

// Every message box of the layer goes through one function: MessageBoxW unless a module
// installs its own (SetLayerMessageBox returns the one before; null restores MessageBoxW).
using TLayerMessageBox = int (*)(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);
TLayerMessageBox SetLayerMessageBox(TLayerMessageBox function);
int ShowLayerMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags);

// The object of a window (the front one when aliases are chained); null when none.
TWindow* GetWindowPtr(HWND handle);

// Offers the message to PreProcessMsg of its window and then of the window's parents, as
// far as windows of this thread go. Windows of another copy of the layer (another binary in
// the process) answer through the same registered message, so one call serves them all.
bool PreProcessWindowMessage(MSG& msg);

// Runs IdleAction on every tree of window objects (each object without a parent object).
bool RunIdleActions(long idleCount);

// The registered message "OWL.RunIdle" (wParam: the host's idle pass, lParam: the idle
// count): any window of this copy of the layer answers it with RunIdleActions of the copy,
// nonzero when more idle work is wanted. A host that does not link the layer sends it to
// the module's windows when its queue is empty; a copy runs a pass (nonzero wParam) once,
// however many of its windows hear it.
UINT IdleMessage();

// The registered message that carries a command-enable request (lParam: TCommandEnabler*).
UINT CommandEnableMessage();

// Deferred deletion: the deleter runs when the outermost window procedure of the layer on
// this thread returns (at once when no message is being dispatched), so an object can be
// handed over for deletion from inside one of its own handlers.
void DeleteAfterDispatch(std::function<void()> deleter);
template <class T>
void DeleteAfterDispatch(T* object) {
  if (object) DeleteAfterDispatch(std::function<void()>([object] { delete object; }));
}

// An exception thrown by a handler does not cross the window procedure: the first one is
// kept, and ResumeThrow throws it again (the layer's loops call it after each dispatch).
void ResumeThrow();
// Keeps the exception being handled for ResumeThrow (for other callbacks of the system).
void SuspendThrow();

}  // namespace OWL
