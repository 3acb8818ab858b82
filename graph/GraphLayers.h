#pragma once
// The layers a 2-D graph draws: the small base of drawers, the display settings, the base
// layer every plotter, annotation and marker derives from, and the base of plotters.
#include <windows.h>

#include "graph/PlotData.h"
#include "platform/owl/Geometry.h"

namespace OWL {
class TWindow;
}

namespace MGraph1 {

// value -> device coordinate: (value + offset) x scale + the plot area's edge.
struct Transform {
  double scale = 1.0;
  double offset = 0.0;
};

class GraphBase {
 public:
  virtual ~GraphBase() = default;
  virtual void Layout(const OWL::TRect& bounds, bool repaint) = 0;
  virtual void OnFirstDraw() {}

  // Invalidates the owning window (with erasing) when it has a handle.
  void Repaint() const;

  bool firstDrawDone = false;
  OWL::TWindow* owningWindow = nullptr;  // null for a drawer without a window
  OWL::TRect bounds{0, 0, 100, 100};
  int updateNesting = 0;
};

struct GraphDisplayInfo {
  virtual ~GraphDisplayInfo() = default;
  int value = 1;             // carried along, never read
  COLORREF colour = 175;     // carried along, never read
  COLORREF gridColour = 0xFFAFAF;
  int gridStyle = 0;         // 0: dotted lines; other: dots at the crossings
  bool showGraticule = true;
};

class GraphDrawer {
 public:
  enum Axis { kX, kZ, kY };

  GraphDrawer() = default;
  // Frees the owned transforms of the first trio (FreeBuffers).
  virtual ~GraphDrawer();
  // Frees the owned transforms of the first trio and clears the three; the second trio is
  // left alone. Running it again frees nothing more.
  void FreeBuffers();

  virtual void SetXExtent(double min, double max);
  virtual void SetZExtent(double min, double max);
  virtual void SetYExtent(double min, double max);
  virtual void OnXTransformChanged() {}
  virtual void OnZTransformChanged() {}
  virtual void OnYTransformChanged() {}
  virtual void OnSecondXTransformChanged() {}
  virtual void OnSecondZTransformChanged() {}
  virtual void OnSecondYTransformChanged() {}
  // The default writes "You forgot the OnDraw handler" centred in area.
  virtual void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip);
  virtual void OnDrawOverlay(HDC dc, HDC attributeDc, const OWL::TRect& area, OWL::TRect& clip);
  virtual void OnXExtentChanged() {}
  virtual void OnZExtentChanged() {}
  virtual void OnYExtentChanged() {}
  virtual void Hook15() {}
  virtual void Hook16() {}
  virtual void Hook17() {}
  virtual void OnSizeChanged() {}

  // Draws this layer and the ones chained behind it: every OnDraw front to back, then every
  // OnDrawOverlay back to front. Each layer's clip starts as a copy of the area, and its
  // overlay sees it as its OnDraw left it; passed only goes down the chain.
  void DrawChain(HDC dc, HDC attributeDc, const OWL::TRect& area, const OWL::TRect& passed);

  // Replace a transform, deleting the old one when it was owned, then notify.
  void SetTransform(Axis axis, Transform* transform, bool own);
  void SetSecondTransform(Axis axis, Transform* transform, bool own);
  const Transform* GetTransform(Axis axis) const { return transforms_[axis].transform; }
  const Transform* GetSecondTransform(Axis axis) const { return secondTransforms_[axis].transform; }
  // The transform, or the identity {1, 0} when none is set.
  Transform XTransform() const { return Or(transforms_[kX].transform); }
  Transform YTransform() const { return Or(transforms_[kY].transform); }
  Transform SecondXTransform() const { return Or(secondTransforms_[kX].transform); }
  Transform SecondYTransform() const { return Or(secondTransforms_[kY].transform); }

  // Stores the plot size, then OnSizeChanged.
  void SetSize(int width, int height);
  const Extent& GetXExtent() const { return extents_[kX]; }
  const Extent& GetZExtent() const { return extents_[kZ]; }
  const Extent& GetYExtent() const { return extents_[kY]; }
  int PlotWidth() const { return plotWidth_; }
  int PlotHeight() const { return plotHeight_; }

  // Copies every layer field of another layer (extents, transforms with their own flags, plot
  // size, visibility, next layer), first freeing what this one owns. The other's own flags
  // must be clear, so no transform gets two owners.
  void CopyLayerFields(const GraphDrawer& other);

  GraphDrawer* next = nullptr;
  bool visible = true;

 protected:
  GraphDrawer(const GraphDrawer&) = delete;
  GraphDrawer& operator=(const GraphDrawer&) = delete;

 private:
  struct Held {
    Transform* transform = nullptr;
    bool own = false;
  };
  static Transform Or(const Transform* transform) { return transform ? *transform : Transform{}; }
  static void Free(Held& held);

  Extent extents_[3];
  Held transforms_[3];
  Held secondTransforms_[3];
  int plotWidth_ = 0;
  int plotHeight_ = 0;
};

class Plotter : public GraphDrawer {
 public:
  ~Plotter() override;
  void OnDraw(HDC dc, HDC attributeDc, OWL::TRect& area, OWL::TRect& clip) override;
  void OnDrawOverlay(HDC dc, HDC attributeDc, const OWL::TRect& area, OWL::TRect& clip) override;

  virtual void SetColour(COLORREF colour) { colour_ = colour; }
  virtual void SetSecondColour(COLORREF colour) { secondColour_ = colour; }
  virtual void SetPenWidth(float width) { penWidth_ = width; }
  virtual int SetPenStyle(int style);
  // Deletes the data owned now unless it is the new one, then takes (data, series, owns).
  virtual void SetData(PlotData* data, int series, bool owns);
  // False for null; otherwise the text "Dummy hint".
  virtual bool GetHint(HintRecord* hint);
  virtual void OnDataChanged() {}
  virtual bool AlwaysRedraw() { return true; }
  virtual bool NeedsRedraw() { return needsRedraw_; }

  void SetNeedsRedraw(bool needs) { needsRedraw_ = needs; }
  PlotData* GetData() const { return data_; }
  bool OwnsData() const { return ownsData_; }
  int Series() const { return series_; }
  COLORREF Colour() const { return colour_; }
  COLORREF SecondColour() const { return secondColour_; }
  float PenWidth() const { return penWidth_; }
  int PenStyle() const { return penStyle_; }

 protected:
  int series_ = 0;
  COLORREF colour_ = 0xFF;
  COLORREF secondColour_ = 0xFFFF;
  float penWidth_ = 1.0f;
  int penStyle_ = PS_SOLID;
  bool needsRedraw_ = true;
  bool ownsData_ = false;
  PlotData* data_ = nullptr;
};

}  // namespace MGraph1
