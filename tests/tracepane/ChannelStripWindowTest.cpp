// On the virtual display: one channel strip between the host's real left and right scale
// windows (made by the stand-in framework's default factory, as the host program serves it)
// and a time axis below it, through a test owner over a fake host record. The set range shows
// on the scale, unit prefix 7 turns 0.001..0.002 into 1..2 mV, a drag on the left scale by real
// input reaches the strip's drawers and ends with the drag-finished report, and the second
// button's auto-scale fits the interval to the drawers' extent.
#include <gtest/gtest.h>

#include <oleidl.h>

#include <cmath>

#include "hostbinding/framework/ComPtr.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/FakeHostRecord.h"
#include "tests/support/HostFixture.h"
#include "tests/tracepane/TraceTestSupport.h"
#include "tracepane/ChannelPane.h"
#include "tracepane/DragScaleFactory.h"
#include "tracepane/TimeScale.h"

namespace {

using namespace KymoDraw;

// Dispatches this thread's messages for about the given time, and at least once even for 0. The
// signed difference survives a wrap of the tick count: with end = 0x10 and now = 0xFFFFFFF0 it
// gives 32, so the loop goes on, where a plain end > now would stop it early.
void Pump(DWORD milliseconds) {
  const DWORD end = ::GetTickCount() + milliseconds;
  do {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::Sleep(5);
  } while (static_cast<LONG>(end - ::GetTickCount()) > 0);
}

void MouseTo(POINT screen) {
  ::SetCursorPos(screen.x, screen.y);
  // Windows merges mouse moves still waiting in the queue, so pumping after each one lets the
  // scale see every position as a separate step.
  Pump(30);
}

// The flags carry no movement, so the press or release lands wherever the cursor stands; call
// MouseTo first.
void Button(DWORD flags) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flags;
  ::SendInput(1, &input, sizeof input);
  Pump(50);
}

// Gives null when the control does not offer IOleWindow, which is why the tests assert the result
// before using it.
HWND WindowOf(IUnknown* control) {
  HWND window = nullptr;
  auto ole = MVN::COMPtr<IOleWindow>::Query(control);
  if (ole) ole->GetWindow(&window);
  return window;
}

class ChannelStripWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    HostFixture::Host();
    ASSERT_NE(GetDragScaleFactory(), nullptr);
    // Real mouse input goes to whatever window lies under the cursor, so the frame is topmost. A
    // bare popup has no caption or border, so its client coordinates are those of the rectangles
    // used below.
    frame = ::CreateWindowExW(WS_EX_TOPMOST, L"STATIC", L"channel strip", WS_POPUP | WS_VISIBLE, 20, 20, 420, 300,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(frame, nullptr);
    ::SetForegroundWindow(frame);
    // The record is a plain member, not a heap object, so this extra reference keeps its count
    // from reaching zero through balanced releases by its users.
    record.AddRef();
    owner.record = record.Unknown();
    pane = new ChannelPane(&owner, 0, kLeftScale | kRightScale, 0);
    pane->AddRef();
    ASSERT_EQ(pane->CreateScaleControls(frame, 0), S_OK);
    // The strip covers x 50 to 350 and y 10 to 210. With a label width of 45 the left scale runs
    // from 50 - 45 = 5 to 50.
    pane->SetRect(0, POINT{50, 0}, RECT{50, 10, 350, 210}, 45, 45, 2);
    drawer = new TraceTest::RecordingDrawer(600);
    drawer->AddRef();
    drawer->unitsText = L"V";
    // Points into the fixture, so the answer stays valid for as long as the drawer can be asked
    // during a test.
    drawer->extentAnswer = &extent;
    pane->AddDrawer(0, drawer, 255);
    timeAxis = new TimeScale(&owner);
    timeAxis->AddRef();
    timeAxis->SetRect(0, POINT{50, 0}, RECT{50, 214, 350, 214 + timeAxis->LabelHeight()}, 0, 0, 0);
    pane->SetUnitPrefix(7);
    // Coming after SetUnitPrefix, this leaves the control with the drawer's own conversion of
    // scale 1, the state the first test starts from.
    pane->UpdateScales(0, 0);
    Pump(50);
  }
  // The scale controls go while their parent frame still exists, and the test's drawer reference
  // goes before the pane. The zero counts then prove that nobody else still holds the pane or the
  // time axis.
  void TearDown() override {
    pane->ReleaseScaleControls();
    drawer->Release();
    EXPECT_EQ(pane->Release(), 0u);
    EXPECT_EQ(timeAxis->Release(), 0u);
    ::DestroyWindow(frame);
  }
  // Side 1 is the left scale and 2 the right. The values are in the displayed, prefixed units, so
  // 0.002 V reads as 2.
  ZEF::DragScaleInterval Interval(ULONG side) {
    ZEF::DragScaleInterval interval = {};
    pane->Control(side)->GetVisibleInterval(&interval);
    return interval;
  }
  POINT ScreenPoint(HWND window, int x, int y) {
    POINT p = {x, y};
    ::ClientToScreen(window, &p);
    return p;
  }

  HWND frame = nullptr;
  TraceTest::TestOwner owner;
  TraceTest::FakeHostRecord record;
  ChannelPane* pane = nullptr;
  TimeScale* timeAxis = nullptr;
  TraceTest::RecordingDrawer* drawer = nullptr;
  // The upper bound comes first: this extent runs from 20 up to 80.
  const ZEF::DragScaleInterval extent = {80, 20};
};

TEST_F(ChannelStripWindow, TheRangeShowsOnTheScaleInPrefixedUnits) {
  HWND left = WindowOf(pane->Control(1)), right = WindowOf(pane->Control(2));
  ASSERT_NE(left, nullptr);
  ASSERT_NE(right, nullptr);
  // GetWindowRect answers in screen coordinates; mapping both corners into the frame makes them
  // comparable with the rectangles given in SetUp.
  RECT strip = {};
  ::GetWindowRect(left, &strip);
  ::MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&strip), 2);
  EXPECT_EQ(strip.left, 5);
  EXPECT_EQ(strip.right, 50);
  ::GetWindowRect(right, &strip);
  ::MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&strip), 2);
  EXPECT_EQ(strip.left, 50 + 300 + 4);
  EXPECT_TRUE(::IsWindowVisible(left));

  EXPECT_TRUE(pane->SetRange(0.001, 0.002, 1, true, false));
  EXPECT_DOUBLE_EQ(Interval(1).max, 2);
  EXPECT_DOUBLE_EQ(Interval(1).min, 1);
  MVN::String units;
  ZEF::DragScaleTransform conversion = {};
  {
    MVN::StringInterfaceOut out(units);
    pane->Control(1)->GetUnits(&conversion, out);
  }
  EXPECT_EQ(units, L"mV");
  EXPECT_DOUBLE_EQ(conversion.scale, 1);  // UpdateScales gave the control the drawer's conversion
  pane->SetUnitPrefix(7);                 // re-applies the units with (factor, 0)
  {
    MVN::StringInterfaceOut out(units);
    pane->Control(1)->GetUnits(&conversion, out);
  }
  EXPECT_EQ(units, L"mV");
  EXPECT_DOUBLE_EQ(conversion.scale, 1000);
  // The scale window paints its labels.
  ::InvalidateRect(left, nullptr, TRUE);
  ::UpdateWindow(left);
  Pump(50);
  // 45 by 200 is the scale's size, its label width by the strip's height from 10 to 210.
  GraphTest::Canvas canvas(45, 200);
  HDC dc = ::GetDC(left);
  ::BitBlt(canvas.dc(), 0, 0, 45, 200, dc, 0, 0, SRCCOPY);
  ::ReleaseDC(left, dc);
  EXPECT_GT(canvas.InkCount(OWL::TRect(0, 0, 45, 200)), 20);
}

TEST_F(ChannelStripWindow, ADragOnTheLeftScaleRescalesTheDrawersAndIsReported) {
  pane->SetRange(0, 100, 1, true, false);
  HWND left = WindowOf(pane->Control(1));
  ASSERT_NE(left, nullptr);
  // Set-up and SetRange may already have left entries, so both logs are emptied to hold only what
  // the drag causes.
  drawer->scaleChanges.clear();
  owner.dragsFinished.clear();
  const ZEF::DragScaleInterval before = Interval(1);
  MouseTo(ScreenPoint(left, 22, 100));
  Button(MOUSEEVENTF_LEFTDOWN);
  // The drag goes down in two steps of 20 pixels, yet only one finished report is expected, after
  // the release.
  MouseTo(ScreenPoint(left, 22, 120));
  MouseTo(ScreenPoint(left, 22, 140));
  Button(MOUSEEVENTF_LEFTUP);
  Pump(100);
  const ZEF::DragScaleInterval after = Interval(1);
  EXPECT_NE(after.max, before.max);
  // Fatal, because back() on an empty list would be undefined; the same holds for the size check
  // before element 0 is read.
  ASSERT_FALSE(drawer->scaleChanges.empty());
  EXPECT_EQ(drawer->scaleChanges.back().axis, 1u);
  ASSERT_EQ(owner.dragsFinished.size(), 1u);
  EXPECT_EQ(owner.dragsFinished[0].side, 1u);
  EXPECT_EQ(owner.dragsFinished[0].paneId, 0);
  EXPECT_EQ(owner.dragsFinished[0].window, pane->Window(1));
}

TEST_F(ChannelStripWindow, TheSecondButtonFitsTheIntervalToTheDrawersExtent) {
  pane->SetRange(0, 0.001, 1, true, false);  // 0 .. 1 mV
  HWND left = WindowOf(pane->Control(1));
  ASSERT_NE(left, nullptr);
  owner.hasAutoScaleCallback = true;
  drawer->extents.clear();
  RECT client = {};
  ::GetClientRect(left, &client);
  // The button is aimed at by position: the middle of the scale's width, 5 pixels above its lower
  // end.
  MouseTo(ScreenPoint(left, client.right / 2, client.bottom - 5));
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
  Pump(100);
  ASSERT_EQ(owner.autoScaleCalls.size(), 1u);
  EXPECT_EQ(owner.autoScaleCalls[0].first, 1u);
  EXPECT_FALSE(drawer->extents.empty());
  const ZEF::DragScaleInterval fitted = Interval(1);
  // The fit may round outwards, so it has to contain 20 to 80 without an exact match, while the
  // 200 limit rejects a far too wide one. The starting range of 0 to 1 mV would fail the first
  // check.
  EXPECT_GE(fitted.max, 80);
  EXPECT_LE(fitted.min, 20);
  EXPECT_LT(fitted.max - fitted.min, 200);
}

TEST_F(ChannelStripWindow, TheStripAndTheTimeAxisArePaintedOnTheWindow) {
  drawer->fill = RGB(0, 0, 255);
  record.secondsPerColumn = 0.01;
  record.blockLength = 100000;
  // A fixed locale keeps the labels independent of the user's regional settings. The cast is
  // unchecked and relies on drawer 0 of the time axis being the label drawer.
  static_cast<TimeLabelDrawer*>(timeAxis->Drawer(0))->locale = TimeLocale::Make(L":", L".", L"AM", L"PM", false);
  Pump(50);
  const int axisTop = 214, axisHeight = timeAxis->LabelHeight();
  HDC window = ::GetDC(frame);
  {
    OWL::TDC dc(window);
    MVN::Bitset all;
    // Every layer bit is set so that one Paint call is asked for the complete picture.
    for (int l = 0; l < kLayerCount; ++l) all.SetBit(l);
    pane->DamageAll();
    pane->Paint(&dc, 0, 300, ZEF::RecordOffset{0, 0}, 50, RECT{50, 10, 350, 210}, 0, nullptr, nullptr, all);
    pane->DrawBorder(dc, 0);
    TimeTickRecord ticks;
    ticks.labelTime.formatFlags = kModeElapsed;
    // 96 / 25.4 is pixels per millimetre at 96 dpi, about 3.78. The spacing must be worked out
    // before the axis is painted, since Paint receives this record.
    ASSERT_TRUE(ComputeTickSpacing(ticks, timeAxis->LabelWidth(), 0.01, 96 / 25.4));
    timeAxis->DamageAll();
    timeAxis->Paint(&dc, 0, 300, ZEF::RecordOffset{0, 0}, 50, RECT{50, axisTop, 350, axisTop + axisHeight}, 0,
                    &ticks, nullptr, all);
  }
  // The green ground differs from both the blue strip and the black ticks, so pixels that were not
  // copied cannot satisfy the colour checks.
  GraphTest::Canvas canvas(420, 300, RGB(0, 255, 0));
  ::BitBlt(canvas.dc(), 0, 0, 420, 300, window, 0, 0, SRCCOPY);
  ::ReleaseDC(frame, window);
  EXPECT_EQ(canvas.At(200, 110), RGB(0, 0, 255));  // the test drawer's strip
  EXPECT_EQ(canvas.At(50, 10), RGB(0, 0, 255));
  EXPECT_NE(canvas.At(47, 100), RGB(0, 0, 255));  // the sunken border round it
  // Tick marks at the columns of the label drawer's placement, ink in the label band.
  const TimeTickRecord placed = static_cast<TimeLabelDrawer*>(timeAxis->Drawer(0))->OwnRecord();
  int checked = 0;
  for (int i = 0;; ++i) {
    // Counts back from the first label to the leftmost tick. With a first label at 40, three ticks
    // before it and a spacing of 10, tick 0 is at 10 and, with the strip's offset of 50, at x =
    // 60.
    const double xf = placed.firstLabelX + (i - placed.ticksBeforeFirstLabel) * placed.minorSpacing;
    const int x = static_cast<int>(std::floor(xf + 0.5)) + 50;
    if (x >= 350) break;
    // Positions below -0.5 would round to a column left of the strip; -0.5 itself still rounds to
    // column 0.
    if (xf < -0.5) continue;
    EXPECT_EQ(canvas.At(x, axisTop), RGB(0, 0, 0)) << "tick at " << x;
    ++checked;
  }
  // Guards against a loop that skipped every tick and so checked nothing.
  EXPECT_GT(checked, 5);
  EXPECT_GT(canvas.Count(OWL::TRect(50, axisTop + 7, 350, axisTop + axisHeight), RGB(0, 0, 0)), 10);
}

}  // namespace
