// The graph context menu as a real popup, driven by keys posted to it while it tracks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graph/GraphMenu.h"
#include "graph/GraphMessages.h"
#include "platform/owl/Window.h"

namespace {

using MGraph1::GraphMenu;

// Logs both menu messages to a list that a test's items share, so one comparison checks their
// content and order. The log is held by reference and has to outlive the item.
class Item : public MessSys::MessageReceiver {
 public:
  Item(std::vector<std::string>& log, std::string name, bool hide = false) : log_(log), name_(std::move(name)), hide_(hide) {}
  bool Receive(MessSys::Message* m) override {
    if (auto* ask = dynamic_cast<MGraph1::PreDisplayMenuMessage*>(m)) {
      log_.push_back("ask " + name_ + " " + std::to_string(ask->itemId));
      // An item is left out of the popup when its receiver clears shown in reply to the ask.
      if (hide_) ask->state->shown = false;
    }
    if (auto* chosen = dynamic_cast<MGraph1::OnMenuItemMessage*>(m))
      log_.push_back("chosen " + name_ + " " + std::to_string(chosen->itemId));
    return true;
  }

 private:
  std::vector<std::string>& log_;
  std::string name_;
  bool hide_;
};

// Keys to press once the popup is up; a timer posts them to the menu window.
std::vector<UINT> pendingKeys;
std::vector<std::wstring> shownTexts;

// Runs from the menu's message loop. While no popup is found it returns with the timer alive, so
// the next tick tries again; once one is found the timer is killed, so the keys are posted a
// single time.
void CALLBACK PressKeys(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND menuWindow = ::FindWindowW(L"#32768", nullptr);
  if (!menuWindow) return;
  ::KillTimer(nullptr, timer);
  HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(menuWindow, MN_GETHMENU, 0, 0));
  shownTexts.clear();
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
    wchar_t text[64] = {};
    ::GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
    // Command id and text together: "100:First" for an item, "0:" for a separator.
    shownTexts.push_back(std::to_wstring(::GetMenuItemID(menu, i)) + L":" + text);
  }
  for (UINT key : pendingKeys) {
    ::PostMessageW(menuWindow, WM_KEYDOWN, key, 0);
    ::PostMessageW(menuWindow, WM_KEYUP, key, 0xC0000000);
  }
}

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    owner.Attr.Style = WS_POPUP;
    owner.Attr.W = owner.Attr.H = 100;
    ASSERT_TRUE(owner.Create());
    owner.ShowWindow(SW_SHOW);
    ::SetForegroundWindow(owner.GetHandle());
  }
  bool ShowWith(GraphMenu& menu, std::vector<UINT> keys) {
    pendingKeys = std::move(keys);
    shownTexts.clear();
    ::SetTimer(nullptr, 0, 50, PressKeys);
    // The timer has no window, so its callback runs when this thread dispatches messages, which
    // the menu's loop does while Show is blocked.
    return menu.Show(owner.GetHandle(), 20, 20);
  }
  OWL::TWindow owner{static_cast<OWL::TWindow*>(nullptr), L"Menu owner"};
};

TEST_F(MenuTest, ShownItemsKeepTheirPositionsAndTheChoiceReachesItsReceiver) {
  std::vector<std::string> log;
  Item first(log, "first"), hidden(log, "hidden", true), third(log, "third");
  GraphMenu menu;
  EXPECT_FALSE(menu.Append(9, nullptr, L"no receiver"));
  menu.Append(1, &first, L"First");
  menu.Append(0, nullptr, L"");
  menu.Append(2, &hidden, L"Hidden");
  menu.Append(3, &third, L"Third", true, true, true);
  // Down twice: the first item, then (past the separator) the third.
  EXPECT_TRUE(ShowWith(menu, {VK_DOWN, VK_DOWN, VK_RETURN}));
  // A command id is 100 plus the place in append order. The separator takes 101 and the hidden
  // item 102, so the third item keeps 103; the refused append took no place.
  EXPECT_EQ(shownTexts, (std::vector<std::wstring>{L"100:First", L"0:", L"103:Third"}));
  // The receiver gets back the id it was appended with, 3, and not the command id 103.
  EXPECT_EQ(log, (std::vector<std::string>{"ask first 1", "ask hidden 2", "ask third 3", "chosen third 3"}));
}

TEST_F(MenuTest, EscapeSendsNothing) {
  std::vector<std::string> log;
  Item only(log, "only");
  GraphMenu menu;
  menu.Append(7, &only, L"Only");
  EXPECT_FALSE(ShowWith(menu, {VK_ESCAPE}));
  // The ask goes out before the popup opens, so it is logged even though nothing is chosen.
  EXPECT_EQ(log, std::vector<std::string>{"ask only 7"});
}

TEST_F(MenuTest, EmptyMenuChoosesNothing) {
  GraphMenu menu;
  EXPECT_FALSE(ShowWith(menu, {VK_ESCAPE}));
}

}  // namespace
