// The Classifier View in a real frame of the stand-in host, opened the way the host opens it
// (the document's open-view message) over the module's document analysed through
// "VS_Analyze" on synthetic pressure: its names, the axes fitted at the first paint, box
// sides dragged, points clicked and hovered with real mouse messages on the graph window,
// the drag-end messages, copy and print, the host's display event and sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

#include "graph/GraphMessages.h"
#include "hostbinding/util/PictureUtils.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/views/ViewTestSupport.h"
#include "views/AxisFit.h"

namespace {

using namespace DocumentFixture;
using namespace ViewTest;
using Vasora::ClassifierView;
using Vasora::Doc;

constexpr COLORREF kBoxFill = 0xDCDCFF;
constexpr COLORREF kInsideBox = 0x00BF00;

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
    ::SendMessageW(graph.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
    ::SendMessageW(graph.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    ::SendMessageW(graph.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    Pump();
  }
  static Vasora::ClassifierPointDescriptor Points(OpenDocument& open) {
    Vasora::ClassifierPointDescriptor points;
    open.doc->GetClassifierPoints(points);
    return points;
  }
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

TEST_F(ClassifierViewTest, HoveringAPointNamesItsHeightAndDurationInTheStripUntilThePointerLeaves) {
  OpenDocument open;
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  const Vasora::ClassifierPointDescriptor points = Points(open);
  ASSERT_GT(points.count, 0);
  const POINT at = PixelOf(graph, points.durations[0], points.heights[0]);
  ::SendMessageW(graph.GetHandle(), WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  Pump();
  // The text names one of the points under the pointer.
  const std::wstring text = view->Plot().HintText().c_str();
  std::set<std::wstring> named;
  for (int i = 0; i < points.count; ++i) {
    std::wostringstream hint;
    hint << L"Height = " << double(points.heights[i]) << L" mmHg, Duration = " << double(points.durations[i]) << L" s";
    named.insert(hint.str());
  }
  EXPECT_EQ(named.count(text), 1u) << std::string(text.begin(), text.end());
  // Dark text in the strip above the graph window, which starts below it.
  RECT graphRect;
  ::GetWindowRect(graph.GetHandle(), &graphRect);
  ::MapWindowPoints(nullptr, view->Plot().GetHandle(), reinterpret_cast<POINT*>(&graphRect), 2);
  EXPECT_EQ(graphRect.top, Vasora::ClassifierPlot::kHintHeight);
  const OWL::TRect strip(0, 0, view->Plot().GetClientRect().Width(), Vasora::ClassifierPlot::kHintHeight);
  auto shown = GraphTest::GrabWindow(view->Plot().GetHandle());
  EXPECT_GT(shown->Count(strip, RGB(0, 0, 0)), 20);

  // The pointer leaves the graph window: the strip is empty again.
  ::SendMessageW(graph.GetHandle(), WM_MOUSELEAVE, 0, 0);
  EXPECT_STREQ(view->Plot().HintText().c_str(), L"");
  shown = GraphTest::GrabWindow(view->Plot().GetHandle());
  EXPECT_EQ(shown->Count(strip, RGB(255, 255, 255)), strip.Width() * strip.Height());
}

TEST_F(ClassifierViewTest, AClickNearAPointMakesItsCyclesGroupCurrentAndScrollsTheHostsTraceView) {
  OpenDocument open;
  ClassifierView* view = OpenPainted(open);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  const Vasora::ClassifierPointDescriptor points = Points(open);
  Vasora::CycleDetector& detector = open.doc->Detector();
  ASSERT_GT(detector.GroupCount(), 1u);
  const int last = points.count - 1;
  const POINT at = PixelOf(graph, points.durations[last], points.heights[last]);
  // The groups of the points on that pixel, one of which the click picks.
  std::set<std::uint32_t> groups;
  for (int i = 0; i < points.count; ++i) {
    const POINT p = PixelOf(graph, points.durations[i], points.heights[i]);
    if (std::abs(p.x - at.x) <= 1 && std::abs(p.y - at.y) <= 1)
      groups.insert(static_cast<std::uint32_t>(detector.GroupOfCycle(static_cast<std::size_t>(i))));
  }
  for (std::uint32_t g = 0; g < detector.GroupCount(); ++g)
    if (!groups.count(g)) {
      open.doc->SetCurrentCycle(g, false);
      break;
    }
  const std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();
  const POINT click = {at.x + 3, at.y - 3};
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(click.x, click.y));
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(click.x, click.y));
  Pump();
  EXPECT_EQ(groups.count(open.doc->CurrentGroup()), 1u) << open.doc->CurrentGroup();
  EXPECT_GT(open.file_->TraceDisplay().Scrolls().size(), scrolls);

  // Farther than 20 pixels from every point: nothing happens.
  const OWL::TRect plot = graph.PlotRect(graph.bounds);
  POINT away = {plot.left + 4, plot.top + 4};
  for (int i = 0; i < points.count; ++i) {
    const POINT p = PixelOf(graph, points.durations[i], points.heights[i]);
    ASSERT_GT(std::hypot(p.x - away.x, p.y - away.y), 21.0);
  }
  const std::uint32_t current = open.doc->CurrentGroup();
  const std::size_t scrolled = open.file_->TraceDisplay().Scrolls().size();
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(away.x, away.y));
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(away.x, away.y));
  Pump();
  EXPECT_EQ(open.doc->CurrentGroup(), current);
  EXPECT_EQ(open.file_->TraceDisplay().Scrolls().size(), scrolled);
}

TEST_F(ClassifierViewTest, CopyShowsThePointsAndTheBoxAndPrintGivesOnePage) {
  OpenDocument open;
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
  ::ReleaseDC(nullptr, screen);
  GraphTest::Canvas played(device.cx, device.cy);
  const RECT all = {0, 0, device.cx, device.cy};
  ASSERT_TRUE(::PlayEnhMetaFile(played.dc(), picture, &all));
  ::CloseClipboard();
  const OWL::TRect whole(0, 0, device.cx, device.cy);
  EXPECT_GT(played.Count(whole, kBoxFill), 20);    // the sides' extensions beyond the box
  EXPECT_GT(played.Count(whole, kInsideBox), 4);  // the points

  ZefStandIn::HostPrintDocument& printer = open.Chain().Document().PrintDocument();
  printer.ResetJobs();
  LastOpened().SendHostMessage(ZEF::kMessagePrint);
  ASSERT_EQ(printer.Jobs().size(), 1u);
  EXPECT_EQ(printer.Jobs()[0].pageCount, 1u);
  ASSERT_EQ(printer.Jobs()[0].pages.size(), 1u);
  const ZefStandIn::PageImage& page = printer.Jobs()[0].pages[0];
  int points = 0;
  for (int y = 0; y < page.Height(); ++y)
    for (int x = 0; x < page.Width(); ++x) points += page.Pixel(x, y) == kInsideBox;
  EXPECT_GT(points, 4);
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
