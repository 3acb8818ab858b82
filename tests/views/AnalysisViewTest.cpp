// The Analysis View in a real frame of the stand-in host, opened the way the host opens it
// (the document's open-view message) over the module's document analysed through
// "VS_Analyze" on synthetic pressure: its plot, its scroll bar, keys, wheel and timer, its
// status bar and layout, its copy onto the real clipboard, its printing through the host's
// print driver, its names, and the host's display preferences.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/MessageBox.h"
#include "graph/GraphWindows.h"
#include "graph/PointPlotters.h"
#include "graph/WaveformPlotters.h"
#include "hostbinding/util/PictureUtils.h"
#include "platform/owl/Application.h"
#include "platform/zef/CommandState.h"
#include "platform/zef/HostDocumentObject.h"
#include "platform/zef/HostWindows.h"
#include "tests/graph/support/Canvas.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/HostFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/views/ViewTestSupport.h"
#include "views/ViewClasses.h"

namespace {

using namespace DocumentFixture;
using Clock = std::chrono::steady_clock;
using GraphTest::Canvas;
using namespace ViewTest;
using Vasora::AnalysisView;
using Vasora::Doc;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kUsedCycle = 0xA0FFA0;
// A COLORREF keeps red in its lowest byte, so this is a light red and 0xFF0000 below is pure blue.
constexpr COLORREF kUnusedCycle = 0xA0A0FF;
constexpr COLORREF kTauBlue = 0xFF0000;

// The share of the averaged cycle's samples that show black where a drawer with these
// transforms over this plot rectangle puts them.
double AverageOnCanvas(Doc& doc, const Canvas& canvas, const MGraph1::Transform& x, const MGraph1::Transform& y,
                       const OWL::TRect& plot) {
  Vasora::WaveformDescriptor average;
  doc.GetAverageWaveform(0, average);
  std::vector<float> samples(average.samples, average.samples + average.count);
  int probed = 0, black = 0;
  // The step aims at some sixty probes: 300 samples are taken five apart, and fewer than 120 are
  // all taken.
  for (int i = 0; i < average.count; i += std::max(1, average.count / 60)) {
    // The transforms add the offset before they scale, and the result counts from the plot's top
    // left corner.
    const int px = static_cast<int>((i * average.xStep + average.xOrigin + x.offset) * x.scale + plot.left);
    const int py = static_cast<int>(std::floor((samples[i] + y.offset) * y.scale + plot.top));
    // Samples on or next to the border may be clipped or covered by the frame, so they count
    // neither for nor against.
    if (px <= plot.left + 1 || px >= plot.right - 1 || py <= plot.top + 1 || py >= plot.bottom - 1) continue;
    ++probed;
    black += Near(canvas, px, py, kBlack);
  }
  // Ten probes or fewer prove too little. They give 0, which fails the callers' limit of 0.8.
  return probed > 10 ? double(black) / probed : 0.0;
}

class AnalysisViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterModuleObjects();
    BindViewClasses();
  }

  // Analyses the document with n cycles to average (when asked) and opens its Analysis View
  // as the host does on the document's request.
  AnalysisView* Open(OpenDocument& open, int cyclesToAverage, bool analyse = true) {
    // Has to be set before the analysis is asked for, so that the average is made from this many
    // cycles.
    open.doc->Settings().cyclesToAverage = cyclesToAverage;
    if (analyse) open.Host().SendAutomationMessage(L"VS_Analyze");
    open.Host().Execute(Command(kAnalysisView));
    // The view is opened through messages, so the queue has to run before the document's slot is
    // read.
    Pump();
    // Null when the slot is empty or holds another class, so each caller asserts on the result
    // before using it.
    return dynamic_cast<AnalysisView*>(open.doc->View(Doc::kAnalysisSlot));
  }
  // The newest entry of the host's list. Ask for it before anything else opens a view, and not
  // while the list is empty.
  static ZefStandIn::OpenedView& LastOpened() { return *HostFixture::Host().DocumentViews().back().view; }
  static MGraph1::Graph2DWindow& Graph(AnalysisView& view) { return *view.Plot().GraphWindow(); }
  static ZefStandIn::HostPrintDocument& Printer(OpenDocument& open) { return open.Chain().Document().PrintDocument(); }
  // The plot's inside, within its frame.
  static OWL::TRect Inside(MGraph1::Graph2DWindow& graph) {
    OWL::TRect plot = graph.PlotRect(graph.bounds);
    // Three pixels on each side keep the frame's own black out of the counts.
    return OWL::TRect(plot.left + 3, plot.top + 3, plot.right - 3, plot.bottom - 3);
  }
};

// --- names, commands and the view of a frame without a document

TEST_F(AnalysisViewTest, TheTitleCarriesTheHostsNameOfTheDocumentAndTheCommandsTheViewsTexts) {
  OpenDocument open;
  open.file_->SetTitle(L"pressure.hea");
  AnalysisView* view = Open(open, 1, false);
  ASSERT_NE(view, nullptr);
  wchar_t className[64] = {};
  ::GetClassNameW(view->GetHandle(), className, 64);
  EXPECT_STREQ(className, L"MVN::Vasora Analysis View");
  EXPECT_STREQ(view->GetTitle().c_str(), L"pressure.hea: Vasora Analysis View");
  // The host document object (op 7), where the Table View asks, gives the same name.
  MVN::COMPtr<IUnknown> hostObject;
  open.file_->GetHostObject(hostObject.Out());
  auto named = MVN::COMPtr<ZEF::IHostDocumentName>::Query(hostObject.get());
  ASSERT_TRUE(named);
  MVN::String title;
  named->GetTitle(title.BSTROut());
  EXPECT_STREQ(title.c_str(), L"pressure.hea");
  // The view asks for the name again at each call, so a new title shows without reopening, and an
  // empty one leaves the colon standing.
  open.file_->SetTitle(L"");
  EXPECT_STREQ(view->GetTitle().c_str(), L": Vasora Analysis View");

  ZefStandIn::OpenedView& opened = LastOpened();
  EXPECT_EQ(StateOf(opened, ZEF::kCommandCopy).text, L"Copy Analysis View");
  EXPECT_TRUE(StateOf(opened, ZEF::kCommandCopy).enabled);
  EXPECT_EQ(StateOf(opened, ZEF::kCommandPrint).text, L"Print Analysis View...");
  EXPECT_TRUE(StateOf(opened, ZEF::kCommandViewEnabler).enabled);
  // One switch of the print document governs both the print command and the view enabler.
  Printer(open).SetCanPrint(false);
  EXPECT_FALSE(StateOf(opened, ZEF::kCommandPrint).enabled);
  EXPECT_FALSE(StateOf(opened, ZEF::kCommandViewEnabler).enabled);
  Printer(open).SetCanPrint(true);

  // Before its window exists the view is named by its class.
  ZEF::IDocView2* unattached = nullptr;
  ASSERT_EQ(BindViewClasses().analysis->CreateView(0, nullptr, &unattached), S_OK);
  BSTR name = nullptr;
  unattached->GetName(&name);
  // A null BSTR stands for an empty string and must not be passed to wstring, hence the fallback.
  // The caller owns the name and frees it below.
  EXPECT_EQ(std::wstring(name ? name : L""), L"Vasora Analysis View");
  SysFreeString(name);
  unattached->Release();
}

TEST_F(AnalysisViewTest, AFrameWithoutADocumentViewGivesAViewWithoutADocumentThatDoesNothing) {
  OpenDocument open;
  open.Host().SendAutomationMessage(L"VS_Analyze");
  Printer(open).ResetJobs();
  // With the frame's document view taken away, the new view has nothing to find a document by,
  // although an analysed one is still open.
  HostFixture::Host().views().SetDocumentView(nullptr);
  std::unique_ptr<ZefStandIn::OpenedView> opened = HostFixture::Host().views().OpenView(BindViewClasses().analysis);
  ASSERT_TRUE(opened);
  auto* view = dynamic_cast<AnalysisView*>(OWL::GetWindowPtr(opened->Window()));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Document(), nullptr);
  // The open document's slot stays empty, so the view did not attach itself to that document by
  // another way.
  EXPECT_EQ(open.doc->View(Doc::kAnalysisSlot), nullptr);
  // Empty plots: nothing but the axes and the grid.
  const auto picture = Grab(Graph(*view).GetHandle());
  EXPECT_EQ(picture->Count(Inside(Graph(*view)), kBlack), 0);
  EXPECT_EQ(picture->Count(Inside(Graph(*view)), kUsedCycle), 0);
  EXPECT_EQ(view->GetTitle(), MVN::String(L": Vasora Analysis View"));
  opened->SendHostMessage(ZEF::kMessagePrint);
  opened->SendHostMessage(ZEF::kMessagePrintOther);
  EXPECT_TRUE(Printer(open).Jobs().empty());
  EXPECT_FALSE(::IsWindowEnabled(view->ScrollBar().GetHandle()));
  HostFixture::Host().views().CloseView(*opened);
}

// --- layout, scroll bar and status

TEST_F(AnalysisViewTest, TheScrollBarAndTheStatusBarLieBelowThePlotAndTheBarHasOneSpanPerGroup) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  const std::size_t groups = open.doc->Detector().GroupCount();
  // Group 3, chosen below, has to exist and not be the last one.
  ASSERT_GT(groups, 4u);
  open.doc->SetCurrentCycle(3, true);
  const int w = 600, h = 400;
  ::MoveWindow(view->GetHandle(), 0, 0, w, h, TRUE);
  // The status bar takes the lowest 20 pixels, the scroll bar the system's height above it, and
  // the plot the rest. With a 17-pixel bar, a height of 400 leaves 363 for the plot.
  const int bar = ::GetSystemMetrics(SM_CYHSCROLL);
  // GetWindowRect answers in screen coordinates; mapping both corners makes them relative to the
  // view.
  auto placed = [&](HWND child) {
    RECT r;
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, view->GetHandle(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const RECT scroll = placed(view->ScrollBar().GetHandle());
  const RECT status = placed(view->StatusBar().GetHandle());
  const RECT plot = placed(view->Plot().GetHandle());
  EXPECT_EQ(scroll.top, h - bar - 20);
  EXPECT_EQ(scroll.bottom - scroll.top, bar);
  EXPECT_EQ(scroll.right - scroll.left, w);
  EXPECT_EQ(status.top, h - 20);
  EXPECT_EQ(status.bottom, h);
  EXPECT_EQ(status.right - status.left, w);
  EXPECT_EQ(plot.top, 0);
  EXPECT_EQ(plot.bottom, h - bar - 20);
  // The status text is as wide as the bar.
  const auto& gadgets = view->StatusBar().Gadgets();
  ASSERT_EQ(gadgets.size(), 1u);
  EXPECT_EQ(gadgets[0]->GetBounds().Width(), view->StatusBar().GetClientRect().Width());

  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(view->ScrollBar().GetHandle(), SB_CTL, &info);
  EXPECT_EQ(info.nMin, 0);
  // Each group takes one page, which is the bar's width in pixels: group 3 stands at 1800, and ten
  // groups would end at 6000.
  EXPECT_EQ(info.nMax, static_cast<int>(600 * groups));
  EXPECT_EQ(info.nPage, 600u);
  EXPECT_EQ(info.nPos, 3 * 600);
  EXPECT_TRUE(::IsWindowEnabled(view->ScrollBar().GetHandle()));

  // Smaller than a pixel: nothing moves.
  ::MoveWindow(view->GetHandle(), 0, 0, 0, 0, TRUE);
  // With no height, the top of the scroll bar would come out negative, so the children keep their
  // last places instead.
  EXPECT_EQ(placed(view->ScrollBar().GetHandle()).top, scroll.top);
  EXPECT_EQ(placed(view->StatusBar().GetHandle()).top, status.top);
}

TEST_F(AnalysisViewTest, TheStatusBarNamesTheCurrentGroupsCyclesAndTheDocumentsNote) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  ASSERT_GT(open.doc->Detector().GroupCount(), 7u);
  // Cycle and group numbers differ here, so the text shows which one is used: cycle 7, counted
  // from zero, is shown as 8, where the group would give 7.
  ASSERT_EQ(open.doc->Detector().GetGroup(6).firstCycle, 7);
  open.doc->SetCurrentCycle(6, true);
  Grab(Graph(*view).GetHandle());  // the plot asks for its labels, the document sets the text
  EXPECT_EQ(view->StatusText(), L"Cycle 8 (using 1 of 1). ");
  view->SetStatusText(0, 0, MVN::String());
  EXPECT_EQ(view->StatusText(), L"");
}

// --- the plot

TEST_F(AnalysisViewTest, ThePlotHoldsTheAverageOnTopOfItsCyclesAndIsRebuiltOnlyForANewCount) {
  // Varied amplitudes spread the heights. Without a spread, a limit at the median could not part
  // the cycles into used and unused ones.
  Synthetic::Variation variation;
  variation.amplitudeSd = 0.08;
  OpenDocument open(VentricularRecording(1, {}, 30.0, variation));
  // With this off, the box limits decide which cycles are good. They start wide open and are
  // narrowed further down.
  open.doc->Settings().classifier.classifyAllGood = false;
  open.doc->Settings().classifier.boxMinDuration = 0;
  open.doc->Settings().classifier.boxMaxDuration = 10;
  open.doc->Settings().classifier.boxMinHeight = 0;
  open.doc->Settings().classifier.boxMaxHeight = 1000;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  // One layer for each cycle to average and three more: 1 + 3 here, 10 + 3 after the new count.
  EXPECT_EQ(graph.GetLayerCount(), 4);
  // Kept for its address alone, which tells after the refresh whether the layers were built anew.
  // Don't use it once they have been.
  const MGraph1::GraphDrawer* first = graph.GetLayer(0);
  view->Refresh();
  EXPECT_EQ(graph.GetLayer(0), first);  // an unchanged count leaves the layers

  // Ten cycles to average, about half of them outside the box.
  const std::vector<float>& heights = open.doc->Detector().Heights();
  // Sorting a copy leaves the detector's heights in their own order.
  std::vector<float> sorted(heights.begin(), heights.end());
  std::sort(sorted.begin(), sorted.end());
  // With 31 different heights this is the sixteenth smallest, so 15 cycles would fall below the
  // box.
  open.doc->Settings().classifier.boxMinHeight = sorted[sorted.size() / 2];
  open.doc->Settings().cyclesToAverage = 10;
  open.Host().SendAutomationMessage(L"VS_Analyze");
  EXPECT_EQ(graph.GetLayerCount(), 13);
  // The average is the last of the waveforms: it lies on top.
  auto* top = dynamic_cast<const MGraph1::Plotter*>(graph.GetLayer(10));
  ASSERT_NE(top, nullptr);
  // Layers 0 to 9 are the ten cycles, and series 0 on layer 10 is their average. The events and
  // the XYC plotter follow it.
  EXPECT_EQ(top->Series(), 0);
  EXPECT_NE(dynamic_cast<const MGraph1::EventPlotter*>(graph.GetLayer(11)), nullptr);
  EXPECT_NE(dynamic_cast<const MGraph1::XYCPlotter*>(graph.GetLayer(12)), nullptr);

  open.doc->SetCurrentCycle(0, true);
  const auto picture = Grab(graph.GetHandle());
  const OWL::TRect plot = graph.PlotRect(graph.bounds);
  EXPECT_GT(AverageOnCanvas(*open.doc, *picture, graph.XTransform(), graph.YTransform(), plot), 0.8);
  EXPECT_GT(picture->Count(plot, kUsedCycle), 20);
  EXPECT_GT(picture->Count(plot, kUnusedCycle), 20);
  EXPECT_GT(picture->Count(plot, kTauBlue), 10);  // the Tau curve of ventricular pressure
}

TEST_F(AnalysisViewTest, AnArterialCycleWithoutANotchShowsItsTwoLabelsAndTheNote) {
  // A dicrotic wave far below the notch's threshold (a share of the pulse).
  Synthetic::ArterialShape flat;
  flat.dicroticRise = 0.02;
  OpenDocument open(ArterialRecording(1, flat));
  // Set before Open, because the analysis run there has to treat the pressure as arterial.
  open.doc->Settings().pressureType = Vasora::kArterialPressure;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  ASSERT_GT(open.doc->Detector().GroupCount(), 2u);
  open.doc->SetCurrentCycle(2, true);
  int count = 0;
  const MGraph1::EventLabel* labels = nullptr;
  // The plot hands out a pointer to labels it keeps, so they are read at once, before anything can
  // make it build new ones.
  view->Plot().GetEvents(0, 0, 0, &count, &labels);
  // The notch that was not found has no label at all, rather than one at a made-up place.
  ASSERT_EQ(count, 2);
  EXPECT_EQ(labels[0].text, L"Systolic pressure");
  EXPECT_EQ(labels[1].text, L"Diastolic pressure");
  const std::wstring status = view->StatusText();
  // Only the end of the text is checked, since the cycle number in front depends on what the
  // detection found.
  EXPECT_NE(status.find(L"(using 1 of 1). Dicrotic notch not found."), std::wstring::npos) << status;
}

TEST_F(AnalysisViewTest, WithoutAGroupThePlotIsEmptyTheStatusClearAndTheBarDisabled) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1, false);
  ASSERT_NE(view, nullptr);
  const auto picture = Grab(Graph(*view).GetHandle());
  EXPECT_EQ(picture->Count(Inside(Graph(*view)), kBlack), 0);
  EXPECT_EQ(view->StatusText(), L"");
  EXPECT_FALSE(::IsWindowEnabled(view->ScrollBar().GetHandle()));
}

// --- axes

TEST_F(AnalysisViewTest, AZoomSurvivesANewExtentAndTheWholeRangeFollowsIt) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  double low = 0, high = 0, rangeLow = 0, rangeHigh = 0;
  graph.GetYRange(rangeLow, rangeHigh);
  // An end that equals its own floor or ceiling is a whole number, so the full range is rounded
  // outward to whole units.
  EXPECT_EQ(rangeLow, std::floor(rangeLow));
  EXPECT_EQ(rangeHigh, std::ceil(rangeHigh));
  graph.GetRange(low, high);
  // Until the user zooms, the visible interval is the whole range.
  EXPECT_EQ(std::make_pair(low, high), std::make_pair(rangeLow, rangeHigh));

  // The user zooms the y axis with the host's control: the settings keep the new interval
  // without the document counting as changed.
  open.doc->Persistence().modified = false;
  const std::pair<double, double> zoom = ZoomYAxis(graph);
  // If the upper end had stayed where it was, the checks below could pass without any zoom.
  ASSERT_NE(zoom.second, rangeHigh);
  EXPECT_EQ(open.doc->Settings().analysisPlotYMin, zoom.first);
  EXPECT_EQ(open.doc->Settings().analysisPlotYMax, zoom.second);
  EXPECT_FALSE(open.doc->Persistence().modified);
  // A new extent: the range follows, the zoom stays; at the whole range, the plot follows.
  ExpectZoomKeptAndWholeRangeFollowed(open, graph);
}

TEST_F(AnalysisViewTest, AnXDragGoesBeyondTheDrawersDefaultLimitsAndTheIntervalsComeBackWithTheView) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  // Drag the time axis a long way: the visible interval ends beyond 1 s.
  const auto [low, high] = DragXAxisLeft(graph);
  // A drag held back by a limit of 1 s would stop here.
  EXPECT_GT(high, 1.0);
  EXPECT_EQ(open.doc->Settings().analysisPlotXMin, low);
  EXPECT_EQ(open.doc->Settings().analysisPlotXMax, high);
  double yLow = 0, yHigh = 0;
  graph.GetRange(yLow, yHigh);

  // Closed and opened again, the view shows what the user last chose.
  ASSERT_TRUE(HostFixture::Host().views().CloseView(LastOpened()));
  // The empty slot proves that the old view is gone, so the intervals shown next can come only
  // from the settings. From here on, view and graph must not be used.
  ASSERT_EQ(open.doc->View(Doc::kAnalysisSlot), nullptr);
  // No second analysis, so that nothing but the kept settings is at work when the intervals are
  // compared.
  AnalysisView* again = Open(open, 1, false);
  ASSERT_NE(again, nullptr);
  double againLow = 0, againHigh = 0;
  Graph(*again).GetDomain(againLow, againHigh);
  EXPECT_EQ(std::make_pair(againLow, againHigh), std::make_pair(low, high));
  Graph(*again).GetRange(againLow, againHigh);
  EXPECT_EQ(std::make_pair(againLow, againHigh), std::make_pair(yLow, yHigh));
}

// --- keys, wheel, timer and the thumb

TEST_F(AnalysisViewTest, KeysMoveTheCurrentGroupWithinTheGroupsThereAre) {
  OpenDocument open;
  // With markers on, the end of a scroll makes the host show a comment, and the test counts those.
  open.doc->Settings().showCycleMarkers = true;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  const std::uint32_t last = static_cast<std::uint32_t>(open.doc->Detector().GroupCount() - 1);
  // At least five groups, so that the groups 0 to 3 used in the table are all different from the
  // last.
  ASSERT_GE(last, 4u);
  struct Case {
    const char* name;
    std::uint32_t from;
    UINT key;
    std::uint32_t to;
  };
  // Arrows move by one group and the page keys by two, both held within 0 and last: Page Up from 1
  // goes to 0 and not below it.
  const Case cases[] = {
      {"Right", 0, VK_RIGHT, 1},          {"Down", 2, VK_DOWN, 3},
      {"Left", 2, VK_LEFT, 1},            {"Up at 0", 0, VK_UP, 0},
      {"Page Down", 1, VK_NEXT, 3},       {"Page Up at 1", 1, VK_PRIOR, 0},
      {"Page Up", 3, VK_PRIOR, 1},        {"Home", 3, VK_HOME, 0},
      {"End", 1, VK_END, last},           {"Page Down at the last", last, VK_NEXT, last},
      {"Right at the last", last, VK_RIGHT, last}, {"Down at the last", last, VK_DOWN, last},
      {"End at the last", last, VK_END, last},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open.doc->SetCurrentCycle(c.from, true);
    HWND focus = ::GetFocus();
    // Keys go to whichever window has the focus, as typed ones would, so the focus must lie in the
    // view or the case tests nothing.
    ASSERT_TRUE(focus == view->GetHandle() || ::IsChild(view->GetHandle(), focus));
    // Counted after the starting group is set, so a marker shown by that step is not taken for the
    // key's.
    const std::size_t shown = HostFixture::Host().ShownComments().size();
    ::PostMessageW(focus, WM_KEYDOWN, c.key, 1);
    Pump();
    EXPECT_EQ(open.doc->CurrentGroup(), c.to);
    // A held key repeats its key-down message, so the marker has to wait for the release.
    EXPECT_EQ(HostFixture::Host().ShownComments().size(), shown);
    // Releasing the key ends the scroll: the marker of the group is asked for.
    ::PostMessageW(focus, WM_KEYUP, c.key, 0xC0000001);
    Pump();
    // Also when the group did not change, as with Right at the last one.
    EXPECT_EQ(HostFixture::Host().ShownComments().size(), shown + 1);
  }
}

TEST_F(AnalysisViewTest, WithoutGroupsEndDoesNothingAndHomeGoesToTheFirst) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1, false);
  ASSERT_NE(view, nullptr);
  // Group 2 is set although there are no groups, so that the two keys can be told apart: End
  // leaves it at 2, Home makes it 0.
  open.doc->SetCurrentCycle(2, false);
  ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_END, 1);
  Pump();
  EXPECT_EQ(open.doc->CurrentGroup(), 2u);
  ::PostMessageW(::GetFocus(), WM_KEYDOWN, VK_HOME, 1);
  Pump();
  EXPECT_EQ(open.doc->CurrentGroup(), 0u);
  EXPECT_FALSE(::IsWindowEnabled(view->ScrollBar().GetHandle()));
}

TEST_F(AnalysisViewTest, TheWheelMovesByNotchesAndTheMarkerFollows400msAfterTheLast) {
  OpenDocument open;
  open.doc->Settings().showCycleMarkers = true;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  // The notches below end at group 7, which must not be the last group, or the limit could hide a
  // step too many.
  ASSERT_GT(open.doc->Detector().GroupCount(), 8u);
  HWND graph = Graph(*view).GetHandle();
  ::SetFocus(graph);
  open.doc->SetCurrentCycle(1, true);
  // Lets whatever the selection set off run before the counts are taken.
  PumpFor(std::chrono::milliseconds(50));
  const std::size_t shown = HostFixture::Host().ShownComments().size();
  const std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();

  // Three notches toward the user in one message: three groups on.
  ::SendMessageW(graph, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-360)), MAKELPARAM(100, 100));
  // A notch is 120 units, so -360 leads from group 1 to group 4.
  EXPECT_EQ(open.doc->CurrentGroup(), 4u);
  // Then three single notches; the trace view moves with each, the marker once at the end.
  Clock::time_point lastNotch;
  for (int notch = 0; notch < 3; ++notch) {
    // Shorter than the 400 ms wait, so each notch puts the marker off again and none can appear
    // between them.
    PumpFor(std::chrono::milliseconds(100));
    ::SendMessageW(graph, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(100, 100));
    lastNotch = Clock::now();
  }
  EXPECT_EQ(open.doc->CurrentGroup(), 7u);
  // The trace scrolls once for each message and not for each group: once for the triple notch,
  // three times for the single ones.
  EXPECT_EQ(open.file_->TraceDisplay().Scrolls().size(), scrolls + 4);
  PumpFor(std::chrono::milliseconds(1000));
  const auto& comments = HostFixture::Host().ShownComments();
  ASSERT_EQ(comments.size(), shown + 1);
  const auto delay = std::chrono::duration_cast<std::chrono::milliseconds>(comments.back() - lastNotch).count();
  // Timers are coarse, so a little under 400 ms is accepted. The upper bound leaves room for a
  // busy machine and stays below the 1000 ms pumped above.
  EXPECT_GE(delay, 380);
  EXPECT_LT(delay, 900);

  // Less than a notch does nothing.
  ::SendMessageW(graph, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), MAKELPARAM(100, 100));
  PumpFor(std::chrono::milliseconds(600));
  // Half a notch moves nothing and starts no wait either: after 600 ms the marker count is still
  // the same.
  EXPECT_EQ(open.doc->CurrentGroup(), 7u);
  EXPECT_EQ(HostFixture::Host().ShownComments().size(), shown + 1);
}

TEST_F(AnalysisViewTest, DraggingTheThumbSelectsEachGroupItCrossesOnceAndEndsWithTheMarker) {
  OpenDocument open;
  open.doc->Settings().showCycleMarkers = true;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  ::MoveWindow(view->GetHandle(), 0, 0, 400, 300, TRUE);
  const std::size_t groups = open.doc->Detector().GroupCount();
  ASSERT_GT(groups, 5u);
  open.doc->SetCurrentCycle(0, true);
  HWND bar = view->ScrollBar().GetHandle();
  SCROLLBARINFO geometry{};
  geometry.cbSize = sizeof geometry;
  ASSERT_TRUE(::GetScrollBarInfo(bar, OBJID_CLIENT, &geometry));
  RECT barRect;
  ::GetWindowRect(bar, &barRect);
  // The track is the bar without its two arrow buttons, shared equally by the groups. A 400-pixel
  // bar with 17-pixel buttons leaves 366 pixels, or 12.2 for each of 30 groups.
  const int track = (geometry.rcScrollBar.right - geometry.rcScrollBar.left) - 2 * geometry.dxyLineButton;
  const double pixelsPerGroup = double(track) / groups;
  // Grabbing the middle of the thumb makes the button-down start a drag; beside the thumb it would
  // page instead.
  const int thumb = (geometry.xyThumbTop + geometry.xyThumbBottom) / 2;
  const int y = (barRect.bottom - barRect.top) / 2;
  const std::size_t scrolls = open.file_->TraceDisplay().Scrolls().size();
  const std::size_t shown = HostFixture::Host().ShownComments().size();
  // Moves queued for the bar's tracking loop: a little within the first group, then into
  // the third group's span, then released there.
  auto at = [&](double groupsOn) { return MAKELPARAM(thumb + static_cast<int>(groupsOn * pixelsPerGroup), y); };
  ::PostMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, at(0.2));
  ::PostMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, at(0.4));
  ::PostMessageW(bar, WM_MOUSEMOVE, MK_LBUTTON, at(2.5));
  ::PostMessageW(bar, WM_LBUTTONUP, 0, at(2.5));
  ::SendMessageW(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(thumb, y));
  // The button-down message returns only when the bar's own loop has seen the release. The moves
  // and the release had to be queued before it, or the loop would have waited for a real mouse.
  Pump();
  EXPECT_EQ(open.doc->CurrentGroup(), 2u);
  // Moves of 0.2 and 0.4 of a group stay in group 0, and the release repeats the place of the last
  // move, so the jump to 2.5 is the only one that scrolls.
  EXPECT_EQ(open.file_->TraceDisplay().Scrolls().size(), scrolls + 1);  // one group crossed into
  EXPECT_FALSE(view->IsTracking());
  EXPECT_EQ(HostFixture::Host().ShownComments().size(), shown + 1);

  // While the thumb is held, a refresh leaves the bar where the thumb is.
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_POS;
  ::SendMessageW(view->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), reinterpret_cast<LPARAM>(bar));
  // Sent straight to the view, the message starts tracking without a mouse, so the state can be
  // held open while the document refreshes.
  EXPECT_TRUE(view->IsTracking());
  ::SetScrollPos(bar, SB_CTL, 17, FALSE);
  open.doc->RefreshViews();
  ::GetScrollInfo(bar, SB_CTL, &info);
  // Groups stand at multiples of the 400-pixel page, so 17 is no group's place and survives only
  // if the refresh leaves the bar alone.
  EXPECT_EQ(info.nPos, 17);
  ::SendMessageW(view->GetHandle(), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, 0), reinterpret_cast<LPARAM>(bar));
  EXPECT_FALSE(view->IsTracking());
}

// --- copy

// Puts a text of an owner window of its own on the clipboard.
class OtherOwner {
 public:
  // A message-only window stays invisible but can own the clipboard: EmptyClipboard gives it to
  // the window that opened it.
  OtherOwner() : window_(::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr)) {}
  ~OtherOwner() { ::DestroyWindow(window_); }
  void PutText(const wchar_t* text) {
    // A failed assertion leaves this method only; the calling test records the failure and runs
    // on.
    ASSERT_TRUE(::OpenClipboard(window_));
    ::EmptyClipboard();
    // The format ends its text with a null character, so that is copied as well.
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    // The system takes over the block once it is set on the clipboard, so it is not freed here. It
    // has to be movable for that.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(::GlobalLock(block), text, bytes);
    ::GlobalUnlock(block);
    ::SetClipboardData(CF_UNICODETEXT, block);
    ::CloseClipboard();
  }

 private:
  HWND window_;
};

// Another thread's window that holds the clipboard open while it lives; while(), when given,
// runs on that thread as long as it holds it.
class ClipboardHolder {
 public:
  // Without a function the thread holds the clipboard until Release, or for ten seconds at most.
  // With one, it holds it while the function runs and then lets go at once, because the wait is 0.
  // The constructor returns after the thread has tried to open the clipboard.
  explicit ClipboardHolder(std::function<void()> whileHeld = nullptr)
      : opened_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)), release_(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    // Started in the body, when both events already exist; the thread uses them at once.
    thread_ = std::thread([this, whileHeld] {
      // Made on this thread because a window can be destroyed only by the thread that created it,
      // and the clipboard is closed by the thread that opened it.
      HWND window = ::CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
      ::OpenClipboard(window);
      ::SetEvent(opened_);
      if (whileHeld) whileHeld();
      ::WaitForSingleObject(release_, whileHeld ? 0 : 10000);
      ::CloseClipboard();
      ::DestroyWindow(window);
    });
    ::WaitForSingleObject(opened_, 10000);
  }
  ~ClipboardHolder() { Release(); }
  // Lets the clipboard go and waits for the thread.
  void Release() {
    // A test may call this before the destructor does. After the join the thread is no longer
    // joinable, so the handles are closed once.
    if (!thread_.joinable()) return;
    ::SetEvent(release_);
    thread_.join();
    ::CloseHandle(opened_);
    ::CloseHandle(release_);
  }

 private:
  HANDLE opened_;
  HANDLE release_;
  std::thread thread_;
};

TEST_F(AnalysisViewTest, CopyPutsTheViewsPictureOnTheClipboardInBothFormatsAndNothingElse) {
  OpenDocument open;
  AnalysisView* view = Open(open, 3);
  ASSERT_NE(view, nullptr);
  OtherOwner other;
  // Something to be replaced: when this text is missing later, the copy has emptied the clipboard
  // first.
  other.PutText(L"an earlier copy");
  ZefStandIn::ClipboardService& service = HostFixture::Host().clipboard();
  service.prepareCalls = 0;
  // A value no window has, so that the null found later must have been written during the prepare
  // call.
  service.openAtPrepare = reinterpret_cast<HWND>(1);
  ::UpdateWindow(view->GetHandle());
  ::RedrawWindow(view->GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  // Everything is painted beforehand, so an update region found after the copy can come only from
  // the view's own refresh.
  ASSERT_FALSE(HasUpdateRegion(Graph(*view).GetHandle()));

  LastOpened().SendHostMessage(ZEF::kMessageCopy);
  EXPECT_EQ(service.prepareCalls, 1);
  EXPECT_EQ(service.lastFlags, 0u);
  EXPECT_EQ(service.openAtPrepare, nullptr);  // asked before the view opened the clipboard
  EXPECT_TRUE(HasUpdateRegion(Graph(*view).GetHandle()));  // refreshed after the copy

  EXPECT_EQ(::GetClipboardOwner(), view->GetHandle());
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
  EXPECT_TRUE(::IsClipboardFormatAvailable(CF_METAFILEPICT));
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_UNICODETEXT));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  // Both handles stay the clipboard's and are good until it is closed. They are therefore used
  // before CloseClipboard and not deleted.
  auto picture = static_cast<HENHMETAFILE>(::GetClipboardData(CF_ENHMETAFILE));
  HANDLE block = ::GetClipboardData(CF_METAFILEPICT);
  ASSERT_TRUE(picture && block);
  ENHMETAHEADER header{};
  ::GetEnhMetaFileHeader(picture, sizeof header, &header);
  const auto* windowsPicture = static_cast<const METAFILEPICT*>(::GlobalLock(block));
  ASSERT_NE(windowsPicture, nullptr);
  // In this mode the extents give the picture's size in 0.01 mm, the unit of the other format's
  // frame, so the two can be compared directly.
  EXPECT_EQ(windowsPicture->mm, MM_ANISOTROPIC);
  EXPECT_EQ(windowsPicture->xExt, header.rclFrame.right);
  EXPECT_EQ(windowsPicture->yExt, header.rclFrame.bottom);
  EXPECT_NE(windowsPicture->hMF, nullptr);
  ::GlobalUnlock(block);
  // The frame: the client area at the screen's size of a pixel, in 0.01 mm.
  HDC screen = ::GetDC(nullptr);
  const RECT client = view->GetClientRect();
  EXPECT_EQ(header.rclFrame.left, 0);
  EXPECT_EQ(header.rclFrame.top, 0);
  // HORZSIZE is in millimetres, hence the factor 100. A width of 300 pixels on a screen of 480 mm
  // and 1920 pixels gives 7500, or 75 mm.
  EXPECT_EQ(header.rclFrame.right,
            client.right * ::GetDeviceCaps(screen, HORZSIZE) * 100 / ::GetDeviceCaps(screen, HORZRES));
  EXPECT_EQ(header.rclFrame.bottom,
            client.bottom * ::GetDeviceCaps(screen, VERTSIZE) * 100 / ::GetDeviceCaps(screen, VERTRES));
  // Played into a bitmap, the picture shows the averaged cycle in black over used cycles.
  const SIZE device = HiMetricToDevice(screen, SIZE{header.rclFrame.right, header.rclFrame.bottom});
  Canvas played(device.cx, device.cy);
  const RECT all = {0, 0, device.cx, device.cy};
  ASSERT_TRUE(::PlayEnhMetaFile(played.dc(), picture, &all));
  ::CloseClipboard();
  // The drawer the view drew with, laid out the same way, tells where the cycle lies.
  ::ReleaseDC(nullptr, screen);
  // The window's transforms belong to its own size and state, so the probes need a drawer laid out
  // over the played picture's rectangle.
  MGraph1::Graph2DDrawer layout(MGraph1::Graph2DDrawer::kStandAloneControls);
  LayOutAsCopy(layout, Graph(*view), all);
  const OWL::TRect plot = layout.PlotRect(layout.bounds);
  EXPECT_GT(AverageOnCanvas(*open.doc, played, layout.XTransform(), layout.YTransform(), plot), 0.8);
  EXPECT_GT(played.Count(plot, kUsedCycle), 20);
}

TEST_F(AnalysisViewTest, CopyWhileAnotherThreadHoldsTheClipboardShowsTheViewsMessageAndChangesNothing) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  OtherOwner other;
  other.PutText(L"held");
  // Made after PutText, which needs the clipboard for itself. From here on this thread cannot open
  // it.
  ClipboardHolder holder;
  ::RedrawWindow(view->GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);

  LastOpened().SendHostMessage(ZEF::kMessageCopy);
  // Let go before the checks, because the test opens the clipboard itself to read it.
  holder.Release();
  const std::vector<TestSupport::MessageBoxRecord> boxes = TestSupport::TakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"Unable to copy to the clipboard");
  EXPECT_EQ(boxes[0].caption, L"Vasora");
  EXPECT_EQ(boxes[0].flags, static_cast<UINT>(MB_OK));
  EXPECT_EQ(boxes[0].owner, view->GetHandle());
  EXPECT_FALSE(HasUpdateRegion(Graph(*view).GetHandle()));  // no refresh
  // A clipboard that could not be opened was not emptied either: no picture has arrived and the
  // earlier text is still there.
  EXPECT_FALSE(::IsClipboardFormatAvailable(CF_ENHMETAFILE));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  const auto* text = static_cast<const wchar_t*>(::GlobalLock(::GetClipboardData(CF_UNICODETEXT)));
  EXPECT_STREQ(text, L"held");
  ::GlobalUnlock(::GetClipboardData(CF_UNICODETEXT));
  ::CloseClipboard();
}

TEST_F(AnalysisViewTest, TheRealCopyFailureBoxIsOwnedByTheViewsWindowAndCaptionedVasora) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1, false);
  ASSERT_NE(view, nullptr);
  // The capturing handler is kept and set again after the copy; without that, later message boxes
  // would really appear.
  const MVN::MessageBoxHandler captured = MVN::SetMessageBoxHandler(nullptr);  // the real box
  TestSupport::AllowDialogs allowed;
  // Written on the holding thread, together with caption, and read here only after Release has
  // joined it, so the two threads do not use them at once.
  HWND owner = nullptr;
  std::wstring caption;
  const DWORD process = ::GetCurrentProcessId();
  // The holding thread waits for the box of this process, reads it and closes it.
  ClipboardHolder holder([&] {
    // At most 400 waits of 10 ms, some four seconds, so that a box that does not appear cannot
    // keep the clipboard held for good.
    for (int tries = 0; tries < 400 && !owner; ++tries) {
      ::Sleep(10);
      // This is the window class of Windows dialogs, message boxes included. Other programs may
      // have some open, hence the comparison of processes.
      for (HWND box = ::FindWindowW(L"#32770", nullptr); box; box = ::FindWindowExW(nullptr, box, L"#32770", nullptr)) {
        DWORD boxProcess = 0;
        ::GetWindowThreadProcessId(box, &boxProcess);
        if (boxProcess != process) continue;
        wchar_t text[64] = {};
        ::GetWindowTextW(box, text, 64);
        caption = text;
        // Also ends the outer loop, which runs while no owner has been found.
        owner = ::GetWindow(box, GW_OWNER);
        ::PostMessageW(box, WM_COMMAND, IDOK, 0);
        break;
      }
    }
  });
  // Stays inside the modal box until the other thread posts IDOK to it.
  LastOpened().SendHostMessage(ZEF::kMessageCopy);
  holder.Release();
  MVN::SetMessageBoxHandler(captured);
  EXPECT_EQ(caption, L"Vasora");
  // A child window's box belongs to its top-level window.
  EXPECT_EQ(owner, ::GetAncestor(view->GetHandle(), GA_ROOT));
}

// --- printing

TEST_F(AnalysisViewTest, PrintAndPreviewGiveOnePageOfThePlotCarryingTheHostsPrintoutOwner) {
  OpenDocument open;
  open.file_->SetTitle(L"pressure.hea");
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  ZefStandIn::HostPrintDocument& printer = Printer(open);
  printer.ResetJobs();
  LastOpened().SendHostMessage(ZEF::kMessagePrint);
  ASSERT_EQ(printer.Jobs().size(), 1u);
  const ZefStandIn::PrintJob& printed = printer.Jobs()[0];
  EXPECT_FALSE(printed.preview);
  EXPECT_EQ(printed.mode, 1u);
  EXPECT_EQ(printed.result, S_OK);
  EXPECT_EQ(printed.pageCount, 1u);
  ASSERT_EQ(printed.pages.size(), 1u);  // HasPage(1) answered S_FALSE
  EXPECT_EQ(printed.title, L"pressure.hea: Vasora Analysis View");
  // The owner is the one the document's host document answers (its registration's own).
  auto owner = MVN::COMPtr<ZEF::IHostPrintoutOwner>::Query(open.doc->HostDocumentInterface());
  ASSERT_TRUE(owner);
  // Compared by address, so it must be the very same interface pointer and not just another
  // interface of the same object.
  EXPECT_EQ(printed.heldInterface, static_cast<IUnknown*>(owner.get()));
  int black = 0;
  const ZefStandIn::PageImage& page = printed.pages[0];
  // Every second pixel in both directions, a quarter of the page, is enough to show that the plot
  // was drawn.
  for (int y = 0; y < page.Height(); y += 2)
    for (int x = 0; x < page.Width(); x += 2) black += page.Pixel(x, y) == kBlack;
  EXPECT_GT(black, 100);

  LastOpened().SendHostMessage(ZEF::kMessagePrintOther);
  ASSERT_EQ(printer.Jobs().size(), 2u);
  // Adding a job may have moved the entries of the list, so printed and page are not used after
  // this point.
  const ZefStandIn::PrintJob& previewed = printer.Jobs()[1];
  EXPECT_TRUE(previewed.preview);
  ASSERT_EQ(previewed.pages.size(), 1u);
  int ink = 0;
  // Anything that is not white counts, so the preview can pass without a pixel of pure black.
  for (int y = 0; y < previewed.pages[0].Height(); ++y)
    for (int x = 0; x < previewed.pages[0].Width(); ++x) ink += previewed.pages[0].Pixel(x, y) != RGB(255, 255, 255);
  EXPECT_GT(ink, 100);

  // Printing unavailable: no printout at all.
  printer.SetCanPrint(false);
  LastOpened().SendHostMessage(ZEF::kMessagePrint);
  LastOpened().SendHostMessage(ZEF::kMessagePrintOther);
  // Neither message added a job to the two from before.
  EXPECT_EQ(printer.Jobs().size(), 2u);
  printer.SetCanPrint(true);
}

// --- the host's display preferences

TEST_F(AnalysisViewTest, TheHostsDisplayEventHandsTheGraphTheHostsGridAndRedrawsIt) {
  OpenDocument open;
  AnalysisView* view = Open(open, 1);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  // The colour before any change, put back at the end: blue 255, green and red 175, a light blue.
  EXPECT_EQ(graph.GetDisplayInfo().gridColour, 0xFFAFAFu);
  EXPECT_TRUE(graph.GetDisplayInfo().showGraticule);
  ZefStandIn::ZefHost& host = HostFixture::Host();
  // Different from the curves' colours, so that counting it counts the grid. The count of 0 with
  // the grid hidden confirms that nothing else uses it.
  const COLORREF grid = RGB(0x20, 0x60, 0xC0);
  ::RedrawWindow(view->GetHandle(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  host.ChangeDisplayPreference(*open.recording_, ZEF::kPrefGridColour, static_cast<LONG>(grid));
  EXPECT_TRUE(HasUpdateRegion(graph.GetHandle()));  // the plot was refreshed
  const MGraph1::GraphDisplayInfo info = graph.GetDisplayInfo();
  EXPECT_EQ(info.value, 1);
  EXPECT_EQ(info.colour, 175u);
  EXPECT_EQ(info.gridColour, grid);
  EXPECT_EQ(info.gridStyle, 0);
  EXPECT_TRUE(info.showGraticule);
  EXPECT_GT(Grab(graph.GetHandle())->Count(graph.PlotRect(graph.bounds), grid), 20);
  // The style and the visibility are two separate events, and each must reach the graph without
  // undoing the other.
  host.ChangeDisplayPreference(*open.recording_, ZEF::kPrefGridStyle, 1);
  host.ChangeDisplayPreference(*open.recording_, ZEF::kPrefShowGrid, 0);
  EXPECT_EQ(graph.GetDisplayInfo().gridStyle, 1);
  EXPECT_FALSE(graph.GetDisplayInfo().showGraticule);
  EXPECT_EQ(Grab(graph.GetHandle())->Count(graph.PlotRect(graph.bounds), grid), 0);
  // Puts the preferences back as they were. A failed EXPECT still gets here, but an ASSERT placed
  // after the first change would skip it.
  host.ChangeDisplayPreference(*open.recording_, ZEF::kPrefShowGrid, 1);
  host.ChangeDisplayPreference(*open.recording_, ZEF::kPrefGridStyle, 0);
  host.ChangeDisplayPreference(*open.recording_, ZEF::kPrefGridColour, 0xFFAFAF);
}

// --- a measurement, not a check

TEST_F(AnalysisViewTest, MeasurePaintOfTheAnalysisPlotWithTenCyclesToAverage) {
  OpenDocument open(VentricularRecording(1, {}, 600.0));
  AnalysisView* view = Open(open, 10);
  ASSERT_NE(view, nullptr);
  MGraph1::Graph2DWindow& graph = Graph(*view);
  // Ten cycles and three more layers; the name of the recorded property relies on this number.
  ASSERT_EQ(graph.GetLayerCount(), 13);
  // The middle of the record, so that there are cycles on both sides of the current one.
  open.doc->SetCurrentCycle(static_cast<std::uint32_t>(open.doc->Detector().GroupCount() / 2), true);
  const OWL::TRect client = graph.GetClientRect();
  Canvas canvas(client.Width(), client.Height());
  const Clock::time_point start = Clock::now();
  // The refresh is part of the measured time, the painting being only the second half of what an
  // update costs.
  view->Refresh();
  // Painting straight into the bitmap happens at once, without waiting for a paint message or
  // depending on which part of the window is visible.
  graph.PaintGraph(canvas.dc(), 1, client);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  // The time goes into the test report and has no limit, so a slow machine does not fail here.
  RecordProperty("paint_ms_13_layers_600_s", std::to_string(ms));
  std::printf("paint of the Analysis Plot, 13 layers, a 600 s record: %.1f ms\n", ms);
  // Makes sure that something was drawn, since an empty paint would give a time that means
  // nothing.
  EXPECT_GT(canvas.Count(graph.PlotRect(graph.bounds), kBlack), 20);
}

}  // namespace
