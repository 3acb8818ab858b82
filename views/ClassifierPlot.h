#pragma once
// ClassifierPlot: the graph of the Classifier View. Every detected cycle is one point,
// duration across and height up, in the colour the document gives it; four draggable box
// sides show the limits of a good cycle (minimum and maximum duration, minimum and maximum
// height). Dragging a side hands the new limit to the document, which classifies and
// analyses again; a click on a point makes its cycle's group current; the point under the
// pointer is named in a 20-pixel strip above the graph. The axes show twice the span of the
// points and the box, and the visible intervals the user chose are kept in the settings.
#include <memory>

#include "graph/Annotations.h"
#include "graph/GraphWindows.h"
#include "graph/PlotData.h"
#include "graph/PointPlotters.h"
#include "graph/QueenShapes.h"
#include "views/ClassifierPoints.h"
#include "views/GraphCore.h"

namespace Vasora {

// The four box sides of the classification box, with the numbers their drag messages carry.
struct ClassifierBoxSides {
  enum Number { kMinDuration = 1, kMaxDuration = 2, kMinHeight = 3, kMaxHeight = 4 };

  // Sides with their fill colour, linked to each other; constrained (so that a drag keeps
  // each pair in order) when asked.
  explicit ClassifierBoxSides(bool constrained);

  MGraph1::QueenLineVBoxSide minDuration{kMinDuration};
  MGraph1::QueenLineVBoxSide maxDuration{kMaxDuration};
  MGraph1::QueenLineHBoxSide maxHeight{kMaxHeight};
  MGraph1::QueenLineHBoxSide minHeight{kMinHeight};

  // Hands the sides to a drawer as markers it does not own, and makes room for their labels.
  void AddTo(MGraph1::Graph2DDrawer& drawer);
};

class ClassifierPlot : public GraphCore,
                       public MGraph1::XYCPlotData,
                       public MGraph1::ClickAnnotation,
                       public MessSys::MessageReceiver {
 public:
  static constexpr int kHintHeight = 20;   // the strip above the graph
  static constexpr int kPickRadius = 20;   // pixels around a point that a click selects
  static constexpr COLORREF kBoxFill = 0xDCDCFF;

  ClassifierPlot(OWL::TWindow* parent, OWL::TModule* module);
  ~ClassifierPlot() override;

  void SetupWindow() override;
  void Refresh() override;
  MGraph1::Graph2DDrawer* GetGraphWindow() override { return graph_; }
  MGraph1::Graph2DWindow* GraphWindow() const { return graph_; }
  ClassifierBoxSides& Sides() { return *sides_; }
  // The text in the strip above the graph.
  const MVN::String& HintText() const { return hintText_; }

  // Draws the plot into rect of dc through a drawer, plotter and sides of its own, the sides
  // where they are on screen; attributeDc (may be null) answers for the device.
  void DrawTo(OWL::TDC& dc, OWL::TDC* attributeDc, const OWL::TRect& rect);
  // Fits the axes to the points and the box: the range follows always, the visible interval
  // while it shows the whole range, or always with force.
  void FitAxes(bool force);

  // The points; their hint; a click on one; the graph's messages.
  bool GetSeries(int series, int* count, uint32_t* firstIndex, const float** x, const float** y,
                 const COLORREF** colours, COLORREF* colour, uint32_t* flags) override;
  bool GetHint(int kind, MGraph1::HintRecord* hint) override;
  bool OnClicked(int id, const OWL::TRect& plot, uint32_t keys, OWL::TPoint down, OWL::TPoint up) override;
  bool Receive(MessSys::Message* message) override;

  void Paint(OWL::TDC& dc, bool erase, OWL::TRect& rect) override;

 protected:
  void EvPaint();
  void EvSize(UINT sizeType, const OWL::TSize& size);
  bool EvEraseBkgnd(HDC) { return true; }

 private:
  // Sides not being dragged go to the box limits of the settings.
  void MoveSidesToLimits();
  // Writes text into the strip (repainting it) when it differs from what the strip shows.
  void ShowHint(const MVN::String& text);

  bool firstPaint_ = true;
  MGraph1::XYCPlotter scatter_;
  MGraph1::Graph2DWindow* graph_;  // a child window, deleted with the plot
  MVN::String hintText_;
  Views::FinitePoints points_;  // what the scatter shows and a click picks
  std::unique_ptr<ClassifierBoxSides> sides_;

  DECLARE_RESPONSE_TABLE(ClassifierPlot);
};

}  // namespace Vasora
