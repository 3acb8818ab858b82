#pragma once
// GraphCore: the child window of a view that carries one graph of the graph library, the
// base of the Analysis Plot and the Classifier Plot. It holds the document the plot draws
// and hands the graph three of the host's display preferences (the grid's colour, style and
// whether it shows) at set-up and whenever the host's display event reaches the view.
#include "analysis/document/Doc.h"
#include "graph/Graph2DDrawer.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"
#include "views/AxisFit.h"

namespace Vasora {

// The host event the views observe for the display preferences:
// (host event class << 16) | kHostEventTableRefresh.
ULONG* HostDisplayEventId(ULONG* out);

class GraphCore : public OWL::TWindow {
 public:
  GraphCore(OWL::TWindow* parent, const wchar_t* title, OWL::TModule* module);

  // The document the plot draws (not owned; null until the view sets it).
  Doc* Document() const { return document_; }
  void SetDocument(Doc* document) { document_ = document; }

  // Recomputes the plot from the document and redraws it.
  virtual void Refresh() = 0;
  // The plot's graph, or null when it has no graph window.
  virtual MGraph1::Graph2DDrawer* GetGraphWindow() = 0;
  // Called by the view right after it set the document.
  virtual void DocumentSet() {}

  // The graph's display info {1, 175, grid colour, grid style, grid shown} from the host's
  // preferences of the document, then Refresh; nothing without a graph or a document.
  void ApplyHostDisplaySettings();

 protected:
  // A fit of one axis (x or y) applied to the graph's range and visible interval.
  void ApplyFit(const Views::AxisFit& fit, bool x);
  // A stand-alone drawer for drawing the plot into rect of dc: the graph's visible intervals,
  // axis titles, switches, units and display info, laid out for the device (attributeDc
  // when given). The plot then adds its layers and prints.
  void PrepareDrawer(MGraph1::Graph2DDrawer& drawer, OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect);

 private:
  Doc* document_ = nullptr;
};

}  // namespace Vasora
