#pragma once
// What the tests of the views share: the view classes bound to the stand-in host once for
// the program, message pumping, the screen's pixels of a window, a graph window's pixel of a
// data position, the layout of a copy, mouse drags, the recording's pressure scaled, the
// host's view of a command's state, and a driver of modal dialogs.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "graph/GraphWindows.h"
#include "platform/zef/ViewManager.h"
#include "tests/support/DocumentFixture.h"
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

// A press, a move and a release of the left button on a window (a graph window, an axis of
// the host's drag-scale control), sent as the mouse would.
void DragOn(HWND window, POINT from, POINT to);
// Multiplies the pressure of every record of the document's recording: the next analysis
// finds higher or lower cycles.
void ScalePressure(DocumentFixture::OpenDocument& open, float factor);

// The graph's y axis zoomed with a drag on the host's axis control, from the top of its
// window to its middle; the visible interval that made.
std::pair<double, double> ZoomYAxis(MGraph1::Graph2DWindow& graph);
// The graph's x axis dragged a long way with the host's control, from near the right end of
// its window to near the left; the visible interval that made.
std::pair<double, double> DragXAxisLeft(MGraph1::Graph2DWindow& graph);
// Checks, with the y axis zoomed, that higher pressure analysed again moves the range and
// keeps the zoom, and that once the whole range is shown again (a double click on the axis)
// lower pressure analysed again is followed.
void ExpectZoomKeptAndWholeRangeFollowed(DocumentFixture::OpenDocument& open, MGraph1::Graph2DWindow& graph);

// What the host's menu shows of a command of the view.
struct Shown {
  std::wstring text;
  bool enabled;
};
Shown StateOf(ZefStandIn::OpenedView& opened, ULONG command);

}  // namespace ViewTest

namespace ViewTest {

// Plays the user's part on a modal dialog: the action runs once on the first dialog of this
// thread whose window object it takes (answers true), inside the dialog's modal loop, found
// by a thread timer every 20 ms while the driver lives.
class DialogDriver {
 public:
  explicit DialogDriver(std::function<bool(OWL::TWindow&)> action);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;
  bool Ran() const;

 private:
  UINT_PTR timer_;
};

// A driver for the first dialog of class D.
template <class D>
std::function<bool(OWL::TWindow&)> OnDialog(std::function<void(D&)> action) {
  return [action](OWL::TWindow& window) {
    auto* dialog = dynamic_cast<D*>(&window);
    if (dialog) action(*dialog);
    return dialog != nullptr;
  };
}

// Presses a button of a dialog as a click does (its WM_COMMAND).
void Press(OWL::TWindow& dialog, int id);

}  // namespace ViewTest
