/*
 * Composes a two-dimensional plot from axis controls, a graticule, layers, Queens and overlays,
 * and routes mouse input to them. Paint renders graticule and layers into a cached bitmap through
 * DrawAll, copies it to the window, then draws Queens and overlays on top, so those can change
 * without a new rendering. Setters record axis settings and push them into the controls; a new
 * interval ends in OnDomainChanged or OnRangeChanged, which hands it to the drawers and sends a
 * message. Drawers share this object's transforms by pointer. A positive dragLock blocks new
 * intervals for its axis.
 */
#include "graph/Graph2DDrawer.h"

#include <algorithm>
#include <cmath>

#include "foundation/MessageBox.h"
#include "foundation/String.h"
#include "graph/QueenShapes.h"
#include "platform/owl/Window.h"
#include "tracepane/DragScaleFactory.h"

namespace MGraph1 {

namespace {

const Transform kIdentity{1.0, 0.0};

ZEF::DragScaleTransform ToControl(const Transform& t) { return {t.scale, t.offset}; }

// A counted control made by the host's factory (null when it has none).
MVN::COMPtr<ZEF::IDragScale> MakeControl(LONG value, ULONG style) {
  ZEF::IDragScale* made = nullptr;
  KymoDraw::CreateDragScale(&made, 0, value, style);
  return MVN::COMPtr<ZEF::IDragScale>::Adopt(made);
}

// Raises the update nesting count for one piece of work.
class UpdateNesting {
 public:
  // Scopes may nest: SetAxisControls calls ApplyAxisSettings, which brings a count of 0 to 2. A
  // copy would lower the count twice for one raise, hence the deleted copying.
  explicit UpdateNesting(int& count) : count_(count) { ++count_; }
  ~UpdateNesting() { --count_; }
  UpdateNesting(const UpdateNesting&) = delete;
  UpdateNesting& operator=(const UpdateNesting&) = delete;

 private:
  int& count_;
};

}  // namespace

Graph2DDrawer::Graph2DDrawer(LONG controlValue) { Initialise(controlValue); }

Graph2DDrawer::~Graph2DDrawer() {
  // Drawers go first, while the transforms they were given pointers to still exist; those members
  // are destroyed only after this body.
  ClearOverlays();
  ClearLayers();
  xAxis_.control.Release();
  yAxis_.control.Release();
  if (cache_) ::DeleteObject(cache_);
  xAxis_.snapshot.Release();
  yAxis_.snapshot.Release();
}

void Graph2DDrawer::Initialise(LONG controlValue) {
  xAxis_.dragLock = yAxis_.dragLock = 0;
  graticule_ = std::make_unique<GraphGraticule>();
  xTransform_ = std::make_unique<Transform>(kIdentity);
  yTransform_ = std::make_unique<Transform>(kIdentity);
  xUnitTransform_ = std::make_unique<Transform>(kIdentity);
  yUnitTransform_ = std::make_unique<Transform>(kIdentity);
  domain_ = {0.0, 1.0};
  rangeY_ = {0.0, 1.0};
  xAxis_.range = {0.0, 1.0};
  yAxis_.range = {-1.0, 1.0};
  xAxis_.limits = yAxis_.limits = {-1.0, 1.0};
  xAxis_.minSpanRecord = yAxis_.minSpanRecord = MinSpanRecord{};
  leftMargin_ = bottomMargin_ = kDefaultMargin;
  xAxis_.units = yAxis_.units = L"Units";
  xAxis_.title.clear();
  yAxis_.title.clear();
  xAxis_.minSpan = yAxis_.minSpan = 0.0;
  xAxis_.option = yAxis_.option = false;
  cacheDirty_ = true;
  queenLabelFontSize_ = 8;
  xAxis_.notifies = yAxis_.notifies = false;
  // Needs the extents, font size and transforms set above, and has to come before SetAxisControls,
  // which leads to OnDomainChanged and there uses controller_.
  ResetQueens();
  drawOverlays = queensOn_ = showGraticule = showAxes = showLayers = true;
  queenCursors = false;
  MVN::COMPtr<ZEF::IDragScale> x = MakeControl(controlValue, kXAxisStyle);
  MVN::COMPtr<ZEF::IDragScale> y = MakeControl(controlValue, kYAxisStyle);
  SetAxisControls(x.get(), y.get(), false, false);
}

ULONG Graph2DDrawer::WindowId() const { return owningWindow ? static_cast<ULONG>(owningWindow->GetId()) : 0; }

void Graph2DDrawer::Invalidate() { Repaint(); }

// --- layers

template <class Operation>
void Graph2DDrawer::ForEachDrawer(Operation operation) {
  for (const Entry& e : layers_) operation(*e.layer);
  for (const Entry& e : overlays_) operation(*e.layer);
  operation(static_cast<GraphDrawer&>(*controller_));  // which hands extents on to its Queens
}

// Hands out addresses, not values: a drawer sees each later SetXTransform or Layout without being
// told, and must not use the pointers once this object is gone.
void Graph2DDrawer::GiveTransforms(GraphDrawer& layer) {
  layer.SetTransform(GraphDrawer::kX, xTransform_.get(), false);
  layer.SetTransform(GraphDrawer::kY, yTransform_.get(), false);
  layer.SetSecondTransform(GraphDrawer::kX, xUnitTransform_.get(), false);
  layer.SetSecondTransform(GraphDrawer::kY, yUnitTransform_.get(), false);
}

// Brings the newcomer up to date with extents, transforms and plot size before listing it, because
// these are otherwise handed out only when they change.
bool Graph2DDrawer::AddEntry(std::vector<Entry>& list, GraphDrawer* layer, bool owned) {
  if (!layer) return false;
  layer->SetXExtent(domain_.min, domain_.max);
  layer->SetYExtent(rangeY_.min, rangeY_.max);
  GiveTransforms(*layer);
  const OWL::TRect plot = PlotRect(bounds);
  layer->SetSize(std::abs(plot.right - plot.left), std::abs(plot.bottom - plot.top));
  list.push_back({layer, owned});
  return true;
}

bool Graph2DDrawer::RemoveEntry(std::vector<Entry>& list, GraphDrawer* layer) {
  // Searches from the back, so of duplicates the one added last goes.
  for (auto e = list.rbegin(); e != list.rend(); ++e) {
    if (e->layer != layer) continue;
    const Entry found = *e;
    // A reverse iterator's base is one element further on: for index 2, e.base() is index 3 and
    // next(e).base() is index 2. The entry was copied because erase invalidates e.
    list.erase(std::next(e).base());
    if (found.owned) delete found.layer;
    return true;
  }
  return false;
}

void Graph2DDrawer::DeleteOwned(std::vector<Entry>& list) {
  std::vector<Entry> taken;
  // Emptying the list before deleting means that a destructor which looks at the list finds no
  // half-deleted entries.
  taken.swap(list);
  for (const Entry& e : taken)
    if (e.owned) delete e.layer;
}

bool Graph2DDrawer::AddLayer(GraphDrawer* layer, bool owned) {
  if (!AddEntry(layers_, layer, owned)) return false;
  cacheDirty_ = true;
  return true;
}

bool Graph2DDrawer::RemoveLayer(GraphDrawer* layer) {
  cacheDirty_ = true;
  return RemoveEntry(layers_, layer);
}

bool Graph2DDrawer::ClearLayers() {
  if (layers_.empty()) return false;
  DeleteOwned(layers_);
  cacheDirty_ = true;
  return true;
}

GraphDrawer* Graph2DDrawer::GetLayer(int index) {
  // The cast turns a negative index into a huge one, so -1 becomes 4294967295 and fails the same
  // test as an index past the end.
  return static_cast<unsigned>(index) < layers_.size() ? layers_[index].layer : nullptr;
}
const GraphDrawer* Graph2DDrawer::GetLayer(int index) const {
  return static_cast<unsigned>(index) < layers_.size() ? layers_[index].layer : nullptr;
}

// Overlays are drawn after the bitmap is copied, so unlike AddLayer this leaves cacheDirty_ alone.
bool Graph2DDrawer::AddOverlay(GraphDrawer* overlay, bool owned) { return AddEntry(overlays_, overlay, owned); }

bool Graph2DDrawer::RemoveOverlay(GraphDrawer* overlay) { return RemoveEntry(overlays_, overlay); }

bool Graph2DDrawer::ClearOverlays() {
  DeleteOwned(overlays_);
  return true;
}

GraphDrawer* Graph2DDrawer::GetOverlay(int index) {
  return static_cast<unsigned>(index) < overlays_.size() ? overlays_[index].layer : nullptr;
}
const GraphDrawer* Graph2DDrawer::GetOverlay(int index) const {
  return static_cast<unsigned>(index) < overlays_.size() ? overlays_[index].layer : nullptr;
}

// --- Queens

bool Graph2DDrawer::AddQueen(Queen* queen, bool owned) { return queen && controller_->AddQueen(queen, owned); }

bool Graph2DDrawer::RemoveQueen(Queen* queen) { return controller_->RemoveQueen(queen); }

// The new controller has none of the state given to the old one, so font size, extents and
// transforms are handed over again.
bool Graph2DDrawer::ResetQueens() {
  controller_ = std::make_unique<QueenController>();
  controller_->SetLabelFontSize(queenLabelFontSize_);
  controller_->SetXExtent(domain_.min, domain_.max);
  controller_->SetYExtent(rangeY_.min, rangeY_.max);
  GiveTransforms(*controller_);
  return true;
}

void Graph2DDrawer::SetQueensOn(bool on) {
  const bool changed = on != queensOn_;
  queensOn_ = on;
  if (changed) Repaint();
}

void Graph2DDrawer::PrepareQueensForDC(HDC dc) { controller_->PrepareQueensForDC(dc); }

// --- domain and range

void Graph2DDrawer::SetInterval(Axis& axis, Interval&, double min, double max,
                                void (Graph2DDrawer::*commit)(double, double)) {
  // While the axis is locked the request is dropped, not kept for later.
  if (axis.dragLock > 0) return;
  if (axis.control) {
    const ZEF::DragScaleInterval interval{max, min};
    axis.control->SetVisibleInterval(&interval);
  }
  // With a notifying control, domain_ or rangeY_ keeps its old value until OnDomainChanged or
  // OnRangeChanged is called. With a silent one or none, the commit has to happen here or the
  // drawers would miss the new interval.
  if (!axis.control || !axis.notifies) (this->*commit)(min, max);
}

void Graph2DDrawer::SetDomain(double min, double max) {
  SetInterval(xAxis_, domain_, min, max, &Graph2DDrawer::OnDomainChanged);
}

void Graph2DDrawer::SetRange(double min, double max) {
  SetInterval(yAxis_, rangeY_, min, max, &Graph2DDrawer::OnRangeChanged);
}

void Graph2DDrawer::GetDomain(double& min, double& max) const {
  min = domain_.min;
  max = domain_.max;
}

void Graph2DDrawer::GetRange(double& min, double& max) const {
  min = rangeY_.min;
  max = rangeY_.max;
}

void Graph2DDrawer::OnDomainChanged(double min, double max) {
  // Stored first, so the hook, the drawers and the receivers of the message find the new interval
  // in GetDomain.
  domain_ = {min, max};
  OnDomainHook();
  ForEachDrawer([&](GraphDrawer& d) { d.SetXExtent(min, max); });
  // This flag is what makes the next Paint render the plotters again, since cacheDirty_ is not set
  // here.
  for (const Entry& e : layers_)
    if (auto* plotter = dynamic_cast<Plotter*>(e.layer)) plotter->SetNeedsRedraw(true);
  Invalidate();
  MsgGraph2DDrawerOnDomainChanged message(WindowId());
  scaleSender_.Send(&message);
}

void Graph2DDrawer::OnRangeChanged(double min, double max) {
  rangeY_ = {min, max};
  OnRangeHook();
  ForEachDrawer([&](GraphDrawer& d) { d.SetYExtent(min, max); });
  for (const Entry& e : layers_)
    if (auto* plotter = dynamic_cast<Plotter*>(e.layer)) plotter->SetNeedsRedraw(true);
  Invalidate();
  MsgGraph2DDrawerOnRangeChanged message(WindowId());
  scaleSender_.Send(&message);
}

// --- transforms

void Graph2DDrawer::SetXTransform(const Transform& t) {
  // Writes into the existing object, because the drawers hold its address; replacing it would
  // leave them with a dangling pointer.
  if (!xTransform_) return;
  *xTransform_ = t;
  Invalidate();
}
void Graph2DDrawer::SetYTransform(const Transform& t) {
  if (!yTransform_) return;
  *yTransform_ = t;
  Invalidate();
}
void Graph2DDrawer::SetXUnitTransform(const Transform& t) {
  if (!xUnitTransform_) return;
  *xUnitTransform_ = t;
  Invalidate();
}
void Graph2DDrawer::SetYUnitTransform(const Transform& t) {
  if (!yUnitTransform_) return;
  *yUnitTransform_ = t;
  Invalidate();
}

// --- axes

void Graph2DDrawer::SetAxisControls(ZEF::IDragScale* x, ZEF::IDragScale* y, bool xNotifies, bool yNotifies) {
  UpdateNesting nesting(updateNesting);
  xAxis_.notifies = xNotifies;
  yAxis_.notifies = yNotifies;
  xAxis_.control = MVN::COMPtr<ZEF::IDragScale>(x);
  yAxis_.control = MVN::COMPtr<ZEF::IDragScale>(y);
  *xUnitTransform_ = *yUnitTransform_ = kIdentity;
  // A conversion made for the old controls does not carry over: the stored unit transforms and the
  // new controls both start at identity.
  const ZEF::DragScaleTransform identity = ToControl(kIdentity);
  if (xAxis_.control) xAxis_.control->SetUnits(&identity, nullptr);
  if (yAxis_.control) yAxis_.control->SetUnits(&identity, nullptr);
  ApplyAxisSettings();
}

void Graph2DDrawer::ReleaseAxisControls() {
  for (Axis* axis : {&xAxis_, &yAxis_}) {
    axis->snapshot.Release();
    axis->control.Release();
    axis->notifies = false;
  }
  // DrawAll gave the graticule control or snapshot pointers, which it must not keep past the
  // release above.
  if (graticule_) graticule_->SetAxes(nullptr, nullptr);
}

void Graph2DDrawer::SetGraticule(std::unique_ptr<GraphGraticule> graticule) {
  if (graticule) graticule_ = std::move(graticule);
}

void Graph2DDrawer::ApplyAxisSettings() {
  UpdateNesting nesting(updateNesting);
  if (xAxis_.control && yAxis_.control) {
    SetXUnits(std::wstring(xAxis_.units));
    SetYUnits(std::wstring(yAxis_.units));
    SetXTitle(std::wstring(xAxis_.title));
    SetYTitle(std::wstring(yAxis_.title));
    SetXLimits(xAxis_.limits.min, xAxis_.limits.max);
    SetYLimits(yAxis_.limits.min, yAxis_.limits.max);
    SetXRange(xAxis_.range.min, xAxis_.range.max);
    SetYRange(yAxis_.range.min, yAxis_.range.max);
    if (xAxis_.minSpanRecord.set) SetXAxisMinSpan(xAxis_.minSpanRecord.span, xAxis_.minSpanRecord.second);
    if (yAxis_.minSpanRecord.set) SetYAxisMinSpan(yAxis_.minSpanRecord.span, yAxis_.minSpanRecord.second);
    // Comes after the limits, because SetMinSpan reads them and may widen them.
    SetXMinSpan(xAxis_.minSpan);
    SetYMinSpan(yAxis_.minSpan);
  }
  // Runs without controls too, so that the drawers get their extents.
  SetDomain(domain_.min, domain_.max);
  SetRange(rangeY_.min, rangeY_.max);
}

// The text is recorded before the control is looked at, so one attached later receives it through
// ApplyAxisSettings.
void Graph2DDrawer::SetUnits(Axis& axis, const std::wstring& text) {
  axis.units = text;
  if (!axis.control) return;
  MVN::String units(text.c_str());
  axis.control->SetUnits(nullptr, units.Interface());
}
void Graph2DDrawer::SetXUnits(const std::wstring& text) { SetUnits(xAxis_, text); }
void Graph2DDrawer::SetYUnits(const std::wstring& text) { SetUnits(yAxis_, text); }

void Graph2DDrawer::SetTitle(Axis& axis, const std::wstring& text) {
  axis.title = text;
  if (!axis.control) return;
  MVN::String title(text.c_str());
  axis.control->SetTitle(0, title.Interface());
}
void Graph2DDrawer::SetXTitle(const std::wstring& text) { SetTitle(xAxis_, text); }
void Graph2DDrawer::SetYTitle(const std::wstring& text) { SetTitle(yAxis_, text); }

void Graph2DDrawer::SetAxisRange(Axis& axis, double min, double max) {
  axis.range = {min, max};
  if (auto a = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(axis.control.get())) {
    const ZEF::DragScaleInterval interval{max, min};
    a->SetRange(&interval);
  }
}
void Graph2DDrawer::SetXRange(double min, double max) { SetAxisRange(xAxis_, min, max); }
void Graph2DDrawer::SetYRange(double min, double max) { SetAxisRange(yAxis_, min, max); }

void Graph2DDrawer::SetLimits(Axis& axis, double min, double max) {
  axis.limits = {min, max};
  if (auto a = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(axis.control.get())) a->SetLimits(max, min);
}
void Graph2DDrawer::SetXLimits(double min, double max) { SetLimits(xAxis_, min, max); }
void Graph2DDrawer::SetYLimits(double min, double max) { SetLimits(yAxis_, min, max); }

void Graph2DDrawer::SetAxisMinSpan(Axis& axis, double span, double second) {
  if (auto a = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(axis.control.get())) a->SetMinSpan(span, second);
}
void Graph2DDrawer::SetXAxisMinSpan(double span, double second) { SetAxisMinSpan(xAxis_, span, second); }
void Graph2DDrawer::SetYAxisMinSpan(double span, double second) { SetAxisMinSpan(yAxis_, span, second); }

// Widens whatever is narrower than the span. With limits -1 to 1, 0 to 1 shown and a span of 3,
// the limits become -1 to 2; 0 + 3 lies beyond the old maximum, so the shown interval restarts at
// the lower limit as -1 to 2. With limits 0 to 10, 4 to 5 shown and a span of 2, there is room, so
// it becomes 4 to 6.
void Graph2DDrawer::SetMinSpan(Axis& axis, double span, bool isX) {
  axis.minSpan = span;
  if (firstDrawDone) {
    axis.minSpanRecord = {true, span, 0.0};
    SetAxisMinSpan(axis, span, 0.0);
  }
  // A copy taken before widening, so the test for room below uses the old maximum.
  const Interval limits = axis.limits;
  if (std::abs(limits.max - limits.min) < span) SetLimits(axis, limits.min, limits.min + span);
  const Interval shown = isX ? domain_ : rangeY_;
  if (std::abs(shown.max - shown.min) >= span) return;
  const double min = limits.max >= shown.min + span ? shown.min : limits.min;
  if (isX)
    SetDomain(min, min + span);
  else
    SetRange(min, min + span);
}
void Graph2DDrawer::SetXMinSpan(double span) { SetMinSpan(xAxis_, span, true); }
void Graph2DDrawer::SetYMinSpan(double span) { SetMinSpan(yAxis_, span, false); }

void Graph2DDrawer::SetOption(Axis& axis, bool on) {
  if (!axis.control) return;
  axis.control->SetOption(on ? VARIANT_TRUE : VARIANT_FALSE);
  axis.option = on;
}
void Graph2DDrawer::SetXAxisOption(bool on) { SetOption(xAxis_, on); }
void Graph2DDrawer::SetYAxisOption(bool on) { SetOption(yAxis_, on); }

void Graph2DDrawer::SetStyleBit(Axis& axis) {
  auto a = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(axis.control.get());
  ULONG style = 0;
  if (a && SUCCEEDED(a->GetStyle(&style))) a->SetStyle(style | kStyleBit200);
}
void Graph2DDrawer::SetXAxisStyleBit() { SetStyleBit(xAxis_); }
void Graph2DDrawer::SetYAxisStyleBit() { SetStyleBit(yAxis_); }

void Graph2DDrawer::SetConversion(Axis& axis, Transform&, const Transform& conversion) {
  if (!axis.control) return;
  MVN::String units;
  // Units text and conversion travel in one call, so the current text is fetched and handed back
  // with the new conversion. The inner block ends the out wrapper's life before units is read.
  ZEF::DragScaleTransform current = ToControl(kIdentity);
  {
    MVN::StringInterfaceOut out(units);
    axis.control->GetUnits(&current, out);
  }
  const ZEF::DragScaleTransform next = ToControl(conversion);
  axis.control->SetUnits(&next, units.Interface());
}
void Graph2DDrawer::SetXAxisConversion(const Transform& c) { SetConversion(xAxis_, *xUnitTransform_, c); }
void Graph2DDrawer::SetYAxisConversion(const Transform& c) { SetConversion(yAxis_, *yUnitTransform_, c); }

void Graph2DDrawer::GetXRange(double& min, double& max) const { min = xAxis_.range.min, max = xAxis_.range.max; }
void Graph2DDrawer::GetYRange(double& min, double& max) const { min = yAxis_.range.min, max = yAxis_.range.max; }
void Graph2DDrawer::GetXLimits(double& min, double& max) const { min = xAxis_.limits.min, max = xAxis_.limits.max; }
void Graph2DDrawer::GetYLimits(double& min, double& max) const { min = yAxis_.limits.min, max = yAxis_.limits.max; }

bool Graph2DDrawer::AxesDrawnInside() const {
  for (const Axis* axis : {&xAxis_, &yAxis_}) {
    auto a = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(axis->control.get());
    ULONG style = 0;
    if (!a || FAILED(a->GetStyle(&style)) || !(style & kStyleDrawnInside)) return false;
  }
  return true;
}

void Graph2DDrawer::TakeSnapshot(Axis& axis) {
  // DrawAll gives the graticule this snapshot in place of the control while dragLock is positive.
  axis.snapshot.Release();
  if (auto a = MVN::COMPtr<ZEF::IDragScaleAxis>::Query(axis.control.get())) a->GetDragSnapshot(0, axis.snapshot.Out());
}
void Graph2DDrawer::TakeXDragSnapshot() { TakeSnapshot(xAxis_); }
void Graph2DDrawer::TakeYDragSnapshot() { TakeSnapshot(yAxis_); }

// --- layout

void Graph2DDrawer::GetPlotRect(OWL::TRect& out, const OWL::TRect& r) const {
  // Keeps at least one pixel each way in a window smaller than its margins: with left 0, right 20,
  // a left margin of 40 and no label room, the plot runs from 40 to 41. Left and bottom are set
  // before the edges measured against them.
  out.left = r.left + leftMargin_;
  out.right = std::max(r.right - labelRoomX_, out.left + 1);
  out.bottom = r.bottom - bottomMargin_;
  out.top = std::min(r.top + labelRoomY_, out.bottom - 1);
}

void Graph2DDrawer::Layout(const OWL::TRect& newBounds, bool) {
  if (newBounds.Width() < 1 || newBounds.Height() < 1) return;
  bounds = newBounds;
  cacheDirty_ = true;
  const OWL::TRect plot = PlotRect(bounds);
  const int w = plot.right - plot.left, h = plot.bottom - plot.top;
  auto place = [](Axis& axis, const RECT& strip, void (Graph2DDrawer::*set)(const Transform&), Graph2DDrawer& self) {
    if (!axis.control) return;
    axis.control->SetRect(&strip);
    ULONG word = 0;
    ZEF::DragScaleTransform t = ToControl(kIdentity);
    axis.control->GetTransform(&word, &t);
    (self.*set)(Transform{t.scale, t.offset});
  };
  // The x strip lies under the plot, the y strip to its left. With bounds 0, 0, 400, 300 and
  // margins of 50 and 30, x starts at (50, 270) and y is 50 wide.
  place(xAxis_, RECT{plot.left, plot.bottom, plot.right, bounds.bottom}, &Graph2DDrawer::SetXTransform, *this);
  place(yAxis_, RECT{bounds.left, plot.top, plot.left, plot.bottom}, &Graph2DDrawer::SetYTransform, *this);
  ForEachDrawer([&](GraphDrawer& d) { d.SetSize(w, h); });
  controller_->ForEachQueen(&GraphDrawer::SetSize, w, h);
}

void Graph2DDrawer::LayoutAxes(HDC dc, int ySpacing, int xSpacing) {
  LONG thickness = 0;
  // The margins decide the plot rectangle, so both are measured before Layout runs; a failed
  // measurement keeps the old margin. The x axis's thickness is the bottom margin, the y axis's
  // the left one.
  if (xAxis_.control && SUCCEEDED(xAxis_.control->Measure(xSpacing, dc, 0, &thickness))) bottomMargin_ = thickness;
  if (yAxis_.control && SUCCEEDED(yAxis_.control->Measure(ySpacing, dc, 0, &thickness))) leftMargin_ = thickness;
  Layout(bounds, false);
}

void Graph2DDrawer::SetDisplayInfo(const GraphDisplayInfo& info) {
  displayInfo_.value = info.value;
  displayInfo_.colour = info.colour;
  displayInfo_.gridColour = info.gridColour;
  displayInfo_.gridStyle = info.gridStyle;
  displayInfo_.showGraticule = info.showGraticule;
  if (graticule_) graticule_->SetDisplayInfo(displayInfo_);
}

// --- painting

void Graph2DDrawer::DrawLayers(HDC dc, HDC attributeDc, const OWL::TRect& plot, const OWL::TRect& area) {
  // Iterates over a copy, so a layer may change the list while it draws. The copy holds bare
  // pointers, so no layer may be deleted during the pass.
  for (const Entry& e : std::vector<Entry>(layers_))
    if (e.layer->visible) e.layer->DrawChain(dc, attributeDc, plot, area);
}

void Graph2DDrawer::DrawOverlays(HDC dc, HDC attributeDc, const OWL::TRect& plot, const OWL::TRect& area) {
  for (const Entry& e : std::vector<Entry>(overlays_)) e.layer->DrawChain(dc, attributeDc, plot, area);
}

void Graph2DDrawer::DrawAxesInside(HDC dc) {
  RECT xRect, yRect;
  auto xd = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(xAxis_.control.get());
  auto yd = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(yAxis_.control.get());
  if (!xd || !yd || FAILED(xd->GetRect(&xRect)) || FAILED(yd->GetRect(&yRect))) return;
  // Layout gave the controls window coordinates, while the bitmap starts at 0, 0: with bounds.left
  // 10, a strip at x 60 lands at pixel 50. The origin is set again for the second axis in case the
  // first drawing moved it.
  POINT previous;
  ::SetViewportOrgEx(dc, -bounds.left, -bounds.top, &previous);
  xAxis_.control->Draw(dc, nullptr, VARIANT_TRUE);
  ::SetViewportOrgEx(dc, -bounds.left, -bounds.top, nullptr);
  yAxis_.control->Draw(dc, nullptr, VARIANT_TRUE);
  ::SetViewportOrgEx(dc, previous.x, previous.y, nullptr);
}

void Graph2DDrawer::DrawAll(HDC dc, HDC attributeDc, bool erase, const OWL::TRect& rect) {
  if (!firstDrawDone) {
    // The flag is raised after the hook, so SetXMinSpan called from within it still takes the path
    // for a graph not drawn yet.
    OnFirstDraw();
    firstDrawDone = true;
  }
  if (erase) ::FillRect(dc, &rect, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  const OWL::TRect plot = PlotRect(rect);
  OWL::TRect area;
  GetAreaRect(area, rect);
  if (xAxis_.control && yAxis_.control && AxesDrawnInside() && showAxes) DrawAxesInside(dc);
  if (displayInfo_.showGraticule && showGraticule && graticule_) {
    graticule_->SetDisplayInfo(displayInfo_);
    // With the axis locked and a snapshot taken, the grid is drawn from the snapshot instead of
    // the live control.
    ZEF::IDragScale* x = xAxis_.snapshot && xAxis_.dragLock > 0 ? xAxis_.snapshot.get() : xAxis_.control.get();
    ZEF::IDragScale* y = yAxis_.snapshot && yAxis_.dragLock > 0 ? yAxis_.snapshot.get() : yAxis_.control.get();
    graticule_->SetAxes(x, y);
    graticule_->plot = plot;
    graticule_->Draw(dc, attributeDc, nullptr);
  }
  if (showAxes) {
    ::MoveToEx(dc, plot.left, plot.top, nullptr);
    ::LineTo(dc, plot.left, plot.bottom - 1);
    ::LineTo(dc, plot.right, plot.bottom - 1);
  }
  if (showLayers) DrawLayers(dc, attributeDc, plot, area);
}

void Graph2DDrawer::Paint(HDC dc, bool erase, const OWL::TRect& rect) {
  if (rect.Width() < 1 || rect.Height() < 1) return;
  const int w = rect.Width(), h = rect.Height();
  const bool inside = AxesDrawnInside();
  HDC memory = ::CreateCompatibleDC(dc);
  const OWL::TRect local(0, 0, w, h);
  RedrawInfo info;
  info.width = w;
  info.height = h;
  info.plot = PlotRect(rect);
  info.domainMin = domain_.min, info.domainMax = domain_.max, info.rangeMin = rangeY_.min, info.rangeMax = rangeY_.max;
  // Sent before the cache is examined, so a receiver that marks a visible plotter now still gets
  // it drawn in this pass. The info is a local and lasts only until Paint returns.
  MsgGraph2DDrawerNotifyBeginRedraw begin(WindowId(), &info);
  redrawSender_.Send(&begin);
  for (const Entry& e : std::vector<Entry>(overlays_))
    if (auto* annotation = dynamic_cast<Annotation*>(e.layer)) annotation->OnPaintStart();
  if (cache_) {
    // GetBitmapDimensionEx returns what SetBitmapDimensionEx stored below, not the pixel size, so
    // the two calls have to stay paired.
    SIZE size = {};
    ::GetBitmapDimensionEx(cache_, &size);
    if (size.cx != w || size.cy != h) {
      ::DeleteObject(cache_);
      cache_ = nullptr;
    }
  }
  if (!cache_) {
    // Matches the planes and colour depth of the target, so that the copy needs no conversion. The
    // pixels start undefined, hence the dirty flag.
    cache_ = ::CreateBitmap(w, h, ::GetDeviceCaps(dc, PLANES), ::GetDeviceCaps(dc, BITSPIXEL), nullptr);
    ::SetBitmapDimensionEx(cache_, w, h, nullptr);
    cacheDirty_ = true;
  }
  bool render = false;
  if (!cacheDirty_) {
    // Hidden plotters and layers of other types cannot ask for a rendering here. Either flag leads
    // to the same full DrawAll.
    for (size_t i = 0; i < layers_.size(); ++i) {
      auto* plotter = dynamic_cast<Plotter*>(layers_[i].layer);
      if (!plotter || !plotter->visible) continue;
      if (plotter->NeedsRedraw()) cacheDirty_ = true;
      if (plotter->AlwaysRedraw()) render = true;
    }
  }
  if (cacheDirty_ || render) {
    HGDIOBJ previous = ::SelectObject(memory, cache_);
    DrawAll(memory, memory, erase, local);
    ::SelectObject(memory, previous);
    cacheDirty_ = false;
  } else if (inside && showAxes && (xAxis_.dragLock > 0 || yAxis_.dragLock > 0)) {
    // The cached layers still hold, but a locked axis may be moving, so just its strip is wiped
    // and drawn again in the bitmap; the plot itself is not rendered.
    HGDIOBJ previous = ::SelectObject(memory, cache_);
    RECT xRect, yRect;
    auto xd = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(xAxis_.control.get());
    auto yd = MVN::COMPtr<ZEF::IDragScaleDrawing>::Query(yAxis_.control.get());
    if (xd && yd && SUCCEEDED(xd->GetRect(&xRect)) && SUCCEEDED(yd->GetRect(&yRect))) {
      POINT origin;
      ::SetViewportOrgEx(memory, -bounds.left, -bounds.top, &origin);
      HBRUSH white = static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
      if (xAxis_.dragLock > 0) {
        ::FillRect(memory, &xRect, white);
        xAxis_.control->Draw(memory, nullptr, VARIANT_TRUE);
      }
      if (yAxis_.dragLock > 0) {
        ::FillRect(memory, &yRect, white);
        yAxis_.control->Draw(memory, nullptr, VARIANT_TRUE);
      }
      ::SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
    }
    ::SelectObject(memory, previous);
  }
  // The previous bitmap is selected back afterwards, since GDI cannot delete a bitmap that is
  // selected into a device context and a later Paint may delete cache_.
  HGDIOBJ previous = ::SelectObject(memory, cache_);
  ::BitBlt(dc, rect.left, rect.top, w, h, memory, 0, 0, SRCCOPY);
  ::SelectObject(memory, previous);
  ::DeleteDC(memory);
  const OWL::TRect plot = PlotRect(rect);
  OWL::TRect area;
  GetAreaRect(area, rect);
  // Drawn straight to the window over the copied image, so moving a Queen needs a copy but no
  // rendering.
  if (queensOn_) controller_->DrawChain(dc, dc, plot, area);
  if (drawOverlays) DrawOverlays(dc, dc, plot, area);
  MsgGraph2DDrawerNotifyEndRedraw end(WindowId());
  redrawSender_.Send(&end);
}

void Graph2DDrawer::PrintTo(HDC dc, HDC attributeDc, const OWL::TRect& rect) {
  // Leaves bounds at the printed rectangle, so the window needs its own Layout again afterwards.
  Layout(rect, false);
  auto drawAxes = [&] {
    if (!showAxes || !xAxis_.control || !yAxis_.control) return;
    xAxis_.control->Draw(dc, attributeDc, VARIANT_FALSE);
    yAxis_.control->Draw(dc, attributeDc, VARIANT_FALSE);
  };
  drawAxes();
  DrawAll(dc, attributeDc, true, rect);
  const OWL::TRect plot = PlotRect(rect);
  OWL::TRect area;
  GetAreaRect(area, rect);
  if (queensOn_) controller_->DrawChain(dc, attributeDc, plot, area);
  if (drawOverlays) DrawOverlays(dc, attributeDc, plot, area);
  // DrawAll filled the whole rectangle with white, covering the axes drawn before it, so they are
  // drawn again.
  drawAxes();
}

// --- mouse and keys

namespace {
constexpr char kDebugSequence[] = "84Rimol";
}  // namespace

OWL::TPoint Graph2DDrawer::ClampToPlot(const OWL::TPoint& point) const {
  // The last pixel inside is right - 1: with a plot from 50 to 400, x 450 becomes 399. std::clamp
  // needs a lower bound no greater than the upper, hence the inner max.
  const OWL::TRect plot = PlotRect(bounds);
  return OWL::TPoint(std::clamp<int>(point.x, plot.left, plot.right - 1),
                     std::clamp<int>(point.y, plot.top, std::max<int>(plot.top, plot.bottom - 1)));
}

void Graph2DDrawer::OnMouseMove(const OWL::TPoint& point) {
  // A tracked Queen takes the moves alone and hover handling is skipped. The point is kept for
  // OnCaptureLost, which is given none.
  if (controller_->TrackedQueen()) {
    const OWL::TPoint clamped = ClampToPlot(point);
    lastTrackPoint_ = clamped;
    if (queensOn_ && controller_->ContinueTrack(clamped.x, clamped.y, PlotRect(bounds))) Repaint();
    return;
  }
  OnHover(point.x, point.y);
}

bool Graph2DDrawer::OnHover(int x, int y) {
  const OWL::TRect plot = PlotRect(bounds);
  OWL::TRect area;
  GetAreaRect(area, bounds);
  bool changed = false, reversible = true;
  for (size_t i = 0; i < overlays_.size(); ++i) {
    auto* annotation = dynamic_cast<Annotation*>(overlays_[i].layer);
    if (!annotation) continue;
    // The |= calls OnMouseMove even when changed is already true, so each annotation hears of the
    // move. One irreversible annotation, changed or not, turns any change into a full repaint.
    changed |= annotation->OnMouseMove(x, y, plot, area);
    reversible &= annotation->IsReversible();
  }
  if (changed) {
    if (!reversible) {
      Invalidate();
    } else if (drawOverlays) {
      HWND window = owningWindow ? owningWindow->GetHandle() : nullptr;
      HDC dc = ::GetDC(window);
      DrawOverlays(dc, dc, plot, plot);
      ::ReleaseDC(window, dc);
    }
    HintList hints;
    GetHints(x, y, hints);
    MouseTrackHintMsg message(WindowId(), &hints);
    mouseSender_.Send(&message);
  }
  if (queenCursors && queensOn_) ChooseCursor(x, y, plot);
  return changed;
}

void Graph2DDrawer::ChooseCursor(int x, int y, const OWL::TRect& plot) {
  const wchar_t* cursor = IDC_ARROW;
  double best = 0.0;
  int index = -1;
  Queen* hit = nullptr;
  // HitTest takes coordinates relative to the plot: with plot.left 50, x 80 is passed as 30.
  if (plot.Contains(OWL::TPoint(x, y)) && controller_->HitTest(&best, &index, &hit, x - plot.left, y - plot.top)) {
    if (dynamic_cast<QueenLineV*>(hit))
      cursor = IDC_SIZEWE;
    else if (dynamic_cast<QueenLineH*>(hit))
      cursor = IDC_SIZENS;
  }
  if (owningWindow) owningWindow->SetCursor(nullptr, cursor);
}

void Graph2DDrawer::CollectHints(int x, int y, HintList& list) {
  if (mouseSender_.Receivers().empty()) return;
  HintRecord record;
  record.x = x;
  record.y = y;
  record.plot = PlotRect(bounds);
  GetAreaRect(record.area, bounds);
  for (size_t i = 0; i < overlays_.size(); ++i) {
    auto* annotation = dynamic_cast<Annotation*>(overlays_[i].layer);
    if (annotation && annotation->GetHintText(record.text)) list.push_back(record);
  }
}

void Graph2DDrawer::OnLButtonDown(const OWL::TPoint& point) {
  // Recorded before the Queen test, so a press that hits no Queen can still become a click.
  downPoint_ = point;
  buttonDown_ = true;
  const OWL::TRect plot = PlotRect(bounds);
  if (!queensOn_ || !plot.Contains(point)) return;
  if (!controller_->BeginTrack(point.x, point.y, plot)) return;
  lastTrackPoint_ = point;
  // Capture keeps the moves and the release coming when the pointer leaves the window.
  if (owningWindow && owningWindow->GetHandle()) owningWindow->SetCapture();
  Repaint();
}

void Graph2DDrawer::OnLButtonUp(UINT keys, const OWL::TPoint& point) {
  bool click = false;
  if (buttonDown_) {
    const int dx = downPoint_.x - point.x, dy = downPoint_.y - point.y;
    // Compares squared distances, so no root is needed: a shift of 3 and 4 gives 25, and
    // kClickTolerance is in squared pixels.
    click = dx * dx + dy * dy < kClickTolerance;
    buttonDown_ = false;
  }
  if (queensOn_ && controller_->TrackedQueen()) {
    if (owningWindow) ::ReleaseCapture();
    const OWL::TPoint clamped = ClampToPlot(point);
    controller_->EndTrack(clamped.x, clamped.y, PlotRect(bounds));
    Repaint();
  }
  if (click) OnClick(keys, downPoint_, point);
}

void Graph2DDrawer::OnCaptureLost() {
  if (!controller_->TrackedQueen()) return;
  // No point comes with the loss, so the track ends at the last one recorded; clearing buttonDown_
  // keeps a later release from counting as a click.
  controller_->EndTrack(lastTrackPoint_.x, lastTrackPoint_.y, PlotRect(bounds));
  buttonDown_ = false;
  Repaint();
}

void Graph2DDrawer::OnClick(UINT keys, const OWL::TPoint& down, const OWL::TPoint& up) {
  const OWL::TRect plot = PlotRect(bounds);
  // Starts at the overlay drawn last, which lies on top, and stops at the one that takes the
  // click. The index is tested before it is lowered, so three overlays give 2, 1, 0.
  for (size_t i = overlays_.size(); i-- > 0;) {
    auto* annotation = dynamic_cast<Annotation*>(overlays_[i].layer);
    if (annotation && annotation->OnClick(plot, keys, down, up)) return;
  }
}

void Graph2DDrawer::OnMouseLeave() {
  MouseLeaveMsg message(WindowId());
  mouseSender_.Send(&message);
}

void Graph2DDrawer::OnChar(UINT character, UINT, UINT) {
  typedKeys_.push_back(static_cast<char>(character & 0xFF));
  // sizeof counts the terminating zero, so seven characters are kept. Dropping the oldest lets the
  // sequence match wherever it occurs in the typing.
  if (typedKeys_.size() > sizeof kDebugSequence - 1) typedKeys_.erase(0, 1);
  if (typedKeys_ == kDebugSequence)
    MVN::ShowMessageBox(owningWindow ? owningWindow->GetHandle() : nullptr, L"You typed the secret message for debugging",
                        L"Secret Message caught", MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace MGraph1
