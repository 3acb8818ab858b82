/*
 * Passes the host's display preferences and the computed axis fits on to the graph window, and
 * makes a second drawer match that graph for output to another device context. The graph window is
 * the one source of the visible ranges, titles, units and display info that PrepareDrawer copies,
 * so whatever was last applied to it is what the output shows.
 */
#include "views/GraphCore.h"

#include <cfloat>

#include "analysis/document/HostDisplaySettings.h"
#include "hostbinding/framework/FrameworkIds.h"

namespace Vasora {

// The event class fills the upper 16 bits and the refresh event is merged in below; class 0x0012
// gives 0x00120000 before the merge. The caller owns the storage and gets the same pointer back.
ULONG* HostDisplayEventId(ULONG* out) {
  USHORT eventClass = 0;
  *out = (static_cast<ULONG>(*GetHostEventClassId(&eventClass)) << 16) | ZEF::kHostEventTableRefresh;
  return out;
}

GraphCore::GraphCore(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module)
    : TWindow(parent, title, module) {
  Attr.Style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
}

void GraphCore::ApplyHostDisplaySettings() {
  MGraph1::Graph2DDrawer* graph = GetGraphWindow();
  // Without a graph or a document nothing is set, and Refresh is not called either.
  if (!graph || !document_) return;
  HostDisplaySettings preferences;
  preferences.Read(document_->DisplayPreferences());
  MGraph1::GraphDisplayInfo info;
  info.value = 1;
  info.colour = 175;
  info.gridColour = preferences.secondColor;
  info.gridStyle = preferences.value0E;
  info.showGraticule = preferences.setting09 != 0;
  graph->SetDisplayInfo(info);
  Refresh();
}

// Needs an existing graph window. x selects the horizontal or the vertical axis, and a part of the
// fit that is not marked as changed leaves the graph's present values alone.
void GraphCore::ApplyFit(const Views::AxisFit& fit, bool x) {
  MGraph1::Graph2DDrawer& graph = *GetGraphWindow();
  if (fit.rangeChanged) x ? graph.SetXRange(fit.range.low, fit.range.high) : graph.SetYRange(fit.range.low, fit.range.high);
  if (fit.visibleChanged)
    x ? graph.SetDomain(fit.visible.low, fit.visible.high) : graph.SetRange(fit.visible.low, fit.visible.high);
}

void GraphCore::PrepareDrawer(MGraph1::Graph2DDrawer& drawer, OWL::TDC& dc, OWL::TDC* attributeDc,
                              const OWL::TRect& rect) {
  constexpr int kAxisSpacing = 6;
  const MGraph1::Graph2DDrawer& graph = *GetGraphWindow();
  // No limits, as on screen: the drawer's own (-1, 1) would clip the intervals.
  drawer.SetXLimits(-DBL_MAX, DBL_MAX);
  drawer.SetYLimits(-DBL_MAX, DBL_MAX);
  double low = 0, high = 0;
  graph.GetDomain(low, high);
  drawer.SetDomain(low, high);
  graph.GetRange(low, high);
  drawer.SetRange(low, high);
  // An inverted rectangle leaves the drawer with the bounds it already has; one of zero width or
  // height is still laid out.
  if (rect.right >= rect.left && rect.bottom >= rect.top) {
    drawer.bounds = rect;
    drawer.Layout(rect, false);
  }
  // The attribute context, when given, is the one the axes are laid out with, in place of the
  // context drawn to.
  drawer.LayoutAxes(attributeDc ? attributeDc->GetHDC() : dc.GetHDC(), kAxisSpacing, kAxisSpacing);
  drawer.SetXTitle(graph.GetXTitle());
  drawer.SetXAxisOption(graph.GetXAxisOption());
  drawer.SetXUnits(graph.GetXUnits());
  drawer.SetYTitle(graph.GetYTitle());
  drawer.SetYAxisOption(graph.GetYAxisOption());
  drawer.SetYUnits(graph.GetYUnits());
  drawer.SetDisplayInfo(graph.GetDisplayInfo());
}

}  // namespace Vasora
