/*
 * Feeds an embedded graph window from the document and writes the user's visible intervals back
 * into the document's settings. BuildLayers creates plotters that hold this plot as their data
 * source; they get their data through GetSeriesEx, GetSeries and GetEvents, which ask the document
 * at that moment. Refresh fits the axes and marks the waveforms as modified before it invalidates.
 * The visible intervals go from the settings to the graph in SetupWindow and come back through
 * Receive. DrawTo puts the same layers on a temporary drawer for another device context.
 */
#include "views/AnalysisPlot.h"

#include <algorithm>
#include <cfloat>
#include <memory>

#include "analysis/document/HostQueries.h"
#include "graph/PointPlotters.h"
#include "graph/WaveformPlotters.h"
#include "views/AxisFit.h"

namespace Vasora {

namespace {

constexpr COLORREF kTauColour = 0xFF0000;  // blue
// The Tau curve's points are joined by lines, without markers.
constexpr uint32_t kTauPointStyle = MGraph1::kSeriesLines;
constexpr double kTauMarkerSize = 2.0;

// The range and kind words of a channel-title query that names no particular range or kind.
constexpr ULONG kAnyChannelCode = 0xC0000000;

MVN::String ChannelTitle(Doc& doc, LONG channel) {
  MVN::String title;
  ZEF::IHostChannelData* data = doc.ChannelData();
  MVN::COMPtr<IUnknown> container;
  if (data) data->GetChannelContainer(container.Out());
  if (auto info = MVN::COMPtr<ZEF::IHostChannelInfo>::Query(container.get()))
    info->GetChannelTitle(kAnyChannelCode, channel, kAnyChannelCode, MVN::StringInterfaceOut(title));
  return title;
}

}  // namespace

DEFINE_RESPONSE_TABLE1(AnalysisPlot, GraphCore)
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

AnalysisPlot::AnalysisPlot(OWL::TWindow* parent, OWL::TModule* module)
    : GraphCore(parent, L"Analysis Plot", module),
      graph_(new MGraph1::Graph2DWindow(this, L"YC Plot of the Pressure waveform", module)) {
  Attr.Style |= WS_VISIBLE | WS_CLIPCHILDREN;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  graph_->SetYUnits(L"???");
  graph_->SetYTitle(L"???");
}

AnalysisPlot::~AnalysisPlot() {
  if (!graph_) return;
  // Ends the reports to Receive before the graph is taken apart. This has to happen in the
  // destructor's body, where the data roles the plotters point at are still alive.
  graph_->RemoveScaleReceiver(this);
  graph_->ClearLayers();  // the layers read this plot
  delete graph_;
}

int AnalysisPlot::CyclesToAverage() const {
  // A stored count of 0 or below is read as 1, so BuildLayers makes at least two waveforms, the
  // average and one cycle.
  return Document() ? std::max(1, static_cast<int>(Document()->Settings().cyclesToAverage)) : 1;
}

void AnalysisPlot::SetupWindow() {
  GraphCore::SetupWindow();
  if (!graph_) return;
  BuildLayers(graph_, CyclesToAverage());
  graph_->SetXUnits(L"s");
  graph_->SetXTitle(L"Time");
  graph_->SetXAxisOption(true);
  graph_->SetYAxisOption(true);
  graph_->SetXLimits(-DBL_MAX, DBL_MAX);
  // SetXRange and SetYRange give the full extent of an axis, SetDomain and SetRange the visible
  // part of x and y. The saved visible interval is set after the extent, so that the provisional
  // -1 to 1 does not have the last word.
  graph_->SetXRange(-1.0, 1.0);
  if (Doc* doc = Document()) {
    const AnalysisSettings& s = doc->Settings();
    graph_->SetDomain(s.analysisPlotXMin, s.analysisPlotXMax);
  }
  graph_->SetYLimits(-DBL_MAX, DBL_MAX);
  graph_->SetYRange(-1.0, 1.0);
  if (Doc* doc = Document()) {
    const AnalysisSettings& s = doc->Settings();
    graph_->SetRange(s.analysisPlotYMin, s.analysisPlotYMax);
  }
  graph_->SetXAxisStyleBit();
  graph_->SetYAxisStyleBit();
  // Subscribed after the saved intervals are in place; earlier, the provisional ranges above could
  // come back through Receive and overwrite the settings.
  graph_->AddScaleReceiver(this);
  ApplyHostDisplaySettings();
}

void AnalysisPlot::BuildLayers(MGraph1::Graph2DDrawer* drawer, int cyclesToAverage) {
  if (!drawer) drawer = graph_;
  // The layer count alone is compared: five cycles mean 6 waveforms, the events and the points, 8
  // in all, and a drawer that has 8 is left as it is.
  if (!drawer || drawer->GetLayerCount() == cyclesToAverage + 3) return;
  drawer->ClearLayers();
  // The average (series 0) goes last of the waveforms, so that it lies on top of its cycles.
  for (int series = cyclesToAverage; series >= 0; --series) {
    auto waveform = std::make_unique<MGraph1::YCPlotterEx>();
    waveform->SetData(static_cast<MGraph1::YCPlotDataEx*>(this), series, false);
    drawer->AddLayer(waveform.release(), true);
  }
  auto events = std::make_unique<MGraph1::EventPlotter>();
  events->SetData(static_cast<MGraph1::EventPlotData*>(this), 0, false);
  events->rasterOperation = R2_COPYPEN;
  drawer->AddLayer(events.release(), true);
  auto points = std::make_unique<MGraph1::XYCPlotter>();
  points->SetData(static_cast<MGraph1::XYCPlotData*>(this), 0, false);
  points->markerWidth = points->markerHeight = kTauMarkerSize;
  drawer->AddLayer(points.release(), true);
}

// The layers are not rebuilt here, so a change of cyclesToAverage needs a call of BuildLayers as
// well.
void AnalysisPlot::Refresh() {
  if (!graph_) return;
  FitAxes();
  YCPlotDataEx::SetModified(true);
  if (graph_->GetHandle()) graph_->OWL::TWindow::Invalidate(false);
  if (GetHandle()) Invalidate(true);
}

void AnalysisPlot::FitAxes() {
  Doc* doc = Document();
  if (!doc) return;
  const LONG channel = doc->Settings().channel;
  // Title and units come before the extents are asked for, so they follow the channel even when
  // there is no waveform to fit.
  graph_->SetYTitle(ChannelTitle(*doc, channel).c_str());
  MVN::String units;
  GetChannelUnitsAnyRecord(doc->ChannelData(), channel, units);
  graph_->SetYUnits(units.c_str());
  double xLow = 0, xHigh = 0, yLow = 0, yHigh = 0;
  if (!doc->Detector().WaveformExtents(xLow, xHigh, yLow, yHigh)) return;
  Views::Interval range{}, visible{};
  graph_->GetXRange(range.low, range.high);
  graph_->GetDomain(visible.low, visible.high);
  ApplyFit(Views::FitAxis(range, visible, {xLow, xHigh}), true);
  graph_->GetYRange(range.low, range.high);
  graph_->GetRange(visible.low, visible.high);
  ApplyFit(Views::FitAxis(range, visible, Views::RoundedOutwards({yLow, yHigh})), false);
}

bool AnalysisPlot::GetSeriesEx(int series, int* count, double* x0, double* step, const float** values,
                               const COLORREF** colours, COLORREF* colour, uint32_t* flags) {
  WaveformDescriptor waveform;
  // Without a document the descriptor's defaults go out. The descriptor ends with this call, so
  // its samples must point at storage that outlives it.
  if (Document()) Document()->GetAverageWaveform(series, waveform);
  *count = waveform.count;
  *x0 = waveform.xOrigin;
  *step = waveform.xStep;
  *values = waveform.samples;
  *colours = nullptr;
  *colour = waveform.colour;
  *flags = 0;
  YCPlotDataEx::ClearModified();
  return true;
}

bool AnalysisPlot::GetSeries(int, int* count, uint32_t* firstIndex, const float** x, const float** y,
                             const COLORREF** colours, COLORREF* colour, uint32_t* flags) {
  const std::vector<float>* xs = Document() ? &Document()->TauCurveX() : nullptr;
  const std::vector<float>* ys = Document() ? &Document()->TauCurveY() : nullptr;
  // Unequal lengths, say 50 x values and 49 y values, give no curve rather than a read past the
  // shorter vector. The pointers handed out go into the document's own vectors, so they hold only
  // until those change.
  const bool points = xs && ys && !xs->empty() && xs->size() == ys->size();
  *count = points ? static_cast<int>(xs->size()) : 0;
  *firstIndex = 0;
  *x = points ? xs->data() : nullptr;
  *y = points ? ys->data() : nullptr;
  *colours = nullptr;
  *colour = points ? kTauColour : 0;
  *flags = kTauPointStyle;
  return true;
}

// The interval asked for is ignored and the whole list handed out. The count comes from labels_,
// not from found, so it matches the array, which the next call refills.
bool AnalysisPlot::GetEvents(double, double, int, int* count, const MGraph1::EventLabel** labels) {
  std::int32_t found = 0;
  if (Document())
    Document()->GetEventLabels(found, labels_);
  else
    labels_.clear();
  *count = static_cast<int>(labels_.size());
  *labels = labels_.empty() ? nullptr : labels_.data();
  return true;
}

bool AnalysisPlot::Receive(MessSys::Message* message) {
  Doc* doc = Document();
  if (!doc || !graph_) return false;
  AnalysisSettings& s = doc->Settings();
  if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnDomainChanged*>(message)) {
    graph_->GetDomain(s.analysisPlotXMin, s.analysisPlotXMax);
    return true;
  }
  if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnRangeChanged*>(message)) {
    graph_->GetRange(s.analysisPlotYMin, s.analysisPlotYMax);
    return true;
  }
  return false;
}

void AnalysisPlot::EvSize(UINT sizeType, const OWL::TSize& size) {
  TWindow::EvSize(sizeType, size);
  // WM_SIZE can arrive before the graph has a window of its own, hence the test of its handle.
  if (graph_ && graph_->GetHandle()) graph_->MoveWindow(0, 0, std::max<LONG>(0, size.cx), std::max<LONG>(0, size.cy), true);
}

void AnalysisPlot::DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect) {
  if (!graph_) return;
  MGraph1::Graph2DDrawer drawer(MGraph1::Graph2DDrawer::kStandAloneControls);
  PrepareDrawer(drawer, dc, attributeDc, rect);
  HDC device = attributeDc ? attributeDc->GetHDC() : dc.GetHDC();
  BuildLayers(&drawer, CyclesToAverage());
  drawer.PrepareQueensForDC(device);
  drawer.PrintTo(dc.GetHDC(), attributeDc ? attributeDc->GetHDC() : nullptr, rect);
  // Printing reads the waveforms through GetSeriesEx, which clears the modified mark that the
  // window's graph shares; the views are refreshed afterwards.
  if (Doc* doc = Document()) doc->RefreshViews();
}

}  // namespace Vasora
