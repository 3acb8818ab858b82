#pragma once
// Overlay layers: drawn over the cached picture on every paint and consulted on mouse moves,
// for hover hints and for clicks.
#include <cfloat>
#include <string>

#include "graph/GraphLayers.h"

namespace MGraph1 {

class Annotation : public GraphDrawer {
 public:
  // A click in the plot; true when handled.
  virtual bool OnClick(const OWL::TRect& plot, uint32_t keys, OWL::TPoint down, OWL::TPoint up);
  virtual bool OnMouseMove(int x, int y, const OWL::TRect& plot, const OWL::TRect& area);
  virtual bool SetPosition(double x, double y, uint32_t, uint32_t);
  virtual bool GetHintText(std::wstring& text);
  virtual void OnPaintStart() {}
  // Whether the overlay draws reversibly, so that a hover change needs no repaint.
  virtual bool IsReversible() { return false; }
  virtual bool OnClicked(int id, const OWL::TRect& plot, uint32_t keys, OWL::TPoint down, OWL::TPoint up);
};

// Turns clicks into OnClicked with its click id; draws nothing.
class ClickAnnotation : public Annotation {
 public:
  bool OnClick(const OWL::TRect& plot, uint32_t keys, OWL::TPoint down, OWL::TPoint up) override;
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;

  int clickId = 0;
};

// Follows the mouse over a plot-data source and marks the point found there with a cross,
// supplying its hint text.
class BasicAnnotation : public Annotation {
 public:
  static constexpr int kCross = 1;

  ~BasicAnnotation() override;
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  bool OnClick(const OWL::TRect& plot, uint32_t keys, OWL::TPoint down, OWL::TPoint up) override;
  bool OnMouseMove(int x, int y, const OWL::TRect& plot, const OWL::TRect& area) override;
  // Looks the hint up at a data position; the record carries the position's pixels relative
  // to the plot area, so a point source can search around it.
  bool SetPosition(double x, double y, uint32_t, uint32_t) override;
  bool GetHintText(std::wstring& text) override;
  void OnPaintStart() override { markerDrawn_ = false; }
  bool IsReversible() override { return mixMode == R2_NOT; }
  virtual void SetSource(PlotDataBase* source, int series, bool owns);

  bool PositionValid() const { return positionValid_; }
  bool HintValid() const { return hintValid_; }
  double PositionX() const { return x_; }
  double PositionY() const { return y_; }

  int mixMode = R2_COPYPEN;
  int markerSize = 3;  // half length of the strokes, pixels
  int markerKind = kCross;

 private:
  bool LookUp(HintRecord& record);
  void DrawMarker(HDC dc, int px, int py, const OWL::TRect& area) const;

  bool positionValid_ = false;
  double x_ = -DBL_MAX;
  double y_ = -DBL_MAX;
  std::wstring hintText_;
  PlotDataBase* source_ = nullptr;
  int series_ = -1;
  bool ownsSource_ = false;
  bool hintValid_ = false;
  POINT lastMarker_ = {0, 0};
  bool markerDrawn_ = false;
};

}  // namespace MGraph1
