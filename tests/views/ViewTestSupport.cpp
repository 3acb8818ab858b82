#include "tests/views/ViewTestSupport.h"

#include <cfloat>
#include <cmath>

#include "platform/owl/Application.h"
#include "platform/zef/CommandState.h"
#include "tests/support/HostFixture.h"

namespace ViewTest {

const BoundViewClasses& BindViewClasses() {
  static const BoundViewClasses classes = [] {
    auto bind = [](auto* made) {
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
      if (px >= 0 && py >= 0 && px < canvas.Width() && py < canvas.Height() && canvas.At(px, py) == colour) return true;
    }
  return false;
}

POINT PixelOf(MGraph1::Graph2DWindow& graph, double x, double y) {
  const OWL::TRect plot = graph.PlotRect(graph.bounds);
  const MGraph1::Transform tx = graph.XTransform(), ty = graph.YTransform();
  return {static_cast<LONG>(std::lround((x + tx.offset) * tx.scale + plot.left)),
          static_cast<LONG>(std::lround((y + ty.offset) * ty.scale + plot.top))};
}

void LayOutAsCopy(MGraph1::Graph2DDrawer& layout, const MGraph1::Graph2DDrawer& graph, const RECT& area) {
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

bool HasUpdateRegion(HWND window) {
  RECT r;
  return ::GetUpdateRect(window, &r, FALSE) != FALSE;
}

Shown StateOf(ZefStandIn::OpenedView& opened, ULONG command) {
  ZefStandIn::CommandState state;
  state.AddRef();  // lives on the stack
  if (auto handler = MVN::COMPtr<ZEF::IZEFCommandHandler>::Query(opened.View())) handler->QueryEnable(command, &state);
  return {state.text, state.enabled};
}

}  // namespace ViewTest
