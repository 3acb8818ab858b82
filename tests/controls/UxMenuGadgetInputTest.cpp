// A menu gadget under real input: a real click opens the system's popup menu below the
// gadget, and the real click on the gadget that closes it does not open it again.
#include <gtest/gtest.h>

#include "controls/UxGadgetWindow.h"
#include "controls/UxMenuGadget.h"
#include "tests/controls/ControlsTestSupport.h"

namespace {

constexpr UINT kTickMs = 150;     // between the steps taken inside the menu's own loop
constexpr int kGiveUpTick = 8;    // the menu is ended here whatever happened

int opened = 0;
int tick = 0;
bool menuSeen = false;
POINT gadgetCentre{};

// The real popup menu, counted.
BOOL CountingTrack(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  ++opened;
  return ::TrackPopupMenuEx(menu, flags, x, y, owner, const_cast<TPMPARAMS*>(params));
}

// Runs inside the menu's modal loop: the press that opened it is released, then the user
// clicks the gadget again to close it.
void CALLBACK Step(HWND, UINT, UINT_PTR, DWORD) {
  ++tick;
  if (tick == 1) {
    menuSeen = TestSupport::FindThreadWindow(L"#32768") != nullptr;
    INPUT up{};
    up.type = INPUT_MOUSE;
    up.mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(1, &up, sizeof up);
  } else if (tick == 2) {
    INPUT click[2] = {};
    click[0].type = click[1].type = INPUT_MOUSE;
    click[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    click[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    ::SendInput(2, click, sizeof click[0]);
  } else if (tick >= kGiveUpTick) {
    ::EndMenu();
  }
}

TEST(MenuGadgetInput, ARealClickOpensTheMenuAndTheClosingClickDoesNotReopenIt) {
  OWL::TTrackPopupMenuFunction previous = OWL::SetTrackPopupMenuFunction(CountingTrack);
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 501, L"1:1");
  ::AppendMenuW(menu, MF_STRING, 502, L"1:2");
  {
    OwlTest::TestFrame frame;
    auto* bar = new MVNControls::UxBorderlessGadgetWindow(&frame);
    auto* gadget = new MVN::UxMenuGadget(menu, &frame, nullptr, 1, OWL::TButtonTextGadget::sText,
                                         OWL::TButtonGadget::Command, true, OWL::TButtonGadget::Up, false, 0);
    bar->Insert(*gadget);
    ASSERT_TRUE(frame.Create());
    ::SetForegroundWindow(frame.GetHandle());
    OwlTest::PumpFor(50);
    const OWL::TRect bounds = gadget->GetBounds();
    gadgetCentre = {(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    ::ClientToScreen(bar->GetHandle(), &gadgetCentre);
    ControlsTest::MovePointerTo(gadgetCentre.x, gadgetCentre.y);

    const UINT_PTR timer = ::SetTimer(nullptr, 0, kTickMs, &Step);
    ControlsTest::MouseButton(MOUSEEVENTF_LEFTDOWN);  // the menu's loop runs in here
    OwlTest::PumpFor(300);
    ::KillTimer(nullptr, timer);

    EXPECT_TRUE(menuSeen) << "no popup menu on screen";
    EXPECT_EQ(opened, 1);
    EXPECT_LT(tick, kGiveUpTick) << "the closing click did not close the menu";
    EXPECT_EQ(TestSupport::FindThreadWindow(L"#32768"), nullptr);
    EXPECT_FALSE(gadget->IsPressed());
  }
  OWL::SetTrackPopupMenuFunction(previous);
  ::DestroyMenu(menu);
}

}  // namespace
