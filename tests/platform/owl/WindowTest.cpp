// Window objects on real Wine windows: creation, size and painting, the object tree and its
// lifetime, aliases over windows the layer did not make, timers, PreProcessMsg, command
// enabling at idle time, closing, exceptions thrown by handlers, and the moves and scroll-bar
// settings that change nothing, which are not passed on.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/owl/Edit.h"
#include "platform/owl/ScrollBar.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

using OWL::TBrush;
using OWL::TColor;
using OWL::TRect;
using OWL::TWindow;

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(frame.Create()); }
  OwlTest::TestFrame frame;
};

// Paints its left half red and its right half green.
class HalvesWindow : public TWindow {
 public:
  explicit HalvesWindow(TWindow* parent) : TWindow(parent) {}

  void Paint(OWL::TDC& dc, bool erase, TRect& rect) override {
    ++paints;
    lastRect = rect;
    lastErase = erase;
    TRect client = GetClientRect();
    TBrush red(TColor::LtRed);
    TBrush green(TColor::LtGreen);
    dc.FillRect(TRect(0, 0, client.Width() / 2, client.Height()), red);
    dc.FillRect(TRect(client.Width() / 2, 0, client.Width(), client.Height()), green);
  }

  int paints = 0;
  TRect lastRect;
  bool lastErase = false;
};

TEST_F(WindowTest, CreatesAtItsSizeAndPaintsUnderWmPaint) {
  auto* window = new HalvesWindow(&frame);
  window->MoveWindow(10, 20, 60, 40);  // before creation: kept for it
  ASSERT_TRUE(window->Create());
  EXPECT_EQ(::GetParent(*window), frame.GetHandle());
  EXPECT_EQ(OWL::GetWindowPtr(*window), window);
  EXPECT_EQ(window->GetClientRect(), TRect(0, 0, 60, 40));

  // Real WM_PAINT: Paint gets the paint context and the invalid area.
  window->Invalidate(true);
  window->UpdateWindow();
  EXPECT_GE(window->paints, 1);
  EXPECT_EQ(window->lastRect, TRect(0, 0, 60, 40));

  // Resized, it paints into a memory context at its new size.
  window->MoveWindow(10, 20, 80, 30, true);
  EXPECT_EQ(window->GetClientRect(), TRect(0, 0, 80, 30));
  OWL::TScreenDC screen;
  OWL::TBitmap bitmap(screen, 80, 30);
  OWL::TMemoryDC memory(screen);
  memory.SelectObject(bitmap);
  TRect all(0, 0, 80, 30);
  window->Paint(memory, false, all);
  EXPECT_EQ(memory.GetPixel(39, 15), TColor::LtRed);
  EXPECT_EQ(memory.GetPixel(40, 15), TColor::LtGreen);
  EXPECT_EQ(memory.GetPixel(79, 29), TColor::LtGreen);
}

TEST_F(WindowTest, AttributesFollowMovesMadeOutsideTheObject) {
  auto* window = new HalvesWindow(&frame);
  window->MoveWindow(10, 20, 60, 40);
  ASSERT_TRUE(window->Create());
  ::SetWindowPos(*window, nullptr, 3, 4, 70, 50, SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_EQ(TRect(window->Attr.X, window->Attr.Y, window->Attr.X + window->Attr.W, window->Attr.Y + window->Attr.H),
            TRect(3, 4, 73, 54));
  ::SetWindowPos(*window, nullptr, 0, 0, 20, 10, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
  EXPECT_EQ(TRect(window->Attr.X, window->Attr.Y, window->Attr.X + window->Attr.W, window->Attr.Y + window->Attr.H),
            TRect(3, 4, 23, 14));
}

TEST_F(WindowTest, ScrollWindowExMovesThePixelsAndInvalidatesTheUncoveredBand) {
  auto* window = new HalvesWindow(&frame);
  window->MoveWindow(0, 0, 60, 40);
  ASSERT_TRUE(window->Create());
  window->UpdateWindow();
  TRect client = window->GetClientRect();
  EXPECT_NE(window->ScrollWindowEx(-10, 0, nullptr, &client, SW_INVALIDATE), ERROR);
  // The red half moved 10 pixels left; the band at the right edge waits for a paint.
  {
    OWL::TClientDC dc(*window);
    EXPECT_EQ(dc.GetPixel(19, 5), TColor::LtRed);
    EXPECT_EQ(dc.GetPixel(20, 5), TColor::LtGreen);
  }
  RECT update;
  ASSERT_TRUE(::GetUpdateRect(*window, &update, FALSE));
  EXPECT_EQ(TRect(update), TRect(50, 0, 60, 40));
}

// Records set-up, clean-up and deletion in a shared log.
class TrackedWindow : public TWindow {
 public:
  TrackedWindow(TWindow* parent, std::vector<std::string>& log, std::string name)
      : TWindow(parent), log_(log), name_(std::move(name)) {
    if (!parent) Attr.Style = WS_OVERLAPPEDWINDOW;
  }
  ~TrackedWindow() override { log_.push_back("delete " + name_); }
  void SetupWindow() override {
    log_.push_back("setup " + name_);
    TWindow::SetupWindow();
  }
  void CleanupWindow() override {
    log_.push_back("cleanup " + name_);
    TWindow::CleanupWindow();
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

bool Contains(const std::vector<std::string>& log, const std::string& entry) {
  return std::find(log.begin(), log.end(), entry) != log.end();
}

TEST_F(WindowTest, ChildrenAreCreatedWithTheirParentAndGoWithIt) {
  std::vector<std::string> log;
  auto* root = new TrackedWindow(nullptr, log, "root");
  auto* a = new TrackedWindow(root, log, "a");
  auto* b = new TrackedWindow(root, log, "b");
  auto* c = new TrackedWindow(a, log, "c");
  ASSERT_TRUE(root->Create());
  EXPECT_EQ(log, (std::vector<std::string>{"setup root", "setup a", "setup c", "setup b"}));
  EXPECT_EQ(::GetParent(*c), a->GetHandle());

  // The windows go with the parent's window; every object cleans up, the objects stay.
  HWND handles[] = {root->GetHandle(), a->GetHandle(), b->GetHandle(), c->GetHandle()};
  log.clear();
  root->Destroy();
  EXPECT_EQ(log.front(), "cleanup root");  // the parent before its children
  for (const char* name : {"cleanup a", "cleanup b", "cleanup c"}) EXPECT_TRUE(Contains(log, name)) << name;
  EXPECT_EQ(log.size(), 4u);
  for (HWND handle : handles) EXPECT_EQ(OWL::GetWindowPtr(handle), nullptr);
  EXPECT_EQ(c->GetHandle(), nullptr);

  // A child deleted on its own leaves its parent's list; the rest go with the parent object.
  log.clear();
  delete b;
  EXPECT_EQ(root->GetChildren(), std::vector<TWindow*>{a});
  delete root;
  EXPECT_EQ(std::set<std::string>(log.begin(), log.end()),
            (std::set<std::string>{"delete b", "delete root", "delete a", "delete c"}));
}

TEST_F(WindowTest, DeletingAnObjectDestroysItsWindowAndCleansUpItsChildren) {
  std::vector<std::string> log;
  auto* parent = new TrackedWindow(&frame, log, "parent");
  new TrackedWindow(parent, log, "child");
  ASSERT_TRUE(parent->Create());
  HWND handle = parent->GetHandle();
  log.clear();
  delete parent;
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_TRUE(Contains(log, "cleanup child"));  // the child object was alive then
  EXPECT_TRUE(Contains(log, "delete child"));
  EXPECT_TRUE(frame.GetChildren().empty());
}

// A window procedure that is not the layer's, counting what reaches it.
int foreignKeys = 0, foreignOthers = 0, foreignCloses = 0;

LRESULT CALLBACK ForeignProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_KEYDOWN) ++foreignKeys;
  if (msg == WM_APP + 3) ++foreignOthers;
  if (msg == WM_CLOSE) {
    ++foreignCloses;
    return 0;  // the foreign window decides to stay
  }
  return ::DefWindowProcW(window, msg, wParam, lParam);
}

HWND CreateForeignWindow(HWND parent) {
  static const ATOM registered = [] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ForeignProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"ForeignTestWindow";
    return ::RegisterClassExW(&windowClass);
  }();
  (void)registered;
  return ::CreateWindowExW(0, L"ForeignTestWindow", L"Foreign", WS_CHILD | WS_VISIBLE, 5, 6, 70, 30, parent,
                           reinterpret_cast<HMENU>(77), ::GetModuleHandleW(nullptr), nullptr);
}

// Takes the key-down messages; everything else passes on.
class KeyAlias : public TWindow {
 public:
  explicit KeyAlias(HWND handle) : TWindow(handle) {}
  void EvKeyDown(UINT key, UINT, UINT) { keys.push_back(key); }
  std::vector<UINT> keys;

  DECLARE_RESPONSE_TABLE(KeyAlias);
};

DEFINE_RESPONSE_TABLE1(KeyAlias, TWindow)
  EV_WM_KEYDOWN,
END_RESPONSE_TABLE;

TEST_F(WindowTest, AliasStandsForAForeignWindowWhileItLives) {
  HWND foreign = CreateForeignWindow(frame);
  ASSERT_TRUE(foreign);
  foreignKeys = foreignOthers = foreignCloses = 0;
  {
    KeyAlias alias(foreign);
    EXPECT_EQ(OWL::GetWindowPtr(foreign), &alias);
    EXPECT_EQ(alias.GetParentO(), &frame);  // the object of its parent window
    EXPECT_TRUE(alias.IsFlagSet(OWL::wfAlias));
    EXPECT_STREQ(alias.GetCaption(), L"Foreign");
    EXPECT_EQ(alias.GetId(), 77);
    EXPECT_EQ(alias.Attr.X, 5);
    EXPECT_EQ(alias.GetClientRect(), TRect(0, 0, 70, 30));

    ::SendMessageW(foreign, WM_KEYDOWN, 'A', 0);     // taken by the alias
    ::SendMessageW(foreign, WM_APP + 3, 0, 0);       // passed on
    ::SendMessageW(foreign, WM_CLOSE, 0, 0);         // the foreign window decides
    ::RedrawWindow(foreign, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);  // paints itself
    EXPECT_EQ(alias.keys, std::vector<UINT>{'A'});
    EXPECT_EQ(foreignKeys, 0);
    EXPECT_EQ(foreignOthers, 1);
    EXPECT_EQ(foreignCloses, 1);
  }
  // The alias let go: the window is as it was.
  EXPECT_TRUE(::IsWindow(foreign));
  EXPECT_EQ(OWL::GetWindowPtr(foreign), nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(foreign, GWLP_WNDPROC)), ForeignProc);
  ::SendMessageW(foreign, WM_KEYDOWN, 'B', 0);
  EXPECT_EQ(foreignKeys, 1);

  // Two aliases: when the one made first goes, the other keeps the window's procedure.
  auto* first = new KeyAlias(foreign);
  auto* second = new KeyAlias(foreign);
  delete first;
  ::SendMessageW(foreign, WM_KEYDOWN, 'C', 0);
  ::SendMessageW(foreign, WM_APP + 3, 0, 0);
  EXPECT_EQ(second->keys, std::vector<UINT>{'C'});
  EXPECT_EQ(foreignOthers, 2);
  delete second;
  EXPECT_EQ(reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(foreign, GWLP_WNDPROC)), ForeignProc);

  // An alias whose window goes first only lets go of the handle.
  auto* alias = new KeyAlias(foreign);
  ::DestroyWindow(foreign);
  EXPECT_EQ(alias->GetHandle(), nullptr);
  EXPECT_EQ(OWL::GetWindowPtr(foreign), nullptr);
  delete alias;
  EXPECT_TRUE(frame.GetChildren().empty());
}

TEST_F(WindowTest, AliasChainsInFrontOfTheWindowsOwnObject) {
  auto* edit = new OWL::TEdit(&frame, 300, L"", 0, 0, 100, 20);
  ASSERT_TRUE(edit->Create());
  {
    KeyAlias alias(*edit);
    EXPECT_EQ(OWL::GetWindowPtr(*edit), &alias);
    ::SendMessageW(*edit, WM_KEYDOWN, VK_END, 0);
    ::SendMessageW(*edit, WM_CHAR, 'q', 0);  // not the alias's: the edit types it
    EXPECT_EQ(alias.keys, std::vector<UINT>{VK_END});
    EXPECT_EQ(edit->GetText(), L"q");
  }
  EXPECT_EQ(OWL::GetWindowPtr(*edit), edit);
  ::SendMessageW(*edit, WM_CHAR, 'r', 0);
  EXPECT_EQ(edit->GetText(), L"qr");
}

// An alias in front of a control's own object whose window goes first: deleting the alias
// afterwards leaves the control's object alone, and a new window of it works.
TEST_F(WindowTest, AnAliasDeletedAfterItsControlsWindowLeavesTheControlSound) {
  auto* edit = new OWL::TEdit(&frame, 301, L"", 0, 0, 100, 20);
  ASSERT_TRUE(edit->Create());
  auto* alias = new KeyAlias(*edit);
  edit->Destroy();
  EXPECT_EQ(alias->GetHandle(), nullptr);
  EXPECT_EQ(edit->GetHandle(), nullptr);
  delete alias;
  ASSERT_TRUE(edit->Create());
  EXPECT_EQ(OWL::GetWindowPtr(*edit), edit);
  ::SendMessageW(*edit, WM_CHAR, 's', 0);
  EXPECT_EQ(edit->GetText(), L"s");
  delete edit;
  EXPECT_TRUE(frame.GetChildren().empty());
}

// An object handed over for deletion from inside its own handler goes when the outermost
// dispatch returns, not before (nor when a nested dispatch returns); outside a dispatch it
// goes at once.
struct DeletionLog {
  bool deleted = false;
  bool aliveInHandler = false;
  bool aliveAfterNested = false;
};

class SelfDeletingWindow : public TWindow {
 public:
  SelfDeletingWindow(TWindow* parent, DeletionLog& log) : TWindow(parent), log_(log) {}
  ~SelfDeletingWindow() override { log_.deleted = true; }
  void EvKeyDown(UINT, UINT, UINT) {
    OWL::DeleteAfterDispatch(this);
    log_.aliveInHandler = !log_.deleted;
    ::SendMessageW(GetHandle(), WM_APP, 0, 0);
    log_.aliveAfterNested = !log_.deleted;
  }

 private:
  DeletionLog& log_;
  DECLARE_RESPONSE_TABLE(SelfDeletingWindow);
};

DEFINE_RESPONSE_TABLE1(SelfDeletingWindow, TWindow)
  EV_WM_KEYDOWN,
END_RESPONSE_TABLE;

TEST_F(WindowTest, DeferredDeletionWaitsForTheOutermostDispatch) {
  DeletionLog log;
  auto* window = new SelfDeletingWindow(&frame, log);
  ASSERT_TRUE(window->Create());
  ::SendMessageW(window->GetHandle(), WM_KEYDOWN, 'K', 0);
  EXPECT_TRUE(log.aliveInHandler);
  EXPECT_TRUE(log.aliveAfterNested);
  EXPECT_TRUE(log.deleted);
  EXPECT_TRUE(frame.GetChildren().empty());
  bool now = false;
  OWL::DeleteAfterDispatch(std::function<void()>([&] { now = true; }));
  EXPECT_TRUE(now);
}

class TimerWindow : public TWindow {
 public:
  explicit TimerWindow(TWindow* parent) : TWindow(parent) {}
  void EvTimer(UINT timerId) { ticks.push_back(timerId); }
  std::vector<UINT> ticks;

  DECLARE_RESPONSE_TABLE(TimerWindow);
};

DEFINE_RESPONSE_TABLE1(TimerWindow, TWindow)
  EV_WM_TIMER,
END_RESPONSE_TABLE;

TEST_F(WindowTest, TimersArriveAtEvTimerUntilKilled) {
  constexpr UINT timerId = 101;
  constexpr UINT periodMilliseconds = 10;
  auto* window = new TimerWindow(&frame);
  EXPECT_EQ(window->SetTimer(timerId, periodMilliseconds), 0u);  // no window yet
  ASSERT_TRUE(window->Create());
  ASSERT_NE(window->SetTimer(timerId, periodMilliseconds), 0u);
  ASSERT_TRUE(OwlTest::PumpUntil([&] { return window->ticks.size() >= 2; }));
  EXPECT_EQ(window->ticks.front(), timerId);
  EXPECT_TRUE(window->KillTimer(timerId));
  OwlTest::PumpFor(5 * periodMilliseconds);  // a tick already queued may still arrive
  size_t ticks = window->ticks.size();
  OwlTest::PumpFor(5 * periodMilliseconds);
  EXPECT_EQ(window->ticks.size(), ticks);
}

// Keys that the edit inside sees, and the parent that traps Page Down before dispatch.
class RecordingEdit : public OWL::TEdit {
 public:
  explicit RecordingEdit(TWindow* parent) : TEdit(parent, 310, L"", 0, 0, 100, 20) {}
  bool PreProcessMsg(MSG& msg) override {
    if (msg.message == WM_KEYDOWN) offered.push_back("edit");
    return false;
  }
  void EvKeyDown(UINT key, UINT repeatCount, UINT flags) {
    keys.push_back(key);
    TEdit::EvKeyDown(key, repeatCount, flags);
  }
  std::vector<std::string> offered;
  std::vector<UINT> keys;

  DECLARE_RESPONSE_TABLE(RecordingEdit);
};

DEFINE_RESPONSE_TABLE1(RecordingEdit, OWL::TEdit)
  EV_WM_KEYDOWN,
END_RESPONSE_TABLE;

class KeyTrap : public TWindow {
 public:
  explicit KeyTrap(TWindow* parent) : TWindow(parent), edit(new RecordingEdit(this)) {}
  bool PreProcessMsg(MSG& msg) override {
    if (msg.message != WM_KEYDOWN) return false;
    edit->offered.push_back("trap");
    return msg.wParam == VK_NEXT;
  }
  RecordingEdit* edit;
};

TEST_F(WindowTest, PreProcessMsgSeesMessagesBeforeDispatchInnermostFirst) {
  auto* trap = new KeyTrap(&frame);
  ASSERT_TRUE(trap->Create());
  ::PostMessageW(*trap->edit, WM_KEYDOWN, VK_NEXT, 0);
  ::PostMessageW(*trap->edit, WM_KEYDOWN, VK_HOME, 0);
  ::PostMessageW(*trap->edit, WM_CHAR, 'x', 0);
  ASSERT_TRUE(OwlTest::PumpUntil([&] { return trap->edit->GetText() == L"x"; }));
  EXPECT_EQ(trap->edit->offered, (std::vector<std::string>{"edit", "trap", "edit", "trap"}));
  EXPECT_EQ(trap->edit->keys, std::vector<UINT>{VK_HOME});  // Page Down never arrived
}

// A command face of its own (as a toolbar would be) asks for three commands at idle time.
class RecordingEnabler : public OWL::TCommandEnabler {
 public:
  using TCommandEnabler::TCommandEnabler;
  void Enable(bool enable) override {
    enabled = enable;
    TCommandEnabler::Enable(enable);
  }
  void SetText(const wchar_t* value) override {
    text = value;
    TCommandEnabler::SetText(value);
  }
  void SetCheck(int state) override {
    check = state;
    TCommandEnabler::SetCheck(state);
  }
  bool enabled = false;
  std::wstring text;
  int check = -1;
};

constexpr UINT idPaste = 201, idCopy = 202, idNobody = 203;

class CommandFace : public TWindow {
 public:
  explicit CommandFace(TWindow* parent) : TWindow(parent) {}
  bool IdleAction(long idleCount) override {
    ++idleCalls;
    for (auto& enabler : enablers) SendMessage(OWL::CommandEnableMessage(), 0, reinterpret_cast<LPARAM>(&enabler));
    return TWindow::IdleAction(idleCount);
  }
  RecordingEnabler enablers[3] = {{idPaste}, {idCopy}, {idNobody}};
  int idleCalls = 0;
};

class CommandHost : public TWindow {
 public:
  explicit CommandHost(TWindow* parent) : TWindow(parent), face(new CommandFace(this)) {}
  void CePaste(OWL::TCommandEnabler& enabler) {
    enabler.Enable(false);
    enabler.SetText(L"Paste here");
    enabler.SetCheck(OWL::TCommandEnabler::Checked);
  }
  void CmCopy() { ++copies; }
  CommandFace* face;
  int copies = 0;

  DECLARE_RESPONSE_TABLE(CommandHost);
};

DEFINE_RESPONSE_TABLE1(CommandHost, TWindow)
  EV_COMMAND_ENABLE(idPaste, CePaste),
  EV_COMMAND(idCopy, CmCopy),
END_RESPONSE_TABLE;

TEST_F(WindowTest, CommandEnablingRunsFromTheIdleHookAndClimbsToTheParents) {
  auto* host = new CommandHost(&frame);
  ASSERT_TRUE(host->Create());
  OWL::GetApplicationObject()->IdleAction(0);  // what the host's message loop calls at idle
  EXPECT_EQ(host->face->idleCalls, 1);
  const RecordingEnabler& paste = host->face->enablers[0];
  const RecordingEnabler& copy = host->face->enablers[1];
  const RecordingEnabler& nobody = host->face->enablers[2];
  EXPECT_TRUE(paste.WasHandled());
  EXPECT_FALSE(paste.enabled);
  EXPECT_EQ(paste.text, L"Paste here");
  EXPECT_EQ(paste.check, OWL::TCommandEnabler::Checked);
  EXPECT_TRUE(copy.WasHandled());  // a command handler alone enables it
  EXPECT_TRUE(copy.enabled);
  EXPECT_FALSE(nobody.WasHandled());

  // The command itself climbs from the face to the handler the same way.
  host->face->SendMessage(WM_COMMAND, idCopy, 0);
  EXPECT_EQ(host->copies, 1);
}

TEST_F(WindowTest, TheHostsIdleMessageRunsTheIdleActionsOfThisCopyOncePerPass) {
  auto* host = new CommandHost(&frame);
  ASSERT_TRUE(host->Create());
  // A host that does not link the layer registers the message by its name.
  const UINT idle = ::RegisterWindowMessageW(L"OWL.RunIdle");
  EXPECT_EQ(OWL::IdleMessage(), idle);
  // One pass heard by two windows of the copy runs once; the next pass runs again.
  ::SendMessageW(host->GetHandle(), idle, 7, 0);
  ::SendMessageW(host->face->GetHandle(), idle, 7, 0);
  EXPECT_EQ(host->face->idleCalls, 1);
  EXPECT_TRUE(host->face->enablers[0].WasHandled());
  ::SendMessageW(host->face->GetHandle(), idle, 8, 0);
  EXPECT_EQ(host->face->idleCalls, 2);
}

class ClosableWindow : public TWindow {
 public:
  ClosableWindow(TWindow* parent, bool& deleted) : TWindow(parent), deleted_(deleted) { SetFlag(OWL::wfDeleteOnClose); }
  ~ClosableWindow() override { deleted_ = true; }
  bool CanClose() override { return allowed && TWindow::CanClose(); }
  bool allowed = false;

 private:
  bool& deleted_;
};

TEST_F(WindowTest, CloseAsksCanCloseAndDeletesOnClose) {
  bool deleted = false;
  auto* window = new ClosableWindow(&frame, deleted);
  ASSERT_TRUE(window->Create());
  HWND handle = window->GetHandle();
  ::SendMessageW(handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(::IsWindow(handle));  // refused
  EXPECT_FALSE(deleted);
  window->allowed = true;
  ::SendMessageW(handle, WM_CLOSE, 0, 0);  // deletes the object inside its own message
  EXPECT_FALSE(::IsWindow(handle));
  EXPECT_TRUE(deleted);
  EXPECT_TRUE(frame.GetChildren().empty());
}

class ThrowingWindow : public TWindow {
 public:
  ThrowingWindow(TWindow* parent, bool throwAtSetup = false) : TWindow(parent), throwAtSetup_(throwAtSetup) {}
  void SetupWindow() override {
    TWindow::SetupWindow();
    if (throwAtSetup_) throw std::logic_error("setup");
  }
  LRESULT EvBoom(WPARAM, LPARAM) { throw std::runtime_error("boom"); }

 private:
  bool throwAtSetup_;

  DECLARE_RESPONSE_TABLE(ThrowingWindow);
};

DEFINE_RESPONSE_TABLE1(ThrowingWindow, TWindow)
  EV_MESSAGE(WM_APP + 5, EvBoom),
END_RESPONSE_TABLE;

TEST_F(WindowTest, ExceptionsOfHandlersAreThrownAgainAfterTheDispatch) {
  auto* window = new ThrowingWindow(&frame);
  ASSERT_TRUE(window->Create());
  EXPECT_EQ(::SendMessageW(*window, WM_APP + 5, 0, 0), 0);  // did not cross the window procedure
  EXPECT_THROW(OWL::ResumeThrow(), std::runtime_error);
  EXPECT_NO_THROW(OWL::ResumeThrow());

  ::PostMessageW(*window, WM_APP + 5, 0, 0);
  EXPECT_THROW(OwlTest::PumpFor(50), std::runtime_error);  // the layer's loop throws it again

  EXPECT_THROW((new ThrowingWindow(&frame, true))->Create(), std::logic_error);  // set-up inside WM_CREATE
}

// The WM_WINDOWPOSCHANGING messages the thread's windows were sent while it is installed: each
// is a move that went to the system.
class PositionChanges {
 public:
  PositionChanges() : hook_(::SetWindowsHookExW(WH_CALLWNDPROC, &Count, nullptr, ::GetCurrentThreadId())) {}
  ~PositionChanges() { ::UnhookWindowsHookEx(hook_); }
  PositionChanges(const PositionChanges&) = delete;
  PositionChanges& operator=(const PositionChanges&) = delete;
  bool Installed() const { return hook_ != nullptr; }
  static inline int of = 0;

 private:
  static LRESULT CALLBACK Count(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && reinterpret_cast<const CWPSTRUCT*>(lParam)->message == WM_WINDOWPOSCHANGING) ++of;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
  }
  HHOOK hook_;
};

TEST_F(WindowTest, AChildMovedWhereItIsIsLeftAloneAndEveryOtherMoveGoesThrough) {
  // The frame away from the screen's origin, so that the child's place on the screen differs
  // from its place in the frame: (47, 73) below is where it is on the screen.
  ASSERT_TRUE(::SetWindowPos(frame, nullptr, 37, 53, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  auto* window = new HalvesWindow(&frame);
  window->MoveWindow(10, 20, 60, 40);
  ASSERT_TRUE(window->Create());
  PositionChanges changes;
  ASSERT_TRUE(changes.Installed());
  struct Move {
    TRect to;
    bool passedOn;
  };
  const Move moves[] = {{TRect(10, 20, 70, 60), false},  {TRect(47, 73, 107, 113), true},
                        {TRect(47, 73, 107, 113), false}, {TRect(47, 73, 108, 113), true},
                        {TRect(47, 73, 108, 112), true},  {TRect(10, 20, 70, 60), true},
                        {TRect(10, 20, 70, 60), false},
                        // Below 0 the system makes a size 0: at 0 already, nothing changes.
                        {TRect(10, 20, 0, 60), true},    {TRect(10, 20, 10, 60), false},
                        {TRect(10, 20, -7, 60), false},  {TRect(10, 20, 10, 5), true},
                        {TRect(10, 20, -7, -3), false},  {TRect(10, 20, 70, 60), true}};
  for (const Move& move : moves) {
    PositionChanges::of = 0;
    EXPECT_TRUE(window->MoveWindow(move.to, true));
    RECT place = {};
    ::GetWindowRect(*window, &place);
    ::MapWindowPoints(HWND_DESKTOP, frame, reinterpret_cast<POINT*>(&place), 2);
    const TRect landed(move.to.left, move.to.top, std::max(move.to.right, move.to.left),
                       std::max(move.to.bottom, move.to.top));
    EXPECT_EQ(TRect(place.left, place.top, place.right, place.bottom), landed);
    // The attributes hold the place asked for, and follow the system's when it moved the window.
    EXPECT_EQ(TRect(window->Attr.X, window->Attr.Y, window->Attr.X + window->Attr.W, window->Attr.Y + window->Attr.H),
              move.passedOn ? landed : move.to);
    EXPECT_EQ(PositionChanges::of > 0, move.passedOn) << "move to " << move.to.left << "," << move.to.top;
  }
}

TEST_F(WindowTest, ATopLevelWindowMovedWhereItIsStillGoesToTheSystem) {
  // Such a move may bring the window within its size limits.
  PositionChanges changes;
  ASSERT_TRUE(changes.Installed());
  PositionChanges::of = 0;
  frame.MoveWindow(0, 0, 400, 300);
  EXPECT_GT(PositionChanges::of, 0);
}

SCROLLINFO Settings(UINT mask) {
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = mask;
  return info;
}

// Each step applied to a scroll bar of the layer and, through the system alone, to a plain
// one: after every step both hold the same settings, so the settings the layer leaves out
// (those the bar holds already) are never one that would change it.
TEST_F(WindowTest, ScrollBarSettingsGivenAgainLeaveTheBarAsTheSystemWould) {
  auto* bar = new OWL::TScrollBar(&frame, 100, 0, 0, 200, 16, true);
  ASSERT_TRUE(bar->Create());
  HWND plain = ::CreateWindowExW(0, L"ScrollBar", nullptr, WS_CHILD | WS_VISIBLE | SBS_HORZ, 0, 20, 200, 16, frame,
                                 nullptr, nullptr, nullptr);
  ASSERT_TRUE(plain);
  ::SetScrollRange(plain, SB_CTL, 0, 100, FALSE);  // the layer's bar starts at its default range
  SCROLLINFO start = Settings(SIF_ALL);
  ::GetScrollInfo(*bar, SB_CTL, &start);
  ::SetScrollInfo(plain, SB_CTL, &start, FALSE);
  enum class Call { kRange, kPosition, kInfo };
  struct Step {
    Call call;
    UINT mask;
    int minimum, maximum, page, position;
  };
  const Step steps[] = {
      {Call::kRange, 0, 0, 50, 0, 0},
      {Call::kRange, 0, 0, 50, 0, 0},
      {Call::kPosition, 0, 0, 0, 0, 30},
      {Call::kPosition, 0, 0, 0, 0, 30},
      {Call::kPosition, 0, 0, 0, 0, 80},  // beyond the range: the system keeps it within
      {Call::kPosition, 0, 0, 0, 0, 80},
      {Call::kInfo, SIF_PAGE, 0, 0, 10, 0},
      {Call::kInfo, SIF_PAGE, 0, 0, 10, 0},
      {Call::kInfo, SIF_RANGE | SIF_PAGE, 0, 50, 20, 0},  // the range held, the page new
      {Call::kInfo, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 20, 5},
      {Call::kInfo, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 50, 20, 5},
      {Call::kInfo, SIF_RANGE, 0, 10, 0, 0},  // the position and page within the new range
      {Call::kInfo, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 10, 0, 0},
      {Call::kInfo, SIF_RANGE | SIF_DISABLENOSCROLL, 0, 0, 0, 0},
      {Call::kRange, 0, 0, 0, 0, 0},
      {Call::kRange, 0, 0, 40, 0, 0},
      {Call::kInfo, SIF_POS, 0, 0, 0, 40},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCROLLINFO info = Settings(step.mask);
    info.nMin = step.minimum, info.nMax = step.maximum, info.nPage = static_cast<UINT>(step.page);
    info.nPos = step.position;
    SCROLLINFO same = info;
    switch (step.call) {
      case Call::kRange:
        bar->SetRange(step.minimum, step.maximum, true);
        ::SetScrollRange(plain, SB_CTL, step.minimum, step.maximum, TRUE);
        break;
      case Call::kPosition:
        bar->SetPosition(step.position, true);
        ::SetScrollPos(plain, SB_CTL, step.position, TRUE);
        break;
      case Call::kInfo:
        bar->SetScrollInfo(info, true);
        ::SetScrollInfo(plain, SB_CTL, &same, TRUE);
        break;
    }
    SCROLLINFO layer = Settings(SIF_ALL), system = Settings(SIF_ALL);
    ASSERT_TRUE(::GetScrollInfo(*bar, SB_CTL, &layer));
    ASSERT_TRUE(::GetScrollInfo(plain, SB_CTL, &system));
    EXPECT_EQ(layer.nMin, system.nMin) << "step " << i;
    EXPECT_EQ(layer.nMax, system.nMax) << "step " << i;
    EXPECT_EQ(layer.nPage, system.nPage) << "step " << i;
    EXPECT_EQ(layer.nPos, system.nPos) << "step " << i;
    EXPECT_EQ(::IsWindowEnabled(*bar), ::IsWindowEnabled(plain)) << "step " << i;
  }
  ::DestroyWindow(plain);
}

}  // namespace
