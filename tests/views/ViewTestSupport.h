#pragma once
// What the tests of the views share: the view classes bound to the stand-in host once for
// the program, message pumping, the screen's pixels of a window, a graph window's pixel of a
// data position, the host's view of a command's state, and a driver of modal dialogs.
#include <chrono>
#include <functional>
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
