// The error marker over a static of a real dialog template, with real balloons.
#include <gtest/gtest.h>

#include "controls/BalloonHelp.h"
#include "controls/ErrorProvider.h"
#include "platform/owl/Dialog.h"
#include "tests/controls/ControlsTestResources.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

using MVNControls::ErrorProvider;
using OWL::TPoint;
using OWL::TRect;

// The cases fix an order within each group. Among the icons, warning wins over error and error
// over information; among the presentations, balloon wins over delayed tip and delayed tip over
// none. A group with no bit set gets the balloon or the error icon, so 0 becomes both of these.
TEST(ErrorProviderRules, TheStyleWordKeepsOneBitOfEachGroup) {
  using namespace MVNControls;
  struct Case {
    DWORD style, expected;
  } cases[] = {
      {0, kErrBalloon | kErrIconError},
      {9, 9},
      {kErrIconError | kErrIconWarning | kErrIconInformation, kErrBalloon | kErrIconWarning},
      {kErrIconError | kErrIconInformation, kErrBalloon | kErrIconError},
      {kErrIconInformation, kErrBalloon | kErrIconInformation},
      {kErrBalloon | kErrDelayedTip | kErrNoPresentation, kErrBalloon | kErrIconError},
      {kErrDelayedTip | kErrNoPresentation, kErrDelayedTip | kErrIconError},
      {kErrNoPresentation | kErrIconWarning, kErrNoPresentation | kErrIconWarning},
  };
  // A failing case does not stop the loop, and its style word is printed in hexadecimal.
  for (const Case& c : cases) EXPECT_EQ(NormaliseErrorProviderStyle(c.style), c.expected) << std::hex << c.style;
}

TEST(ErrorProviderRules, AResizedMarkerKeepsItsBottomLeftCorner) {
  // Left 150 and bottom 48 stay; the 12 by 12 size then gives right 150 + 12 = 162 and top 48 - 12
  // = 36.
  EXPECT_EQ(MVNControls::MarkerRect(TRect(150, 20, 170, 48), {12, 12}), TRect(150, 36, 162, 48));
  EXPECT_EQ(MVNControls::MarkerRect(TRect(150, 20, 162, 32), {12, 12}), TRect(150, 20, 162, 32));
  // A larger size grows upwards and to the right: top 30 - 15 = 15, right 150 + 14 = 164.
  EXPECT_EQ(MVNControls::MarkerRect(TRect(150, 20, 160, 30), {14, 15}), TRect(150, 15, 164, 30));
}

// The cases fit the straight-line distance, not the sum of both offsets: (2, 2) and (3, 1) both
// add up to 4, but their squares add up to 8 and 10, and only the second exceeds 3 * 3 = 9.
// Exactly three pixels is still too near, and the direction does not matter.
TEST(ErrorProviderRules, ANewBalloonNeedsMoreThanThreePixels) {
  struct Case {
    TPoint point;
    bool opens;
  } cases[] = {{{3, 0}, false}, {{0, 3}, false}, {{2, 2}, false}, {{-2, -2}, false},
               {{4, 0}, true},  {{3, 1}, true},  {{0, -4}, true}, {{3, 3}, true}};
  for (const Case& c : cases)
    EXPECT_EQ(MVNControls::MovedFarEnoughForBalloon({0, 0}, c.point), c.opens) << c.point.x << "," << c.point.y;
}

// Each test gets a fresh dialog with a hidden marker and the pointer away from it. A test shows
// the marker with SetError before it hovers or clicks.
class MarkerDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.Create());
    dialog = new OWL::TDialog(&frame, IDD_CONTROLS);
    // The marker is attached to the template's control by its id before Create builds the windows.
    marker = new ErrorProvider(dialog, IDC_MARKER);
    ASSERT_TRUE(dialog->Create());
    dialog->MoveWindow(100, 100, 500, 300, true);
    dialog->ShowWindow(SW_SHOWNA);
    ControlsTest::MovePointerTo(20, 20);
  }
  // The order matters: moving the pointer away closes a balloon that is still open, the pump lets
  // it finish, and only then is the count checked and the dialog deleted.
  void TearDown() override {
    ControlsTest::MovePointerTo(20, 20);
    OwlTest::PumpUntil([] { return WTL::CBalloonHelp::LiveCount() == 0; }, 1000);
    EXPECT_EQ(WTL::CBalloonHelp::LiveCount(), 0) << "every balloon deleted itself";
    delete dialog;
  }
  TPoint MarkerCentre() const {
    TRect rect = marker->GetWindowRect();
    return TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }

  // Declared first, so it is in force before the frame exists and is destroyed after it.
  TestSupport::AllowDialogs dialogsAllowed;  // the test's own dialog
  OwlTest::TestFrame frame;
  OWL::TDialog* dialog = nullptr;
  ErrorProvider* marker = nullptr;
};

TEST_F(MarkerDialog, StartsHiddenTransparentAndNotifyingAtTheIconSizeOnTheTemplatesBottomLeft) {
  EXPECT_FALSE(marker->IsWindowVisible());
  EXPECT_TRUE(marker->GetExStyle() & WS_EX_TRANSPARENT);
  EXPECT_TRUE(marker->GetStyle() & SS_NOTIFY);
  // No style was set, so this is the same word that 0 is normalised to.
  EXPECT_EQ(marker->Style(), DWORD(MVNControls::kErrBalloon | MVNControls::kErrIconError));
  RECT slot{75, 10, 85, 24};  // the template's rectangle in dialog units
  ::MapDialogRect(dialog->GetHandle(), &slot);
  // The window rectangle comes in screen coordinates; mapping its two corners into the dialog
  // makes it comparable with the slot, which MapDialogRect has turned into client pixels.
  TRect rect = marker->GetWindowRect();
  ::MapWindowPoints(nullptr, dialog->GetHandle(), reinterpret_cast<POINT*>(&rect), 2);
  // Only the slot's left and bottom edges count; its own width and height give way to the 12 pixel
  // icon.
  EXPECT_EQ(rect, TRect(slot.left, slot.bottom - 12, slot.left + 12, slot.bottom));
}

TEST_F(MarkerDialog, SetErrorShowsAndHidesKeepingTheTexts) {
  marker->SetError(L"Invalid value", true, L"Please enter a value between 0 and 100.");
  EXPECT_TRUE(marker->IsWindowVisible());
  // Hiding the marker still stores the new texts, so they replace those of the first call.
  marker->SetError(L"Still", false, L"kept");
  EXPECT_FALSE(marker->IsWindowVisible());
  EXPECT_EQ(marker->Title(), L"Still");
  EXPECT_EQ(marker->Message(), L"kept");
  marker->SetError(L"", false, L"");
  EXPECT_TRUE(marker->Message().IsEmpty());
}

TEST_F(MarkerDialog, PaintsTheErrorIconWithItsGreenTransparent) {
  marker->SetError(L"t", true, L"m");
  // Gives the marker time to paint before its pixels are read.
  OwlTest::PumpFor(50);
  HDC dc = ::GetDC(marker->GetHandle());
  // On the 12 by 12 marker, (6, 6) lies in the middle of the icon and (0, 0) outside its disc.
  COLORREF centre = ::GetPixel(dc, 6, 6);
  COLORREF corner = ::GetPixel(dc, 0, 0);
  ::ReleaseDC(marker->GetHandle(), dc);
  EXPECT_GT(GetRValue(centre), 150) << "the red disc";
  EXPECT_LT(GetGValue(centre), 100);
  EXPECT_NE(corner, RGB(0, 255, 0)) << "green is transparent";
}

TEST_F(MarkerDialog, HoveringOpensABalloonThatClosesOnTheNextMove) {
  marker->SetError(L"Invalid value", true, L"Please enter a value between 0 and 100.");
  TPoint centre = MarkerCentre();
  ControlsTest::MovePointerTo(centre.x, centre.y);
  ASSERT_TRUE(OwlTest::PumpUntil([] { return TestSupport::FindThreadWindow(L"XPBalloonHelp") != nullptr; }, 1000));
  HWND balloon = TestSupport::FindThreadWindow(L"XPBalloonHelp");
  wchar_t title[64] = {};
  ::GetWindowTextW(balloon, title, 64);
  EXPECT_STREQ(title, L"Invalid value");
  RECT rect;
  ::GetWindowRect(balloon, &rect);
  // Four pixels are past the three pixel limit yet still on the marker (6 + 4 = 10 of 12), so
  // another balloon may open there. The check therefore follows the saved handle and does not
  // search by class.
  ControlsTest::MovePointerTo(centre.x + 4, centre.y);
  EXPECT_TRUE(OwlTest::PumpUntil([&] { return !::IsWindow(balloon); }, 1000));
}

TEST_F(MarkerDialog, AClickOpensABalloonWithoutAMove) {
  marker->SetError(L"Invalid value", true, L"Out of range.");
  int calls = 0;
  marker->SetClickCallback([&] { ++calls; });
  // The first move opens one; after it closes, a click at the same point opens the next.
  TPoint centre = MarkerCentre();
  ControlsTest::MovePointerTo(centre.x, centre.y);
  ASSERT_TRUE(OwlTest::PumpUntil([] { return TestSupport::FindThreadWindow(L"XPBalloonHelp") != nullptr; }, 1000));
  HWND first = TestSupport::FindThreadWindow(L"XPBalloonHelp");
  ::SendMessageW(first, WM_CLOSE, 0, 0);
  // Nothing is pumped in between, so closing must destroy the balloon object within the
  // SendMessage call itself.
  ASSERT_EQ(WTL::CBalloonHelp::LiveCount(), 0);
  // The message goes straight to the marker, so the pointer stays where the first balloon opened
  // and distance cannot be what opens the second.
  marker->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
  EXPECT_EQ(WTL::CBalloonHelp::LiveCount(), 1);
  EXPECT_NE(TestSupport::FindThreadWindow(L"XPBalloonHelp"), nullptr);
  EXPECT_EQ(calls, 1);
}

// Refuses the creation of balloon windows, as a system out of window resources would.
HHOOK refusingHook = nullptr;
// For HCBT_CREATEWND, wParam is the handle of the new window, whose class can already be read; a
// nonzero result makes the system cancel the creation. Every other window and code goes on to the
// next hook.
LRESULT CALLBACK RefuseBalloons(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    wchar_t name[64] = {};
    ::GetClassNameW(reinterpret_cast<HWND>(wParam), name, 64);
    if (lstrcmpW(name, L"XPBalloonHelp") == 0) return 1;
  }
  return ::CallNextHookEx(refusingHook, code, wParam, lParam);
}

TEST_F(MarkerDialog, ABalloonThatCannotBeCreatedIsNotLeft) {
  marker->SetError(L"Invalid value", true, L"Out of range.");
  // The hook covers just this thread and is removed right after the clicks, so windows created
  // later are not affected.
  refusingHook = ::SetWindowsHookExW(WH_CBT, RefuseBalloons, nullptr, ::GetCurrentThreadId());
  // Three attempts show that failed balloons do not add up.
  for (int i = 0; i < 3; ++i) marker->HandleMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 6));
  ::UnhookWindowsHookEx(refusingHook);
  // The count covers the objects and the search covers the windows; neither may remain after a
  // failed creation.
  EXPECT_EQ(WTL::CBalloonHelp::LiveCount(), 0);
  EXPECT_EQ(TestSupport::FindThreadWindow(L"XPBalloonHelp"), nullptr);
}

}  // namespace
