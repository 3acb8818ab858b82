// A 2-D graph window in a test frame with the fake factory's windowed controls: its axis
// windows, margins, double-buffered paint, the axis drag protocol and its destruction.
#include <gtest/gtest.h>

#include "graph/GraphWindows.h"
#include "graph/QueenShapes.h"
#include <string>
#include <vector>

#include "graph/WaveformPlotters.h"
#include "tests/support/FakeDragScale.h"

namespace {

using DragScaleTest::FakeDragScale;
using MGraph1::Graph2DWindow;
using OWL::TRect;

class Frame : public OWL::TWindow {
 public:
  Frame() : TWindow(nullptr, L"Graph window test") {
    Attr.Style = WS_POPUP;
    Attr.W = 400;
    Attr.H = 300;
  }
};

class GraphWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // The factory is obtained by reference and not made here, so refuse is set explicitly instead
    // of relying on what it was before.
    factory = &DragScaleTest::ServedFakeDragScaleFactory();
    factory->refuse = false;
    frame = std::make_unique<Frame>();
  }
  // A graph window of the frame with the given client size.
  Graph2DWindow* Make(int w, int h) {
    // The frame is the parent and deletes the graph with its other children, so a test need not
    // delete it. The window itself comes with frame->Create(), which is why the size goes into
    // Attr first.
    auto* graph = new Graph2DWindow(frame.get(), L"Graph");
    graph->Attr.X = graph->Attr.Y = 0;
    graph->Attr.W = w;
    graph->Attr.H = h;
    return graph;
  }
  // Valid after the frame is created, when the axis window has its control. The downcast relies on
  // the fake factory having made that control.
  FakeDragScale* XControl(Graph2DWindow& graph) {
    return static_cast<FakeDragScale*>(static_cast<ZEF::IDragScale*>(graph.XAxisWindow()->GetControl()));
  }
  DragScaleTest::FakeDragScaleFactory* factory = nullptr;
  std::unique_ptr<Frame> frame;
};

TEST_F(GraphWindowTest, SetupCreatesBothAxisWindowsAndLaysTheDrawerOutInsideTheMargins) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  ASSERT_TRUE(graph->GetHandle());
  ASSERT_TRUE(graph->XAxisWindow()->HasControl());
  ASSERT_TRUE(graph->YAxisWindow()->HasControl());
  EXPECT_EQ(::GetParent(graph->XAxisWindow()->GetHandle()), graph->GetHandle());
  // Five pixels come off each side of the 300 by 200 client area.
  EXPECT_EQ(graph->bounds, TRect(5, 5, 295, 195));
  EXPECT_EQ(graph->XAxisControl(), graph->XAxisWindow()->GetControl());
  FakeDragScale* x = XControl(*graph);
  EXPECT_EQ(x->ObserverCount(), 1u);
  // The strips go to the controls: the x strip below the plot, from its left to its right.
  const TRect plot = graph->PlotRect(graph->bounds);
  ASSERT_TRUE(x->rect);
  EXPECT_EQ(x->rect->left, plot.left);
  EXPECT_EQ(x->rect->top, plot.bottom);
  EXPECT_EQ(x->rect->bottom, 195);
}

TEST_F(GraphWindowTest, TinyClientLeavesEmptyBounds) {
  Graph2DWindow* graph = Make(10, 10);
  ASSERT_TRUE(frame->Create());
  // With 10 pixels less two margins of 5, the right and bottom edges meet the left and top: the
  // bounds are empty but not inverted.
  EXPECT_EQ(graph->bounds, TRect(5, 5, 5, 5));
}

TEST_F(GraphWindowTest, PaintMakesTheBitmapOncePerSize) {
  Graph2DWindow* graph = Make(200, 150);
  ASSERT_TRUE(frame->Create());
  // A hidden window gets no paint from RedrawWindow, so the frame has to be visible; SW_SHOWNA
  // shows it without activating it.
  frame->ShowWindow(SW_SHOWNA);
  ::RedrawWindow(graph->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::RedrawWindow(graph->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // The second paint at 200 by 150 reuses the first one's bitmap. Only the change of width to 250
  // below calls for another.
  EXPECT_EQ(graph->BitmapsMade(), 1);
  ::SetWindowPos(graph->GetHandle(), nullptr, 0, 0, 250, 150, SWP_NOZORDER | SWP_NOACTIVATE);
  ::RedrawWindow(graph->GetHandle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(graph->BitmapsMade(), 2);
  EXPECT_EQ(graph->SendMessage(WM_ERASEBKGND, 0, 0), 1);  // never erased by Windows
}

TEST_F(GraphWindowTest, AxisDragCommitsTheControlsIntervalAndHoldsOffSetDomain) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  FakeDragScale* x = XControl(*graph);
  ZEF::IDragScaleObserver* observer = nullptr;
  ASSERT_EQ(graph->XAxisWindow()->QueryInterface(IID_IDragScaleObserver, reinterpret_cast<void**>(&observer)), S_OK);
  observer->BeginDrag(100, 1);
  // The ends are given in reverse on purpose: the graph's domain has to come out ordered, as 2 to
  // 8.
  const ZEF::DragScaleInterval dragged{8.0, 2.0};
  x->SetVisibleInterval(&dragged);  // the control's step of the drag
  double min, max;
  graph->GetDomain(min, max);
  EXPECT_EQ(std::pair(min, max), std::pair(2.0, 8.0));
  // The graph takes over the transform of the control's rule, so that curves and axis marks stay
  // aligned during the drag.
  EXPECT_EQ(graph->XTransform().scale, x->RuleTransform().scale);
  graph->SetDomain(0, 1);  // ignored while the drag holds
  graph->GetDomain(min, max);
  EXPECT_EQ(min, 2.0);
  observer->EndDrag(100, 1);
  // The drag is over, so the range set here can take effect: AutoScale for axis 100 makes -5 to 5
  // the domain in place of 2 to 8.
  graph->SetXRange(-5, 5);
  observer->AutoScale(100);  // the auto-scale interval goes to the control and comes back
  graph->GetDomain(min, max);
  EXPECT_EQ(std::pair(min, max), std::pair(-5.0, 5.0));
  MessSys::Message other;
  EXPECT_FALSE(graph->Receive(&other));
  MGraph1::MsgBeginDrag unknown(102);
  // 102 is not an axis id this graph handles, so the message is turned down like the plain one
  // above.
  EXPECT_FALSE(graph->Receive(&unknown));
}

TEST_F(GraphWindowTest, DestroyedWhileADragHoldsUnregistersItsObservers) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  FakeDragScale* x = XControl(*graph);
  // This extra reference keeps the control alive after the graph lets go of it, so its observer
  // count can still be read. The final Release returning 0 shows that the graph left no reference
  // behind.
  x->AddRef();
  // The handle is copied now because the axis window object is gone once the graph is deleted.
  const HWND axisWindow = x->window;
  ZEF::IDragScaleObserver* observer = nullptr;
  graph->XAxisWindow()->QueryInterface(IID_IDragScaleObserver, reinterpret_cast<void**>(&observer));
  observer->BeginDrag(100, 1);
  // The fixture destroys the frame later, so this depends on the graph taking itself out of its
  // parent's children; otherwise it would be deleted twice.
  delete graph;
  EXPECT_EQ(x->ObserverCount(), 0u);
  EXPECT_FALSE(::IsWindow(axisWindow));
  EXPECT_EQ(::GetWindow(frame->GetHandle(), GW_CHILD), nullptr);
  EXPECT_EQ(x->Release(), 0u);
}

TEST_F(GraphWindowTest, FrameDestroyedFirstThenTheGraph) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  FakeDragScale* x = XControl(*graph);
  x->AddRef();
  // Destroy ends the windows but not the C++ objects: the graph can still be asked for its handle,
  // which is now null.
  frame->Destroy();
  EXPECT_EQ(graph->GetHandle(), nullptr);
  frame.reset();  // deletes the graph with its children
  EXPECT_EQ(x->ObserverCount(), 0u);
  EXPECT_EQ(x->Release(), 0u);
}

class QueenLog : public MessSys::MessageReceiver {
 public:
  bool Receive(MessSys::Message* m) override {
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackBegin*>(m)) entries.push_back("begin");
    if (dynamic_cast<MGraph1::MessageQueenControllerTrackEnd*>(m)) entries.push_back("end");
    return false;
  }
  std::vector<std::string> entries;
};

// Two box sides in a graph whose plot maps x to pixels one to one.
struct BoxGraph {
  explicit BoxGraph(Graph2DWindow& g) : graph(g) {
    left = new MGraph1::QueenLineVBoxSide(1);
    right = new MGraph1::QueenLineVBoxSide(2);
    // Lets the left side's x reach the right side's and go no further. With the right side at 120,
    // a drag to 200 leaves the left one at 120.
    left->AddConstraint({right, 0, MGraph1::kXAtMostLinked});
    graph.AddQueen(left, true);
    graph.AddQueen(right, true);
    graph.AddQueenReceiver(&log);
  }
  // Needs a created graph, since the plot rectangle comes from its bounds, and has to run before
  // At, which uses the plot origin stored here. Anchor and current start out equal, as they are
  // when no drag is under way.
  void Place(double leftX, double rightX) {
    // The fake's transform maps the domain onto the x strip; set it so that value = pixel - plot.left.
    const TRect plot = graph.PlotRect(graph.bounds);
    graph.SetXTransform({1.0, 0.0});
    graph.SetYTransform({1.0, 0.0});
    left->anchor = left->current = {leftX, 50};
    right->anchor = right->current = {rightX, 50};
    plotLeft = plot.left;
    plotTop = plot.top;
  }
  // Turns a plot position into the client coordinates a mouse message carries: value 40 becomes
  // the pixel 40 to the right of the plot's left edge.
  LPARAM At(int valueX, int y) const { return MAKELPARAM(plotLeft + valueX, plotTop + y); }
  Graph2DWindow& graph;
  MGraph1::QueenLineVBoxSide* left;
  MGraph1::QueenLineVBoxSide* right;
  QueenLog log;
  int plotLeft = 0, plotTop = 0;
};

TEST_F(GraphWindowTest, BoxSideDraggedThroughWindowMessagesStopsAtItsPartner) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  frame->ShowWindow(SW_SHOWNA);
  BoxGraph box(*graph);
  box.Place(40, 120);
  graph->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, box.At(40, 60));
  // Holding the capture keeps mouse messages coming to the graph even when the pointer leaves its
  // window.
  EXPECT_EQ(::GetCapture(), graph->GetHandle());
  graph->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, box.At(80, 60));
  graph->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, box.At(200, 60));
  EXPECT_EQ(box.left->current.x, 120.0);
  graph->SendMessage(WM_LBUTTONUP, 0, box.At(200, 60));
  EXPECT_NE(::GetCapture(), graph->GetHandle());
  // During the drag only current is checked to move; releasing the button makes the anchor follow
  // it to 120.
  EXPECT_EQ(box.left->anchor.x, 120.0);
  EXPECT_EQ(box.log.entries, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(GraphWindowTest, AnotherWindowTakingTheCaptureEndsTheDrag) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  frame->ShowWindow(SW_SHOWNA);
  BoxGraph box(*graph);
  box.Place(40, 120);
  graph->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, box.At(40, 60));
  graph->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, box.At(70, 60));
  ::SetCapture(frame->GetHandle());  // WM_CAPTURECHANGED reaches the graph window
  ::ReleaseCapture();
  // Losing the capture ends the drag as a button release does: the position reached, 70, is kept
  // instead of going back to 40, and the end is reported once.
  EXPECT_EQ(graph->Queens().TrackedQueen(), nullptr);
  EXPECT_EQ(box.left->anchor.x, 70.0);
  EXPECT_EQ(box.log.entries, (std::vector<std::string>{"begin", "end"}));
}

TEST_F(GraphWindowTest, LeaveTrackingIsRequestedOncePerLeave) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  frame->ShowWindow(SW_SHOWNA);
  struct LeaveLog : MessSys::MessageReceiver {
    int leaves = 0;
    bool Receive(MessSys::Message* m) override {
      if (dynamic_cast<MGraph1::MouseLeaveMsg*>(m)) ++leaves;
      return false;
    }
  } leaves;
  graph->AddMouseReceiver(&leaves);
  graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  // Windows sends one WM_MOUSELEAVE per request and then drops the request. The flag records that
  // one is pending, so the second move needs no new one, while the first move after a leave does.
  EXPECT_TRUE(graph->TrackingLeave());
  graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(101, 100));
  graph->SendMessage(WM_MOUSELEAVE, 0, 0);
  EXPECT_FALSE(graph->TrackingLeave());
  EXPECT_EQ(leaves.leaves, 1);
  graph->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(100, 100));
  EXPECT_TRUE(graph->TrackingLeave());
  // The receiver is a local of this test and the graph lives until the fixture is torn down, so it
  // has to be taken off the list here.
  graph->RemoveMouseReceiver(&leaves);
}

TEST_F(GraphWindowTest, RightClickShowsNoMenuWhileTheFlagIsOff) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  struct Item : MessSys::MessageReceiver {
    int asked = 0;
    bool Receive(MessSys::Message*) override { return ++asked, true; }
  } item;
  graph->Menu().Append(1, &item, L"Item");
  graph->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(50, 50));
  // Showing the menu would first ask the item whether to display it, so a count of zero means that
  // no popup was started.
  EXPECT_EQ(item.asked, 0);
}

TEST_F(GraphWindowTest, HoveringAVerticalBoxSideLeavesTheSizingCursor) {
  Graph2DWindow* graph = Make(300, 200);
  ASSERT_TRUE(frame->Create());
  frame->ShowWindow(SW_SHOWNA);
  BoxGraph box(*graph);
  box.Place(40, 120);
  graph->queenCursors = true;
  graph->Queens().hitLimit = 25.0;
  // 41 is one pixel from the side at 40 and counts as a hit. The later move to 80 is 40 pixels
  // from both sides and misses.
  graph->SendMessage(WM_MOUSEMOVE, 0, box.At(41, 60));
  // Windows sends WM_SETCURSOR for real mouse input but not for a WM_MOUSEMOVE sent by hand, so
  // the test sends it after each move.
  graph->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(graph->GetHandle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  // Loading a system cursor returns the same shared handle each time, so comparing handles is
  // enough.
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_SIZEWE));
  graph->SendMessage(WM_MOUSEMOVE, 0, box.At(80, 60));  // between the sides: the arrow
  graph->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(graph->GetHandle()), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(::GetCursor(), ::LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace
