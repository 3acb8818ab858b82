#pragma once
// AnalysisPlot: the graph of the Analysis View. It shows the current cycle group: the
// averaged cycle (series 0, black, drawn last so it lies on top), the group's cycles
// (series 1 to n, light green when used in the average, light red when not), the labelled
// marks of the measured events and the points of the fitted Tau curve. The plot is the
// graph's data source in all three roles and asks the document for every number; it fits
// the axes to the detector's waveform extents and keeps the visible intervals the user
// chose in the settings, so that they survive closing the view and saving the document.
// The event labels it hands the graph are its own copies (the event role's vector).
#include "graph/GraphWindows.h"
#include "graph/PlotData.h"
#include "views/GraphCore.h"

namespace Vasora {

class AnalysisPlot : public GraphCore,
                     public MGraph1::YCPlotDataEx,
                     public MGraph1::XYCPlotData,
                     public MGraph1::EventPlotData,
                     public MessSys::MessageReceiver {
 public:
  AnalysisPlot(OWL::TWindow* parent, OWL::TModule* module);
  ~AnalysisPlot() override;

  void SetupWindow() override;
  void Refresh() override;
  MGraph1::Graph2DDrawer* GetGraphWindow() override { return graph_; }
  MGraph1::Graph2DWindow* GraphWindow() const { return graph_; }

  // The n + 3 layers for n cycles to average, on the plot's drawer or another: the
  // waveforms of series n down to 0, the event marks, the Tau points. Nothing happens when
  // the drawer holds n + 3 layers already.
  void BuildLayers(MGraph1::Graph2DDrawer* drawer, int cyclesToAverage);
  // Draws the plot into rect of dc through a drawer of its own (the window is untouched);
  // attributeDc (may be null) answers for the device.
  void DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect);

  // The data roles.
  bool GetSeriesEx(int series, int* count, double* x0, double* step, const float** values, const COLORREF** colours,
                   COLORREF* colour, uint32_t* flags) override;
  bool GetSeries(int series, int* count, uint32_t* firstIndex, const float** x, const float** y,
                 const COLORREF** colours, COLORREF* colour, uint32_t* flags) override;
  using MGraph1::YCPlotDataEx::GetSeries;
  bool GetEvents(double xMin, double xMax, int series, int* count, const MGraph1::EventLabel** labels) override;
  // The drawer's visible intervals, stored into the settings as the drawer reports them.
  bool Receive(MessSys::Message* message) override;

 protected:
  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC) { return true; }

 private:
  // The cycles to average of the document's settings (1 without a document).
  int CyclesToAverage() const;
  // The y axis's title and units from the analysed channel, the ranges from the detector's
  // waveform extents.
  void FitAxes();

  MGraph1::Graph2DWindow* graph_;  // a child window, deleted with the plot

  DECLARE_RESPONSE_TABLE(AnalysisPlot);
};

}  // namespace Vasora
