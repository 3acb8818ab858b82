// Menu buttons in a themed gadget window, the popup shown through the window layer's seam.
#include <gtest/gtest.h>

#include "controls/UxGadgetWindow.h"
#include "controls/UxMenuGadget.h"
#include "tests/platform/owl/OwlTestSupport.h"

namespace {

// One request to show a popup. The exclusion rectangle is copied out of the params, so a test can
// still read it after the call has ended.
struct TrackCall {
  UINT flags;
  int x, y;
  HWND owner;
  RECT exclusion;
};
std::vector<TrackCall> calls;
// While this is null, RecordTrack posts no closing click. TearDown sets it back to null because it
// outlives a single test.
HWND closingClickTarget = nullptr;
POINT closingClick{};

// Records the call; the user's click that closes the menu lands on the gadget again.
BOOL RecordTrack(HMENU, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  calls.push_back({flags, x, y, owner, params ? params->rcExclude : RECT{}});
  // The click is posted, not sent, so it waits in the queue while the gadget is still inside its
  // handling of the opening press.
  if (closingClickTarget)
    ::PostMessageW(closingClickTarget, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(closingClick.x, closingClick.y));
  // Success is reported without running a menu loop, so a press handed to HandleMessage returns
  // straight away.
  return TRUE;
}

HMENU MakeMenu() {
  HMENU menu = ::CreatePopupMenu();
  ::AppendMenuW(menu, MF_STRING, 501, L"1:1");
  ::AppendMenuW(menu, MF_STRING, 502, L"1:2");
  return menu;
}

class MenuGadgets : public ::testing::Test {
 protected:
  void SetUp() override {
    // The list is at file scope and would otherwise still hold the calls of an earlier test.
    calls.clear();
    previous = OWL::SetTrackPopupMenuFunction(RecordTrack);
    menu = MakeMenu();
    // The bar and its three gadgets are put together before frame.Create(), so creating the frame
    // brings up the whole tree.
    bar = new MVNControls::UxBorderlessGadgetWindow(&frame);
    bar->Insert(*(plain = new MVN::UxMenuGadget(menu, &frame, nullptr, 1, OWL::TButtonTextGadget::sText,
                                                OWL::TButtonGadget::Command, true, OWL::TButtonGadget::Up, false, 0)));
    bar->Insert(*(captioned = new MVN::UxButtonMenuGadget(menu, &frame, MVN::String(L"Zoom"), nullptr, 1,
                                                          OWL::TButtonTextGadget::sText, OWL::TButtonGadget::Up,
                                                          false, 0, true, OWL::TButtonGadget::Command)));
    bar->Insert(*(uncaptioned = new MVN::UxButtonMenuGadget(menu, &frame, MVN::String(), nullptr, 1,
                                                            OWL::TButtonTextGadget::sText, OWL::TButtonGadget::Up,
                                                            false, 0, true, OWL::TButtonGadget::Command)));
    ASSERT_TRUE(frame.Create());
  }
  void TearDown() override {
    OWL::SetTrackPopupMenuFunction(previous);
    // The frame is a member, so the gadgets outlive this function. The menu can go first because
    // each popup the tests look at is a copy with its own handle.
    closingClickTarget = nullptr;
    ::DestroyMenu(menu);
  }

  OWL::TTrackPopupMenuFunction previous = nullptr;
  HMENU menu = nullptr;
  OwlTest::TestFrame frame;
  MVNControls::UxBorderlessGadgetWindow* bar = nullptr;
  MVN::UxMenuGadget* plain = nullptr;
  MVN::UxButtonMenuGadget* captioned = nullptr;
  MVN::UxButtonMenuGadget* uncaptioned = nullptr;
};

TEST_F(MenuGadgets, CaptionsComeFromTheMenuUnlessOneIsGiven) {
  EXPECT_EQ(plain->GetText(), L"1:1");
  EXPECT_EQ(plain->GetAlign(), OWL::TButtonTextGadget::Center);
  EXPECT_EQ(plain->GetNumChars(), 3);
  EXPECT_EQ(captioned->GetText(), L"Zoom");
  // An empty caption falls back to the text of the menu's first item, just as for the plain
  // gadget.
  EXPECT_EQ(uncaptioned->GetText(), L"1:1");
  EXPECT_FALSE(captioned->ShrinkWrapWidth);
  EXPECT_TRUE(captioned->ShrinkWrapHeight);
  EXPECT_EQ(plain->Popup().GetMenuItemCount(), 2) << "a copy of the menu";
  EXPECT_NE(plain->Popup().GetHandle(), menu);
  EXPECT_STREQ(uncaptioned->GetGadgetClassName(), L"UxButtonMenuGadget");
}

TEST_F(MenuGadgets, ThePopupOpensBelowTheGadgetWithoutCoveringIt) {
  OWL::TRect bounds = plain->GetBounds();
  // GetBounds is relative to the bar, while the popup call takes screen coordinates, hence the
  // conversion.
  POINT origin{bounds.left, bounds.top};
  ::ClientToScreen(bar->GetHandle(), &origin);
  bar->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bounds.left + 2, bounds.top + 2));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].flags, UINT(TPM_VERTICAL));
  // The requested point is the gadget's top left corner, not its bottom. The exclusion rectangle
  // is what makes the system move the menu off the gadget.
  EXPECT_EQ(calls[0].x, origin.x);
  EXPECT_EQ(calls[0].y, origin.y);
  EXPECT_EQ(calls[0].owner, frame.GetHandle());
  EXPECT_EQ(calls[0].exclusion.left, origin.x);
  EXPECT_EQ(calls[0].exclusion.bottom - calls[0].exclusion.top, bounds.Height());
  EXPECT_FALSE(plain->IsPressed()) << "the press ends with the menu";
}

TEST_F(MenuGadgets, TheClickThatClosesTheMenuDoesNotReopenIt) {
  OWL::TRect bounds = plain->GetBounds();
  closingClickTarget = bar->GetHandle();
  closingClick = {bounds.left + 3, bounds.top + 3};
  bar->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bounds.left + 2, bounds.top + 2));
  MSG pending;
  // The closing click is already gone when HandleMessage returns. Pumping afterwards shows that no
  // late message opens the menu a second time.
  EXPECT_FALSE(::PeekMessageW(&pending, bar->GetHandle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE));
  OwlTest::PumpFor(30);
  EXPECT_EQ(calls.size(), 1u);
  // A click elsewhere in the window stays in the queue.
  OWL::TRect other = captioned->GetBounds();
  closingClick = {other.left + 3, other.top + 3};
  bar->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(bounds.left + 2, bounds.top + 2));
  // The click is taken out here so that it is not left behind for the captioned gadget.
  EXPECT_TRUE(::PeekMessageW(&pending, bar->GetHandle(), WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE));
}

}  // namespace
