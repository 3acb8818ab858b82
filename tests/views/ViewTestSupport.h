#pragma once
// What the tests of the views share: the view classes bound to the stand-in host once for
// the program, message pumping, the screen's pixels of a window, a graph window's pixel of a
// data position, the layout of a copy, and the host's view of a command's state.
#include <chrono>
#include <memory>
#include <string>

#include "graph/GraphWindows.h"
#include "platform/zef/ViewManager.h"
#include "tests/graph/support/Canvas.h"
#include "views/ViewClasses.h"

namespace ViewTest {

struct BoundViewClasses {
  Vasora::ClassifierViewClass* classifier;
  Vasora::AnalysisViewClass* analysis;
  Vasora::TableViewClass* table;
};
// The three view classes, bound to the host's view manager on the first call.
const BoundViewClasses& BindViewClasses();

void Pump();
// Pumps for a while, as a message loop does while the user waits.
void PumpFor(std::chrono::milliseconds span);

// The pixels of a window as the screen shows them, painted anew.
std::unique_ptr<GraphTest::Canvas> Grab(HWND window);
// Whether the colour lies within one pixel of (x, y).
bool Near(const GraphTest::Canvas& canvas, int x, int y, COLORREF colour);
bool HasUpdateRegion(HWND window);
// The graph window's client pixel of a data position.
POINT PixelOf(MGraph1::Graph2DWindow& graph, double x, double y);
// Lays a drawer out as a view lays out its copy of the graph into area: the graph's visible
// intervals without limits, the axes measured on the screen.
void LayOutAsCopy(MGraph1::Graph2DDrawer& layout, const MGraph1::Graph2DDrawer& graph, const RECT& area);

// What the host's menu shows of a command of the view.
struct Shown {
  std::wstring text;
  bool enabled;
};
Shown StateOf(ZefStandIn::OpenedView& opened, ULONG command);

}  // namespace ViewTest
