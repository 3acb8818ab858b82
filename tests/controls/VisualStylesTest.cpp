// The visual-styles binding against the system's library, and the tip window.
#include <gtest/gtest.h>

#include <vsstyle.h>

#include "controls/Popup.h"
#include "controls/UxThemeDLL.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/HostFixture.h"

namespace {

using MVNLinkingUtils::UxThemeDLL;
using OWL::TPoint;
using OWL::TRect;
using OWL::TSize;

// A 32-bit memory picture to draw into and read back.
struct MemoryPicture {
  // A new memory DC holds only a one-pixel monochrome bitmap, so nothing useful can be drawn until
  // the DIB section is selected into it.
  MemoryPicture(int width, int height) : dc(::CreateCompatibleDC(nullptr)) {
    BITMAPINFO info{};
    // The negative height makes the picture top-down, with its first row at the top.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    old = ::SelectObject(dc, bitmap);
  }
  // The old bitmap goes back first, because a bitmap should not be deleted while it is selected
  // into a DC.
  ~MemoryPicture() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
};

TEST(VisualStyles, EveryExportForwardsToTheLibrary) {
  EXPECT_TRUE(UxThemeDLL::IsThemeActive());
  EXPECT_TRUE(UxThemeDLL::IsAppThemed());
  HTHEME button = UxThemeDLL::OpenThemeData(nullptr, L"BUTTON");
  ASSERT_NE(button, nullptr);
  HTHEME tooltip = UxThemeDLL::OpenThemeData(nullptr, L"TOOLTIP");
  ASSERT_NE(tooltip, nullptr);
  // An unknown class gives null, which shows that the two handles above come from a real lookup.
  EXPECT_EQ(UxThemeDLL::OpenThemeData(nullptr, L"NoSuchThemeClass"), nullptr);

  MemoryPicture picture(64, 32);
  RECT rect{0, 0, 64, 32};
  EXPECT_EQ(UxThemeDLL::DrawThemeBackground(button, picture.dc, BP_PUSHBUTTON, PBS_NORMAL, &rect), S_OK);
  EXPECT_EQ(UxThemeDLL::DrawThemeText(button, picture.dc, BP_PUSHBUTTON, PBS_NORMAL, L"Help", DT_SINGLELINE, &rect),
            S_OK);
  RECT extent{};
  EXPECT_EQ(UxThemeDLL::GetThemeTextExtent(tooltip, picture.dc, TTP_BALLOONTITLE, 0, L"Title", DT_SINGLELINE, &rect,
                                          &extent),
            S_OK);
  EXPECT_GT(extent.right - extent.left, 0);
  SIZE closeSize{};
  EXPECT_EQ(UxThemeDLL::GetThemePartSize(tooltip, picture.dc, TTP_CLOSE, 1, nullptr, TS_DRAW, &closeSize), S_OK);
  EXPECT_GT(closeSize.cx, 0);
  HRGN region = nullptr;
  EXPECT_EQ(UxThemeDLL::GetThemeBackgroundRegion(tooltip, picture.dc, TTP_BALLOON, 1, &rect, &region), S_OK);
  // The region belongs to the caller. It is tested first because a successful call need not have
  // produced one.
  if (region) ::DeleteObject(region);
  EXPECT_EQ(UxThemeDLL::CloseThemeData(button), S_OK);
  EXPECT_EQ(UxThemeDLL::CloseThemeData(tooltip), S_OK);
}

TEST(VisualStyles, TheClassicSwitchMakesTheApplicationUnthemedUntilCleared) {
  // SetClassicLook returns the previous setting: false here, then true when the switch is cleared
  // below. Clearing it also matters to later tests, as the switch belongs to the whole process.
  EXPECT_FALSE(UxThemeDLL::SetClassicLook(true));
  EXPECT_FALSE(UxThemeDLL::IsAppThemed());
  EXPECT_TRUE(UxThemeDLL::IsThemeActive()) << "only the application's answer changes";
  EXPECT_TRUE(UxThemeDLL::SetClassicLook(false));
  EXPECT_TRUE(UxThemeDLL::IsAppThemed());
}

TEST(VisualStyles, DrawsTheParentBackgroundOfAWindow) {
  OwlTest::TestFrame frame;
  ASSERT_TRUE(frame.Create());
  MemoryPicture picture(20, 20);
  RECT rect{0, 0, 20, 20};
  // The frame answers WM_ERASEBKGND/WM_PRINTCLIENT itself; the call must simply reach it.
  EXPECT_TRUE(SUCCEEDED(UxThemeDLL::DrawThemeParentBackground(frame.GetHandle(), picture.dc, &rect)));
}

// On the right, x is limited to work.right - 10 - width, here 1280 - 10 - 120 = 1150. At the
// bottom, a tip that would pass the edge gets y = origin - 3 - height, so 1005 + 20 > 1024 gives
// 1005 - 3 - 20 = 982, while 1004 + 20 = 1024 still fits.
TEST(PopupPlacement, StaysInsideTheWorkAreaOnTheRightAndGoesAboveAtTheBottom) {
  const TRect work(0, 0, 1280, 1024);
  struct Case {
    TPoint origin;
    TSize size;
    TPoint expected;
  } cases[] = {
      {{100, 100}, {120, 20}, {100, 100}},    // room everywhere
      {{1200, 100}, {120, 20}, {1150, 100}},  // right edge 10 inside
      {{1150, 100}, {120, 20}, {1150, 100}},  // exactly fits: right edge at 1270
      {{1151, 100}, {120, 20}, {1150, 100}},
      {{100, 1004}, {120, 20}, {100, 1004}},  // bottom exactly on the work area's edge
      {{100, 1005}, {120, 20}, {100, 982}},   // above: bottom 3 above the origin
      {{1260, 1010}, {120, 20}, {1150, 987}},  // both
      {{-50, -40}, {120, 20}, {-50, -40}},     // left and top edges play no part
  };
  for (const Case& c : cases) {
    TPoint place = MVN::PlacePopup(c.origin, c.size, work);
    EXPECT_EQ(place.x, c.expected.x) << c.origin.x << "," << c.origin.y;
    EXPECT_EQ(place.y, c.expected.y) << c.origin.x << "," << c.origin.y;
  }
  // A work area of a second monitor to the right.
  TPoint place = MVN::PlacePopup({2500, 500}, {100, 30}, TRect(1280, 0, 2560, 1024));
  // 2560 - 10 - 100 = 2450: the limit comes from the area's right edge, not from its width.
  EXPECT_EQ(place.x, 2450);
}

// The host's visible flag is shared by the tests, so it is set before each one and again
// afterwards, even when a test has failed halfway.
class PopupWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host().application().SetApplicationVisible(true);
    ASSERT_TRUE(frame.Create());
  }
  void TearDown() override { HostFixture::Host().application().SetApplicationVisible(true); }
  OwlTest::TestFrame frame;
};

TEST_F(PopupWindow, ShowsAWrappedTextBesideThePointWithoutInput) {
  MVN::String text(L"A rather long tip text that certainly needs more than three hundred pixels on one line, so it wraps.");
  MVN::Popup tip(&frame, TPoint(200, 150), text);
  ASSERT_TRUE(tip.IsWindow());
  EXPECT_TRUE(tip.IsWindowVisible());
  // WS_DISABLED keeps mouse and keyboard input away from the tip, and the next check shows that it
  // does not take the foreground either.
  EXPECT_EQ(tip.GetStyle() & (WS_POPUP | WS_DISABLED | WS_BORDER), DWORD(WS_POPUP | WS_DISABLED | WS_BORDER));
  EXPECT_EQ(::GetForegroundWindow() == tip.GetHandle(), false);
  TRect rect = tip.GetWindowRect();
  // The tip sits 2 pixels right of and below the given point: 200 + 2 and 150 + 2.
  EXPECT_EQ(rect.left, 202);
  EXPECT_EQ(rect.top, 152);
  EXPECT_LE(rect.Width(), 300 + 5);
  // The window is the measured text plus (5, 2); the text wraps to more than one line.
  OWL::TRect measured(0, 0, 300, 0);
  {
    OWL::TScreenDC dc;
    OWL::TGadgetWindowFont2 font;
    dc.SelectObject(font);
    // DT_CALCRECT draws nothing. It keeps the 300 pixel limit for wrapping and changes the
    // rectangle to the size the text needs, which is the size the tip must have arrived at by
    // itself.
    dc.DrawText(text, -1, measured, DT_CALCRECT | DT_WORDBREAK);
    TEXTMETRICW metrics;
    dc.GetTextMetrics(metrics);
    // tmHeight is the height of one line, so anything taller has wrapped.
    EXPECT_GT(measured.Height(), metrics.tmHeight) << "wrapped";
  }
  EXPECT_EQ(rect.Size(), MVN::PopupSizeForText(measured));
  // Painted in its pale yellow.
  OwlTest::PumpFor(50);
  // The pixel is read after the pump because WM_PAINT arrives only once messages are processed.
  HDC dc = ::GetDC(tip.GetHandle());
  OWL::TRect client = tip.GetClientRect();
  EXPECT_EQ(::GetPixel(dc, client.right - 2, client.bottom - 1), MVN::kPopupBackground);
  ::ReleaseDC(tip.GetHandle(), dc);
}

TEST_F(PopupWindow, NearTheScreenCornerTheTipMovesLeftAndAbove) {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  ::GetMonitorInfoW(::MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
  // Five pixels from both edges leaves no room to the right or below, so both corrections apply at
  // once.
  TPoint corner(monitor.rcWork.right - 5, monitor.rcWork.bottom - 5);
  MVN::Popup tip(&frame, corner, MVN::String(L"Corner tip"));
  TRect rect = tip.GetWindowRect();
  EXPECT_EQ(rect.right, monitor.rcWork.right - 10);
  // The 2 pixel offset is added first and the 3 pixel gap is then taken from the result, so the
  // tip ends 1 pixel above the point.
  EXPECT_EQ(rect.bottom, corner.y + 2 - 3);
}

TEST_F(PopupWindow, StaysHiddenWhileTheHostApplicationIsNotVisible) {
  HostFixture::Host().application().SetApplicationVisible(false);
  EXPECT_FALSE(MVN::IsHostApplicationVisible());
  MVN::Popup tip(&frame, TPoint(200, 150), MVN::String(L"Hidden tip"));
  // The window is still created while the host is hidden; only showing it is skipped.
  EXPECT_TRUE(tip.IsWindow());
  EXPECT_FALSE(tip.IsWindowVisible());
  HostFixture::Host().application().SetApplicationVisible(true);
  EXPECT_TRUE(MVN::IsHostApplicationVisible()) << "asked again each time";
}

TEST_F(PopupWindow, DeletingTheTipRemovesItsWindow) {
  auto* tip = new MVN::Popup(&frame, TPoint(200, 150), MVN::String(L"Short"));
  HWND handle = tip->GetHandle();
  ASSERT_TRUE(::IsWindow(handle));
  delete tip;
  EXPECT_FALSE(::IsWindow(handle));
  // The frame must also drop the tip from its children, or it would keep a pointer to a deleted
  // object.
  EXPECT_TRUE(frame.GetChildren().empty());
}

}  // namespace
