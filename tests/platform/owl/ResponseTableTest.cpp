// Response tables: real messages sent to real windows reach the right handler with the right
// arguments, a derived table is searched before its base's, a hand-written Find can change
// the search, control notifications reach the control's own object or its parent, and
// scroll messages of a scroll-bar control reach its SB handlers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/owl/Button.h"
#include "platform/owl/ComboBox.h"
#include "platform/owl/Edit.h"
#include "platform/owl/ScrollBar.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

using OWL::TPoint;
using OWL::TSize;

// The log shared by the handlers of all windows here. Tests clear it just before sending and then
// compare the whole list, so a missing call, an extra call or a changed order fails.
std::vector<std::string> calls;

// Joins the handler's name and its arguments with single spaces and appends the line to the log.
// Values print as the stream prints them: a bool gives 0 or 1, and a UINT key gives its number, so
// 'k' is logged as 107.
template <class... Values>
void Record(const char* handler, Values... values) {
  std::ostringstream text;
  text << handler;
  ((text << ' ' << values), ...);
  calls.push_back(text.str());
}

constexpr int idHelp = 901, idApply = 902, idEdit = 903, idCombo = 904, idUpDown = 905, idClose = 906;
constexpr UINT customMessage = WM_APP + 1;

class BaseWindow : public OWL::TWindow {
 public:
  explicit BaseWindow(TWindow* parent) : TWindow(parent) {}

 protected:
  void EvSize(UINT sizeType, const TSize& size) {
    // The log line comes first, then the base gets the message; the expected lists rely on
    // handlers recording before they pass on.
    Record("Base::EvSize", sizeType, size.cx, size.cy);
    TWindow::EvSize(sizeType, size);
  }
  bool EvEraseBkgnd(HDC) {
    Record("Base::EvEraseBkgnd");
    // True is what the sender of WM_ERASEBKGND gets back as 1, the result the "erase" case
    // expects.
    return true;
  }
  void EvTimer(UINT timerId) { Record("Base::EvTimer", timerId); }
  void EvMouseMove(UINT modKeys, const TPoint& point) { Record("Base::EvMouseMove", modKeys, point.x, point.y); }
  void CmHelp() { Record("Base::CmHelp"); }
  void CmClose() { Record("Base::CmClose"); }

  DECLARE_RESPONSE_TABLE(BaseWindow);
};

// Entries such as EV_WM_SIZE take no handler name, so the handler must be called EvSize and have
// the matching signature; command entries name their handler. The second argument of the macro is
// the class whose table is searched after this one.
DEFINE_RESPONSE_TABLE1(BaseWindow, OWL::TWindow)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
  EV_WM_TIMER,
  EV_WM_MOUSEMOVE,
  EV_COMMAND(idHelp, CmHelp),
  EV_COMMAND(idClose, CmClose),
END_RESPONSE_TABLE;

// An edit that takes one notification itself.
class NotifiedEdit : public OWL::TEdit {
 public:
  NotifiedEdit(TWindow* parent) : TEdit(parent, idEdit, L"", 0, 0, 80, 20) {}
  void EnSetFocusAtChild() { Record("Edit::EnSetFocus"); }

  DECLARE_RESPONSE_TABLE(NotifiedEdit);
};

// DerivedWindow has no entry for EN_SETFOCUS, so this notification can be recorded only here,
// although WM_COMMAND is sent to the parent.
DEFINE_RESPONSE_TABLE1(NotifiedEdit, OWL::TEdit)
  EV_NOTIFY_AT_CHILD(EN_SETFOCUS, EnSetFocusAtChild),
END_RESPONSE_TABLE;

class DerivedWindow : public BaseWindow {
 public:
  // Each child names this window as its parent, which creates it along with its own window and
  // deletes it in the end. The pointers below are there to reach the children and must not be
  // deleted separately.
  explicit DerivedWindow(TWindow* parent)
      : BaseWindow(parent),
        apply(new OWL::TButton(this, idApply, L"Apply", 0, 30, 60, 20)),
        close(new OWL::TButton(this, idClose, L"Close", 70, 30, 60, 20)),
        edit(new NotifiedEdit(this)),
        combo(new OWL::TComboBox(this, idCombo, 0, 60, 80, 100)) {
    // Set before Create, which takes the window's size from these attributes.
    Attr.W = 200;
    Attr.H = 150;
  }

  OWL::TButton* apply;
  OWL::TButton* close;
  NotifiedEdit* edit;
  OWL::TComboBox* combo;

 protected:
  void EvTimer(UINT timerId) { Record("Derived::EvTimer", timerId); }
  bool EvMouseWheel(UINT modKeys, int zDelta, const TPoint& point) {
    Record("Derived::EvMouseWheel", modKeys, zDelta, point.x, point.y);
    return true;
  }
  UINT EvNCHitTest(const TPoint& point) {
    Record("Derived::EvNCHitTest", point.x, point.y);
    // The sender expects exactly this value, which shows that a handler's return becomes the
    // result of the message.
    return HTBOTTOMRIGHT;
  }
  void CmHelp() { Record("Derived::CmHelp"); }
  void BnApply() { Record("Derived::BnApply"); }
  // The text is read only if the edit's window can be found in this one; without it the line ends
  // in 0. With "typed" in the edit it ends in 1.
  void EnChange() { Record("Derived::EnChange", GetDlgItem(idEdit) ? edit->GetText() == L"typed" : false); }
  void EnKillFocus() { Record("Derived::EnKillFocus"); }
  void CbnSelChange() { Record("Derived::CbnSelChange"); }
  bool UdnDelta(NMUPDOWN& change) {
    Record("Derived::UdnDelta", change.iDelta);
    return true;
  }
  LRESULT EvCustom(WPARAM wParam, LPARAM lParam) {
    Record("Derived::EvCustom", wParam, lParam);
    return 42;
  }
  void EvMove(const TPoint& origin) { Record("Derived::EvMove", origin.x, origin.y); }
  void EvChar(UINT key, UINT repeatCount, UINT flags) { Record("Derived::EvChar", key, repeatCount, flags); }
  // Handles differ from run to run, so the log holds the outcome of a comparison, here and in the
  // handlers below that receive a window, rather than the handle itself.
  void EvKillFocus(HWND getsFocus) { Record("Derived::EvKillFocus", getsFocus == *edit); }
  UINT EvGetDlgCode(const MSG*) {
    Record("Derived::EvGetDlgCode");
    return DLGC_WANTARROWS;
  }
  bool EvSetCursor(HWND window, UINT hitTest, UINT mouseMsg) {
    Record("Derived::EvSetCursor", window == GetHandle(), hitTest, mouseMsg);
    return true;
  }
  void EvContextMenu(HWND window, int x, int y) { Record("Derived::EvContextMenu", window == GetHandle(), x, y); }
  void EvMouseLeave() { Record("Derived::EvMouseLeave"); }
  void EvWindowPosChanged(const WINDOWPOS& windowPos) {
    Record("Derived::EvWindowPosChanged", windowPos.cx, windowPos.cy);
    // Default processing of this message is what sends WM_SIZE and WM_MOVE. Without this call the
    // "position changed" case would log one line instead of three.
    TWindow::EvWindowPosChanged(windowPos);
  }
  LRESULT ComboNotify(NMHDR& header) {
    // The code is unsigned, so NM_SETFOCUS, 7 below zero, is logged as 4294967289; the expected
    // text is built with the same conversion.
    Record("Derived::ComboNotify", header.code);
    return 7;
  }

  DECLARE_RESPONSE_TABLE(DerivedWindow);
};

// Timer and idHelp have entries in BaseWindow too, and the ones here are met first. Size, erase,
// mouse move and idClose are left out, so those are found only by going on to the base table.
DEFINE_RESPONSE_TABLE1(DerivedWindow, BaseWindow)
  EV_WM_TIMER,
  EV_WM_MOUSEWHEEL,
  EV_WM_NCHITTEST,
  EV_COMMAND(idHelp, CmHelp),
  EV_BN_CLICKED(idApply, BnApply),
  EV_EN_CHANGE(idEdit, EnChange),
  EV_EN_KILLFOCUS(idEdit, EnKillFocus),
  EV_CBN_SELCHANGE(idCombo, CbnSelChange),
  EV_UDN_DELTAPOS(idUpDown, UdnDelta),
  EV_MESSAGE(customMessage, EvCustom),
  EV_WM_MOVE,
  EV_WM_CHAR,
  EV_WM_KILLFOCUS,
  EV_WM_GETDLGCODE,
  EV_WM_SETCURSOR,
  EV_WM_CONTEXTMENU,
  EV_WM_MOUSELEAVE,
  EV_WM_WINDOWPOSCHANGED,
  EV_NOTIFY(idCombo, NM_SETFOCUS, ComboNotify),
END_RESPONSE_TABLE;

// Its own table, then straight to BaseWindow's: DerivedWindow's entries are passed over.
// While paused it finds no timer entry at all.
class SkippingWindow : public DerivedWindow {
 public:
  using DerivedWindow::DerivedWindow;
  bool paused = false;

 protected:
  void EvTimer(UINT timerId) { Record("Skipping::EvTimer", timerId); }

  DECLARE_RESPONSE_TABLE(SkippingWindow);
};

// Written by hand in place of the one DEFINE_RESPONSE_TABLE1 supplies, which is why the table
// below is defined with the entries-only macro. Own entries come first, and the search goes to
// BaseWindow only when they have no match. Calling DerivedWindow::Find here would bring the
// skipped entries back.
bool SkippingWindow::Find(OWL::TEventInfo& info) {
  // Kind is tested along with the number, so that only a window message counts as a timer.
  // Returning false ends the search before either table is read, which leaves the message to
  // default processing.
  if (paused && info.Kind == OWL::TEventKind::Message && info.Msg == WM_TIMER) return false;
  return SearchEntries(this, ResponseTableEntries, info) || BaseWindow::Find(info);
}

DEFINE_RESPONSE_TABLE_ENTRIES(SkippingWindow)
  EV_WM_TIMER,
END_RESPONSE_TABLE;

// One message and what must come of it. An empty expectedCalls is a check too: no recording
// handler may run. The sender is a std::function because some cases capture the window's place on
// the screen.
struct Case {
  const char* what;
  std::function<LRESULT(DerivedWindow&)> send;
  std::vector<std::string> expectedCalls;
  LRESULT expectedResult;
};

// Packs WM_COMMAND as the system does: id in the low word, notification code in the high word, the
// control's handle in lParam. Code 0 with a null control is a menu command.
LRESULT Command(DerivedWindow& window, int id, UINT code, HWND control) {
  return ::SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

class ResponseTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so the tests can count on a frame
    // with a window.
    ASSERT_TRUE(frame.Create());
    calls.clear();
  }
  OwlTest::TestFrame frame;
};

TEST_F(ResponseTable, RoutesMessagesToTheirHandlersThroughTheChain) {
  // The frame is the parent and deletes the object when the fixture ends, so the test does not.
  auto* window = new DerivedWindow(&frame);
  ASSERT_TRUE(window->Create());
  // Read after Create, because WM_NCHITTEST carries screen coordinates and its case builds both
  // the message and the expected text from this place. The lambda holds a reference, so the
  // variable must outlive the loop below.
  OWL::TRect screen = window->GetWindowRect();
  std::vector<Case> cases = {
      {"size", [](DerivedWindow& w) { return ::SendMessageW(w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(30, 20)); },
       {"Base::EvSize 0 30 20"}, 0},
      {"erase", [](DerivedWindow& w) { return ::SendMessageW(w, WM_ERASEBKGND, 0, 0); }, {"Base::EvEraseBkgnd"}, 1},
      {"timer: the derived entry wins",
       [](DerivedWindow& w) { return ::SendMessageW(w, WM_TIMER, 7, 0); }, {"Derived::EvTimer 7"}, 0},
      {"mouse move: signed coordinates",
       [](DerivedWindow& w) { return ::SendMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(-5, 12)); },
       {"Base::EvMouseMove 1 -5 12"}, 0},
      {"wheel",
       [](DerivedWindow& w) {
         // The delta travels in a 16-bit word: -240 is sent as 0xFF10 and must come out as -240
         // again, not as 65296.
         return ::SendMessageW(w, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, -240), MAKELPARAM(100, 200));
       },
       {"Derived::EvMouseWheel 4 -240 100 200"}, 0},
      {"hit test",
       [&](DerivedWindow& w) {
         return ::SendMessageW(w, WM_NCHITTEST, 0, MAKELPARAM(screen.left + 3, screen.top + 4));
       },
       {"Derived::EvNCHitTest " + std::to_string(screen.left + 3) + " " + std::to_string(screen.top + 4)},
       HTBOTTOMRIGHT},
      {"menu command: the derived entry wins",
       [](DerivedWindow& w) { return Command(w, idHelp, 0, nullptr); }, {"Derived::CmHelp"}, 0},
      {"button click (real)",
       [](DerivedWindow& w) { return ::SendMessageW(*w.apply, BM_CLICK, 0, 0); }, {"Derived::BnApply"}, 0},
      {"button click without a notification entry reaches the command entry",
       [](DerivedWindow& w) { return ::SendMessageW(*w.close, BM_CLICK, 0, 0); }, {"Base::CmClose"}, 0},
      {"edit change (real)",
       [](DerivedWindow& w) {
         // Changing the text makes the edit itself send EN_CHANGE before SetText returns. The 0
         // returned next is the lambda's own, so only the logged call matters in this case.
         w.edit->SetText(L"typed");
         return 0;
       },
       {"Derived::EnChange 1"}, 0},
      {"edit focus lost", [](DerivedWindow& w) { return Command(w, idEdit, EN_KILLFOCUS, *w.edit); },
       {"Derived::EnKillFocus"}, 0},
      {"notification at the control's object",
       [](DerivedWindow& w) { return Command(w, idEdit, EN_SETFOCUS, *w.edit); }, {"Edit::EnSetFocus"}, 0},
      {"list selection", [](DerivedWindow& w) { return Command(w, idCombo, CBN_SELCHANGE, *w.combo); },
       {"Derived::CbnSelChange"}, 0},
      {"notification without an entry", [](DerivedWindow& w) { return Command(w, idCombo, CBN_DROPDOWN, *w.combo); },
       {}, 0},
      {"up-down delta",
       [](DerivedWindow& w) {
         NMUPDOWN change{};
         // No up-down control is made; the edit's handle fills the sender field, while the id and
         // the code are those of the table entry.
         change.hdr.hwndFrom = *w.edit;
         change.hdr.idFrom = idUpDown;
         change.hdr.code = UDN_DELTAPOS;
         change.iDelta = -1;
         return ::SendMessageW(w, WM_NOTIFY, idUpDown, reinterpret_cast<LPARAM>(&change));
       },
       {"Derived::UdnDelta -1"}, TRUE},
      {"any message, raw", [](DerivedWindow& w) { return ::SendMessageW(w, customMessage, 5, 6); },
       {"Derived::EvCustom 5 6"}, 42},
      {"any notification",
       [](DerivedWindow& w) {
         NMHDR header{*w.combo, idCombo, static_cast<UINT>(NM_SETFOCUS)};
         return ::SendMessageW(w, WM_NOTIFY, idCombo, reinterpret_cast<LPARAM>(&header));
       },
       {"Derived::ComboNotify " + std::to_string(static_cast<UINT>(NM_SETFOCUS))}, 7},
      {"move", [](DerivedWindow& w) { return ::SendMessageW(w, WM_MOVE, 0, MAKELPARAM(-3, 9)); },
       {"Derived::EvMove -3 9"}, 0},
      {"character", [](DerivedWindow& w) { return ::SendMessageW(w, WM_CHAR, 'k', MAKELPARAM(2, 0x25)); },
       {"Derived::EvChar 107 2 37"}, 0},
      {"focus lost",
       [](DerivedWindow& w) {
         return ::SendMessageW(w, WM_KILLFOCUS, reinterpret_cast<WPARAM>(w.edit->GetHandle()), 0);
       },
       {"Derived::EvKillFocus 1"}, 0},
      {"dialog code", [](DerivedWindow& w) { return ::SendMessageW(w, WM_GETDLGCODE, 0, 0); },
       {"Derived::EvGetDlgCode"}, DLGC_WANTARROWS},
      {"cursor",
       [](DerivedWindow& w) {
         WPARAM window = reinterpret_cast<WPARAM>(w.GetHandle());
         // The low word is the hit-test code, HTCLIENT or 1, and the high word the mouse message,
         // WM_MOUSEMOVE or 512; with the window matching, the line reads 1 1 512.
         return ::SendMessageW(w, WM_SETCURSOR, window, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
       },
       {"Derived::EvSetCursor 1 1 512"}, TRUE},
      {"context menu",
       [](DerivedWindow& w) {
         // Coordinates of -1, -1 are what the system sends for a menu asked for by keyboard, so
         // they must not arrive as 65535.
         return ::SendMessageW(w, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(w.GetHandle()), MAKELPARAM(-1, -1));
       },
       {"Derived::EvContextMenu 1 -1 -1"}, 0},
      {"mouse left", [](DerivedWindow& w) { return ::SendMessageW(w, WM_MOUSELEAVE, 0, 0); },
       {"Derived::EvMouseLeave"}, 0},
      {"position changed, then the default processing's size and move",
       [](DerivedWindow& w) {
         ::SetWindowPos(w, nullptr, 4, 5, 90, 70, SWP_NOZORDER | SWP_NOACTIVATE);
         // The first line stays where it is, since EvWindowPosChanged must come before the other
         // two; sorted, "Base::EvSize" precedes "Derived::EvMove". The test for an empty log keeps
         // begin() + 1 within the vector.
         if (!calls.empty()) std::sort(calls.begin() + 1, calls.end());  // the system orders those two
         return 0;
       },
       {"Derived::EvWindowPosChanged 90 70", "Base::EvSize 0 90 70", "Derived::EvMove 4 5"}, 0},
      {"no entry: default processing", [](DerivedWindow& w) { return ::SendMessageW(w, WM_APP + 9, 0, 0); }, {}, 0},
  };
  for (const Case& c : cases) {
    // One window serves all cases, so what creation or the previous case logged has to go first.
    calls.clear();
    LRESULT result = c.send(*window);
    EXPECT_EQ(calls, c.expectedCalls) << c.what;
    EXPECT_EQ(result, c.expectedResult) << c.what;
  }
}

TEST_F(ResponseTable, HandWrittenFindCanPassOverABaseTable) {
  auto* window = new SkippingWindow(&frame);
  ASSERT_TRUE(window->Create());
  // Creation sends messages of its own, and BaseWindow's table records some of them, such as the
  // size.
  calls.clear();
  ::SendMessageW(*window, WM_TIMER, 3, 0);
  ::SendMessageW(*window, customMessage, 1, 2);  // DerivedWindow's entry: passed over
  // Both DerivedWindow and BaseWindow have an entry for idHelp, so the name in the log tells which
  // table answered.
  Command(*window, idHelp, 0, nullptr);          // BaseWindow's entry: found
  window->paused = true;
  ::SendMessageW(*window, WM_TIMER, 4, 0);  // no entry: not even BaseWindow's
  // Four messages, two lines: the custom message and the paused timer must leave nothing. The
  // outer parentheses keep the macro from splitting the list at its comma.
  EXPECT_EQ(calls, (std::vector<std::string>{"Skipping::EvTimer 3", "Base::CmHelp"}));
}

// A scroll bar that records its SB handlers and then moves the thumb as the base does.
class RecordingScrollBar : public OWL::TScrollBar {
 public:
  explicit RecordingScrollBar(TWindow* parent) : TScrollBar(parent, 100, 0, 0, 120, 16, true) {}

  void SBLineUp() override {
    Record("SBLineUp");
    TScrollBar::SBLineUp();
  }
  void SBLineDown() override {
    Record("SBLineDown");
    TScrollBar::SBLineDown();
  }
  void SBPageUp() override {
    Record("SBPageUp");
    TScrollBar::SBPageUp();
  }
  void SBPageDown() override {
    Record("SBPageDown");
    TScrollBar::SBPageDown();
  }
  void SBThumbPosition(int thumbPos) override {
    Record("SBThumbPosition", thumbPos);
    TScrollBar::SBThumbPosition(thumbPos);
  }
  void SBThumbTrack(int thumbPos) override {
    Record("SBThumbTrack", thumbPos);
    TScrollBar::SBThumbTrack(thumbPos);
  }
  void SBTop() override {
    Record("SBTop");
    TScrollBar::SBTop();
  }
  void SBBottom() override {
    Record("SBBottom");
    TScrollBar::SBBottom();
  }
  // Nothing is passed to the base here; the position is expected to stay as the last movement left
  // it.
  void SBEndScroll() override { Record("SBEndScroll"); }
};

TEST_F(ResponseTable, ScrollMessagesReachTheScrollBarsHandlers) {
  auto* bar = new RecordingScrollBar(&frame);
  ASSERT_TRUE(bar->Create());
  bar->SetRange(0, 50);
  // Starting at 20 leaves room both ways for a line of 1 and a page of 10, steps the bar has
  // without the test setting them.
  bar->SetPosition(20);
  struct ScrollCase {
    UINT code;
    UINT thumb;
    bool toParent;  // sent to the parent (as the system does), else to the bar's own window
    const char* expectedCall;
    int expectedPosition;
  };
  // The order matters, as each case starts from the position the one before left: 20 goes to 21,
  // back to 20, on to 30 and back to 20, then to 33, 12, 50 and 0. The thumb value counts only for
  // the two thumb codes.
  const ScrollCase cases[] = {
      {SB_LINEDOWN, 0, true, "SBLineDown", 21},   {SB_LINEUP, 0, true, "SBLineUp", 20},
      {SB_PAGEDOWN, 0, true, "SBPageDown", 30},   {SB_PAGEUP, 0, false, "SBPageUp", 20},
      {SB_THUMBTRACK, 33, true, "SBThumbTrack 33", 33}, {SB_THUMBPOSITION, 12, false, "SBThumbPosition 12", 12},
      {SB_BOTTOM, 0, true, "SBBottom", 50},       {SB_TOP, 0, false, "SBTop", 0},
      {SB_ENDSCROLL, 0, true, "SBEndScroll", 0},
  };
  for (const ScrollCase& c : cases) {
    calls.clear();
    HWND target = c.toParent ? frame.GetHandle() : bar->GetHandle();
    // A parent learns from lParam which scroll bar control is meant. Sent to the bar's own window
    // the message carries 0, and the same handlers must still run.
    LPARAM control = c.toParent ? reinterpret_cast<LPARAM>(bar->GetHandle()) : 0;
    ::SendMessageW(target, WM_HSCROLL, MAKEWPARAM(c.code, c.thumb), control);
    EXPECT_EQ(calls, std::vector<std::string>{c.expectedCall}) << c.expectedCall;
    EXPECT_EQ(bar->GetPosition(), c.expectedPosition) << c.expectedCall;
  }
}

}  // namespace
