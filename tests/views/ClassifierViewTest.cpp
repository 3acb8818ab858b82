// The Classifier View in a real frame of the stand-in host, opened the way the host opens it
// (the document's open-view message) over the module's document analysed through
// "VS_Analyze" on synthetic pressure: its names, the axes fitted at the first paint, a box
// side dragged with real mouse messages on the graph window, and the drag-end messages.
#include <gtest/gtest.h>

#include <cmath>

#include "graph/GraphMessages.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/views/ViewTestSupport.h"
#include "views/AxisFit.h"

namespace {

using namespace DocumentFixture;
using namespace ViewTest;
using Vasora::ClassifierView;
using Vasora::Doc;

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
  static ZefStandIn::OpenedView& LastOpened() { return *HostFixture::Host().DocumentViews().back().view; }
  static MGraph1::Graph2DWindow& Graph(ClassifierView& view) { return *view.Plot().GraphWindow(); }

  // The graph window's client pixel of a data position.
  static POINT PixelOf(MGraph1::Graph2DWindow& graph, double x, double y) {
    const OWL::TRect plot = graph.PlotRect(graph.bounds);
    const MGraph1::Transform tx = graph.XTransform(), ty = graph.YTransform();
    return {static_cast<LONG>(std::lround((x + tx.offset) * tx.scale + plot.left)),
            static_cast<LONG>(std::lround((y + ty.offset) * ty.scale + plot.top))};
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
  ClassifierView* view = Open(open);
  ASSERT_NE(view, nullptr);
  Grab(view->GetHandle());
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
  ClassifierView* view = Open(open);
  ASSERT_NE(view, nullptr);
  Grab(view->GetHandle());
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
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(side.x + 6, side.y));
  ::SendMessageW(graph.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(target.x, target.y));
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(target.x, target.y));
  Pump();
  EXPECT_EQ(box.boxMaxDuration, before);

  ::SendMessageW(graph.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(side.x + 2, side.y));
  ::SendMessageW(graph.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(target.x + 2, target.y));
  ::SendMessageW(graph.GetHandle(), WM_LBUTTONUP, 0, MAKELPARAM(target.x + 2, target.y));
  Pump();
  // The side lands on the pixel nearest 1.2 s.
  EXPECT_NEAR(box.boxMaxDuration, 1.2, std::fabs(DataXOf(graph, 1) - DataXOf(graph, 0)));
  EXPECT_FALSE(box.classifyAllGood);
  EXPECT_EQ(view->Plot().Sides().maxDuration.current.x, box.boxMaxDuration);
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

}  // namespace
