// The balloon's geometry as tables, and real balloons closing on real input.
#include <gtest/gtest.h>

#include "controls/BalloonHelp.h"
#include "controls/UxThemeDLL.h"
#include "tests/controls/ControlsTestSupport.h"

namespace {

using OWL::TPoint;
using OWL::TRect;
using OWL::TSize;
using namespace WTL;

// Checks the balloon's placement as plain arithmetic, then opens real balloons and drives them
// with pointer, button and key input. The layout tests call the geometry functions with one fixed
// screen rectangle and need no window. The window tests share a fixture that puts the pointer at
// (200, 150) before each launch, because a balloon measures later moves from where the pointer
// stood when it opened. Launched balloons are not deleted by the tests: closing one destroys its
// object, so the tests keep the window handle and TearDown waits for the live count to reach zero.
const TRect kScreen(0, 0, 1280, 1024);

TEST(BalloonLayout, TheQuadrantPutsTheStemOnTheAnchor) {
  // Client 200 x 50: window 216 x 86, a = (216 - 20) / 4 = 49.
  struct Case {
    // The four anchors lie in the four quarters of the 1280 x 1024 screen, split at y = 512 for
    // the stem's side, and far enough from the edges that no balloon is pushed.
    TPoint anchor;
    int quadrant;
    TPoint tip;  // window coordinates
    TRect body;
  } cases[] = {
      {{300, 200}, kUpperLeft, {49, 1}, {0, 20, 216, 86}},
      {{900, 200}, kUpperRight, {167, 1}, {0, 20, 216, 86}},
      {{300, 800}, kLowerLeft, {49, 84}, {0, 0, 216, 66}},
      {{900, 800}, kLowerRight, {167, 84}, {0, 0, 216, 66}},
  };
  for (const Case& c : cases) {
    // The window is the client plus 8 on each side and 20 for the stem: 200 + 16 = 216 wide, 50 +
    // 16 + 20 = 86 high. The tip lies at a = 49 on the left or 3a + 20 = 167 on the right.
    BalloonGeometry g = LayoutBalloon(c.anchor, kScreen, TSize(200, 50), 0);
    EXPECT_EQ(g.quadrant, c.quadrant);
    EXPECT_EQ(g.stem[1], c.tip) << "quadrant " << c.quadrant;
    EXPECT_EQ(g.body, c.body) << "quadrant " << c.quadrant;
    EXPECT_EQ(g.window.Size(), TSize(216, 86));
    // Window origin plus tip must give the anchor back: for (300, 200) the window starts at (251,
    // 199) and the tip (49, 1) leads to (300, 200).
    EXPECT_EQ(TPoint(g.window.left + g.stem[1].x, g.window.top + g.stem[1].y), c.anchor) << "tip on the anchor";
    EXPECT_EQ(StemOnTop(g.quadrant), c.anchor.y < 512);
  }
  // The stem base of the upper-left balloon.
  BalloonGeometry g = LayoutBalloon({300, 200}, kScreen, TSize(200, 50), 0);
  // The base is 20 wide, from a = 49 to a + 20 = 69. Its points lie at y = 21, one row inside the
  // body that starts at 20.
  EXPECT_EQ(g.stem[0], TPoint(69, 21));
  EXPECT_EQ(g.stem[2], TPoint(49, 21));
}

TEST(BalloonLayout, APushedBalloonKeepsItsTipOnTheAnchor) {
  struct Case {
    TPoint anchor;
    DWORD options;
    // After a push only the tip follows the anchor and the base stays: 1270 - 1064 = 206, while
    // the base keeps 147 and 167. With kBalloonMoveWholeStem the base shifts by the same 39, to
    // 186 and 206.
    int windowLeft;
    TPoint base0, tip, base2;
  } cases[] = {
      // Upper right near the right edge: 3a + 20 = 167; x = 1270 - 167 = 1103, right 1319 -> pushed by -39.
      {{1270, 200}, 0, 1064, {147, 21}, {206, 1}, {167, 21}},
      {{1270, 200}, kBalloonMoveWholeStem, 1064, {186, 21}, {206, 1}, {206, 21}},
      // Upper left at the left edge: tip x clamped to 8? a = 49; x = 10 - 49 = -39 -> pushed by +39.
      {{10, 200}, 0, 0, {69, 21}, {10, 1}, {49, 21}},
  };
  for (const Case& c : cases) {
    BalloonGeometry g = LayoutBalloon(c.anchor, kScreen, TSize(200, 50), c.options);
    EXPECT_EQ(g.window.left, c.windowLeft) << c.anchor.x << " options " << c.options;
    EXPECT_EQ(g.stem[0], c.base0) << c.anchor.x << " options " << c.options;
    EXPECT_EQ(g.stem[1], c.tip) << c.anchor.x << " options " << c.options;
    EXPECT_EQ(g.stem[2], c.base2) << c.anchor.x << " options " << c.options;
    EXPECT_EQ(g.window.left + g.stem[1].x, c.anchor.x);
    EXPECT_GE(g.window.left, kScreen.left);
    // The right edge is exclusive, so a window pushed against the screen's edge ends at exactly
    // 1280.
    EXPECT_LT(g.window.right, kScreen.right + 1);
  }
}

TEST(BalloonLayout, StemPointsStayInsideTheFrameOfANarrowBalloon) {
  // Client 0 x 0: window 16 x 36, a = -1: every x clamped to 8.
  BalloonGeometry g = LayoutBalloon({300, 200}, kScreen, TSize(0, 0), 0);
  // With a width of 16, the 8 pixel frame on both sides leaves x = 8 as the one permitted
  // position, so the stem collapses to a vertical line.
  for (const TPoint& p : g.stem) EXPECT_EQ(p.x, 8);
}

TEST(BalloonLayout, TheClientAreaLeavesTheFrameAndTheStemBand) {
  struct Case {
    TRect proposed;
    int quadrant;
    // A stem on top costs 8 + 20 = 28 rows above and 8 below, so 100 to 186 becomes 128 to 178; a
    // stem below swaps the two, giving 108 to 158.
    TRect client;
  } cases[] = {
      {{100, 100, 316, 186}, kUpperLeft, {108, 128, 308, 178}},
      {{100, 100, 316, 186}, kUpperRight, {108, 128, 308, 178}},
      {{100, 100, 316, 186}, kLowerLeft, {108, 108, 308, 158}},
      {{100, 100, 316, 186}, kLowerRight, {108, 108, 308, 158}},
      {{100, 100, 110, 120}, kUpperLeft, {108, 128, 108, 128}},  // never inverted
  };
  for (const Case& c : cases) EXPECT_EQ(BalloonClientRect(c.proposed, c.quadrant), c.client) << c.quadrant;
}

TEST(BalloonLayout, ThemedStemAndBodyFollowTheQuadrant) {
  BalloonGeometry g = LayoutBalloon({900, 800}, kScreen, TSize(200, 50), 0);  // lower right, tip (167, 84)
  // A 21 x 21 stem image has its tip row on the outer side: with the tip at y = 84 it covers rows
  // 64 to 84. The body ends at 65, so the two share one row and no gap shows between them.
  ThemedBalloonParts parts = LayoutThemedParts(g, TSize(21, 21));
  EXPECT_EQ(parts.stem, TRect(146, 64, 167, 85));
  EXPECT_EQ(parts.body, TRect(0, 0, 216, 65));
  g = LayoutBalloon({300, 200}, kScreen, TSize(200, 50), 0);  // upper left, tip (49, 1)
  parts = LayoutThemedParts(g, TSize(21, 21));
  EXPECT_EQ(parts.stem, TRect(49, 1, 70, 22));
  EXPECT_EQ(parts.body, TRect(0, 21, 216, 86));
  EXPECT_EQ(StemStateForQuadrant(kUpperRight), 3);
  EXPECT_EQ(StemStateForQuadrant(kUpperLeft), 1);
  EXPECT_EQ(StemStateForQuadrant(kLowerLeft), 6);
  EXPECT_EQ(StemStateForQuadrant(kLowerRight), 4);
}

// Each axis is compared on its own and not as a distance: (103, 97) is 3 away in both directions
// and keeps the balloon, while 4 in either one closes it.
TEST(BalloonLayout, AMoveOfExactlyTheToleranceKeepsTheBalloon) {
  struct Case {
    TPoint now;
    bool closes;
  } cases[] = {
      {{103, 100}, false}, {{97, 100}, false}, {{100, 103}, false}, {{103, 97}, false},
      {{104, 100}, true},  {{100, 96}, true},  {{96, 104}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PointerMovedAway({100, 100}, c.now, 3), c.closes) << c.now.x << "," << c.now.y;
}

// Balloons launched at the pointer over a test frame.
class BalloonWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(frame.Create());
    ControlsTest::MovePointerTo(200, 150);
  }
  // Runs while the frame member still exists, so balloons that are still closing get their
  // messages handled before their owner goes away.
  void TearDown() override {
    OwlTest::PumpUntil([] { return CBalloonHelp::LiveCount() == 0; }, 1000);
    EXPECT_EQ(CBalloonHelp::LiveCount(), 0) << "every balloon deleted itself";
  }

  // The anchor comes from the centre of a temporary 12 x 12 window: for (400, 300) it spans 394 to
  // 406 and 294 to 306. That window is gone before the launch, so SetAnchorCentre has to take the
  // position during the call. The returned pointer is valid only until the balloon closes.
  CBalloonHelp* Launch(const TPoint& anchor) {
    auto* balloon = new CBalloonHelp;
    RECT marker{anchor.x - 6, anchor.y - 6, anchor.x + 6, anchor.y + 6};
    HWND target = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, marker.left, marker.top, 12, 12, frame.GetHandle(),
                                    nullptr, nullptr, nullptr);
    balloon->SetAnchorCentre(target);
    ::DestroyWindow(target);
    balloon->mouseMoveTolerance = 3;
    balloon->SetIcon(IDI_WARNING);
    EXPECT_TRUE(balloon->LaunchBalloon(L"The value must lie between 0 and 100.", frame.GetHandle(), L"Invalid value"));
    return balloon;
  }
  // Takes the handle because the balloon object no longer exists once its window has closed;
  // asking the object would read freed memory.
  bool Closed(HWND balloon) {
    return OwlTest::PumpUntil([&] { return !::IsWindow(balloon); }, 1000);
  }

  OwlTest::TestFrame frame;
};

TEST_F(BalloonWindow, OpensAsANonActivatingPopupOfItsClassPointingAtTheAnchor) {
  CBalloonHelp* balloon = Launch({400, 300});
  HWND window = balloon->m_hWnd;
  ASSERT_TRUE(::IsWindow(window));
  EXPECT_EQ(TestSupport::FindThreadWindow(L"XPBalloonHelp"), window);
  EXPECT_EQ(balloon->Options(), DWORD(kBalloonLaunchOptions));
  EXPECT_TRUE(::GetWindowLongW(window, GWL_STYLE) & WS_POPUP);
  EXPECT_TRUE(::GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_NE(::GetForegroundWindow(), window);
  RECT rect;
  ::GetWindowRect(window, &rect);
  // This reference points into the balloon, so it is used up before the click at the end closes
  // the window.
  const BalloonGeometry& g = balloon->Geometry();
  EXPECT_EQ(rect.left + g.stem[1].x, 400);
  EXPECT_EQ(rect.top + g.stem[1].y, 300);
  EXPECT_EQ(g.quadrant, kUpperLeft);
  // GetWindowRgn copies into a region that must already exist, and answers ERROR when the window
  // has no region set.
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  EXPECT_NE(::GetWindowRgn(window, region), ERROR) << "shaped by its region";
  ::DeleteObject(region);
  EXPECT_EQ(::SendMessageW(window, WM_MOUSEACTIVATE, 0, 0), MA_NOACTIVATE);
  wchar_t title[64] = {};
  ::GetWindowTextW(window, title, 64);
  EXPECT_STREQ(title, L"Invalid value");
  ControlsTest::MouseButton(MOUSEEVENTF_MIDDLEDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_MIDDLEUP);
  EXPECT_TRUE(Closed(window));
}

TEST_F(BalloonWindow, ClosesOnAFourPixelMoveButNotOnThree) {
  HWND window = Launch({400, 300})->m_hWnd;
  ControlsTest::MovePointerTo(203, 147);
  // Gives a wrong close the time to happen; checking at once would pass even if the balloon were
  // about to go.
  OwlTest::PumpFor(50);
  EXPECT_TRUE(::IsWindow(window)) << "3 pixels in x and y keep it";
  ControlsTest::MovePointerTo(204, 150);
  EXPECT_TRUE(Closed(window));
}

TEST_F(BalloonWindow, ClosesOnAKey) {
  // Keys reach the thread that has the focus.
  ::SetForegroundWindow(frame.GetHandle());
  ::SetFocus(frame.GetHandle());
  // Launched after the frame has taken the focus: the balloon does not activate itself, so the key
  // still goes to this thread.
  HWND window = Launch({400, 300})->m_hWnd;
  ControlsTest::PressKey('A');
  EXPECT_TRUE(Closed(window));
}

TEST_F(BalloonWindow, ClosesOnAClick) {
  HWND window = Launch({400, 300})->m_hWnd;
  ControlsTest::MouseButton(MOUSEEVENTF_RIGHTDOWN);
  ControlsTest::MouseButton(MOUSEEVENTF_RIGHTUP);
  EXPECT_TRUE(Closed(window));
}

TEST_F(BalloonWindow, TwoBalloonsCloseEachOnItsOwnMoves) {
  HWND first = Launch({400, 300})->m_hWnd;  // launched at the pointer (200, 150)
  ControlsTest::MovePointerTo(203, 150);
  HWND second = Launch({800, 700})->m_hWnd;  // launched at (203, 150)
  ASSERT_TRUE(::IsWindow(first));
  ASSERT_TRUE(::IsWindow(second));
  // Both balloons see the same move but compare it with their own start: 206 - 200 = 6 passes the
  // tolerance of 3, 206 - 203 = 3 does not.
  ControlsTest::MovePointerTo(206, 150);  // 6 from the first, 3 from the second
  EXPECT_TRUE(Closed(first));
  OwlTest::PumpFor(50);
  EXPECT_TRUE(::IsWindow(second));
  EXPECT_EQ(CBalloonHelp::LiveCount(), 1);
  ControlsTest::MovePointerTo(210, 150);
  EXPECT_TRUE(Closed(second));
}

// Both looks: the client area holds the balloon's light body with the message's dark ink on
// it, never the black of a window nothing painted; the classic one in the tool tips' colour.
TEST_F(BalloonWindow, EachLookPaintsItsBodyUnderTheMessage) {
  for (bool classic : {false, true}) {
    SCOPED_TRACE(classic ? "classic" : "themed where the platform has a theme");
    // The look is a process-wide switch, so the old value is kept and put back at the end of each
    // round; otherwise later tests would draw in the wrong look.
    bool previous = MVNLinkingUtils::UxThemeDLL::SetClassicLook(classic);
    CBalloonHelp* balloon = Launch({400, 300});
    HWND window = balloon->m_hWnd;
    OwlTest::PumpFor(50);
    RECT client;
    ::GetClientRect(window, &client);
    HDC dc = ::GetDC(window);
    if (classic) {
      EXPECT_EQ(::GetPixel(dc, client.right - 1, client.bottom - 1), ::GetSysColor(COLOR_INFOBK));
    }
    int light = 0, dark = 0;
    for (int y = 0; y < client.bottom; ++y)
      for (int x = 0; x < client.right; ++x) {
        const COLORREF c = ::GetPixel(dc, x, y);
        const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
        // Sums of the three channels run from 0 to 765: above 600 counts as light, below 300 as
        // dark. An unpainted black window would pass the ink check but fail the one for light
        // pixels.
        light += sum > 3 * 200;
        dark += sum < 3 * 100;
      }
    ::ReleaseDC(window, dc);
    const int area = client.right * client.bottom;
    EXPECT_GT(light, area / 2);
    EXPECT_GT(dark, 20) << "the message's ink";
    MVNLinkingUtils::UxThemeDLL::SetClassicLook(previous);
    balloon->Close();
    EXPECT_TRUE(Closed(window));
  }
}

TEST_F(BalloonWindow, AnUncreatableBalloonReportsFailure) {
  // On the stack, unlike the launched ones: a failed launch must leave the object to its owner, as
  // deleting it here would corrupt memory.
  CBalloonHelp balloon;
  // An owner of another process's kind does not exist: creation fails.
  EXPECT_FALSE(balloon.LaunchBalloon(L"text", reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FFF0001)), L"title"));
  EXPECT_FALSE(balloon.IsWindow());
}

}  // namespace
