#include "tests/views/ViewTestSupport.h"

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

void CALLBACK DriveDialog(HWND, UINT, UINT_PTR, DWORD) {
  DriverState& state = Driver();
  if (!state.action) return;
  OWL::TWindow* found = nullptr;
  ::EnumThreadWindows(
      ::GetCurrentThreadId(),
      [](HWND window, LPARAM result) -> BOOL {
        wchar_t name[16] = {};
        ::GetClassNameW(window, name, 16);
        OWL::TWindow* object = OWL::GetWindowPtr(window);
        if (std::wstring(name) != L"#32770" || !::IsWindowVisible(window) || !object) return TRUE;
        *reinterpret_cast<OWL::TWindow**>(result) = object;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  if (!found) return;
  // The action may run a loop of its own: it runs once.
  std::function<bool(OWL::TWindow&)> action = std::move(state.action);
  state.action = nullptr;
  state.ran = action(*found);
  if (!state.ran) state.action = std::move(action);
}

}  // namespace

DialogDriver::DialogDriver(std::function<bool(OWL::TWindow&)> action) {
  Driver() = DriverState{std::move(action), false};
  timer_ = ::SetTimer(nullptr, 0, kDriverPeriod, &DriveDialog);
}

DialogDriver::~DialogDriver() {
  ::KillTimer(nullptr, timer_);
  Driver().action = nullptr;
}

bool DialogDriver::Ran() const { return Driver().ran; }

void Press(OWL::TWindow& dialog, int id) {
  ::SendMessageW(dialog.GetHandle(), WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                 reinterpret_cast<LPARAM>(dialog.GetDlgItem(id)));
}

}  // namespace ViewTest
