// The Classifier View in a real frame of the stand-in host, opened the way the host opens it
// (the document's open-view message) over the module's document analysed through
// "VS_Analyze" on synthetic pressure: its names, the axes fitted at the first paint, box
// sides dragged, points clicked and hovered with real mouse messages on the graph window,
// the drag-end messages, copy and print, the host's display event and sizes.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graph/GraphMessages.h"
#include "hostbinding/util/PictureUtils.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/views/ViewTestSupport.h"
#include "views/AnalysisView.h"
#include "views/AxisFit.h"

namespace {

using namespace DocumentFixture;
using namespace ViewTest;
using Vasora::ClassifierView;
using Vasora::Doc;

constexpr COLORREF kBoxFill = 0xDCDCFF;
constexpr COLORREF kInsideBox = 0x00BF00;
constexpr COLORREF kOutsideBox = 0x0000D5;
constexpr COLORREF kUnused = 0x808080;

// Two records whose beats differ in length and height, so that the cycles' points stand
// apart in the plot.
ZefStandIn::HostRecording* VariedBeats() {
  return VentricularRecording(2, {}, kRecordSeconds, Synthetic::Variation{0.04, 0.04, 5});
}

class ClassifierViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterModuleObjects();
    BindViewClasses();
  }

  ClassifierView* Open(OpenDocument& open, bool analyse = true) {
    if (analyse) open.Host().SendAutomationMessage(L"VS_Analyze");
    open.Host().Execute(Command(kClassifierView));
    Pump();
    return dynamic_cast<ClassifierView*>(open.doc->View(Doc::kClassifierSlot));
  }
  // Opened over the analysed document and painted once, so that the points lie where the
  // pointer finds them.
  ClassifierView* OpenPainted(OpenDocument& open) {
    ClassifierView* view = Open(open);
    if (view) Grab(view->GetHandle());
    return view;
  }
  static ZefStandIn::OpenedView& LastOpened() { return *HostFixture::Host().DocumentViews().back().view; }
  static MGraph1::Graph2DWindow& Graph(ClassifierView& view) { return *view.Plot().GraphWindow(); }

  static void Drag(MGraph1::Graph2DWindow& graph, POINT from, POINT to) {
    DragOn(graph.GetHandle(), from, to);
    Pump();
  }
  static Vasora::ClassifierPointDescriptor Points(OpenDocument& open) {
    Vasora::ClassifierPointDescriptor points;
    open.doc->GetClassifierPoints(points);
    return points;
  }
  // A classified cycle whose point lies at least gap pixels from every other point on the
  // graph, the longest such one when longest is set (else the first); -1 when none does.
  static int LonePoint(MGraph1::Graph2DWindow& graph, const Vasora::ClassifierPointDescriptor& points, double gap,
                       bool longest = false) {
    int found = -1;
    for (int i = 0; i < points.count; ++i) {
      if (points.colours[i] == kUnused) continue;
      const POINT p = PixelOf(graph, points.durations[i], points.heights[i]);
      bool alone = true;
      for (int j = 0; j < points.count && alone; ++j) {
        const POINT q = PixelOf(graph, points.durations[j], points.heights[j]);
        alone = j == i || std::hypot(p.x - q.x, p.y - q.y) >= gap;
      }
      if (!alone) continue;
      if (!longest) return i;
      if (found < 0 || points.durations[i] > points.durations[found]) found = i;
    }
    return found;
  }
  // A point to click: a classified cycle with no other point within 12 pixels, so that a
  // click 4 pixels off it is nearest to it alone; its cycle's group and its pixel.
  struct Target {
    int cycle;
    std::uint32_t group;
    POINT at;
  };
  static Target ClickTarget(OpenDocument& open, MGraph1::Graph2DWindow& graph) {
    const Vasora::ClassifierPointDescriptor points = Points(open);
    const int cycle = LonePoint(graph, points, 12.0);
    if (cycle < 0) return {cycle, 0, {}};
    return {cycle, static_cast<std::uint32_t>(open.doc->Detector().GroupOfCycle(static_cast<std::size_t>(cycle))),
            PixelOf(graph, points.durations[cycle], points.heights[cycle])};
  }
  static void Click(MGraph1::Graph2DWindow& graph, POINT at) {
    ::SendMessageW(graph.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    ::SendMessageW(graph.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  }
  static bool SameTime(const ZEF::HostTime& a, const ZEF::HostTime& b) { return a.low == b.low && a.high == b.high; }
  static double DataXOf(MGraph1::Graph2DWindow& graph, int pixel) {
    const OWL::TRect plot = graph.PlotRect(graph.bounds);
    const MGraph1::Transform tx = graph.XTransform();
    return (pixel - plot.left) / tx.scale - tx.offset;
  }
};

TEST_F(ClassifierViewTest, TheTitleCarriesTheDocumentsNameAndTheCommandsTheViewsTexts) {
  OpenDocument open;
  open.file_->SetTitle(L"pressure.hea");
  ClassifierView* view = Open(open, false);
  ASSERT_NE(view, nullptr);
  wchar_t className[64] = {};
  ::GetClassNameW(view->GetHandle(), className, 64);
  EXPECT_STREQ(className, L"MVN::Vasora Classifier View");
  EXPECT_STREQ(view->GetTitle().c_str(), L"pressure.hea: Vasora Classifier View");
  ZefStandIn::OpenedView& opened = LastOpened();
  EXPECT_EQ(StateOf(opened, ZEF::kCommandCopy).text, L"Copy Cycle Classification View");
  EXPECT_EQ(StateOf(opened, ZEF::kCommandPrint).text, L"Print Classifier View...");
}

TEST_F(ClassifierViewTest, TheFirstPaintOverNewSettingsFitsTheAxesToThePointsAndTheBox) {
  OpenDocument open;
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  Vasora::ClassifierPointDescriptor points;
  open.doc->GetClassifierPoints(points);
  ASSERT_GT(points.count, 0);
  const Vasora::ClassifierSettings& box = open.doc->Settings().classifier;
  const Vasora::Views::PlotExtent extent = Vasora::Views::ClassifierExtent(
      points, {box.boxMinDuration, box.boxMaxDuration}, {box.boxMinHeight, box.boxMaxHeight});
  double low = 0, high = 0;
  Graph(*view).GetDomain(low, high);
  EXPECT_DOUBLE_EQ(low, extent.x.low);
  EXPECT_DOUBLE_EQ(high, extent.x.high);
  Graph(*view).GetRange(low, high);
  EXPECT_DOUBLE_EQ(low, extent.y.low);
  EXPECT_DOUBLE_EQ(high, extent.y.high);
  // The settings hold what the drawer shows.
  EXPECT_DOUBLE_EQ(box.plotYMin, extent.y.low);
  EXPECT_DOUBLE_EQ(box.plotYMax, extent.y.high);
}

TEST_F(ClassifierViewTest, AZoomSurvivesANewAnalysisAndAPlotAtTheWholeRangeFollowsIt) {
  OpenDocument open(VariedBeats());
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  double rangeLow = 0, rangeHigh = 0;
  graph.GetYRange(rangeLow, rangeHigh);
  // The user zooms the height axis with the host's control; the settings keep the interval.
  const std::pair<double, double> zoom = ZoomYAxis(graph);
  ASSERT_NE(zoom.second, rangeHigh);
  EXPECT_EQ(open.doc->Settings().classifier.plotYMin, zoom.first);
  EXPECT_EQ(open.doc->Settings().classifier.plotYMax, zoom.second);
  // Other cycles, and the box fitted around them: the range follows, the zoom stays; at the
  // whole range, the plot follows.
  ExpectZoomKeptAndWholeRangeFollowed(open, graph);
}

TEST_F(ClassifierViewTest, AnAxisDragGoesBeyondOneAndTheSavedZoomComesBackWithTheView) {
  OpenDocument open(VariedBeats());
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  // Drag the duration axis a long way: the visible interval ends beyond 1 s, where the
  // drawer's default limits would stop it.
  const auto [low, high] = DragXAxisLeft(graph);
  double yLow = 0, yHigh = 0;
  graph.GetRange(yLow, yHigh);
  EXPECT_GT(high, 1.0);
  const Vasora::ClassifierSettings& box = open.doc->Settings().classifier;
  EXPECT_EQ(box.plotXMin, low);
  EXPECT_EQ(box.plotXMax, high);

  // Closed and opened again, the view shows what the user chose, painted without a new fit.
  ASSERT_TRUE(HostFixture::Host().views().CloseView(LastOpened()));
  ASSERT_EQ(open.doc->View(Doc::kClassifierSlot), nullptr);
  ClassifierView* again = Open(open, false);
  ASSERT_NE(again, nullptr);
  Grab(again->GetHandle());
  double againLow = 0, againHigh = 0;
  Graph(*again).GetDomain(againLow, againHigh);
  EXPECT_EQ(std::make_pair(againLow, againHigh), std::make_pair(low, high));
  Graph(*again).GetRange(againLow, againHigh);
  EXPECT_EQ(std::make_pair(againLow, againHigh), std::make_pair(yLow, yHigh));
}

TEST_F(ClassifierViewTest, DraggingTheMaximumDurationSideStoresItsLimitAndAnalysesAgain) {
  OpenDocument open;
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  Vasora::ClassifierSettings& box = open.doc->Settings().classifier;
  ASSERT_TRUE(box.classifyAllGood);
  // The synthetic beats all last one period, and the box follows them: the user zooms out
  // to see 1.2 s.
  graph.SetDomain(0.0, 2.0);
  Pump();
  const double middleHeight = (box.boxMinHeight + box.boxMaxHeight) / 2;
  const POINT side = PixelOf(graph, box.boxMaxDuration, middleHeight);
  const POINT target = PixelOf(graph, 1.2, middleHeight);
  // A press 6 pixels away drags nothing.
  const double before = box.boxMaxDuration;
  Drag(graph, {side.x + 6, side.y}, target);
  EXPECT_EQ(box.boxMaxDuration, before);

  Drag(graph, {side.x + 2, side.y}, {target.x + 2, target.y});
  // The side lands on the pixel nearest 1.2 s.
  EXPECT_NEAR(box.boxMaxDuration, 1.2, std::fabs(DataXOf(graph, 1) - DataXOf(graph, 0)));
  EXPECT_FALSE(box.classifyAllGood);
  EXPECT_EQ(view->Plot().Sides().maxDuration.current.x, box.boxMaxDuration);

  // The minimum-duration side stops at the maximum one.
  const POINT minimumSide = PixelOf(graph, box.boxMinDuration, middleHeight);
  Drag(graph, {minimumSide.x + 1, minimumSide.y}, PixelOf(graph, 1.8, middleHeight));
  EXPECT_LE(box.boxMinDuration, box.boxMaxDuration);
  EXPECT_LE(view->Plot().Sides().minDuration.current.x, view->Plot().Sides().maxDuration.current.x);
}

TEST_F(ClassifierViewTest, DraggingTheMaximumDurationSideLeftOfAPointTurnsThePointFromGreenToRed) {
  OpenDocument open(VariedBeats());
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  const Vasora::ClassifierSettings& box = open.doc->Settings().classifier;
  const Vasora::ClassifierPointDescriptor before = Points(open);
  const int longest = LonePoint(graph, before, 12.0, true);
  ASSERT_GE(longest, 0);
  const POINT point = PixelOf(graph, before.durations[longest], before.heights[longest]);
  EXPECT_TRUE(Near(*Grab(graph.GetHandle()), point.x, point.y, kInsideBox));

  const double middleHeight = (box.boxMinHeight + box.boxMaxHeight) / 2;
  const POINT side = PixelOf(graph, box.boxMaxDuration, middleHeight);
  Drag(graph, {side.x + 2, side.y}, {point.x - 6 + 2, side.y});
  EXPECT_LT(box.boxMaxDuration, before.durations[longest]);
  EXPECT_GT(box.boxMaxDuration, box.boxMinDuration);
  const Vasora::ClassifierPointDescriptor after = Points(open);
  ASSERT_EQ(after.count, before.count);
  EXPECT_EQ(after.colours[longest], kOutsideBox);
  // Where the point lies now (the axes follow the smaller box), the screen shows it red.
  const POINT moved = PixelOf(graph, after.durations[longest], after.heights[longest]);
  EXPECT_TRUE(Near(*Grab(graph.GetHandle()), moved.x, moved.y, kOutsideBox));
}

TEST_F(ClassifierViewTest, TheEndOfADragRefreshesEveryViewOfTheDocument) {
  OpenDocument open;
  open.Host().SendAutomationMessage(L"VS_Analyze");
  open.Host().Execute(Command(kAnalysisView));
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  auto* analysis = dynamic_cast<Vasora::AnalysisView*>(open.doc->View(Doc::kAnalysisSlot));
  ASSERT_NE(analysis, nullptr);
  HWND analysisGraph = analysis->Plot().GraphWindow()->GetHandle();
  MGraph1::Graph2DWindow& graph = Graph(*view);
  const Vasora::ClassifierSettings& box = open.doc->Settings().classifier;
  const double limit = box.boxMaxDuration;
  const POINT side = PixelOf(graph, limit, (box.boxMinHeight + box.boxMaxHeight) / 2);
  ::RedrawWindow(analysis->GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::RedrawWindow(view->GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  ASSERT_FALSE(HasUpdateRegion(analysisGraph));
  // A drag that ends where it began stores nothing and analyses nothing, and still every
  // view is refreshed when it ends.
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(side.x + 2, side.y));
  EXPECT_TRUE(view->Plot().Sides().maxDuration.tracking);
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(side.x + 2, side.y));
  EXPECT_EQ(box.boxMaxDuration, limit);
  EXPECT_TRUE(box.classifyAllGood);
  EXPECT_TRUE(HasUpdateRegion(analysisGraph));
  Pump();
}

TEST_F(ClassifierViewTest, ADragsEndHandsSidesOneToFourToTheDocumentAndNoOther) {
  OpenDocument open;
  ClassifierView* view = Open(open);
  ASSERT_NE(view, nullptr);
  Vasora::ClassifierSettings& box = open.doc->Settings().classifier;
  struct Case {
    const char* name;
    int side;
    double x, y;
    double Vasora::ClassifierSettings::*limit;
    double expected;
  };
  const Case cases[] = {
      {"minimum duration", 1, 0.3, 7, &Vasora::ClassifierSettings::boxMinDuration, 0.3},
      {"maximum duration", 2, 1.7, 7, &Vasora::ClassifierSettings::boxMaxDuration, 1.7},
      {"minimum height", 3, 0.5, 40, &Vasora::ClassifierSettings::boxMinHeight, 40},
      {"maximum height", 4, 0.5, 190, &Vasora::ClassifierSettings::boxMaxHeight, 190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MGraph1::MessageQueenTrackEnd end(c.side, {0, 0}, {c.x, c.y});
    EXPECT_TRUE(view->Plot().Receive(&end));
    EXPECT_EQ(box.*c.limit, c.expected);
  }
  const Vasora::ClassifierSettings stored = box;
  MGraph1::MessageQueenTrackEnd other(5, {0, 0}, {9, 9});
  EXPECT_FALSE(view->Plot().Receive(&other));
  EXPECT_EQ(box.boxMaxDuration, stored.boxMaxDuration);
  EXPECT_EQ(box.boxMaxHeight, stored.boxMaxHeight);
  // Without a document nothing is handled.
  view->Plot().SetDocument(nullptr);
  MGraph1::MessageQueenTrackEnd orphan(2, {0, 0}, {3, 3});
  EXPECT_FALSE(view->Plot().Receive(&orphan));
  MGraph1::MessageQueenControllerTrackEnd controllerEnd;
  EXPECT_FALSE(view->Plot().Receive(&controllerEnd));
  view->Plot().SetDocument(open.doc);
  EXPECT_EQ(box.boxMaxDuration, stored.boxMaxDuration);
}

// Moves the real pointer to a window's client point and pumps until the condition holds, or
// for at most two seconds; whether it held.
template <class Condition>
bool PointerTo(HWND window, POINT client, Condition condition) {
  ::ClientToScreen(window, &client);
  ::SetCursorPos(client.x, client.y);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!condition() && std::chrono::steady_clock::now() < end) {
    Pump();
    ::Sleep(5);
  }
  return condition();
}

TEST_F(ClassifierViewTest, HoveringAPointNamesItsHeightAndDurationInTheStripUntilThePointerLeaves) {
  OpenDocument open(VariedBeats());
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  ::SetWindowPos(::GetAncestor(view->GetHandle(), GA_ROOT), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  const Vasora::ClassifierPointDescriptor points = Points(open);
  const Target hovered = ClickTarget(open, graph);
  ASSERT_GE(hovered.cycle, 0);
  // The pointer on the point: the strip names it.
  ASSERT_TRUE(PointerTo(graph.GetHandle(), hovered.at, [&] { return !view->Plot().HintText().IsEmpty(); }));
  std::wostringstream expected;
  expected << L"Height = " << double(points.heights[hovered.cycle]) << L" mmHg, Duration = "
           << double(points.durations[hovered.cycle]) << L" s";
  EXPECT_EQ(std::wstring(view->Plot().HintText().c_str()), expected.str());
  // Dark text in the strip above the graph window, which starts below it.
  RECT graphRect;
  ::GetWindowRect(graph.GetHandle(), &graphRect);
  ::MapWindowPoints(nullptr, view->Plot().GetHandle(), reinterpret_cast<POINT*>(&graphRect), 2);
  EXPECT_EQ(graphRect.top, Vasora::ClassifierPlot::kHintHeight);
  const OWL::TRect strip(0, 0, view->Plot().GetClientRect().Width(), Vasora::ClassifierPlot::kHintHeight);
  auto shown = GraphTest::GrabWindow(view->Plot().GetHandle());
  EXPECT_GT(shown->Count(strip, RGB(0, 0, 0)), 20);

  // The pointer leaves the graph window for the strip: the graph's leave tracking empties it.
  EXPECT_TRUE(PointerTo(view->Plot().GetHandle(), {strip.Width() / 2, 5},
                        [&] { return view->Plot().HintText().IsEmpty(); }));
  shown = GraphTest::GrabWindow(view->Plot().GetHandle());
  EXPECT_EQ(shown->Count(strip, RGB(255, 255, 255)), strip.Width() * strip.Height());
}

TEST_F(ClassifierViewTest, AClickNearAPointMakesItsCyclesGroupCurrentAndScrollsTheHostsTraceView) {
  OpenDocument open(VariedBeats());
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  const Vasora::ClassifierPointDescriptor points = Points(open);
  ASSERT_GT(open.doc->Detector().GroupCount(), 1u);
  const Target picked = ClickTarget(open, graph);
  ASSERT_GE(picked.cycle, 0);
  open.doc->SetCurrentCycle(picked.group == 0 ? 1 : 0, false);
  const std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();
  Click(graph, {picked.at.x + 3, picked.at.y - 3});
  Pump();
  EXPECT_EQ(open.doc->CurrentGroup(), picked.group);
  // The host's trace view is left at the cycle, told as often as the document's selection
  // tells it: the click selects once.
  const std::vector<ZEF::HostTime>& told = open.file_->TraceDisplay().Scrolls();
  const std::size_t byClick = told.size() - scrolls;
  ASSERT_GT(byClick, 0u);
  EXPECT_TRUE(SameTime(told.back(), open.doc->Detector().GetCycleTime(static_cast<std::size_t>(picked.cycle))));
  open.doc->SelectCycleAtPosition(static_cast<std::size_t>(picked.cycle));
  EXPECT_EQ(told.size() - scrolls - byClick, byClick);

  // Farther than 20 pixels from every point: nothing happens.
  const OWL::TRect plot = graph.PlotRect(graph.bounds);
  POINT away = {plot.left + 4, plot.top + 4};
  for (int i = 0; i < points.count; ++i) {
    const POINT p = PixelOf(graph, points.durations[i], points.heights[i]);
    ASSERT_GT(std::hypot(p.x - away.x, p.y - away.y), 21.0);
  }
  const std::uint32_t current = open.doc->CurrentGroup();
  const std::size_t scrolled = open.file_->TraceDisplay().Scrolls().size();
  Click(graph, away);
  Pump();
  EXPECT_EQ(open.doc->CurrentGroup(), current);
  EXPECT_EQ(open.file_->TraceDisplay().Scrolls().size(), scrolled);
}

TEST_F(ClassifierViewTest, AClickRightAfterACopyOrAPrintoutPicksByThePointsOnTheScreen) {
  OpenDocument open(VariedBeats());
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  const Target picked = ClickTarget(open, graph);
  ASSERT_GE(picked.cycle, 0);
  struct Case {
    const char* name;
    ULONG message;
  };
  for (const Case& c : {Case{"copy", ZEF::kMessageCopy}, Case{"print", ZEF::kMessagePrint}}) {
    SCOPED_TRACE(c.name);
    open.doc->SetCurrentCycle(picked.group == 0 ? 1 : 0, false);
    LastOpened().SendHostMessage(c.message);
    // The click comes before the view has painted again.
    ASSERT_TRUE(HasUpdateRegion(graph.GetHandle()));
    Click(graph, {picked.at.x + 3, picked.at.y - 3});
    EXPECT_EQ(open.doc->CurrentGroup(), picked.group);
    Pump();
  }
}

TEST_F(ClassifierViewTest, CopyShowsThePointsAndTheBoxAndPrintGivesOnePage) {
  OpenDocument open(VariedBeats());
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  LastOpened().SendHostMessage(ZEF::kMessageCopy);
  ASSERT_TRUE(::OpenClipboard(nullptr));
  auto picture = static_cast<HENHMETAFILE>(::GetClipboardData(CF_ENHMETAFILE));
  ASSERT_NE(picture, nullptr);
  ENHMETAHEADER header{};
  ::GetEnhMetaFileHeader(picture, sizeof header, &header);
  HDC screen = ::GetDC(nullptr);
  const SIZE device = HiMetricToDevice(screen, SIZE{header.rclFrame.right, header.rclFrame.bottom});
  GraphTest::Canvas played(device.cx, device.cy);
  const RECT all = {0, 0, device.cx, device.cy};
  ASSERT_TRUE(::PlayEnhMetaFile(played.dc(), picture, &all));
  ::CloseClipboard();
  // A drawer laid out as the copy's, with the room of the sides' labels, tells where the
  // points and the sides lie in the picture.
  ::ReleaseDC(nullptr, screen);
  Vasora::ClassifierBoxSides sides(false);
  MGraph1::Graph2DDrawer layout(MGraph1::Graph2DDrawer::kStandAloneControls);
  LayOutAsCopy(layout, Graph(*view), all);
  sides.AddTo(layout);
  layout.Layout(layout.bounds, false);
  layout.ResetQueens();
  const OWL::TRect plot = layout.PlotRect(layout.bounds);
  const MGraph1::Transform tx = layout.XTransform(), ty = layout.YTransform();
  auto pixelOf = [&](double x, double y) {
    return POINT{static_cast<LONG>(std::lround((x + tx.offset) * tx.scale + plot.left)),
                 static_cast<LONG>(std::lround((y + ty.offset) * ty.scale + plot.top))};
  };
  // Every point that stands apart shows in its own colour where it lies.
  const Vasora::ClassifierPointDescriptor points = Points(open);
  int alone = 0, shown = 0;
  for (int i = 0; i < points.count; ++i) {
    const POINT p = pixelOf(points.durations[i], points.heights[i]);
    bool apart = true;
    for (int j = 0; j < points.count && apart; ++j) {
      const POINT q = pixelOf(points.durations[j], points.heights[j]);
      apart = j == i || std::hypot(p.x - q.x, p.y - q.y) >= 8.0;
    }
    if (!apart) continue;
    ++alone;
    shown += Near(played, p.x, p.y, points.colours[i]);
  }
  ASSERT_GT(alone, 5);
  EXPECT_EQ(shown, alone);
  // The vertical sides run on above the box in the fill colour, at the box's durations.
  // Within two pixels: the copy measures its labels on the metafile's context, whose text
  // widths (Tahoma's) differ from the screen's this layout measured by a pixel or so, which
  // the far ends of the axes gather.
  const Vasora::ClassifierSettings& box = open.doc->Settings().classifier;
  for (double duration : {box.boxMinDuration, box.boxMaxDuration}) {
    const LONG x = pixelOf(duration, 0).x;
    const LONG top = pixelOf(0, box.boxMaxHeight).y;
    EXPECT_GT(played.Count(OWL::TRect(x - 2, plot.top, x + 3, top - 2), kBoxFill), 10) << duration;
  }
  // And the horizontal ones to the right of it, at the box's heights.
  for (double height : {box.boxMinHeight, box.boxMaxHeight}) {
    const LONG y = pixelOf(0, height).y;
    const LONG right = pixelOf(box.boxMaxDuration, 0).x;
    EXPECT_GT(played.Count(OWL::TRect(right + 3, y - 2, plot.right, y + 3), kBoxFill), 10) << height;
  }

  ZefStandIn::HostPrintDocument& printer = open.Chain().Document().PrintDocument();
  printer.ResetJobs();
  LastOpened().SendHostMessage(ZEF::kMessagePrint);
  ASSERT_EQ(printer.Jobs().size(), 1u);
  EXPECT_EQ(printer.Jobs()[0].pageCount, 1u);
  ASSERT_EQ(printer.Jobs()[0].pages.size(), 1u);
  const ZefStandIn::PageImage& page = printer.Jobs()[0].pages[0];
  int printed = 0;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) printed += page.Pixel(x, y) == kInsideBox;
  EXPECT_GT(printed, 4);
}

TEST_F(ClassifierViewTest, TheHostsDisplayEventHandsTheGraphTheHostsGrid) {
  OpenDocument open;
  ClassifierView* view = Open(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  const COLORREF grid = RGB(0x20, 0x60, 0xC0);
  HostFixture::Host().ChangeDisplayPreference(*open.recording_, ZEF::kPrefGridColour, static_cast<LONG>(grid));
  EXPECT_EQ(graph.GetDisplayInfo().gridColour, grid);
  HostFixture::Host().ChangeDisplayPreference(*open.recording_, ZEF::kPrefGridColour, 0xFFAFAF);
  EXPECT_EQ(graph.GetDisplayInfo().gridColour, 0xFFAFAFu);
}

TEST_F(ClassifierViewTest, ASizeBelowOnePixelLeavesThePlotWhereItWas) {
  OpenDocument open;
  ClassifierView* view = Open(open);
  ASSERT_NE(view, nullptr);
  const OWL::TRect before = view->Plot().GetClientRect();
  ASSERT_GT(before.Width(), 0);
  for (const SIZE size : {SIZE{0, 0}, SIZE{0, 300}, SIZE{300, 0}}) {
    ::SendMessageW(view->GetHandle(), WM_SIZE, SIZE_RESTORED, MAKELPARAM(size.cx, size.cy));
    const OWL::TRect after = view->Plot().GetClientRect();
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
  }
}

}  // namespace
