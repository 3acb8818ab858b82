/*
 * Drives view windows with Win32 messages and reads the outcome back from the graph, the screen or
 * the host. Messages to windows are sent rather than posted, so a helper can read the new state as
 * soon as the call returns. The second half handles modal dialogs: a thread timer hands each
 * suitable dialog to a stored action until one is accepted. That action and its outcome sit in one
 * state shared by the whole program, so one driver may live at a time.
 */
#include "tests/views/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/owl/Application.h"
#include "platform/zef/CommandState.h"
#include "tests/support/HostFixture.h"
#include "tests/support/ModalScript.h"

namespace ViewTest {

const BoundViewClasses& BindViewClasses() {
  // The initialiser runs on the first call alone; later calls return the same three pointers and
  // bind nothing again.
  static const BoundViewClasses classes = [] {
    auto bind = [](auto* made) {
      // The static keeps this reference for the rest of the program, so the pointers do not depend
      // on the manager's own references.
      made->AddRef();
      HostFixture::Host().views().BindViewClass(made);
      return made;
    };
    BoundViewClasses bound{};
    bound.classifier = bind(new Vasora::ClassifierViewClass);
    bound.table = bind(new Vasora::TableViewClass);
    bound.analysis = bind(new Vasora::AnalysisViewClass);
    return bound;
  }();
  return classes;
}

void Pump() { OWL::GetApplicationObject()->PumpWaitingMessages(); }

void PumpFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    Pump();
    ::Sleep(5);
  }
}

std::unique_ptr<GraphTest::Canvas> Grab(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  return GraphTest::GrabWindow(window);
}

bool Near(const GraphTest::Canvas& canvas, int x, int y, COLORREF colour) {
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) {
      int px = x + dx, py = y + dy;
      // The bounds are tested before At reads the pixel, so a point on the edge is allowed: at (0,
      // 0) just four of the nine neighbours are read.
      if (px >= 0 && py >= 0 && px < canvas.Width() && py < canvas.Height() && canvas.At(px, py) == colour) return true;
    }
  return false;
}

POINT PixelOf(MGraph1::Graph2DWindow& graph, double x, double y) {
  const OWL::TRect plot = graph.PlotRect(graph.bounds);
  const MGraph1::Transform tx = graph.XTransform(), ty = graph.YTransform();
  // The offset is added in data units before scaling: x 3 with offset -1, scale 10 and plot.left
  // 40 gives pixel 60.
  return {static_cast<LONG>(std::lround((x + tx.offset) * tx.scale + plot.left)),
          static_cast<LONG>(std::lround((y + ty.offset) * ty.scale + plot.top))};
}

void LayOutAsCopy(MGraph1::Graph2DDrawer& layout, const MGraph1::Graph2DDrawer& graph, const RECT& area) {
  // The limits are opened before the intervals are set, so no narrower limit stands when the
  // graph's interval arrives.
  layout.SetXLimits(-DBL_MAX, DBL_MAX);
  layout.SetYLimits(-DBL_MAX, DBL_MAX);
  double low = 0, high = 0;
  graph.GetDomain(low, high);
  layout.SetDomain(low, high);
  graph.GetRange(low, high);
  layout.SetRange(low, high);
  layout.bounds = OWL::TRect(area);
  layout.Layout(layout.bounds, false);
  HDC screen = ::GetDC(nullptr);
  layout.LayoutAxes(screen, 6, 6);
  ::ReleaseDC(nullptr, screen);
}

void DragOn(HWND window, POINT from, POINT to) {
  ::SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
  ::SendMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
}

void ScalePressure(DocumentFixture::OpenDocument& open, float factor) {
  for (LONG record = 0; record < open.recording_->RecordCount(); ++record) {
    // Works on a copy and writes it back through EditSamples. Factors accumulate: 1.5 and then 0.5
    // leave 0.75 of the first pressure.
    std::vector<float> samples = *open.recording_->Samples(record, 0);
    for (float& v : samples) v *= factor;
    open.recording_->EditSamples(record, 0, 0, samples);
  }
}

std::pair<double, double> ZoomYAxis(MGraph1::Graph2DWindow& graph) {
  HWND yAxis = graph.YAxisWindow()->GetHandle();
  RECT r;
  ::GetClientRect(yAxis, &r);
  DragOn(yAxis, {r.right / 2, 2}, {r.right / 2, r.bottom / 2});
  std::pair<double, double> zoom;
  graph.GetRange(zoom.first, zoom.second);
  return zoom;
}

std::pair<double, double> DragXAxisLeft(MGraph1::Graph2DWindow& graph) {
  HWND xAxis = graph.XAxisWindow()->GetHandle();
  RECT r;
  ::GetClientRect(xAxis, &r);
  DragOn(xAxis, {r.right - 5, 5}, {5, 5});
  std::pair<double, double> shown;
  graph.GetDomain(shown.first, shown.second);
  return shown;
}

void ExpectZoomKeptAndWholeRangeFollowed(DocumentFixture::OpenDocument& open, MGraph1::Graph2DWindow& graph) {
  std::pair<double, double> zoom, shown, range, newRange;
  // The zoom and the whole range are read before the pressure changes, as both are compared with
  // their values after the analysis.
  graph.GetRange(zoom.first, zoom.second);
  graph.GetYRange(range.first, range.second);
  ScalePressure(open, 1.5f);
  open.Host().SendAutomationMessage(L"VS_Analyze");
  graph.GetYRange(newRange.first, newRange.second);
  EXPECT_GT(newRange.second, range.second);
  graph.GetRange(shown.first, shown.second);
  EXPECT_EQ(shown, zoom);

  HWND yAxis = graph.YAxisWindow()->GetHandle();
  RECT r;
  ::GetClientRect(yAxis, &r);
  ::SendMessageW(yAxis, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(r.right / 2, r.bottom / 2));
  graph.GetRange(shown.first, shown.second);
  // Stops here on failure, since following a lower range means something only while the whole
  // range is shown.
  ASSERT_EQ(shown, newRange);
  ScalePressure(open, 0.5f);
  open.Host().SendAutomationMessage(L"VS_Analyze");
  graph.GetYRange(range.first, range.second);
  graph.GetRange(shown.first, shown.second);
  EXPECT_LT(range.second, newRange.second);
  EXPECT_EQ(shown, range);
}

bool HasUpdateRegion(HWND window) {
  RECT r;
  // FALSE leaves the background unerased, and asking does not validate the region, so a later
  // paint still happens.
  return ::GetUpdateRect(window, &r, FALSE) != FALSE;
}

Shown StateOf(ZefStandIn::OpenedView& opened, ULONG command) {
  ZefStandIn::CommandState state;
  state.AddRef();  // lives on the stack
  // A view that offers no command handler leaves the state's initial text and enabled flag as the
  // answer.
  if (auto handler = MVN::COMPtr<ZEF::IZEFCommandHandler>::Query(opened.View())) handler->QueryEnable(command, &state);
  return {state.text, state.enabled};
}

}  // namespace ViewTest

namespace ViewTest {

namespace {

constexpr UINT kDriverPeriod = 20;  // ms

struct DriverState {
  std::function<bool(OWL::TWindow&)> action;
  bool ran = false;
};
DriverState& Driver() {
  static DriverState state;
  return state;
}

// Runs when the thread's message loop dispatches the timer, which the modal dialog's own loop does
// too; that is how it gets inside.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR, DWORD) {
  DriverState& state = Driver();
  if (!state.action) return;
  HWND window = TestSupport::FindDialog([](HWND dialog) { return OWL::GetWindowPtr(dialog) != nullptr; });
  OWL::TWindow* found = window ? OWL::GetWindowPtr(window) : nullptr;
  if (!found) return;
  // The action may run a loop of its own: it runs once.
  std::function<bool(OWL::TWindow&)> action = std::move(state.action);
  // A moved-from std::function has no specified content, so it is emptied explicitly; the test at
  // the top then turns away ticks that arrive while the action runs.
  state.action = nullptr;
  state.ran = action(*found);
  // A refused dialog puts the action back, so the next tick tries again.
  if (!state.ran) state.action = std::move(action);
}

}  // namespace

DialogDriver::DialogDriver(std::function<bool(OWL::TWindow&)> action) {
  Driver() = DriverState{std::move(action), false};
  // Without a window the system chooses the timer's id, and KillTimer needs that returned id.
  timer_ = ::SetTimer(nullptr, 0, kDriverPeriod, &DriveDialog);
}

DialogDriver::~DialogDriver() {
  ::KillTimer(nullptr, timer_);
  // KillTimer does not remove a WM_TIMER already in the queue; with no action left, such a late
  // tick does nothing.
  Driver().action = nullptr;
}

bool DialogDriver::Ran() const { return Driver().ran; }

void Press(OWL::TWindow& dialog, int id) {
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
}

}  // namespace ViewTest
