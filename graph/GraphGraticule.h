#pragma once
// The grid behind a 2-D graph's plotters, at the ticks the host's axis controls report.
#include <vector>

#include "graph/GraphLayers.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/ZefDragScale.h"

namespace MGraph1 {

class GraphGraticule {
 public:
  // Most grid lines of the fallback grid per axis.
  static constexpr double kMaxFallbackLines = 10000.0;

  GraphGraticule() = default;
  GraphGraticule(const GraphDisplayInfo& settings, ZEF::IDragScale* xAxis, ZEF::IDragScale* yAxis);
  virtual ~GraphGraticule() = default;

  // Draws into dc; the attribute dc is not used, clip may be null.
  virtual void Draw(HDC dc, HDC attributeDc, const OWL::TRect* clip);

  // Takes a reference to each (null allowed), releasing the previous ones.
  void SetAxes(ZEF::IDragScale* xAxis, ZEF::IDragScale* yAxis);
  void SetDisplayInfo(const GraphDisplayInfo& settings);
  const GraphDisplayInfo& DisplayInfo() const { return settings_; }

  OWL::TRect plot;  // in device coordinates of the drawing; written before each drawing

 private:
  bool ClippedAway(const OWL::TRect* clip) const;
  void DrawTicks(HDC dc, const OWL::TRect* clip, const std::vector<ZEF::DragScaleTick>& xTicks,
                 const std::vector<ZEF::DragScaleTick>& yTicks);
  void DrawFallback(HDC dc, const OWL::TRect* clip);
  // Dotted lines at the positions (style 0), or dots at their crossings.
  void DrawGrid(HDC dc, const std::vector<int>& xs, const std::vector<int>& ys) const;

  MVN::COMPtr<ZEF::IDragScale> xAxis_;
  MVN::COMPtr<ZEF::IDragScale> yAxis_;
  GraphDisplayInfo settings_;
};

}  // namespace MGraph1
