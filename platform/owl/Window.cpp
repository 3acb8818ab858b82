/*
 * Connects Win32 windows to C++ objects and routes their messages. StandardWindowProc looks up the
 * front object for a handle and calls ReceiveMessage, which treats some messages itself and sends
 * the rest through the response table; unhandled ones fall to CallDefault, which goes down the
 * chain of objects on that window and ends at the earlier window procedure or DefWindowProc.
 * Objects enter the shared map in Bind and leave it in Unbind, normally at WM_NCDESTROY.
 * Thread-local state tracks the window being created, the messages in progress and the deletions
 * that wait for the outermost window procedure to return.
 */
#include "platform/owl/Window.h"

#include <algorithm>

#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/owl/Application.h"
#include "platform/owl/Control.h"

namespace OWL {

namespace {

// The one map from window handles to their (front) objects. Never destroyed, so that window
// objects that outlive static destruction still find it.
std::unordered_map<HWND, TWindow*>& WindowMap() {
  static auto* map = new std::unordered_map<HWND, TWindow*>;
  return *map;
}

// The object whose window CreateWindowEx is making: it is bound at the window's first
// message, before CreateWindowEx returns.
thread_local TWindow* creatingWindow = nullptr;

// Where a subclassed window keeps the procedure it had before, for messages that arrive
// when no object is bound any more.
const wchar_t originalProcProperty[] = L"OWL.OriginalWindowProc";

// Null while nothing is kept: SuspendThrow fills it only when it is empty, and ResumeThrow empties
// it.
std::exception_ptr pendingException;

// Registering the same string gives the same id to other copies of the layer, so their windows
// understand the message too.
UINT PreProcessMessageId() {
  static const UINT id = ::RegisterWindowMessageW(L"OWL.PreProcessMsg");
  return id;
}

// The idle pass this copy of the layer ran last (IdleMessage): a host sends one pass to
// several windows of a copy, which runs it once.
WPARAM lastIdlePass = 0;

}  // namespace

// One message being dispatched to one object: what DefaultProcessing passes on. The frames
// live on the stack and link to the one below, so nothing is written into an object after
// its handler returned (a handler may delete its own object).
class TWindow::TDispatchFrame {
 public:
  // below_ takes the old top_ in the initialiser list, before the body makes this frame the top.
  // Frames are stack objects, so they unwind in reverse order, also when a handler throws.
  TDispatchFrame(const TWindow* window, UINT msg, WPARAM wParam, LPARAM lParam)
      : window_(window), msg_(msg), wParam_(wParam), lParam_(lParam), below_(top_) {
    top_ = this;
  }
  TDispatchFrame(const TDispatchFrame&) = delete;
  TDispatchFrame& operator=(const TDispatchFrame&) = delete;
  ~TDispatchFrame() { top_ = below_; }

  // Searches from the innermost frame, so when messages nest on one object the latest one is
  // found. It compares addresses only and does not touch the window objects.
  static const TDispatchFrame* Find(const TWindow* window) {
    for (const TDispatchFrame* frame = top_; frame; frame = frame->below_)
      if (frame->window_ == window) return frame;
    return nullptr;
  }

  const TWindow* window_;
  UINT msg_;
  WPARAM wParam_;
  LPARAM lParam_;

 private:
  TDispatchFrame* below_;
  static thread_local TDispatchFrame* top_;
};

// One stack per thread, because a window's messages are handled on the thread that created it.
thread_local TWindow::TDispatchFrame* TWindow::TDispatchFrame::top_ = nullptr;

namespace {

// Plain pointers: a thread_local with a destructor would keep the module that holds this
// code loaded until the thread ends. The list lives only while deletions wait.
using Deletions = std::vector<std::function<void()>>;
// Window procedures of the layer now on this thread's stack; 0 means that a deletion can run at
// once.
thread_local int dispatchDepth = 0;
thread_local Deletions* deferredDeletions = nullptr;

// Counts the layer's window procedures on the stack; the outermost one runs the deletions
// handed over meanwhile (those may dispatch again, and hand over more).
class DispatchDepth {
 public:
  DispatchDepth() { ++dispatchDepth; }
  DispatchDepth(const DispatchDepth&) = delete;
  DispatchDepth& operator=(const DispatchDepth&) = delete;
  // The list is detached before it runs, so a deleter that hands over more starts a new list
  // instead of growing the vector being walked. The depth is already 0 here: a direct
  // DeleteAfterDispatch from a deleter runs at once, while one made inside a message that the
  // deleter causes waits for that message's own outermost exit.
  ~DispatchDepth() {
    if (--dispatchDepth > 0) return;
    while (deferredDeletions) {
      std::unique_ptr<Deletions> due(std::exchange(deferredDeletions, nullptr));
      for (std::function<void()>& deleter : *due) deleter();
    }
  }
};

}  // namespace

void DeleteAfterDispatch(std::function<void()> deleter) {
  if (dispatchDepth == 0) {
    deleter();
    return;
  }
  if (!deferredDeletions) deferredDeletions = new Deletions;
  deferredDeletions->push_back(std::move(deleter));
}

// Finds the object, answers the layer's registered messages, and gives everything else to
// ReceiveMessage. The depth counter is declared first so that deferred deletions run after all
// other work in this call, on each return path.
LRESULT CALLBACK StandardWindowProc(HWND handle, UINT msg, WPARAM wParam, LPARAM lParam) {
  DispatchDepth depth;
  TWindow* window = GetWindowPtr(handle);
  // The first message of a window being created has no map entry yet, so the object announced by
  // Create is bound now. Clearing creatingWindow at once keeps windows that its handlers create
  // from being taken for this one.
  if (!window && creatingWindow && !creatingWindow->handle_) {
    window = std::exchange(creatingWindow, nullptr);
    window->Bind(handle);
  }
  if (!window) {
    // Reached for instance after the objects have let go while another subclasser still calls this
    // procedure: the property names the procedure to continue with.
    auto original = reinterpret_cast<WNDPROC>(::GetPropW(handle, originalProcProperty));
    return original ? ::CallWindowProcW(original, handle, msg, wParam, lParam)
                    : ::DefWindowProcW(handle, msg, wParam, lParam);
  }
  try {
    if (msg == PreProcessMessageId()) {
      MSG& queued = *reinterpret_cast<MSG*>(lParam);
      // Objects chained on the same window are asked from front to back, and the first that
      // handles the message ends the search.
      for (TWindow* object = window; object; object = object->next_)
        if (object->PreProcessMsg(queued)) return TRUE;
      return FALSE;
    }
    if (msg == IdleMessage()) {
      // If pass 7 is sent to three windows, the first runs the idle actions and the other two
      // return FALSE. A pass of 0 is not compared, so it runs each time.
      if (wParam != 0 && wParam == lastIdlePass) return FALSE;
      lastIdlePass = wParam;
      return RunIdleActions(static_cast<long>(lParam)) ? TRUE : FALSE;
    }
    return window->ReceiveMessage(msg, wParam, lParam);
  } catch (...) {
    // A C++ exception must not unwind through the system code that called this procedure. For
    // WM_CREATE the 0 returned below lets creation go on, and Create throws the kept exception
    // afterwards.
    SuspendThrow();
    return 0;
  }
}

// A null or unknown handle gives null. With chained objects the result is the one bound last.
TWindow* GetWindowPtr(HWND handle) {
  if (!handle) return nullptr;
  auto& map = WindowMap();
  auto found = map.find(handle);
  return found == map.end() ? nullptr : found->second;
}

bool PreProcessWindowMessage(MSG& msg) {
  HWND desktop = ::GetDesktopWindow();
  DWORD thread = ::GetCurrentThreadId();
  // GA_PARENT leads from a top-level window to the desktop, not to its owner, so the climb ends at
  // the top-level window. A message without a window skips the loop and returns false.
  for (HWND window = msg.hwnd; window && window != desktop; window = ::GetAncestor(window, GA_PARENT)) {
    // Sending to a window of another thread would wait for that thread, so the climb stops there.
    if (::GetWindowThreadProcessId(window, nullptr) != thread) break;
    if (::SendMessageW(window, PreProcessMessageId(), 0, reinterpret_cast<LPARAM>(&msg))) return true;
  }
  return false;
}

bool RunIdleActions(long idleCount) {
  // The handles are copied because idle work may create or destroy windows and so change the map.
  // Each one is looked up again below, and a window that has gone yields null.
  std::vector<HWND> roots;
  for (const auto& [handle, window] : WindowMap()) roots.push_back(handle);
  bool more = false;
  // Only objects without a parent are called here; IdleAction passes the call down to the
  // children. The call stands left of || so that an earlier true does not skip it.
  for (HWND handle : roots)
    for (TWindow* window = GetWindowPtr(handle); window; window = window->next_)
      if (!window->GetParentO()) more = window->IdleAction(idleCount) || more;
  return more;
}

UINT IdleMessage() {
  static const UINT id = ::RegisterWindowMessageW(L"OWL.RunIdle");
  return id;
}

UINT CommandEnableMessage() {
  static const UINT id = ::RegisterWindowMessageW(L"OWL.CommandEnable");
  return id;
}

// Call it inside a catch block, where current_exception has something to return. Later exceptions
// are dropped until ResumeThrow has thrown the first.
void SuspendThrow() {
  if (!pendingException) pendingException = std::current_exception();
}

void ResumeThrow() {
  // The exchange empties the slot before the throw, so one exception comes out once.
  if (std::exception_ptr exception = std::exchange(pendingException, nullptr)) std::rethrow_exception(exception);
}

TWindow::TWindow(TWindow* parent, const wchar_t* title, TModule* module)
    : Attr{}, parent_(parent), module_(module ? module : parent ? parent->module_ : GetApplicationObject()),
      title_(title ? title : L"") {
  // A child joins its parent's list here, and wfAutoCreate lets the parent's CreateChildren make
  // its window later. No window exists yet in either branch.
  if (parent_) {
    Attr.Style = WS_CHILD | WS_VISIBLE;
    SetFlag(wfAutoCreate);
    parent_->AddChild(this);
  } else {
    Attr.Style = WS_OVERLAPPEDWINDOW;
    Attr.X = Attr.Y = Attr.W = Attr.H = CW_USEDEFAULT;
  }
}

// The initialiser of module_ reads parent_, so parent_ must stay declared before module_ in the
// class. Only a WS_CHILD window gets a parent object; for other windows GetParent could return an
// owner.
TWindow::TWindow(HWND handle, TModule* module)
    : Attr{},
      parent_(handle && (::GetWindowLongW(handle, GWL_STYLE) & WS_CHILD) ? GetWindowPtr(::GetParent(handle)) : nullptr),
      module_(module ? module : parent_ ? parent_->module_ : GetApplicationObject()) {
  // Set before the handle is attached, because messages can reach the object from the moment it is
  // bound, and EvPaint and EvClose ask for this flag.
  SetFlag(wfAlias);
  if (parent_) parent_->AddChild(this);
  // SetupWindow does not run for an alias, but the flag must be set for PerformCleanup to call
  // CleanupWindow at WM_DESTROY.
  if (AttachHandle(handle)) SetFlag(wfFullyCreated);
}

TWindow::~TWindow() {
  // Destroying the window normally brings WM_NCDESTROY, which unbinds the object and clears
  // handle_. The children are deleted after that, when their windows have gone with this one.
  if (handle_ && !IsFlagSet(wfAlias)) TWindow::Destroy();
  if (handle_) Unbind();  // an alias lets go of its window
  while (!children_.empty()) delete children_.back();
  // This also ends the loop above in the parent's destructor: each deleted child takes itself out
  // of children_, so back() moves on.
  if (parent_) parent_->RemoveChild(this);
}

// The base table takes only these messages. The other Ev handlers below run when a derived table
// or handler uses them, and WM_COMMAND and WM_NOTIFY are missing because ReceiveMessage routes
// them itself.
DEFINE_RESPONSE_TABLE1(TWindow, TEventHandler)
  EV_WM_PAINT,
  EV_WM_SETCURSOR,
  EV_WM_HSCROLL,
  EV_WM_VSCROLL,
  EV_WM_CLOSE,
END_RESPONSE_TABLE;

TApplication* TWindow::GetApplication() const { return GetApplicationObject(); }

// Takes one of three ways: binds an existing dialog item, creates a window of the layer's class
// that binds itself at its first message, or creates a system control and binds it afterwards. An
// object that already has a window returns true unchanged.
bool TWindow::Create() {
  if (handle_) return true;
  if (IsFlagSet(wfFromResource)) {
    // A missing parent, a parent without a window or an unknown id all give a null handle, which
    // AttachHandle refuses.
    if (!AttachHandle(parent_ ? parent_->GetDlgItem(Attr.Id) : nullptr)) return false;
    PerformSetup();
    return true;
  }
  HWND parentHandle = nullptr;
  if (parent_) {
    if (!parent_->handle_) return false;
    parentHandle = parent_->handle_;
  }
  if (!Register()) return false;
  bool ownClass = !IsFlagSet(wfPredefinedClass);
  // CreateWindowEx reads this parameter as the child id for a WS_CHILD window and as a menu handle
  // otherwise, so the id is passed only for children.
  HMENU childId = (Attr.Style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<INT_PTR>(Attr.Id)) : nullptr;
  // Saved and put back around the call. If creation fails before the first message, this object
  // must not stay announced, or the next unbound window to reach StandardWindowProc would be bound
  // to it.
  TWindow* outerCreation = creatingWindow;
  // Windows of a predefined class start with the system's procedure, so StandardWindowProc does
  // not see their first messages and the object is attached after creation instead.
  if (ownClass) creatingWindow = this;
  HWND handle = ::CreateWindowExW(Attr.ExStyle, GetClassName(), title_.c_str(), Attr.Style, Attr.X, Attr.Y,
                                  Attr.W, Attr.H, parentHandle, childId, module_->GetHandle(), Attr.Param);
  creatingWindow = outerCreation;
  if (handle && !ownClass) {
    AttachHandle(handle);
    PerformSetup();
  }
  ResumeThrow();  // what the set-up threw inside the window procedure
  // Both are tested because the window may have been destroyed during set-up: CreateWindowEx can
  // return a handle while WM_NCDESTROY has already cleared handle_.
  return handle && handle_;
}

// handle_ is not cleared here but by the WM_NCDESTROY that DestroyWindow sends. The value is
// unused in this base version.
void TWindow::Destroy(int) {
  if (handle_ && !IsFlagSet(wfAlias)) ::DestroyWindow(handle_);
}

// Stops at the first child that refuses, so later children are not asked.
bool TWindow::CanClose() {
  for (TWindow* child : children_)
    if (!child->CanClose()) return false;
  return true;
}

// With wfDeleteOnClose the object must come from new, and the caller must not touch it after
// consent was given.
void TWindow::CloseWindow(int retVal) {
  if (!CanClose()) return;
  Destroy(retVal);
  if (IsFlagSet(wfDeleteOnClose)) delete this;
}

void TWindow::SetupWindow() { CreateChildren(); }

void TWindow::CleanupWindow() {}

void TWindow::Paint(TDC&, bool, TRect&) {}

bool TWindow::PreProcessMsg(MSG&) { return false; }

bool TWindow::IdleAction(long idleCount) {
  bool more = false;
  // Walks a copy, since idle work may construct further children and the vector could reallocate.
  // New children get their turn in the next call.
  std::vector<TWindow*> children = children_;
  for (TWindow* child : children) more = child->IdleAction(idleCount) || more;
  return more;
}

const wchar_t* TWindow::GetClassName() { return L"OwlWindow"; }

void TWindow::GetWindowClass(WNDCLASSEXW& windowClass) {
  windowClass = WNDCLASSEXW{};
  windowClass.cbSize = sizeof windowClass;
  // Without CS_DBLCLKS the system sends no double-click messages to the window.
  windowClass.style = CS_DBLCLKS;
  windowClass.lpfnWndProc = StandardWindowProc;
  windowClass.hInstance = module_->GetHandle();
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  // The class brush may be a system colour index plus 1 in place of a real brush.
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  windowClass.lpszClassName = GetClassName();
}

bool TWindow::Register() {
  if (IsFlagSet(wfPredefinedClass)) return true;
  const wchar_t* className = GetClassName();
  WNDCLASSEXW existing{};
  existing.cbSize = sizeof existing;
  // A name already registered is accepted as it is, without comparing the rest of the definition;
  // GetWindowClass is not called then.
  if (::GetClassInfoExW(module_->GetHandle(), className, &existing)) return true;
  WNDCLASSEXW windowClass;
  GetWindowClass(windowClass);
  // Set again after the virtual call, so that the registered name is the one that Create passes to
  // CreateWindowEx.
  windowClass.lpszClassName = className;
  if (!::RegisterClassExW(&windowClass)) return false;
  module_->ClassRegistered(className);
  return true;
}

// Reads the live style while there is a window. A popup that has a parent object still counts as
// top-level.
bool TWindow::IsTopLevel() const { return !(GetStyle() & WS_CHILD); }

bool TWindow::FindInCommandChain(TEventInfo& info) {
  // The window is searched before the test for top-level. For a panel inside a frame both tables
  // are tried, but not that of the frame's own parent object.
  for (TWindow* window = this; window; window = window->IsTopLevel() ? nullptr : window->parent_)
    if (window->Find(info)) return true;
  return false;
}

// Tries the control's objects, then this window's notification entries, then the command entries
// up the parent chain. A control of null means a menu or an accelerator and goes straight to the
// commands.
LRESULT TWindow::EvCommand(UINT id, HWND control, UINT notifyCode) {
  WPARAM wParam = MAKEWPARAM(id, notifyCode);
  LPARAM lParam = reinterpret_cast<LPARAM>(control);
  if (control) {
    // The walk stops at this object, so a message that names the window itself as its control is
    // not treated as one from a child.
    for (TWindow* child = GetWindowPtr(control); child && child != this; child = child->next_) {
      TEventInfo atChild(TEventKind::ChildNotify, notifyCode);
      if (child->Find(atChild)) return atChild.Dispatch(wParam, lParam);
    }
    TEventInfo atParent(TEventKind::Notify, notifyCode, id);
    if (Find(atParent)) return atParent.Dispatch(wParam, lParam);
    // BN_CLICKED is 0 and goes on as a command. EN_CHANGE (0x0300), for example, stops here, so an
    // edit's notification cannot trigger a command with the same id.
    if (notifyCode != BN_CLICKED) return DefaultProcessing();
  }
  // The code is fixed at 0: menus send 0 and accelerators 1, and both must find the same entry.
  TEventInfo command(TEventKind::Command, 0, id);
  if (FindInCommandChain(command)) return command.Dispatch(wParam, lParam);
  return DefaultProcessing();
}

LRESULT TWindow::EvNotify(UINT id, NMHDR& info) {
  TEventInfo notify(TEventKind::NmNotify, info.code, id);
  if (Find(notify)) return notify.Dispatch(id, reinterpret_cast<LPARAM>(&info));
  return DefaultProcessing();
}

void TWindow::EvCommandEnable(TCommandEnabler& enabler) { RouteCommandEnable(enabler); }

// An explicit enable handler anywhere in the chain wins over a plain command entry, even if the
// command entry sits nearer. When neither is found, the enabler is left untouched.
void TWindow::RouteCommandEnable(TCommandEnabler& enabler) {
  TEventInfo enable(TEventKind::CommandEnable, 0, enabler.GetId());
  if (FindInCommandChain(enable)) {
    enable.Dispatch(0, reinterpret_cast<LPARAM>(&enabler));
    return;
  }
  TEventInfo command(TEventKind::Command, 0, enabler.GetId());
  if (FindInCommandChain(command)) enabler.Enable(true);
}

void TWindow::SetCaption(const wchar_t* title) {
  title_ = title ? title : L"";
  if (handle_) ::SetWindowTextW(handle_, title_.c_str());
}

TWindow* TWindow::ChildWithId(int id) const {
  for (TWindow* child : children_)
    if (child->Attr.Id == id) return child;
  return nullptr;
}

// Only takes the pointer out and does not delete the object. A child that is not in the list
// changes nothing.
void TWindow::RemoveChild(TWindow* child) {
  for (auto it = children_.begin(); it != children_.end(); ++it) {
    if (*it == child) {
      children_.erase(it);
      return;
    }
  }
}

void TWindow::CreateChildren() {
  std::vector<TWindow*> children = children_;  // creation may add children
  // IsFlagSet is true when either of the two flags is set. Children that already have a window are
  // passed over, so a repeated call is harmless to them.
  for (TWindow* child : children)
    if (!child->handle_ && child->IsFlagSet(wfAutoCreate | wfFromResource)) child->Create();
}

void TWindow::PerformSetup() {
  SetupWindow();
  // Set after SetupWindow: if that throws, the flag stays clear and CleanupWindow will not run for
  // a set-up that did not finish.
  SetFlag(wfFullyCreated);
}

void TWindow::PerformCleanup() {
  if (!IsFlagSet(wfFullyCreated)) return;
  // Cleared before the call, so that a second request, or one made during CleanupWindow, does
  // nothing.
  ClearFlag(wfFullyCreated);
  CleanupWindow();
}

// With object A bound first and alias B second, the map points to B and B's next_ to A. The object
// must not be bound already.
void TWindow::Bind(HWND handle) {
  handle_ = handle;
  auto& map = WindowMap();
  auto found = map.find(handle);
  if (found != map.end()) {
    next_ = found->second;  // chain in front of the object bound before
    found->second = this;
  } else {
    map.emplace(handle, this);
  }
}

void TWindow::BindSubclassed(HWND handle) {
  Bind(handle);
  // An object chained in front needs no subclassing, as the window's messages already come through
  // the object behind it. A window of another thread is only entered in the map.
  if (next_ || ::GetWindowThreadProcessId(handle, nullptr) != ::GetCurrentThreadId()) return;
  auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(handle, GWLP_WNDPROC));
  // The window already uses the layer's procedure. Storing that as its own default would make
  // CallDefault call it again without end.
  if (current == StandardWindowProc) return;
  ::SetPropW(handle, originalProcProperty, reinterpret_cast<HANDLE>(current));
  ::SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(StandardWindowProc));
  // The object and the window property both hold the old procedure: CallDefault uses this copy,
  // and the property serves when no object is bound.
  defaultProc_ = current;
  subclassed_ = true;
}

// Takes the object out of the chain wherever it stands, then hands on or undoes the subclassing.
// The members are emptied first and the local copies used from there on.
void TWindow::Unbind() {
  HWND handle = std::exchange(handle_, nullptr);
  WNDPROC original = std::exchange(defaultProc_, nullptr);
  auto& map = WindowMap();
  auto found = map.find(handle);
  TWindow* inFront = nullptr;
  if (found != map.end()) {
    if (found->second == this) {
      if (next_)
        found->second = next_;
      else
        map.erase(found);
    } else {
      // Searches for the neighbour in front and links it past this object; it stays null when this
      // object is not in the chain.
      for (inFront = found->second; inFront && inFront->next_ != this; inFront = inFront->next_) {}
      if (inFront) inFront->next_ = next_;
    }
  }
  next_ = nullptr;
  if (!subclassed_) return;
  subclassed_ = false;
  // BindSubclassed subclasses only without a next_, so the subclassed object is the last of its
  // chain. If alias B stands before control A and A goes, B has no next_ left and must know the
  // old procedure itself.
  if (inFront && !inFront->next_) {
    // The object in front becomes the last of the chain and takes over the original procedure.
    inFront->defaultProc_ = original;
    inFront->subclassed_ = true;
    return;
  }
  // The old procedure is put back only while ours is still the installed one; otherwise the later
  // subclasser would be cut off.
  if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(handle, GWLP_WNDPROC)) == StandardWindowProc) {
    ::SetWindowLongPtrW(handle, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    ::RemovePropW(handle, originalProcProperty);
  }
  // Otherwise someone subclassed the window after us; the property lets our procedure pass
  // its messages on.
}

// Refuses a null handle and an object that already has a window. The state is read after binding
// because ReadWindowState works on handle_.
bool TWindow::AttachHandle(HWND handle) {
  if (!handle || handle_) return false;
  BindSubclassed(handle);
  ReadWindowState();
  return true;
}

void TWindow::ReadWindowState() {
  int length = ::GetWindowTextLengthW(handle_);
  title_.assign(static_cast<size_t>(length), L'\0');
  // The count passed includes the terminating null, which falls on the string's own terminator.
  if (length > 0) ::GetWindowTextW(handle_, title_.data(), length + 1);
  Attr.Style = static_cast<DWORD>(::GetWindowLongW(handle_, GWL_STYLE));
  Attr.ExStyle = static_cast<DWORD>(::GetWindowLongW(handle_, GWL_EXSTYLE));
  TRect rect;
  ::GetWindowRect(handle_, &rect);
  // Attr holds a child's place in its parent's client coordinates. A child at screen x 110 to 210
  // in a parent whose client area starts at 100 gets X 10 and W 100. Other windows keep screen
  // coordinates.
  if (Attr.Style & WS_CHILD) {
    Attr.Id = ::GetDlgCtrlID(handle_);
    ::MapWindowPoints(nullptr, ::GetParent(handle_), reinterpret_cast<POINT*>(&rect), 2);
  }
  Attr.X = rect.left;
  Attr.Y = rect.top;
  Attr.W = rect.Width();
  Attr.H = rect.Height();
}

// Starts at this object, so objects chained in front of it do not see the message.
LRESULT TWindow::HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return ReceiveMessage(msg, wParam, lParam); }

LRESULT TWindow::ReceiveMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Must exist before any handler runs: DefaultProcessing finds the message's original parameters
  // here.
  TDispatchFrame frame(this, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      LRESULT result = DispatchOrDefault(msg, wParam, lParam);
      // The handler for WM_CREATE runs first. A result of -1 makes CreateWindowEx fail, so no
      // children are made for that window.
      if (result != -1) PerformSetup();
      return result;
    }
    case WM_COMMAND:
      return EvCommand(LOWORD(wParam), reinterpret_cast<HWND>(lParam), HIWORD(wParam));
    case WM_NOTIFY:
      return EvNotify(static_cast<UINT>(wParam), *reinterpret_cast<NMHDR*>(lParam));
    case WM_WINDOWPOSCHANGED: {
      const auto& position = *reinterpret_cast<const WINDOWPOS*>(lParam);
      // The system marks unchanged parts with these flags, and their fields are then not to be
      // used. A pure resize updates W and H and leaves X and Y.
      if (!(position.flags & SWP_NOMOVE)) Attr.X = position.x, Attr.Y = position.y;
      if (!(position.flags & SWP_NOSIZE)) Attr.W = position.cx, Attr.H = position.cy;
      break;
    }
    // Runs before the message is dispatched. When it is then passed down the chain, the next
    // object comes through here again, but its cleared wfFullyCreated flag makes the second
    // cleanup do nothing.
    case WM_DESTROY:
      // Every object on the window cleans up, whatever the handlers in front pass on.
      for (TWindow* object = this; object; object = object->next_) object->PerformCleanup();
      break;
    case WM_NCDESTROY: {
      // Copied first because a handler may unbind or delete the object; only this local is used
      // after the dispatch. As it is the window's last message, all objects still bound are then
      // released, and a reused handle value cannot find them.
      HWND handle = handle_;
      LRESULT result = DispatchOrDefault(msg, wParam, lParam);
      while (TWindow* object = GetWindowPtr(handle)) object->Unbind();
      return result;
    }
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_COMPAREITEM:
    case WM_DELETEITEM: {
      // The window's own table comes first, then the control's object, and the default processing
      // last.
      TEventInfo own(TEventKind::Message, msg);
      if (Find(own)) return own.Dispatch(wParam, lParam);
      LRESULT result = 0;
      if (ForwardOwnerDraw(msg, wParam, lParam, result)) return result;
      return CallDefault(msg, wParam, lParam);
    }
    default:
      // A registered message id is known only at run time, so it cannot be a case label.
      if (msg == CommandEnableMessage()) {
        EvCommandEnable(*reinterpret_cast<TCommandEnabler*>(lParam));
        return 0;
      }
      break;
  }
  return DispatchOrDefault(msg, wParam, lParam);
}

// Finds the control's object by window handle, else by child id, and lets it handle the message
// with unchanged parameters. It returns false with result untouched when no control object takes
// part.
bool TWindow::ForwardOwnerDraw(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  UINT type = 0;
  UINT id = 0;
  HWND control = nullptr;
  auto readControl = [&](const auto& info) { type = info.CtlType, id = info.CtlID, control = info.hwndItem; };
  switch (msg) {
    case WM_DRAWITEM:
      readControl(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_COMPAREITEM:
      readControl(*reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam));
      break;
    case WM_DELETEITEM:
      readControl(*reinterpret_cast<const DELETEITEMSTRUCT*>(lParam));
      break;
    // This structure has no window handle, so control stays null and the search goes by id alone.
    case WM_MEASUREITEM: {  // no window yet, maybe
      const auto& info = *reinterpret_cast<const MEASUREITEMSTRUCT*>(lParam);
      type = info.CtlType, id = info.CtlID;
      break;
    }
    default:
      return false;
  }
  // Tested before the search by id, because a menu item has no control id and might otherwise
  // match a child by chance.
  if (type == ODT_MENU) return false;
  auto* target = dynamic_cast<TControl*>(GetWindowPtr(control));
  if (!target) target = dynamic_cast<TControl*>(ChildWithId(static_cast<int>(id)));
  // A control that was handed the message and has no entry for it comes here with itself as
  // target. Returning false sends it to the default processing instead of forwarding it to itself
  // endlessly.
  if (!target || target == this) return false;
  result = target->HandleMessage(msg, wParam, lParam);
  return true;
}

LRESULT TWindow::DispatchOrDefault(UINT msg, WPARAM wParam, LPARAM lParam) {
  TEventInfo info(TEventKind::Message, msg);
  if (Find(info)) return info.Dispatch(wParam, lParam);
  return CallDefault(msg, wParam, lParam);
}

// Passes on the parameters as they arrived, not values that a handler changed. If a handler for
// WM_SIZE causes a WM_PAINT on the same object, a call inside the paint handler uses WM_PAINT, and
// one after it WM_SIZE again.
LRESULT TWindow::DefaultProcessing() {
  const TDispatchFrame* frame = TDispatchFrame::Find(this);
  return frame ? CallDefault(frame->msg_, frame->wParam_, frame->lParam_) : 0;
}

// The next object in the chain comes first, as it holds the way to the old procedure. Without a
// window, as after Unbind, the result is 0.
LRESULT TWindow::CallDefault(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (next_) return next_->ReceiveMessage(msg, wParam, lParam);
  if (!handle_) return 0;
  if (defaultProc_) return ::CallWindowProcW(defaultProc_, handle_, msg, wParam, lParam);
  return ::DefWindowProcW(handle_, msg, wParam, lParam);
}

LRESULT TWindow::SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return handle_ ? ::SendMessageW(handle_, msg, wParam, lParam) : 0;
}

bool TWindow::PostMessage(UINT msg, WPARAM wParam, LPARAM lParam) const {
  return handle_ && ::PostMessageW(handle_, msg, wParam, lParam);
}

LRESULT TWindow::SendDlgItemMessage(int childId, UINT msg, WPARAM wParam, LPARAM lParam) const {
  return handle_ ? ::SendDlgItemMessageW(handle_, childId, msg, wParam, lParam) : 0;
}

// With no callback given, the system delivers the timer as WM_TIMER messages. A result of 0 means
// that no timer was set.
UINT_PTR TWindow::SetTimer(UINT_PTR timerId, UINT milliseconds) {
  return handle_ ? ::SetTimer(handle_, timerId, milliseconds, nullptr) : 0;
}

bool TWindow::KillTimer(UINT_PTR timerId) { return handle_ && ::KillTimer(handle_, timerId); }

// The result tells whether the window was visible before, not whether the call worked.
bool TWindow::ShowWindow(int command) { return handle_ && ::ShowWindow(handle_, command); }

bool TWindow::MoveWindow(int x, int y, int width, int height, bool repaint) {
  // Stored even without a window, so that Create uses the values; that case counts as success.
  Attr.X = x, Attr.Y = y, Attr.W = width, Attr.H = height;
  if (!handle_) return true;
  // A child moved to where it is changes nothing, but Wine still asks its server for it (and
  // looks at its display settings): layouts that run again for every change of their contents
  // make hundreds of those. (A top-level window's move may also bring it within its size
  // limits, so it always goes to the system.) The system takes a size below 0 for 0, as a
  // layout gives to the children of a window too small for them.
  RECT place = {};
  if ((::GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) && ::GetWindowRect(handle_, &place)) {
    ::MapWindowPoints(HWND_DESKTOP, ::GetParent(handle_), reinterpret_cast<POINT*>(&place), 2);
    // Negative sizes are compared as 0: a request for width -5 matches a window of width 0 and so
    // sends nothing to the system.
    if (place.left == x && place.top == y && place.right - place.left == std::max(width, 0) &&
        place.bottom - place.top == std::max(height, 0))
      return true;
  }
  return ::MoveWindow(handle_, x, y, width, height, repaint);
}

bool TWindow::MoveWindow(const TRect& rect, bool repaint) {
  return MoveWindow(rect.left, rect.top, rect.Width(), rect.Height(), repaint);
}

bool TWindow::SetWindowPos(HWND insertAfter, const TRect& rect, UINT flags) {
  // Parts excluded by the flags leave Attr as it was, since the caller's rectangle need not hold
  // useful values for them.
  if (!(flags & SWP_NOMOVE)) Attr.X = rect.left, Attr.Y = rect.top;
  if (!(flags & SWP_NOSIZE)) Attr.W = rect.Width(), Attr.H = rect.Height();
  return !handle_ || ::SetWindowPos(handle_, insertAfter, rect.left, rect.top, rect.Width(), rect.Height(), flags);
}

TRect TWindow::GetClientRect() const {
  // Before creation the size in Attr stands in, which is that of the whole window with its frame.
  TRect rect(0, 0, Attr.W, Attr.H);
  if (handle_) ::GetClientRect(handle_, &rect);
  return rect;
}

TRect TWindow::GetWindowRect() const {
  TRect rect;
  if (handle_) ::GetWindowRect(handle_, &rect);
  return rect;
}

void TWindow::Invalidate(bool erase) const {
  if (handle_) ::InvalidateRect(handle_, nullptr, erase);
}

void TWindow::InvalidateRect(const TRect& rect, bool erase) const {
  if (handle_) ::InvalidateRect(handle_, &rect, erase);
}

void TWindow::SetWindowText(const wchar_t* text) { SetCaption(text); }

std::wstring TWindow::GetWindowText() const {
  if (!handle_) return title_;
  std::wstring text(static_cast<size_t>(GetWindowTextLength()), L'\0');
  if (!text.empty()) ::GetWindowTextW(handle_, text.data(), static_cast<int>(text.size()) + 1);
  return text;
}

DWORD TWindow::GetStyle() const {
  // The live style counts while the window exists, as others may change it without Attr knowing.
  return handle_ ? static_cast<DWORD>(::GetWindowLongW(handle_, GWL_STYLE)) : Attr.Style;
}

DWORD TWindow::GetExStyle() const {
  return handle_ ? static_cast<DWORD>(::GetWindowLongW(handle_, GWL_EXSTYLE)) : Attr.ExStyle;
}

void TWindow::SetStyle(DWORD style) {
  Attr.Style = style;
  if (handle_) ::SetWindowLongW(handle_, GWL_STYLE, static_cast<LONG>(style));
}

void TWindow::SetExStyle(DWORD exStyle) {
  Attr.ExStyle = exStyle;
  if (handle_) ::SetWindowLongW(handle_, GWL_EXSTYLE, static_cast<LONG>(exStyle));
}

void TWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
  // Removal comes first, so a bit named in both masks ends up set: style 3 with remove 1 and add 5
  // gives 7.
  SetStyle((GetStyle() & ~remove) | add);
  ApplyStyleChange(swpFlags);
}

void TWindow::ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags) {
  SetExStyle((GetExStyle() & ~remove) | add);
  ApplyStyleChange(swpFlags);
}

void TWindow::ApplyStyleChange(UINT swpFlags) const {
  // Zero flags mean that no call is made. The added flags keep place, size, order and activation,
  // so the zeros passed are ignored; a changed frame needs SWP_FRAMECHANGED from the caller.
  if (swpFlags && handle_)
    ::SetWindowPos(handle_, nullptr, 0, 0, 0, 0, swpFlags | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Null when there is no window or when the control uses the system font.
HFONT TWindow::GetWindowFont() const { return reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)); }

void TWindow::SetWindowFont(HFONT font, bool redraw) const {
  SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), MAKELPARAM(redraw, 0));
}

// The arguments of these default handlers are ignored, because DefaultProcessing repeats the
// message from its frame. Passing changed values to them from a derived handler has no effect.
void TWindow::EvSize(UINT, const TSize&) { DefaultProcessing(); }
void TWindow::EvMove(const TPoint&) { DefaultProcessing(); }

void TWindow::EvPaint() {
  if (IsFlagSet(wfAlias)) {
    DefaultProcessing();  // the window paints itself
    return;
  }
  TPaintDC dc(handle_);
  // A copy of the area, since Paint takes it by reference and may alter it.
  TRect rect(dc.Ps.rcPaint);
  Paint(dc, dc.Ps.fErase != FALSE, rect);
}

// A nonzero answer tells the system that the background has been erased.
bool TWindow::EvEraseBkgnd(HDC) { return DefaultProcessing() != 0; }
void TWindow::EvTimer(UINT) { DefaultProcessing(); }

void TWindow::DispatchScroll(UINT msg, UINT scrollCode, UINT thumbPos, HWND scrollBar) {
  TWindow* control = GetWindowPtr(scrollBar);
  // A control without its own scroll entry gets here again with itself as the sender, and the test
  // then ends in the default processing instead of a loop. The window's own scroll bars send a
  // null handle and go there too.
  if (control && control != this)
    control->HandleMessage(msg, MAKEWPARAM(scrollCode, thumbPos), reinterpret_cast<LPARAM>(scrollBar));
  else
    DefaultProcessing();
}

void TWindow::EvHScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar) {
  DispatchScroll(WM_HSCROLL, scrollCode, thumbPos, scrollBar);
}

void TWindow::EvVScroll(UINT scrollCode, UINT thumbPos, HWND scrollBar) {
  DispatchScroll(WM_VSCROLL, scrollCode, thumbPos, scrollBar);
}

void TWindow::EvMouseMove(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvLButtonDblClk(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonDown(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvRButtonUp(UINT, const TPoint&) { DefaultProcessing(); }
void TWindow::EvMButtonDown(UINT, const TPoint&) { DefaultProcessing(); }

namespace {
TLayerMessageBox layerMessageBox = nullptr;
}  // namespace

// The caller gets the former function back, so it can restore it later.
TLayerMessageBox SetLayerMessageBox(TLayerMessageBox function) {
  TLayerMessageBox previous = layerMessageBox;
  layerMessageBox = function;
  return previous;
}

int ShowLayerMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT flags) {
  return layerMessageBox ? layerMessageBox(owner, text, caption, flags) : ::MessageBoxW(owner, text, caption, flags);
}

bool TWindow::TrackMouseLeave() const {
  TRACKMOUSEEVENT track{};
  track.cbSize = sizeof track;
  track.dwFlags = TME_LEAVE;
  track.hwndTrack = handle_;
  return handle_ && ::TrackMouseEvent(&track);
}

int TWindow::MessageBox(const wchar_t* text, const wchar_t* caption, UINT type) const {
  return ShowLayerMessageBox(handle_, text, caption, type);
}

// Sent, not posted, so the parent has handled it on return. For a popup GetParent can give the
// owner, which then receives the message.
void TWindow::SendNotification(int id, int notifyCode, HWND control) const {
  HWND parent = GetParentH();
  if (parent) ::SendMessageW(parent, WM_COMMAND, MAKEWPARAM(id, notifyCode), reinterpret_cast<LPARAM>(control));
}
void TWindow::EvCancelMode() { DefaultProcessing(); }
void TWindow::EvEnable(bool) { DefaultProcessing(); }
void TWindow::EvThemeChanged() { DefaultProcessing(); }
void TWindow::EvSysColorChange() { DefaultProcessing(); }
void TWindow::EvInitMenuPopup(HMENU, UINT, bool) { DefaultProcessing(); }
// A wheel message counts as handled when its result is 0.
bool TWindow::EvMouseWheel(UINT, int, const TPoint&) { return DefaultProcessing() == 0; }
void TWindow::EvMouseLeave() { DefaultProcessing(); }
UINT TWindow::EvNCHitTest(const TPoint&) { return static_cast<UINT>(DefaultProcessing()); }
// Only for the window itself: a parent's stored cursor never overrides its children's, and an
// alias leaves the message to its window's own procedure.
bool TWindow::EvSetCursor(HWND window, UINT hitTest, UINT) {
  // The default processing of a child offers WM_SETCURSOR to its parent with the child's handle
  // still in it, so comparing the handle tells the two cases apart. Returning true ends the search
  // for a cursor.
  if (window == handle_ && hitTest == HTCLIENT && cursor_ && !IsFlagSet(wfAlias)) {
    ::SetCursor(cursor_);
    return true;
  }
  return DefaultProcessing() != 0;
}

bool TWindow::SetCursor(TModule* module, TResId cursor) {
  cursor_ = cursor ? ::LoadCursorW(module ? module->GetHandle() : nullptr, cursor) : nullptr;
  // Without a window there is nothing to show yet; the stored cursor is used once WM_SETCURSOR
  // arrives.
  if (!cursor_ || !handle_) return true;
  POINT pointer;
  ::GetCursorPos(&pointer);
  RECT client;
  ::GetClientRect(handle_, &client);
  ::MapWindowPoints(handle_, nullptr, reinterpret_cast<POINT*>(&client), 2);
  // The client area was mapped to the screen to match the pointer's coordinates. WindowFromPoint
  // rules out places where a child or another window covers this one.
  if (::GetCapture() == handle_ || (::PtInRect(&client, pointer) && ::WindowFromPoint(pointer) == handle_))
    ::SetCursor(cursor_);
  return true;
}
void TWindow::EvContextMenu(HWND, int, int) { DefaultProcessing(); }
void TWindow::EvKeyDown(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvKeyUp(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvChar(UINT, UINT, UINT) { DefaultProcessing(); }
void TWindow::EvSetFocus(HWND) { DefaultProcessing(); }
void TWindow::EvKillFocus(HWND) { DefaultProcessing(); }
UINT TWindow::EvGetDlgCode(const MSG*) { return static_cast<UINT>(DefaultProcessing()); }
void TWindow::EvWindowPosChanged(const WINDOWPOS&) { DefaultProcessing(); }

// A window of the layer's own goes through CloseWindow and thus CanClose; the default processing
// would destroy it without asking the children.
void TWindow::EvClose() {
  if (IsFlagSet(wfAlias))
    DefaultProcessing();  // the window's owner decides
  else
    CloseWindow();
}

void TWindow::EvDestroy() { DefaultProcessing(); }

}  // namespace OWL
