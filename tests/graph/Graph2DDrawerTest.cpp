// The 2-D drawer with the recording fake axis controls: domain and range protocol, the
// stored axis settings, layer ownership, the plot rectangle, the paint cache and printing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cfloat>
#include <string>
#include <vector>

#include "graph/Graph2DDrawer.h"
#include "graph/PointPlotters.h"
#include "graph/QueenShapes.h"
#include "graph/WaveformPlotters.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/FakeDragScale.h"

namespace {

using GraphTest::Canvas;
using DragScaleTest::FakeDragScale;
using DragScaleTest::FakeDragScaleFactory;
using MGraph1::Graph2DDrawer;
using MGraph1::GraphDrawer;
using OWL::TRect;

// Served before the module's first look-up, which caches the factory for the process.
FakeDragScaleFactory& Factory() { return DragScaleTest::ServedFakeDragScaleFactory(); }

class DrawerTest : public testing::Test {
 protected:
  // Runs ahead of the test body, so the factory is in service before a drawer is constructed.
  void SetUp() override { Factory(); }
};

// Logs the x extents it is given.
class RecordingLayer : public MGraph1::Plotter {
 public:
  // The counter is optional; tests of ownership pass one to see when the layer is deleted.
  RecordingLayer(std::string name, std::vector<std::string>& log, int* deleted = nullptr)
      : name_(std::move(name)), log_(log), deleted_(deleted) {}
  ~RecordingLayer() override {
    if (deleted_) ++*deleted_;
  }
  void OnXExtentChanged() override {
    // The extents are cut to whole numbers to keep the log short, so the tests use whole domains.
    log_.push_back(name_ + " " + std::to_string(int(GetXExtent().min)) + "," + std::to_string(int(GetXExtent().max)));
  }
  bool AlwaysRedraw() override { return always; }
  // Combines the base class's flag, which drawing clears, with a switch the test can hold on.
  bool NeedsRedraw() override { return needs || needsRedraw_; }
  void OnDraw(HDC, HDC, TRect&, TRect&) override {
    ++draws;
    needsRedraw_ = false;  // as every plotter does after drawing
  }
  bool always = false;
  bool needs = false;
  int draws = 0;

 private:
  std::string name_;
  std::vector<std::string>& log_;
  int* deleted_;
};

class RecordingQueen : public MGraph1::QueenBlob {
 public:
  RecordingQueen(std::vector<std::string>& log) : QueenBlob(1), log_(log) {}
  // Logs the maximum alone, which is enough to place the queen in the propagation order.
  void OnXExtentChanged() override { log_.push_back("queen " + std::to_string(int(GetXExtent().max))); }

 private:
  std::vector<std::string>& log_;
};

class ScaleLog : public MessSys::MessageReceiver {
 public:
  // Counts each kind of notification and answers false, so other receivers would still get it.
  bool Receive(MessSys::Message* m) override {
    if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnDomainChanged*>(m)) ++domains;
    if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnRangeChanged*>(m)) ++ranges;
    if (dynamic_cast<MGraph1::MsgGraph2DDrawerNotifyBeginRedraw*>(m)) ++begins;
    if (dynamic_cast<MGraph1::MsgGraph2DDrawerNotifyEndRedraw*>(m)) ++ends;
    return false;
  }
  int domains = 0, ranges = 0, begins = 0, ends = 0;
};

TEST_F(DrawerTest, FreshDrawerDefaultsAndItsOwnControls) {
  // The factory is shared and keeps its list of calls, so earlier entries must go before the
  // constructor is watched.
  Factory().calls.clear();
  Graph2DDrawer drawer(Graph2DDrawer::kStandAloneControls);
  EXPECT_EQ(Factory().calls, (std::vector<std::string>{"CreateScale(0,-1,67)", "CreateScale(0,-1,64)"}));
  double a, b;
  // Domain and Range are the visible x and y intervals; the XRange, YRange and Limits values are
  // separate axis settings with defaults of their own.
  drawer.GetDomain(a, b);
  EXPECT_EQ(std::pair(a, b), std::pair(0.0, 1.0));
  drawer.GetRange(a, b);
  EXPECT_EQ(std::pair(a, b), std::pair(0.0, 1.0));
  drawer.GetXRange(a, b);
  EXPECT_EQ(std::pair(a, b), std::pair(0.0, 1.0));
  drawer.GetYRange(a, b);
  EXPECT_EQ(std::pair(a, b), std::pair(-1.0, 1.0));
  drawer.GetXLimits(a, b);
  EXPECT_EQ(std::pair(a, b), std::pair(-1.0, 1.0));
  drawer.GetYLimits(a, b);
  EXPECT_EQ(std::pair(a, b), std::pair(-1.0, 1.0));
  EXPECT_EQ(drawer.GetXUnits(), L"Units");
  EXPECT_EQ(drawer.GetYTitle(), L"");
  EXPECT_NE(drawer.XAxisControl(), nullptr);
  EXPECT_EQ(drawer.updateNesting, 0);
}

TEST_F(DrawerTest, WithoutControlsADomainCommitsAtOnceInPropagationOrder) {
  Graph2DDrawer drawer;
  // With no controls nobody would send a notification back, so SetDomain has to commit the change
  // itself.
  drawer.SetAxisControls(nullptr, nullptr, false, false);
  std::vector<std::string> log;
  auto* layer = new RecordingLayer("layer", log);
  drawer.AddLayer(layer, true);
  drawer.AddOverlay(new RecordingLayer("overlay", log), true);
  drawer.AddQueen(new RecordingQueen(log), true);
  ScaleLog scale;
  drawer.AddScaleReceiver(&scale);
  // Clears the flag that a new layer starts with or gets when added, so the check below shows that
  // the domain change set it.
  layer->SetNeedsRedraw(false);
  log.clear();
  drawer.SetDomain(2, 5);
  // Layers come first, then overlays, then queens, each once.
  EXPECT_EQ(log, (std::vector<std::string>{"layer 2,5", "overlay 2,5", "queen 5"}));
  EXPECT_TRUE(layer->NeedsRedraw());
  EXPECT_EQ(scale.domains, 1);
  double a, b;
  drawer.GetDomain(a, b);
  EXPECT_EQ(std::pair(a, b), std::pair(2.0, 5.0));
  drawer.SetRange(-3, 3);
  EXPECT_EQ(scale.ranges, 1);
  drawer.RemoveScaleReceiver(&scale);
}

TEST_F(DrawerTest, NotifyingControlCommitsOnlyThroughItsNotificationAndDragLocksIgnore) {
  Graph2DDrawer drawer;
  auto* x = new FakeDragScale(true, 100);
  auto* y = new FakeDragScale(false, 101);
  // The two true flags say that the controls notify. From then on SetDomain only asks the control,
  // and the drawer changes when OnDomainChanged comes back; committing in both places would
  // announce one change twice.
  drawer.SetAxisControls(x->Main(), y->Main(), true, true);
  ScaleLog scale;
  drawer.AddScaleReceiver(&scale);
  // Drops the calls made while attaching, so the next log holds what SetDomain alone caused.
  x->TakeLog();
  drawer.SetDomain(2, 5);
  EXPECT_EQ(x->TakeLog(), std::vector<std::string>{"SetVisibleInterval(5,2)"});  // maximum first
  EXPECT_EQ(scale.domains, 0);
  double a, b;
  // The old domain stays in force until the notification.
  drawer.GetDomain(a, b);
  EXPECT_EQ(a, 0.0);
  drawer.OnDomainChanged(2, 5);  // what the window does on the control's notification
  EXPECT_EQ(scale.domains, 1);
  {
    // While the lock lives, SetDomain is ignored entirely: nothing goes to the control and nothing
    // is committed, so a program can't move the axis under the user's mouse.
    MGraph1::DragLock lock = drawer.BeginXDrag();
    drawer.SetDomain(7, 8);
    EXPECT_TRUE(x->TakeLog().empty());
    EXPECT_EQ(scale.domains, 1);
  }
  // The same call reaches the control once the lock has gone out of scope.
  drawer.SetDomain(7, 8);
  EXPECT_EQ(x->TakeLog().size(), 1u);
  drawer.RemoveScaleReceiver(&scale);
  x->Release();
  y->Release();
}

TEST_F(DrawerTest, AttachingControlsPushesEveryStoredSetting) {
  Graph2DDrawer drawer;
  drawer.SetAxisControls(nullptr, nullptr, false, false);
  // Set without a control, these values are kept in the drawer and passed on when the controls
  // arrive.
  drawer.SetXUnits(L"s");
  drawer.SetXTitle(L"Time");
  drawer.SetXLimits(-DBL_MAX, DBL_MAX);
  drawer.SetXRange(0, 10);
  drawer.SetXAxisOption(true);
  EXPECT_FALSE(drawer.GetXAxisOption());  // no control: not stored
  auto* x = new FakeDragScale(true, 100);
  auto* y = new FakeDragScale(false, 101);
  drawer.SetAxisControls(x->Main(), nullptr, false, false);
  EXPECT_EQ(x->TakeLog(), (std::vector<std::string>{"SetUnits(1,0,null)", "SetVisibleInterval(1,0)"}));  // one control: nothing pushed
  // Now that both controls are there, the stored settings go out in a fixed order: units
  // conversion, unit text, title, limits, range, visible interval. The number pairs have the
  // maximum first, so the range 0 to 10 reads (10,0).
  drawer.SetAxisControls(x->Main(), y->Main(), false, false);
  EXPECT_EQ(x->TakeLog(),
            (std::vector<std::string>{"SetUnits(1,0,null)", "SetUnits(null,text)", "SetTitle(text)",
                                      "SetLimits(1.79769e+308,-1.79769e+308)", "SetRange(10,0)",
                                      "SetVisibleInterval(1,0)"}));
  // The option lives in the control, so it sticks now, unlike the call before attaching.
  drawer.SetXAxisOption(true);
  EXPECT_TRUE(drawer.GetXAxisOption());
  drawer.SetXAxisStyleBit();
  EXPECT_EQ(x->style, 0x200u);
  EXPECT_FALSE(drawer.AxesDrawnInside());
  // The answer comes from the styles of the controls at the time of the call, so setting them
  // directly on the fakes is enough.
  x->style = y->style = 0x8000;
  EXPECT_TRUE(drawer.AxesDrawnInside());
  x->Release();
  y->Release();
}

// The lower limit isn't among the expectations, because widening moves the upper one.
struct MinSpanCase {
  const char* name;
  double limitsMin, limitsMax, domainMin, domainMax;
  double expectLimitsMax, expectDomainMin, expectDomainMax;
};

TEST_F(DrawerTest, MinimumSpanWidensLimitsAndDomain) {
  // With a span of 2, limits 0 to 1 become 0 to 2 and the domain 0 to 0.5 becomes 0 to 2. In the
  // second case 9 + 2 would pass the limit of 10, so the domain restarts at the lower limit as 0
  // to 2. The third is already wide enough and stays.
  for (const MinSpanCase& c : {MinSpanCase{"widens_both", 0, 1, 0, 0.5, 2, 0, 2},
                               MinSpanCase{"falls_back_to_the_lower_limit", 0, 10, 9, 9.5, 10, 0, 2},
                               MinSpanCase{"wide_enough", 0, 10, 1, 5, 10, 1, 5}}) {
    Graph2DDrawer drawer;
    drawer.SetAxisControls(nullptr, nullptr, false, false);
    drawer.SetXLimits(c.limitsMin, c.limitsMax);
    drawer.SetDomain(c.domainMin, c.domainMax);
    drawer.SetXMinSpan(2);
    double a, b;
    drawer.GetXLimits(a, b);
    EXPECT_EQ(b, c.expectLimitsMax) << c.name;
    drawer.GetDomain(a, b);
    EXPECT_EQ(a, c.expectDomainMin) << c.name;
    EXPECT_EQ(b, c.expectDomainMax) << c.name;
  }
  // The control gets the minimum span only once the drawer has drawn.
  Graph2DDrawer drawer;
  auto* x = new FakeDragScale(true, 100);
  auto* y = new FakeDragScale(false, 101);
  drawer.SetAxisControls(x->Main(), y->Main(), false, false);
  x->TakeLog();
  drawer.SetXMinSpan(0.5);
  auto logged = x->TakeLog();
  // Searches for this one call, since other calls may be logged beside it.
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "SetMinSpan(0.5,0)"), 0);
  Canvas canvas(50, 50);
  // One drawing is enough: after it the same SetXMinSpan call reaches the control.
  drawer.DrawAll(canvas.dc(), canvas.dc(), true, TRect(0, 0, 50, 50));
  drawer.SetXMinSpan(0.5);
  logged = x->TakeLog();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "SetMinSpan(0.5,0)"), 1);
  x->Release();
  y->Release();
}

TEST_F(DrawerTest, LayerOwnership) {
  int deleted = 0;
  std::vector<std::string> log;
  Graph2DDrawer drawer;
  // Not owned by the drawer, as it lives on the stack; a delete through the list would be an
  // error.
  RecordingLayer kept("kept", log, &deleted);
  auto* twice = new RecordingLayer("twice", log, &deleted);
  EXPECT_FALSE(drawer.AddLayer(nullptr, true));
  drawer.AddLayer(&kept, false);
  // One object may stand in the list twice, and ownership belongs to the entry: the first doesn't
  // own it, the second does.
  drawer.AddLayer(twice, false);
  drawer.AddLayer(twice, true);
  EXPECT_EQ(drawer.GetLayerCount(), 3);
  EXPECT_TRUE(drawer.RemoveLayer(twice));  // the later, owned entry
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(drawer.GetLayerCount(), 2);
  // The object is already deleted and its first entry remains, so the test compares the pointer
  // and draws nothing until the layers are cleared.
  EXPECT_EQ(drawer.GetLayer(1), twice);
  EXPECT_EQ(drawer.GetLayer(-1), nullptr);
  EXPECT_EQ(drawer.GetLayer(2), nullptr);
  EXPECT_EQ(drawer.GetLayer(0), &kept);
  EXPECT_TRUE(drawer.ClearLayers());
  EXPECT_EQ(deleted, 1);  // neither remaining entry was owned
  Canvas canvas(50, 50);
  // Painting clears the dirty mark, which lets the next lines show that clearing an empty list
  // answers false and doesn't force a new rendering.
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 50, 50));
  EXPECT_FALSE(drawer.CacheDirty());
  EXPECT_FALSE(drawer.ClearLayers());
  EXPECT_FALSE(drawer.CacheDirty());
  // Unlike ClearLayers, this answers true even with nothing in the list.
  EXPECT_TRUE(drawer.ClearOverlays());
  // Still owned by the living drawer at the final count, which therefore holds two deletions:
  // "twice" and the layer of the inner drawer. The counter is declared before the drawer and so is
  // still there when this overlay goes.
  drawer.AddOverlay(new RecordingLayer("o", log, &deleted), true);
  {
    Graph2DDrawer other;
    other.AddLayer(new RecordingLayer("l", log, &deleted), true);
  }
  EXPECT_EQ(deleted, 2);
}

struct PlotRectCase {
  TRect bounds;
  int roomX, roomY;
  TRect plot;
};

TEST_F(DrawerTest, PlotRectangleKeepsAtLeastAPixel) {
  // The default margins are 60 at the left and the bottom: 200 by 100 leaves (60, 0, 200, 40). In
  // 50 by 50 the bottom becomes 50 - 60 = -10, and the rectangle is held at one pixel, right 61
  // and top -11. Label room comes off the right and the top, 200 - 30 = 170 and 12, and too much
  // of it is also cut back to leave a pixel.
  for (const PlotRectCase& c : {PlotRectCase{TRect(0, 0, 200, 100), 0, 0, TRect(60, 0, 200, 40)},
                                PlotRectCase{TRect(0, 0, 50, 50), 0, 0, TRect(60, -11, 61, -10)},
                                PlotRectCase{TRect(0, 0, 200, 100), 30, 12, TRect(60, 12, 170, 40)},
                                PlotRectCase{TRect(0, 0, 200, 100), 500, 500, TRect(60, 39, 61, 40)}}) {
    Graph2DDrawer drawer;
    drawer.AddLabelRoomX(c.roomX);
    drawer.AddLabelRoomY(c.roomY);
    EXPECT_EQ(drawer.PlotRect(c.bounds), c.plot);
  }
}

TEST_F(DrawerTest, PaintReRendersTheCacheOnlyWhenAsked) {
  Graph2DDrawer drawer;
  drawer.SetAxisControls(nullptr, nullptr, false, false);
  std::vector<std::string> log;
  auto* quiet = new RecordingLayer("quiet", log);
  drawer.AddLayer(quiet, true);
  ScaleLog redraws;
  drawer.AddRedrawReceiver(&redraws);
  Canvas canvas(200, 100);
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 0, 100));  // empty: nothing at all
  EXPECT_EQ(redraws.begins, 0);
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 200, 100));
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 200, 100));
  // The second paint of the same size copies the cache, so the layer is drawn once.
  EXPECT_EQ(quiet->draws, 1);
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 150, 100));  // a new size: a new cache
  EXPECT_EQ(quiet->draws, 2);
  // A layer that asks to be redrawn each time makes both following paints render again, taking the
  // count from 2 to 4.
  quiet->always = true;
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 150, 100));
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 150, 100));
  EXPECT_EQ(quiet->draws, 4);
  // Two paints at the first size, one at the new size and two with the flag: the begin and end
  // messages come for each non-empty paint, even when the cache is merely copied.
  EXPECT_EQ(redraws.begins, 5);
  EXPECT_EQ(redraws.ends, 5);
  drawer.RemoveRedrawReceiver(&redraws);
}

TEST_F(DrawerTest, PaintShowsTheFrameAndTheCachedPicture) {
  Graph2DDrawer drawer;
  drawer.SetAxisControls(nullptr, nullptr, false, false);
  drawer.SetMargins(20, 20);
  drawer.Layout(TRect(0, 0, 120, 120), false);
  // Magenta appears nowhere in the picture, so a spot that Paint failed to cover would not pass
  // for the white background.
  Canvas canvas(120, 120, RGB(255, 0, 255));
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 120, 120));
  // The left and bottom edges of the plot {20, 0, 120, 100} only.
  EXPECT_EQ(canvas.At(20, 50), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(60, 99), RGB(0, 0, 0));
  // White on the top row and in the last column: the frame has no top or right edge.
  EXPECT_EQ(canvas.At(60, 0), RGB(255, 255, 255));
  EXPECT_EQ(canvas.At(119, 50), RGB(255, 255, 255));
}

class Wave : public MGraph1::YCPlotDataEx {
 public:
  // Hands out a pointer into samples without copying, so the vector must not be resized while a
  // plotter is reading the series.
  bool GetSeriesEx(int, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                   COLORREF* colour, uint32_t* flags) override {
    *count = static_cast<int>(samples.size());
    *x0 = 0;
    *step = 1;
    *values = samples.data();
    *colours = nullptr;
    *colour = RGB(0, 0, 255);
    *flags = 0;
    return true;
  }
  // 101 samples one unit apart run from 0 to 100, the whole domain used by the printing tests.
  std::vector<float> samples = std::vector<float>(101, 0.5f);
};

TEST_F(DrawerTest, StandAloneDrawerPrintsAxesGridWaveformAndBoxIntoADib) {
  Graph2DDrawer drawer(Graph2DDrawer::kStandAloneControls);
  auto* x = new FakeDragScale(true);
  auto* y = new FakeDragScale(false);
  // The y control's thickness becomes the left margin and the x control's the bottom one.
  x->thickness = 30;
  y->thickness = 40;
  drawer.SetAxisControls(x->Main(), y->Main(), false, false);
  drawer.SetDomain(0, 100);
  drawer.SetRange(0, 1);
  Canvas canvas(300, 200);
  drawer.bounds = TRect(0, 0, 300, 200);
  drawer.AddLabelRoomX(40);
  drawer.AddLabelRoomY(20);
  // Must come before the margins and the plot are read, since it replaces the default margins with
  // the thicknesses of the controls.
  drawer.LayoutAxes(canvas.dc(), 6, 6);
  EXPECT_EQ(drawer.LeftMargin(), 40);
  EXPECT_EQ(drawer.BottomMargin(), 30);
  Wave wave;
  auto* plotter = new MGraph1::YCPlotterEx;
  plotter->SetData(&wave, 0, false);
  drawer.AddLayer(plotter, true);
  auto* side = new MGraph1::QueenLineHLabelled(3);
  side->anchor = side->current = {0, 0.25};
  drawer.AddQueen(side, true);
  // Layout and attaching also call the control; dropping those entries leaves the calls made by
  // printing.
  x->TakeLog();
  drawer.PrintTo(canvas.dc(), canvas.dc(), TRect(0, 0, 300, 200));
  const auto logged = x->TakeLog();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "Draw(attribute,0)"), 2);  // print mode, twice
  // Plot {40, 20, 260, 170}: the waveform at 0.5 in the middle row, the Queen's line at 0.25.
  const TRect plot = drawer.PlotRect(TRect(0, 0, 300, 200));
  // Left 40 and bottom 200 - 30 = 170 come from the axes, top 20 and right 300 - 40 = 260 from the
  // label room.
  EXPECT_EQ(plot, TRect(40, 20, 260, 170));
  // Row 170 - 150 * 0.5 = 95 for the waveform; the queen's line at 0.25 falls on 132.5 and is
  // drawn in row 132.
  EXPECT_EQ(canvas.At(150, 95), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(150, 132), RGB(255, 0, 0));
  EXPECT_FALSE(canvas.InkBox(TRect(262, 110, 300, 150)).IsEmpty());  // its label in the room
  EXPECT_EQ(canvas.At(40, 60), RGB(0, 0, 0));                          // the frame's left edge
  // The rectangle leaves out the frame, and a minimum count is enough because the grid's exact
  // lines aren't the point here.
  EXPECT_GT(canvas.Count(TRect(41, 21, 259, 168), 0xFFAFAF), 50);       // the grid
  x->Release();
  y->Release();
}

class Events : public MGraph1::EventPlotData {
 public:
  // Ignores the interval asked for and answers one event at x = 20 with no text. The pointer is to
  // a member, so the object must outlive the drawing.
  bool GetEvents(double, double, int, int* count, const MGraph1::EventLabel** out) override {
    *count = 1;
    *out = &label;
    return true;
  }
  MGraph1::EventLabel label{20.0, 0.0, RGB(0, 150, 0), L""};
};

class Scatter : public MGraph1::XYCPlotData {
 public:
  // A single point at (70, 0.75), flagged to be drawn as a marker because one point makes no line.
  bool GetSeries(int, int* count, uint32_t* first, const float** x, const float** y, const COLORREF** colours,
                 COLORREF* colour, uint32_t* flags) override {
    *count = 1;
    *first = 0;
    *x = &px;
    *y = &py;
    *colours = nullptr;
    *colour = RGB(160, 0, 160);
    *flags = MGraph1::kSeriesMarkers;
    return true;
  }
  float px = 70.0f, py = 0.75f;
};

// The stand-alone print of a whole graph: axes, grid, waveform, event mark, scatter cross,
// annotation marker and a box side, into a DIB section directly and through an enhanced
// metafile played back onto one.
class WholeGraph {
 public:
  // Builds the graph with one item of each kind, each in a different place or colour so that
  // ExpectWholeGraph can tell them apart. The drawer owns the plotters, the marker and the queen,
  // but not the data behind them.
  WholeGraph() : drawer(Graph2DDrawer::kStandAloneControls) {
    x = new FakeDragScale(true);
    y = new FakeDragScale(false);
    x->thickness = 30;
    y->thickness = 40;
    drawer.SetAxisControls(x->Main(), y->Main(), false, false);
    drawer.SetDomain(0, 100);
    drawer.SetRange(0, 1);
    drawer.bounds = TRect(0, 0, 300, 200);
    drawer.AddLabelRoomX(40);
    drawer.AddLabelRoomY(20);
    auto* waveform = new MGraph1::YCPlotterEx;
    waveform->SetData(&wave, 0, false);
    drawer.AddLayer(waveform, true);
    auto* events = new MGraph1::EventPlotter;
    events->SetData(&eventData, 0, false);
    drawer.AddLayer(events, true);
    auto* points = new MGraph1::XYCPlotter;
    points->SetData(&scatter, 0, false);
    drawer.AddLayer(points, true);
    auto* marker = new MGraph1::BasicAnnotation;
    marker->SetSource(&anywhere, 0, false);
    drawer.AddOverlay(marker, true);
    auto* side = new MGraph1::QueenLineHLabelled(3);
    side->anchor = side->current = {0, 0.25};
    drawer.AddQueen(side, true);
  }
  ~WholeGraph() {
    x->Release();
    y->Release();
  }
  // The order matters: the layout sets margins and transforms for this device, the marker is then
  // placed with those transforms, the queens are prepared for the same device, and printing comes
  // last.
  void Print(HDC dc) {
    drawer.LayoutAxes(dc, 6, 6);
    // The marker at data (40, 0.2): placed after the layout gave the transforms.
    static_cast<MGraph1::BasicAnnotation*>(drawer.GetOverlay(0))->SetPosition(40, 0.2, 0, 0);
    drawer.PrepareQueensForDC(dc);
    drawer.PrintTo(dc, dc, TRect(0, 0, 300, 200));
  }

  struct Anywhere : MGraph1::PlotDataBase {
    // Answers the position it was asked for, so the marker stays exactly where SetPosition puts
    // it.
    bool GetHint(int, MGraph1::HintRecord* hint) override {
      hint->valueX = hint->mouseX;
      hint->valueY = hint->mouseY;
      hint->valid = true;
      return true;
    }
  } anywhere;
  Wave wave;
  Events eventData;
  Scatter scatter;
  FakeDragScale* x;
  FakeDragScale* y;
  // Declared last and so destroyed first: its plotters and marker point to the data members above
  // without owning them.
  Graph2DDrawer drawer;
};

// Plot {40, 20, 260, 170}: x = 40 + 2.2 v, y = 170 - 150 v. Within slack pixels of each probe
// (a played-back metafile is scaled from its frame in hundredths of a millimetre).
void ExpectWholeGraph(const Canvas& canvas, int slack) {
  // Looks for the colour in a square of 2 * slack + 1 pixels around the probe: the one pixel for
  // slack 0, three by three for slack 1.
  auto seen = [&](int x, int y, COLORREF colour) {
    return canvas.Count(TRect(x - slack, y - slack, x + slack + 1, y + slack + 1), colour) > 0;
  };
  EXPECT_TRUE(seen(150, 95, RGB(0, 0, 255)));    // the waveform at 0.5
  // 40 + 2.2 * 20 = 84; the row is any place on the vertical line.
  EXPECT_TRUE(seen(84, 60, RGB(0, 150, 0)));     // the event line at 20
  // 40 + 2.2 * 70 = 194 and 170 - 150 * 0.75 = 57.5, drawn in row 57.
  EXPECT_TRUE(seen(194, 57, RGB(160, 0, 160)));  // the scatter cross at (70, 0.75)
  EXPECT_TRUE(seen(150, 132, RGB(255, 0, 0)));   // the Queen at 0.25
  EXPECT_FALSE(canvas.InkBox(TRect(262, 110, 300, 150)).IsEmpty());  // its label in the room
  // 40 + 2.2 * 40 = 128 and 170 - 150 * 0.2 = 140.
  EXPECT_TRUE(seen(128, 140, RGB(0, 0, 0)));     // the annotation's plus at (40, 0.2)
  EXPECT_TRUE(seen(40, 60, RGB(0, 0, 0)));       // the frame's left edge
  // The plot's top row is 20; the band of five rows around it allows for the slack of the
  // played-back picture.
  EXPECT_EQ(canvas.Count(TRect(100, 18, 200, 23), RGB(0, 0, 0)), 0);  // no top edge
  EXPECT_GT(canvas.Count(TRect(41, 21, 259, 168), 0xFFAFAF), 50);    // the grid
  EXPECT_FALSE(canvas.InkBox(TRect(40, 171, 260, 200)).IsEmpty());  // the x axis strip's frame
}

TEST_F(DrawerTest, WholeGraphPrintsIntoADibSection) {
  WholeGraph graph;
  Canvas canvas(300, 200);
  graph.Print(canvas.dc());
  // Drawn straight into the pixels, so each probe has to match exactly.
  ExpectWholeGraph(canvas, 0);
}

TEST_F(DrawerTest, WholeGraphPrintsIntoAnEnhancedMetafile) {
  WholeGraph graph;
  Canvas reference(300, 200);
  // The canvas serves only as the reference device for the metafile's resolution. No frame is
  // given, so the system works out the bounds from what is drawn.
  HDC metafile = ::CreateEnhMetaFileW(reference.dc(), nullptr, nullptr, nullptr);
  ASSERT_NE(metafile, nullptr);
  graph.Print(metafile);
  // Closing ends the recording and gives the handle that can be played; the metafile's device
  // context is gone after this.
  HENHMETAFILE picture = ::CloseEnhMetaFile(metafile);
  ASSERT_NE(picture, nullptr);
  Canvas canvas(300, 200);
  // The bounds in the header include their last row and column, while a RECT excludes them, hence
  // the + 1 on the right and the bottom. Without it the picture would be squeezed by a pixel.
  ENHMETAHEADER header = {};
  ::GetEnhMetaFileHeader(picture, sizeof header, &header);
  // Played back at the recorded bounds, so the pixels land where they were drawn.
  RECT frame = {header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1, header.rclBounds.bottom + 1};
  ::PlayEnhMetaFile(canvas.dc(), picture, &frame);
  ::DeleteEnhMetaFile(picture);
  ExpectWholeGraph(canvas, 1);
}

TEST_F(DrawerTest, DraggedAxisRefreshesOnlyItsStripOfTheCache) {
  Graph2DDrawer drawer;
  auto* x = new FakeDragScale(true);
  auto* y = new FakeDragScale(false);
  // With the axes drawn inside, their strips are part of the cached picture, which is what a drag
  // has to refresh.
  x->style = y->style = Graph2DDrawer::kStyleDrawnInside;
  drawer.SetAxisControls(x->Main(), y->Main(), false, false);
  drawer.SetMargins(20, 20);
  drawer.Layout(TRect(0, 0, 120, 120), false);
  Canvas canvas(120, 120);
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 120, 120));
  // The first paint has filled the cache and drawn the axis; its calls are dropped so that the
  // count below covers the paint under the lock.
  x->TakeLog();
  {
    // The cache is otherwise up to date, so the lock is the sole reason for this paint to draw the
    // x axis again.
    MGraph1::DragLock lock = drawer.BeginXDrag();
    drawer.Paint(canvas.dc(), true, TRect(0, 0, 120, 120));
  }
  const auto logged = x->TakeLog();
  EXPECT_EQ(std::count(logged.begin(), logged.end(), "Draw(null,-1)"), 1);  // the strip, in screen mode
  EXPECT_EQ(y->TakeLog().size() > 0, true);
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 120, 120));
  EXPECT_EQ(std::count(x->Log().begin(), x->Log().end(), "Draw(null,-1)"), 0);  // no lock: the cache as it is
  x->Release();
  y->Release();
}

TEST_F(DrawerTest, MeasurePaintOfALongWaveform) {
  Graph2DDrawer drawer;
  drawer.SetAxisControls(nullptr, nullptr, false, false);
  drawer.Layout(TRect(0, 0, 800, 400), false);
  Wave wave;
  wave.samples.resize(100000);
  // About sixteen periods of a sine between 0.1 and 0.9, so many samples share each pixel column.
  for (size_t i = 0; i < wave.samples.size(); ++i) wave.samples[i] = float(0.5 + 0.4 * std::sin(i * 0.001));
  drawer.SetDomain(0, 100000);
  drawer.SetRange(0, 1);
  // The default margins of 60 leave a plot of 740 by 340 pixels: the x scale spreads 100000
  // samples over the width. The negative y scale with offset -1 puts value 1 at the top and value
  // 0 at 340.
  drawer.SetXTransform({740.0 / 100000, 0.0});
  drawer.SetYTransform({-340.0, -1.0});
  auto* plotter = new MGraph1::YCPlotterEx;
  plotter->SetData(&wave, 0, false);
  drawer.AddLayer(plotter, true);
  Canvas canvas(800, 400);
  LARGE_INTEGER frequency, start, end;
  ::QueryPerformanceFrequency(&frequency);
  ::QueryPerformanceCounter(&start);
  drawer.Paint(canvas.dc(), true, TRect(0, 0, 800, 400));
  ::QueryPerformanceCounter(&end);
  const double ms = 1000.0 * double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
  // The time is recorded and printed but not judged, because it depends on the machine; the test
  // fails only if too little of the waveform is drawn.
  RecordProperty("paint_ms_100000_samples", std::to_string(ms));
  std::printf("paint of 100000 samples: %.1f ms\n", ms);
  EXPECT_GT(canvas.Count(TRect(60, 0, 800, 340), RGB(0, 0, 255)), 500);
}

}  // namespace
