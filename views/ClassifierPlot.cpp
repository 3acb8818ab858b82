/*
 * Draws the document's classifier points as a scatter with the classification box over it, and
 * turns what the user does there into document calls: a click selects a cycle, a dragged side sets
 * a limit, a zoom is stored in the settings. One ClassifierPlot object is the data source, click
 * handler and message receiver of its child graph window, which holds plain pointers to it and
 * must let go of them before they die. GetSeries copies the document's points into points_, and a
 * click is looked up in that same copy. Copies and printouts go through DrawTo, with a drawer,
 * points and sides of their own.
 */
#include "views/ClassifierPlot.h"

#include <algorithm>
#include <cfloat>

#include "analysis/document/HostQueries.h"
#include "foundation/LocaleInfo.h"
#include "platform/owl/DC.h"
#include "platform/owl/Gdi.h"
#include "resources/StringIds.h"
#include "views/AxisFit.h"
#include "views/PointHint.h"

namespace Vasora {

namespace {

constexpr COLORREF kScatterColour = 0x0000FF;
constexpr uint32_t kScatterMarkers = 1;
constexpr int kHintFontPoints = 9;
// Squared pixels: a press nearer than 5 pixels to a side drags it.
constexpr double kSidePickLimit = 25.0;
// The widest label a side writes beside the plot.
constexpr const wchar_t* kWidestSideLabel = L"-0.0000+e123";

// Works one way: side is held against other, so keeping a pair in order takes two calls.
void Constrain(MGraph1::Queen& side, MGraph1::Queen& other, uint32_t flags) {
  MGraph1::QueenConstraint constraint;
  constraint.linked = &other;
  constraint.flags = flags;
  side.AddConstraint(constraint);
}

// A duration side is placed by x and a height side by y; callers pass 0 for the other coordinate.
template <typename Side>
void PlaceSide(Side& side, double x, double y) {
  side.anchor = side.current = MGraph1::QueenPoint{x, y};
}

// The document's points for a drawing of the plot elsewhere (a copy, a printout). A plotter
// maps the points of its source as it draws them, and a click or the hint on screen picks by
// the plot's own map: this source keeps the other drawing's map away from it.
class DrawnElsewhere : public MGraph1::XYCPlotData {
 public:
  // Takes the points once, at construction. The object has to outlive the drawing, which reads the
  // arrays GetSeries hands out.
  explicit DrawnElsewhere(Doc* doc) {
    ClassifierPointDescriptor all;
    if (doc) doc->GetClassifierPoints(all);
    points_.Take(all);
  }
  bool GetSeries(int, int* count, uint32_t* firstIndex, const float** x, const float** y, const COLORREF** colours,
                 COLORREF* colour, uint32_t* flags) override {
    points_.AsSeries(count, firstIndex, x, y, colours);
    *colour = 0;
    *flags = kScatterMarkers;
    return true;
  }

 private:
  Views::FinitePoints points_;
};

}  // namespace

// --- ClassifierBoxSides

ClassifierBoxSides::ClassifierBoxSides(bool constrained) {
  // Each side points to the two sides that cross it, inside this same object. Copying or moving
  // the struct would leave those links aimed at the old one, so make a new object and copy
  // positions, as DrawTo does.
  for (MGraph1::QueenLineVBoxSide* side : {&minDuration, &maxDuration}) {
    side->fillColour = ClassifierPlot::kBoxFill;
    side->topSide = &maxHeight;
    side->bottomSide = &minHeight;
  }
  for (MGraph1::QueenLineHBoxSide* side : {&maxHeight, &minHeight}) {
    side->fillColour = ClassifierPlot::kBoxFill;
    side->leftSide = &minDuration;
    side->rightSide = &maxDuration;
  }
  // A starting box from 0.5 to 2.5 both ways, until MoveSidesToLimits or DrawTo puts the real
  // positions in.
  PlaceSide(minDuration, 0.5, 0);
  PlaceSide(maxDuration, 2.5, 0);
  PlaceSide(maxHeight, 0, 2.5);
  PlaceSide(minHeight, 0, 0.5);
  if (!constrained) return;
  // Each pair stays in order while the user drags one of them.
  Constrain(minDuration, maxDuration, MGraph1::kXAtMostLinked);
  // With the starting values the minimum can be dragged no higher than 2.5 and the maximum no
  // lower than 0.5.
  Constrain(maxDuration, minDuration, MGraph1::kXAtLeastLinked);
  Constrain(minHeight, maxHeight, MGraph1::kYAtMostLinked);
  Constrain(maxHeight, minHeight, MGraph1::kYAtLeastLinked);
}

void ClassifierBoxSides::AddTo(MGraph1::Graph2DDrawer& drawer) {
  // The labels of the height sides stand beside the plot and need width; those of the duration
  // sides need one line of text in height.
  drawer.AddLabelRoomX(MGraph1::GetLabelTextWidth(kWidestSideLabel, minHeight));
  drawer.AddLabelRoomY(minDuration.LabelTextHeight());
  // The sides are of two classes, so the casts give the list a single element type.
  for (MGraph1::Queen* side : {static_cast<MGraph1::Queen*>(&minDuration), static_cast<MGraph1::Queen*>(&maxDuration),
                               static_cast<MGraph1::Queen*>(&maxHeight), static_cast<MGraph1::Queen*>(&minHeight)})
    drawer.AddQueen(side, false);
}

// --- ClassifierPlot

DEFINE_RESPONSE_TABLE1(ClassifierPlot, GraphCore)
  EV_WM_PAINT,
  EV_WM_SIZE,
  EV_WM_ERASEBKGND,
END_RESPONSE_TABLE;

ClassifierPlot::ClassifierPlot(OWL::TWindow* parent, OWL::TModule* module)
    : GraphCore(parent, L"Classifier Plot", module),
      graph_(new MGraph1::Graph2DWindow(this, L"XYC Plot of Noise", module)),
      sides_(std::make_unique<ClassifierBoxSides>(true)) {
  Attr.Style |= WS_VISIBLE | WS_CLIPCHILDREN;
  Attr.ExStyle |= WS_EX_CLIENTEDGE;
  scatter_.SetColour(kScatterColour);
  scatter_.SetData(static_cast<MGraph1::XYCPlotData*>(this), 0, false);
  graph_->AddLayer(&scatter_, false);
  auto* pointer = new MGraph1::BasicAnnotation;
  pointer->SetSource(static_cast<MGraph1::XYCPlotData*>(this), 0, false);
  // Passed with true, the graph takes over this annotation made with new. The members and the plot
  // itself are passed with false and stay ours.
  graph_->AddOverlay(pointer, true);
  graph_->AddOverlay(static_cast<MGraph1::ClickAnnotation*>(this), false);
  graph_->AddQueenReceiver(this);
  graph_->AddMouseReceiver(this);
  for (MessSys::MessageSender* side : {static_cast<MessSys::MessageSender*>(&sides_->minDuration),
                                       static_cast<MessSys::MessageSender*>(&sides_->maxDuration),
                                       static_cast<MessSys::MessageSender*>(&sides_->maxHeight),
                                       static_cast<MessSys::MessageSender*>(&sides_->minHeight)})
    side->AddReceiver(this);
  sides_->AddTo(*graph_);
  graph_->Queens().hitLimit = kSidePickLimit;
}

ClassifierPlot::~ClassifierPlot() {
  if (!graph_) return;
  graph_->RemoveScaleReceiver(this);
  graph_->RemoveMouseReceiver(this);
  graph_->RemoveQueenReceiver(this);
  // The drawer holds the scatter, the plot and the sides without owning them.
  graph_->ResetQueens();
  graph_->ClearOverlays();
  graph_->ClearLayers();
  // Deleted in the body, while scatter_, points_ and sides_ still exist; members are destroyed
  // only after it.
  delete graph_;
}

void ClassifierPlot::SetupWindow() {
  GraphCore::SetupWindow();
  if (!graph_) return;
  // The widest possible limits come first, so that they do not restrict the range and the stored
  // interval set next.
  graph_->SetXLimits(-DBL_MAX, DBL_MAX);
  graph_->SetXRange(0.0, 1.0);
  if (Doc* doc = Document()) graph_->SetDomain(doc->Settings().classifier.plotXMin, doc->Settings().classifier.plotXMax);
  graph_->SetYLimits(-DBL_MAX, DBL_MAX);
  graph_->SetYRange(0.0, 1.0);
  if (Doc* doc = Document()) graph_->SetRange(doc->Settings().classifier.plotYMin, doc->Settings().classifier.plotYMax);
  graph_->SetXUnits(L"s");
  graph_->SetXTitle(L"Cycle Duration");
  graph_->SetXAxisOption(true);
  // Stands until FitAxes sets the units of the document's channel.
  graph_->SetYUnits(L"???");
  graph_->SetYTitle(L"Cycle Height");
  graph_->SetYAxisOption(true);
  graph_->SetXAxisStyleBit();
  graph_->SetYAxisStyleBit();
  // Added after the intervals are set: Receive writes each reported change into the settings, so
  // an earlier receiver could overwrite the stored zoom with these starting values.
  graph_->AddScaleReceiver(this);
  ApplyHostDisplaySettings();
}

void ClassifierPlot::Refresh() {
  if (graph_) {
    FitAxes(false);
    // Marks the series as changed; GetSeries clears the mark once it has copied the new points.
    XYCPlotData::SetModified(true);
    if (graph_->GetHandle()) graph_->OWL::TWindow::Invalidate(false);
    if (GetHandle()) Invalidate(true);
  }
  // Still in time for the repaint asked for above, since Invalidate only marks the area and
  // painting comes later.
  MoveSidesToLimits();
}

void ClassifierPlot::MoveSidesToLimits() {
  Doc* doc = Document();
  if (!doc) return;
  const ClassifierSettings& box = doc->Settings().classifier;
  // A side in the user's hand keeps its place, or it would jump away from the pointer; the other
  // sides still follow the settings.
  if (!sides_->minDuration.tracking) PlaceSide(sides_->minDuration, box.boxMinDuration, 0);
  if (!sides_->maxDuration.tracking) PlaceSide(sides_->maxDuration, box.boxMaxDuration, 0);
  if (!sides_->maxHeight.tracking) PlaceSide(sides_->maxHeight, 0, box.boxMaxHeight);
  if (!sides_->minHeight.tracking) PlaceSide(sides_->minHeight, 0, box.boxMinHeight);
}

void ClassifierPlot::FitAxes(bool force) {
  Doc* doc = Document();
  if (!doc || !graph_) return;
  MVN::String units;
  GetChannelUnitsAnyRecord(doc->ChannelData(), doc->Settings().channel, units);
  graph_->SetYUnits(units.c_str());
  ClassifierPointDescriptor points;
  doc->GetClassifierPoints(points);
  const ClassifierSettings& box = doc->Settings().classifier;
  // Points from 1 to 3 s with a box from 0.5 to 2.5 s span 0.5 to 3; twice that span around the
  // centre 1.75 gives an axis from -0.75 to 4.25.
  const Views::PlotExtent extent =
      Views::ClassifierExtent(points, {box.boxMinDuration, box.boxMaxDuration}, {box.boxMinHeight, box.boxMaxHeight});
  Views::Interval range{}, visible{};
  graph_->GetXRange(range.low, range.high);
  graph_->GetDomain(visible.low, visible.high);
  // Without force a zoom survives: with a range of 0 to 10, of which 2 to 4 is visible, an extent
  // of 0 to 12 changes the range alone.
  ApplyFit(Views::FitAxis(range, visible, extent.x, force), true);
  graph_->GetYRange(range.low, range.high);
  graph_->GetRange(visible.low, visible.high);
  ApplyFit(Views::FitAxis(range, visible, extent.y, force), false);
}

bool ClassifierPlot::GetSeries(int, int* count, uint32_t* firstIndex, const float** x, const float** y,
                               const COLORREF** colours, COLORREF* colour, uint32_t* flags) {
  ClassifierPointDescriptor points;
  if (Document()) Document()->GetClassifierPoints(points);
  // Replaces the copy that OnClicked indexes, so a picked point index and its entry in cycles come
  // from the same set.
  points_.Take(points);
  points_.AsSeries(count, firstIndex, x, y, colours);
  *colour = 0;
  *flags = kScatterMarkers;
  XYCPlotData::ClearModified();
  return true;
}

bool ClassifierPlot::GetHint(int kind, MGraph1::HintRecord* hint) {
  if (kind != 0 || !hint) return false;
  // With no point to describe the answer is still true, with empty text, so that the strip is
  // blanked and does not keep the last point.
  if (!XYCPlotDataBase::GetHint(kind, hint)) {
    hint->text.clear();
    return true;
  }
  // Both strings are made at the first hint and kept, so a later change of the list separator does
  // not show.
  static const MVN::String format(GetModule()->GetHandle(), IDS_POINT_HINT, true);
  static const MVN::String separator(MVN::LocaleInfo::Instance().listSeparator);
  const std::wstring units = graph_ ? graph_->GetYUnits() : std::wstring();
  // The height and its units come first, then the separator and the duration.
  hint->text = Views::PointHintText(format, hint->valueY, units.c_str(), separator.c_str(), hint->valueX).c_str();
  return true;
}

bool ClassifierPlot::OnClicked(int, const OWL::TRect& plot, uint32_t, OWL::TPoint, OWL::TPoint up) {
  Doc* doc = Document();
  if (!doc) return false;
  CellRecord found;
  // The release point counts, not the press, and it is taken relative to the plot area: with its
  // left edge at 60, a release at 100 looks around 40.
  if (!FindNearest(up.x - plot.left, up.y - plot.top, kPickRadius, &found)) return false;
  // The sign is tested first because the casts that follow would turn a negative index into a very
  // large one.
  if (found.pointIndex < 0 || static_cast<std::size_t>(found.pointIndex) >= points_.cycles.size()) return false;
  return doc->SelectCycleAtPosition(points_.cycles[static_cast<std::size_t>(found.pointIndex)]);
}

bool ClassifierPlot::Receive(MessSys::Message* message) {
  Doc* doc = Document();
  // Hints and the pointer leaving are dealt with before the document is needed, so the strip works
  // without one.
  if (auto* hints = dynamic_cast<MGraph1::MouseTrackHintMsg*>(message)) {
    MVN::String text;
    for (const MGraph1::HintRecord& hint : *hints->hints) {
      if (!text.IsEmpty()) text.Append(L", ");
      text.Append(hint.text.c_str());
    }
    ShowHint(text);
    return true;
  }
  // The pointer left the graph: no point is under it any more. Others may want to know too.
  if (dynamic_cast<MGraph1::MouseLeaveMsg*>(message)) {
    ShowHint(MVN::String());
    return false;
  }
  if (auto* end = dynamic_cast<MGraph1::MessageQueenTrackEnd*>(message)) {
    // The side's number doubles as the number of the limit to set. Ids outside 1 to 4 are left to
    // other receivers.
    const int side = end->queenId;
    if (!doc || side < ClassifierBoxSides::kMinDuration || side > ClassifierBoxSides::kMaxHeight) return false;
    return doc->SetClassifierLimit(side, end->points[2].x, end->points[2].y);
  }
  // No limit changes here; the views are only brought up to date after the drag.
  if (dynamic_cast<MGraph1::MessageQueenControllerTrackEnd*>(message)) {
    if (!doc) return false;
    doc->RefreshViews();
    return true;
  }
  if (!doc || !graph_) return false;
  // A reference into the document's settings, so GetDomain and GetRange below write the new
  // interval straight into them.
  ClassifierSettings& box = doc->Settings().classifier;
  if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnDomainChanged*>(message)) {
    graph_->GetDomain(box.plotXMin, box.plotXMax);
    return true;
  }
  if (dynamic_cast<MGraph1::MsgGraph2DDrawerOnRangeChanged*>(message)) {
    graph_->GetRange(box.plotYMin, box.plotYMax);
    return true;
  }
  return false;
}

void ClassifierPlot::ShowHint(const MVN::String& text) {
  // The same hint can arrive again while the pointer moves over one point; equal text costs no
  // repaint.
  if (text == hintText_) return;
  hintText_ = text;
  if (GetHandle()) Invalidate(true);
}

void ClassifierPlot::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
  dc.FillRect(rect, OWL::TBrush(OWL::TColor(0xFFFFFF)));
  const OWL::TGadgetWindowFont font(kHintFontPoints);
  dc.SelectObject(font);
  dc.TextOut(2, 2, hintText_.c_str());
  dc.RestoreFont();
}

void ClassifierPlot::EvPaint() {
  if (firstPaint_) {
    firstPaint_ = false;
    // New settings: fit the plot to the data once, whatever the drawer shows.
    const ClassifierSettings* box = Document() ? &Document()->Settings().classifier : nullptr;
    // All four bounds at -1 and 1 mark settings whose plot was never fitted. The forced fit
    // replaces them, and the scale messages then store the new intervals.
    if (box && box->plotXMin == -1.0 && box->plotXMax == 1.0 && box->plotYMin == -1.0 && box->plotYMax == 1.0)
      FitAxes(true);
  }
  // Made before the width is checked: beginning the paint validates the window, and without that
  // Windows would keep sending WM_PAINT.
  OWL::TPaintDC paint(GetHandle());
  OWL::TRect client = GetClientRect();
  if (client.Width() <= 0) return;
  OWL::TMemoryDC memory(paint.GetHDC());
  // The strip is drawn in memory and copied in one go, so the white fill never shows without its
  // text. The bitmap's height also cuts off the fill, which is given the whole client area.
  OWL::TBitmap strip(paint.GetHDC(), client.Width(), kHintHeight);
  memory.SelectObject(strip);
  Paint(memory, true, client);
  paint.BitBlt(0, 0, client.Width(), kHintHeight, memory, 0, 0, SRCCOPY);
  // GDI cannot delete a bitmap that is selected into a DC, and strip is destroyed before memory.
  memory.RestoreBitmap();
}

// The graph gets what is left below the strip: 280 pixels of a height of 300, and none when the
// window is lower than the strip.
void ClassifierPlot::EvSize(UINT sizeType, const OWL::TSize& size) {
  TWindow::EvSize(sizeType, size);
  if (graph_ && graph_->GetHandle())
    graph_->MoveWindow(0, kHintHeight, std::max<LONG>(0, size.cx), std::max<LONG>(0, size.cy - kHintHeight), true);
}

void ClassifierPlot::DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect) {
  if (!graph_) return;
  MGraph1::Graph2DDrawer drawer(MGraph1::Graph2DDrawer::kStandAloneControls);
  PrepareDrawer(drawer, dc, attributeDc, rect);
  // Measurements come from the attribute DC when there is one, otherwise from the DC drawn on.
  HDC device = attributeDc ? attributeDc->GetHDC() : dc.GetHDC();
  DrawnElsewhere points(Document());
  MGraph1::XYCPlotter scatter;
  scatter.SetColour(kScatterColour);
  scatter.SetData(&points, 0, false);
  drawer.AddLayer(&scatter, false);
  // The printed box stands where the user sees it, even during a drag.
  ClassifierBoxSides sides(false);
  sides.minDuration.anchor = sides.minDuration.current = sides_->minDuration.current;
  sides.maxDuration.anchor = sides.maxDuration.current = sides_->maxDuration.current;
  sides.maxHeight.anchor = sides.maxHeight.current = sides_->maxHeight.current;
  sides.minHeight.anchor = sides.minHeight.current = sides_->minHeight.current;
  sides.AddTo(drawer);
  drawer.PrepareQueensForDC(device);
  drawer.PrintTo(dc.GetHDC(), attributeDc ? attributeDc->GetHDC() : nullptr, rect);
  // The points, scatter and sides are declared after the drawer and so are destroyed before it; it
  // has to drop its pointers to them here.
  drawer.ResetQueens();
  drawer.ClearLayers();
  if (Doc* doc = Document()) doc->RefreshViews();
}

}  // namespace Vasora
