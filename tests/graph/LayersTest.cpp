// The base layer's chain walk and default drawing, and the plotter's data ownership.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "graph/GraphLayers.h"
#include "tests/graph/support/Canvas.h"

namespace {

using MGraph1::GraphDrawer;
using OWL::TRect;

// Exercises the base layer and the plotter through small subclasses that log or count what reaches
// them. DrawChain has to run OnDraw along the next pointers and then OnDrawOverlay in reverse,
// handing each overlay the clip that the same layer's OnDraw left. Further tests cover the change
// hooks, the identity mapping used while no transform is set, and ownership: an object passed with
// true belongs to its receiver, one passed with false stays with the caller. This helper writes a
// rectangle as left, top, right, bottom for comparing log lines.
std::string Text(const TRect& r) {
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

class RecordingLayer : public GraphDrawer {
 public:
  // The log is kept by reference, so it must be declared before the layers and outlive them;
  // sharing it is what records the order between layers.
  RecordingLayer(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void OnDraw(HDC, HDC, TRect&, TRect& clip) override {
    log_.push_back("draw " + name_ + " clip " + Text(clip));
    clip.left += 1;  // the overlay must see this
  }
  void OnDrawOverlay(HDC, HDC, const TRect&, TRect& clip) override {
    log_.push_back("overlay " + name_ + " clip " + Text(clip));
  }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

TEST(GraphDrawer, ChainDrawsFrontToBackThenOverlaysBackToFront) {
  std::vector<std::string> log;
  RecordingLayer a("A", log), b("B", log), c("C", log);
  a.next = &b;
  b.next = &c;
  // Every layer's clip is a fresh copy of the area, whatever the fourth argument holds.
  a.DrawChain(nullptr, nullptr, TRect(0, 0, 10, 10), TRect(3, 4, 5, 6));
  // B and C start again at left 0 although A moved its own clip to 1, and the overlays all see 1,
  // so a clip is carried from draw to overlay but not from layer to layer.
  EXPECT_EQ(log, (std::vector<std::string>{"draw A clip 0 0 10 10", "draw B clip 0 0 10 10", "draw C clip 0 0 10 10",
                                           "overlay C clip 1 0 10 10", "overlay B clip 1 0 10 10",
                                           "overlay A clip 1 0 10 10"}));
}

TEST(GraphDrawer, DefaultDrawingWritesTheReminderCentredAndKeepsTheAlignment) {
  GraphTest::Canvas canvas(400, 100);
  ::SetTextAlign(canvas.dc(), TA_BOTTOM | TA_RIGHT);
  GraphDrawer layer;
  TRect area(0, 0, 400, 100), clip = area;
  layer.OnDraw(canvas.dc(), canvas.dc(), area, clip);
  EXPECT_EQ(::GetTextAlign(canvas.dc()), UINT(TA_BOTTOM | TA_RIGHT));
  const TRect ink = canvas.InkBox();
  ASSERT_FALSE(ink.IsEmpty());
  // The centre is at x 200, so ink on both sides of it shows the text is centred there, not
  // starting or ending there.
  EXPECT_LT(ink.left, 200);
  EXPECT_GT(ink.right, 200);
  EXPECT_GE(ink.top, 50);  // top-aligned text starts at the centre line
  EXPECT_EQ(canvas.InkCount(TRect(0, 0, 20, 100)), 0);
  EXPECT_EQ(canvas.InkCount(TRect(380, 0, 400, 100)), 0);
  EXPECT_EQ(canvas.InkCount(TRect(0, 0, 400, 40)), 0);
}

TEST(GraphDrawer, FreshLayerIsUnboundedAndVisible) {
  GraphDrawer layer;
  // Taking these addresses relies on the getters returning references.
  for (const MGraph1::Extent* e : {&layer.GetXExtent(), &layer.GetZExtent(), &layer.GetYExtent()}) {
    EXPECT_EQ(e->min, -DBL_MAX);
    EXPECT_EQ(e->max, DBL_MAX);
  }
  EXPECT_TRUE(layer.visible);
  EXPECT_EQ(layer.PlotWidth(), 0);
  EXPECT_EQ(layer.GetTransform(GraphDrawer::kX), nullptr);
}

// The hook reads the extent back through the getter, so seen becomes 7 only if the setter stored
// the value first. Notifying first would deliver the initial DBL_MAX.
class ExtentHooks : public GraphDrawer {
 public:
  void OnXExtentChanged() override { seen = GetXExtent().max; }
  double seen = 0.0;
};

TEST(GraphDrawer, ExtentSetterStoresBeforeItNotifies) {
  ExtentHooks layer;
  layer.SetXExtent(1.0, 7.0);
  EXPECT_EQ(layer.seen, 7.0);
}

// One letter per notification, with a capital for the second transform, so the log shows both
// which hook ran and in what order.
class TransformHooks : public GraphDrawer {
 public:
  void OnXTransformChanged() override { log += "x"; }
  void OnYTransformChanged() override { log += "y"; }
  void OnSecondXTransformChanged() override { log += "X"; }
  std::string log;
};

TEST(GraphDrawer, TransformSettersNotifyAndMapWithTheIdentityWhenUnset) {
  TransformHooks layer;
  EXPECT_EQ(layer.XTransform().scale, 1.0);
  EXPECT_EQ(layer.XTransform().offset, 0.0);
  MGraph1::Transform shared{2.0, -1.0};
  layer.SetTransform(GraphDrawer::kX, &shared, false);
  // Passing true hands the heap object to the layer. The shared transform lives on the stack and
  // must be passed with false.
  layer.SetTransform(GraphDrawer::kY, new MGraph1::Transform{3.0, 0.0}, true);
  layer.SetSecondTransform(GraphDrawer::kX, &shared, false);
  EXPECT_EQ(layer.log, "xyX");
  EXPECT_EQ(layer.GetTransform(GraphDrawer::kX), &shared);
  EXPECT_EQ(layer.YTransform().scale, 3.0);
}

TEST(GraphDrawer, FreeBuffersLetsGoOfTheFirstTransformsOnly) {
  GraphDrawer layer;
  MGraph1::Transform shared{2.0, -1.0};
  layer.SetTransform(GraphDrawer::kX, &shared, false);  // not owned: left alive
  layer.SetTransform(GraphDrawer::kY, new MGraph1::Transform{3.0, 0.0}, true);
  layer.SetSecondTransform(GraphDrawer::kY, &shared, false);
  layer.FreeBuffers();
  EXPECT_EQ(layer.GetTransform(GraphDrawer::kX), nullptr);
  EXPECT_EQ(layer.GetTransform(GraphDrawer::kY), nullptr);
  // FreeBuffers leaves the second transforms set, so the object behind them must outlive the call.
  EXPECT_EQ(layer.GetSecondTransform(GraphDrawer::kY), &shared);
  EXPECT_EQ(shared.scale, 2.0);
  layer.FreeBuffers();  // nothing left to free; the destructor frees nothing twice either
  EXPECT_EQ(layer.YTransform().scale, 1.0);
}

class CountingData : public MGraph1::PlotData {
 public:
  explicit CountingData(int& deleted) : deleted_(deleted) {}
  ~CountingData() override { ++deleted_; }

 private:
  int& deleted_;
};

TEST(Plotter, SetDataDeletesOnlyOwnedDataThatIsReplaced) {
  int deleted = 0;
  auto* first = new CountingData(deleted);
  {
    MGraph1::Plotter plotter;
    plotter.SetData(first, 0, true);
    plotter.SetData(first, 1, true);  // the same object: kept
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(plotter.Series(), 1);
    // Declared after the plotter and therefore destroyed before it. The plotter has let go of it
    // by then, because the next SetData replaces it.
    CountingData notOwned(deleted);
    plotter.SetData(&notOwned, 2, false);  // replaces the owned one
    EXPECT_EQ(deleted, 1);
    plotter.SetData(new CountingData(deleted), 3, true);  // the old one was not owned
    EXPECT_EQ(deleted, 1);
  }
  // Leaving the scope destroys the local object, 1 to 2, and then the plotter with the data it
  // owns, 2 to 3.
  EXPECT_EQ(deleted, 3);  // the owned one with the plotter, the local one with its scope
}

TEST(Plotter, HintAndDefaults) {
  MGraph1::Plotter plotter;
  EXPECT_FALSE(plotter.GetHint(nullptr));
  MGraph1::HintRecord hint;
  EXPECT_TRUE(plotter.GetHint(&hint));
  EXPECT_EQ(hint.text, L"Dummy hint");
  EXPECT_EQ(plotter.Colour(), COLORREF(0xFF));
  EXPECT_EQ(plotter.SecondColour(), COLORREF(0xFFFF));
  EXPECT_TRUE(plotter.NeedsRedraw());
  EXPECT_TRUE(plotter.AlwaysRedraw());
  // SetPenStyle returns the style it replaces: the initial PS_SOLID first, then the PS_DOT just
  // set.
  EXPECT_EQ(plotter.SetPenStyle(PS_DOT), PS_SOLID);
  EXPECT_EQ(plotter.SetPenStyle(PS_SOLID), PS_DOT);
}

}  // namespace
