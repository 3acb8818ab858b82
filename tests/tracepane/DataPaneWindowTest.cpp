// On the virtual display: a data pane in a test window that implements its window services,
// over a synthetic pressure recording opened as the host program opens it, with the grid and
// trace drawers and the host's scale window: it shows its grid, the trace and the time axis,
// scrolls the drawn trace by the scroll distance, and follows PlayRecording with its newest
// samples at the right.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "hostbinding/framework/ComPtr.h"
#include "tests/graph/support/Canvas.h"
#include "tests/platform/owl/OwlTestSupport.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestOnlineSink.h"
#include "tests/tracepane/PaneTestSupport.h"
#include "tests/tracepane/TraceProfile.h"
#include "tracepane/GraticuleDrawer.h"
#include "tracepane/TraceDrawers.h"

namespace {

using namespace KymoDraw;

// Runs a data pane inside a child window and checks the pixels that reach the screen. The window
// procedure hands move, size and paint messages to the pane, and the pane's requests to
// invalidate, scroll and move come back to the same window. The window finds its pane through its
// user data, which is set after the window is created and cleared before the pane is destroyed.
// Each test changes the pane's position or plays the recording, then compares what was copied from
// the window.
constexpr COLORREF kGridColour = RGB(0, 128, 0);
constexpr int kWidth = 400, kHeight = 160;

// The pane's window: messages to the pane, the pane's window services to the window.
class WindowedPane : public PaneTest::TestPane {
 public:
  explicit WindowedPane(IUnknown* source) : TestPane(source) {}
  void Invalidate(bool erase) override { ::InvalidateRect(own, nullptr, erase); }
  void InvalidateRect(const RECT& rect, bool erase) override {
    // Windows takes a null handle here as a request to redraw all windows, so a call before the
    // window exists is dropped.
    if (own) ::InvalidateRect(own, &rect, erase);
  }
  int ScrollWindow(LONGLONG dx, const RECT* rect) override {
    // The same rectangle serves as scroll area and clip, so pixels outside it neither move nor get
    // overwritten. SW_INVALIDATE marks the uncovered columns for the next WM_PAINT.
    return ::ScrollWindowEx(own, static_cast<int>(dx), 0, rect, rect, nullptr, nullptr, SW_INVALIDATE);
  }
  bool MoveWindow(int x, int y, int width, int height, bool repaint) override {
    return ::MoveWindow(own, x, y, width, height, repaint) != FALSE;
  }
  void UpdateWindow() override { ::UpdateWindow(own); }
  // With no scroll bar or zoom control, the tests move the pane through ScrollToPosition.
  std::unique_ptr<ScrollBar> CreateScrollBar(DataPane&) override { return nullptr; }
  std::unique_ptr<ZoomControl> CreateZoomControl(DataPane&, ULONG) override { return nullptr; }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The user data is still zero while CreateWindowExW sends its first messages, so those go to
    // the default procedure.
    auto* pane = reinterpret_cast<WindowedPane*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    // Positions can be negative, hence the SHORT casts: a low word of 0xFFFE means -2, not 65534.
    // The message then goes on to the default procedure as well.
    if (pane && message == WM_MOVE)
      pane->SetWindowPosition(POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
    // A size without height is not passed on; the window is created as 0 by 0.
    if (pane && message == WM_SIZE && HIWORD(lParam) > 0) pane->SetClientSize(SIZE{LOWORD(lParam), HIWORD(lParam)});
    // Claims the erase as done, so Windows does not fill the background before the pane paints.
    if (pane && message == WM_ERASEBKGND) return 1;
    if (pane && message == WM_PAINT) {
      // Runs while the update region is still pending, so whatever it invalidates is part of the
      // region read next.
      pane->UpdateBeforePaint();
      HRGN region = ::CreateRectRgn(0, 0, 0, 0);
      // Must come before BeginPaint, which validates the window and leaves its update region
      // empty. If the call fails, the pane gets a null region.
      const bool valid = ::GetUpdateRgn(window, region, FALSE) != ERROR;
      PAINTSTRUCT paint;
      HDC dc = ::BeginPaint(window, &paint);
      OWL::TDC context(dc);
      // The region belongs to this procedure and is deleted after the call, so the pane may use it
      // only while painting.
      pane->Paint(context, paint.rcPaint, valid ? region : nullptr);
      ::EndPaint(window, &paint);
      ::DeleteObject(region);
      return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
  }
  HWND own = nullptr;
};

const wchar_t* PaneWindowClass() {
  // The static initialiser registers the class once per process, since a second registration under
  // the same name would fail. If it fails, the null name makes window creation fail and the ASSERT
  // in SetUp reports it.
  static const ATOM atom = [] {
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &WindowedPane::Procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VasoraTestDataPane";
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    return ::RegisterClassW(&windowClass);
  }();
  return atom ? L"VasoraTestDataPane" : nullptr;
}

class DataPaneWindow : public testing::Test {
 protected:
  DataPaneWindow() : opened(PaneTest::SyntheticPressureRecords({6000, 4000}, 1000)) {}
  void SetUp() override {
    HostFixture::Host();
    // Topmost, because pixels are copied from the screen and a covering window would be copied
    // too. WS_CLIPCHILDREN keeps the frame from painting over the pane.
    frame = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"data pane", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 20, 20,
                              kWidth + 80, kHeight + 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    pane = std::make_unique<WindowedPane>(opened.Source());
    pane->own = ::CreateWindowExW(0, PaneWindowClass(), L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(pane->own, nullptr);
    ::SetWindowLongPtrW(pane->own, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(pane.get()));
    // Comes after the user data is set, so messages caused from here on reach the pane.
    pane->AttachWindow(frame, pane->own);
    grid = MVN::COMPtr<GraticuleDrawer>(new GraticuleDrawer(kGridColour, 0, 0x40000000));
    trace = MVN::COMPtr<PolyLineTraceDrawer>(new PolyLineTraceDrawer(std::nullopt, 1, 0, kTraceOrder, 0, 0x40000000,
                                                                     kIdentityOfChannel1, kIdentityOfChannel2));
    ASSERT_EQ(pane->AddChannelDrawer(grid.get()), S_OK);
    ASSERT_EQ(pane->AddChannelDrawer(trace.get()), S_OK);
    pane->SetDisplayRect(RECT{0, 0, kWidth + 60, kHeight});
    pane->InvalidateAll(kRedrawAllLayers);
    ::SetForegroundWindow(frame);
    // Lets the queued messages be handled before a test looks at the window.
    OwlTest::PumpFor(100);
  }
  void TearDown() override {
    // The pane is detached while its window still exists. Clearing the user data next keeps the
    // messages of DestroyWindow away from the deleted pane; destroying the frame also destroys the
    // child.
    pane->DetachWindow();
    ::SetWindowLongPtrW(pane->own, GWLP_USERDATA, 0);
    pane.reset();
    ::DestroyWindow(frame);
  }
  // The data window's pixels now.
  std::unique_ptr<GraphTest::Canvas> Capture() {
    ::UpdateWindow(pane->own);
    RECT client = {};
    ::GetClientRect(pane->own, &client);
    // UpdateWindow has already delivered any pending WM_PAINT, so the copy shows the pane's
    // current state.
    auto canvas = std::make_unique<GraphTest::Canvas>(client.right, client.bottom);
    HDC dc = ::GetDC(pane->own);
    ::BitBlt(canvas->dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    ::ReleaseDC(pane->own, dc);
    return canvas;
  }
  // The topmost trace row of each column of the channel strip (-1 where it has none).
  std::vector<int> TraceProfile(const GraphTest::Canvas& canvas) const {
    return PaneTest::TraceProfile(canvas, pane->Pane(0)->Rect(), trace->Colour());
  }

  PaneTest::OpenedRecording opened;
  HWND frame = nullptr;
  std::unique_ptr<WindowedPane> pane;
  MVN::COMPtr<GraticuleDrawer> grid;
  MVN::COMPtr<PolyLineTraceDrawer> trace;
};

TEST_F(DataPaneWindow, ThePaneShowsItsGridTheTraceAndTheTimeAxis) {
  auto canvas = Capture();
  const RECT& strip = pane->Pane(0)->Rect();
  const OWL::TRect channel(strip.left, strip.top, strip.right, strip.bottom);
  EXPECT_GT(canvas->Count(channel, kGridColour), 100);
  EXPECT_GT(canvas->Count(channel, trace->Colour()), strip.right - strip.left);
  const std::vector<int> profile = TraceProfile(*canvas);
  // Nine columns in ten must hold a trace pixel, so a trace drawn in only part of the strip fails.
  EXPECT_GT(std::count_if(profile.begin(), profile.end(), [](int row) { return row >= 0; }),
            static_cast<long>(profile.size() * 9 / 10));
  const RECT& axis = pane->Scale()->Rect();
  EXPECT_GT(canvas->InkCount(OWL::TRect(axis.left, axis.top, axis.right, axis.bottom)), 50);
}

TEST_F(DataPaneWindow, ScrollingMovesTheDrawnTraceByTheScrollDistance) {
  pane->ScrollToPosition(100);
  const std::vector<int> before = TraceProfile(*Capture());
  pane->ScrollToPosition(160);
  const std::vector<int> after = TraceProfile(*Capture());
  ASSERT_EQ(before.size(), after.size());
  // The positions 100 and 160 differ by 60, so the profiles should agree when shifted by 60
  // columns.
  const PaneTest::ShiftMatch match = PaneTest::MatchShifted(before, after, 60);
  // Without this lower bound, a handful of matching columns would be enough to pass. With 300
  // columns compared, the next check asks for 285 equal ones.
  EXPECT_GT(match.compared, before.size() / 2);
  EXPECT_GE(match.same, match.compared * 95 / 100);
}

// A sink registered after the pane: it looks at the pane and its window after each arrival.
class Watcher : public TestSupport::TestOnlineSink {
 public:
  explicit Watcher(std::function<void()> look) : look_(std::move(look)) {}
  HRESULT STDMETHODCALLTYPE DataAppended(ULONG) override {
    look_();
    return S_OK;
  }

 private:
  std::function<void()> look_;
};

TEST_F(DataPaneWindow, WhileTheHostPlaysTheRightEdgeFollowsAndTheNewestSamplesAppearAtTheRight) {
  int looks = 0, following = 0, newestDrawn = 0;
  // The lambda refers to this test's local variables, so it must not be called once the test has
  // returned.
  MVN::COMPtr<Watcher> watcher(new Watcher([&] {
    ++looks;
    LONGLONG end = 0;
    pane->RecordMap()->GetTotalLength(&end);
    // Adds 1 when the pane's right edge equals the map's total length at this arrival, and 0
    // otherwise.
    following += pane->rightEdge == end;
    auto canvas = Capture();
    const RECT& strip = pane->Pane(0)->Rect();
    const OWL::TRect newest(strip.right - 6, strip.top, strip.right, strip.bottom);
    newestDrawn += canvas->Count(newest, trace->Colour()) > 0;
  }));
  auto source = MVN::COMPtr<ZEF::ITraceRecordSource>::Query(opened.Source());
  source->RegisterObserver(0x80000000, watcher.get());
  EXPECT_EQ(ZefStandIn::PlayRecording(opened.chain.Site(), 250), L"");
  source->RegisterObserver(0, watcher.get());
  // The 6000 and 4000 samples arrive 250 at a time: 24 + 16 = 40 looks.
  EXPECT_EQ(looks, 40);
  EXPECT_EQ(following, looks);
  // One look may find no trace in the last six columns, but the right edge must have followed at
  // each look.
  EXPECT_GE(newestDrawn, looks - 1);
}

}  // namespace
