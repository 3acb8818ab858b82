#pragma once
// The 2-D drawer: owns a graph's plotters (layers), annotations (overlays), Queen controller,
// axis controls and graticule; keeps the visible x interval (domain) and y interval (range) in
// step with its axes; lays itself out and paints through a cached picture or straight into
// any device context.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "graph/Annotations.h"
#include "graph/GraphGraticule.h"
#include "graph/GraphLayers.h"
#include "graph/GraphMessages.h"
#include "graph/QueenController.h"
#include "hostbinding/framework/ComPtr.h"

namespace MGraph1 {

// What MsgGraph2DDrawerNotifyBeginRedraw points to, on the drawer's stack during the send.
struct RedrawInfo {
  int width = 0;
  int height = 0;
  OWL::TRect plot;
  double domainMin = 0.0, domainMax = 0.0, rangeMin = 0.0, rangeMax = 0.0;
};

// Holds an axis drag lock (the count goes down when the guard goes).
class DragLock {
 public:
  explicit DragLock(int* count) : count_(count) { ++*count_; }
  DragLock(DragLock&& other) noexcept : count_(std::exchange(other.count_, nullptr)) {}
  DragLock& operator=(DragLock&& other) noexcept {
    Release();
    count_ = std::exchange(other.count_, nullptr);
    return *this;
  }
  ~DragLock() { Release(); }
  void Release() {
    if (count_) --*std::exchange(count_, nullptr);
  }

 private:
  int* count_;
};

class Graph2DDrawer : public GraphBase, public MessSys::MessageReceiver {
 public:
  // Creation values of the axis controls: a drawer inside a graph window, or stand-alone.
  static constexpr LONG kWindowBoundControls = 0;
  static constexpr LONG kStandAloneControls = -1;
  static constexpr ULONG kXAxisStyle = 0x43;
  static constexpr ULONG kYAxisStyle = 0x40;
  static constexpr ULONG kStyleDrawnInside = 0x8000;
  static constexpr ULONG kStyleBit200 = 0x200;
  static constexpr int kDefaultMargin = 60;  // pixels

  explicit Graph2DDrawer(LONG controlValue = kWindowBoundControls);
  ~Graph2DDrawer() override;
  Graph2DDrawer(const Graph2DDrawer&) = delete;
  Graph2DDrawer& operator=(const Graph2DDrawer&) = delete;

  // --- layout and painting
  void Layout(const OWL::TRect& bounds, bool repaint) override;
  void OnFirstDraw() override {}
  virtual void Paint(HDC dc, bool erase, const OWL::TRect& rect);
  virtual void PrintTo(HDC dc, HDC attributeDc, const OWL::TRect& rect);
  virtual void DrawLayers(HDC dc, HDC attributeDc, const OWL::TRect& plot, const OWL::TRect& area);
  virtual void DrawOverlays(HDC dc, HDC attributeDc, const OWL::TRect& plot, const OWL::TRect& area);
  virtual void DrawAll(HDC dc, HDC attributeDc, bool erase, const OWL::TRect& rect);
  virtual void SetDisplayInfo(const GraphDisplayInfo& info);
  virtual GraphDisplayInfo GetDisplayInfo() const { return displayInfo_; }
  virtual void Invalidate();
  // The margins from the axis controls' thickness, then Layout.
  void LayoutAxes(HDC dc, int ySpacing, int xSpacing);
  virtual void GetPlotRect(OWL::TRect& out, const OWL::TRect& r) const;
  virtual void GetAreaRect(OWL::TRect& out, const OWL::TRect& r) const { out = r; }
  OWL::TRect PlotRect(const OWL::TRect& r) const {
    OWL::TRect plot;
    GetPlotRect(plot, r);
    return plot;
  }
  virtual void PrepareQueensForDC(HDC dc);
  // Room for marker labels, taken from the plot rectangle's right (x) and top (y).
  void AddLabelRoomX(int pixels) { labelRoomX_ += pixels; }
  void AddLabelRoomY(int pixels) { labelRoomY_ += pixels; }
  int LabelRoomX() const { return labelRoomX_; }
  int LabelRoomY() const { return labelRoomY_; }
  int LeftMargin() const { return leftMargin_; }
  int BottomMargin() const { return bottomMargin_; }
  void SetMargins(int left, int bottom) {
    leftMargin_ = left;
    bottomMargin_ = bottom;
  }
  bool CacheDirty() const { return cacheDirty_; }

  // --- domain and range
  virtual void SetDomain(double min, double max);
  virtual void SetRange(double min, double max);
  virtual void GetDomain(double& min, double& max) const;
  virtual void GetRange(double& min, double& max) const;
  // Commit a new interval: every layer, overlay, the controller and its Queens get it, the
  // plotters are marked for redrawing, the window is invalidated and the scale message sent.
  void OnDomainChanged(double min, double max);
  void OnRangeChanged(double min, double max);
  virtual void OnDomainHook() {}
  virtual void OnRangeHook() {}

  // --- transforms shared by every layer
  virtual void SetXTransform(const Transform& t);
  virtual void SetYTransform(const Transform& t);
  virtual void SetXUnitTransform(const Transform& t);
  virtual void SetYUnitTransform(const Transform& t);
  const Transform& XTransform() const { return *xTransform_; }
  const Transform& YTransform() const { return *yTransform_; }

  // --- layers and overlays
  virtual bool AddLayer(GraphDrawer* layer, bool owned);
  virtual bool RemoveLayer(GraphDrawer* layer);
  virtual bool ClearLayers();
  virtual int GetLayerCount() const { return static_cast<int>(layers_.size()); }
  virtual GraphDrawer* GetLayer(int index);
  virtual const GraphDrawer* GetLayer(int index) const;
  virtual bool AddOverlay(GraphDrawer* overlay, bool owned);
  virtual bool RemoveOverlay(GraphDrawer* overlay);
  virtual bool ClearOverlays();
  virtual int GetOverlayCount() const { return static_cast<int>(overlays_.size()); }
  virtual GraphDrawer* GetOverlay(int index);
  virtual const GraphDrawer* GetOverlay(int index) const;

  // --- Queens
  virtual bool AddQueen(Queen* queen, bool owned);
  virtual bool RemoveQueen(Queen* queen);
  // A new, empty controller (receivers of the old one are not carried over).
  virtual bool ResetQueens();
  QueenController& Queens() { return *controller_; }
  void SetQueensOn(bool on);
  bool QueensOn() const { return queensOn_; }

  // --- mouse and keys (points in the owning window's client coordinates)
  void OnMouseMove(const OWL::TPoint& point);
  // Offers the mouse to the overlays; true when one reacted.
  virtual bool OnHover(int x, int y);
  virtual void GetHints(int x, int y, HintList& list) { CollectHints(x, y, list); }
  virtual void CollectHints(int x, int y, HintList& list);
  void OnLButtonDown(const OWL::TPoint& point);
  void OnLButtonUp(UINT keys, const OWL::TPoint& point);
  // Offered to the overlays from the last to the first, until one takes it.
  virtual void OnClick(UINT keys, const OWL::TPoint& down, const OWL::TPoint& up);
  virtual void OnMouseLeave();
  virtual void OnChar(UINT character, UINT repeatCount, UINT flags);
  // The owning window lost the mouse capture: a marker drag ends where it was last.
  void OnCaptureLost();
  // Squared pixels within which a press and a release make a click.
  static constexpr int kClickTolerance = 4;

  // --- receivers
  virtual void AddMouseReceiver(MessSys::MessageReceiver* r) { mouseSender_.AddReceiver(r); }
  virtual void RemoveMouseReceiver(MessSys::MessageReceiver* r) { mouseSender_.RemoveReceiver(r); }
  virtual void AddQueenReceiver(MessSys::MessageReceiver* r) { controller_->AddReceiver(r); }
  virtual void RemoveQueenReceiver(MessSys::MessageReceiver* r) { controller_->RemoveReceiver(r); }
  virtual void AddRedrawReceiver(MessSys::MessageReceiver* r) { redrawSender_.AddReceiver(r); }
  virtual void RemoveRedrawReceiver(MessSys::MessageReceiver* r) { redrawSender_.RemoveReceiver(r); }
  virtual void AddScaleReceiver(MessSys::MessageReceiver* r) { scaleSender_.AddReceiver(r); }
  virtual void RemoveScaleReceiver(MessSys::MessageReceiver* r) { scaleSender_.RemoveReceiver(r); }

  // --- axes
  void SetAxisControls(ZEF::IDragScale* x, ZEF::IDragScale* y, bool xNotifies, bool yNotifies);
  // Lets go of the controls and their drag snapshots, the graticule's references included,
  // without applying anything (for an owner whose controls go before the drawer).
  void ReleaseAxisControls();
  // Takes the graticule in place of the one it has (which is destroyed); null keeps the old.
  void SetGraticule(std::unique_ptr<GraphGraticule> graticule);
  GraphGraticule* Graticule() const { return graticule_.get(); }
  void ApplyAxisSettings();
  void SetXUnits(const std::wstring& text);
  void SetYUnits(const std::wstring& text);
  void SetXTitle(const std::wstring& text);
  void SetYTitle(const std::wstring& text);
  void SetXRange(double min, double max);
  void SetYRange(double min, double max);
  void SetXLimits(double min, double max);
  void SetYLimits(double min, double max);
  void SetXAxisMinSpan(double span, double second);
  void SetYAxisMinSpan(double span, double second);
  virtual void SetXMinSpan(double span);
  virtual void SetYMinSpan(double span);
  virtual void SetXAxisOption(bool on);
  virtual void SetYAxisOption(bool on);
  bool GetXAxisOption() const { return xAxis_.option; }
  bool GetYAxisOption() const { return yAxis_.option; }
  void SetXAxisStyleBit();
  void SetYAxisStyleBit();
  virtual void SetXAxisConversion(const Transform& conversion);
  virtual void SetYAxisConversion(const Transform& conversion);
  virtual void GetXRange(double& min, double& max) const;
  virtual void GetYRange(double& min, double& max) const;
  virtual void GetXLimits(double& min, double& max) const;
  virtual void GetYLimits(double& min, double& max) const;
  virtual std::wstring GetXUnits() const { return xAxis_.units; }
  virtual std::wstring GetYUnits() const { return yAxis_.units; }
  virtual std::wstring GetXTitle() const { return xAxis_.title; }
  virtual std::wstring GetYTitle() const { return yAxis_.title; }
  bool AxesDrawnInside() const;
  DragLock BeginXDrag() { return DragLock(&xAxis_.dragLock); }
  DragLock BeginYDrag() { return DragLock(&yAxis_.dragLock); }
  void TakeXDragSnapshot();
  void TakeYDragSnapshot();
  ZEF::IDragScale* XAxisControl() const { return xAxis_.control.get(); }
  ZEF::IDragScale* YAxisControl() const { return yAxis_.control.get(); }

  // The id of the owning window carried in the drawer's messages (0 without one).
  ULONG WindowId() const;

  bool drawOverlays = true;
  bool queenCursors = false;
  bool showGraticule = true;
  bool showAxes = true;
  bool showLayers = true;

 protected:
  struct Entry {
    GraphDrawer* layer;
    bool owned;
  };
  struct Interval {
    double min;
    double max;
  };
  struct MinSpanRecord {
    bool set = false;
    double span = 1.0;
    double second = 0.0;
  };
  // Everything the drawer keeps for one axis.
  struct Axis {
    MVN::COMPtr<ZEF::IDragScale> control;
    bool notifies = false;
    std::wstring units = L"Units";
    std::wstring title;
    Interval range{0.0, 1.0};
    Interval limits{-1.0, 1.0};
    MinSpanRecord minSpanRecord;
    double minSpan = 0.0;
    bool option = false;
    int dragLock = 0;
    MVN::COMPtr<ZEF::IDragScale> snapshot;
  };

  const std::vector<Entry>& Layers() const { return layers_; }
  const std::vector<Entry>& Overlays() const { return overlays_; }

 private:
  void Initialise(LONG controlValue);
  bool AddEntry(std::vector<Entry>& list, GraphDrawer* layer, bool owned);
  static bool RemoveEntry(std::vector<Entry>& list, GraphDrawer* layer);
  static void DeleteOwned(std::vector<Entry>& list);
  // Every layer, overlay and the controller, in that order.
  template <class Operation>
  void ForEachDrawer(Operation operation);
  void GiveTransforms(GraphDrawer& layer);
  void SetInterval(Axis& axis, Interval& stored, double min, double max, void (Graph2DDrawer::*commit)(double, double));
  void SetUnits(Axis& axis, const std::wstring& text);
  void SetTitle(Axis& axis, const std::wstring& text);
  void SetAxisRange(Axis& axis, double min, double max);
  void SetLimits(Axis& axis, double min, double max);
  void SetAxisMinSpan(Axis& axis, double span, double second);
  void SetMinSpan(Axis& axis, double span, bool isX);
  void SetOption(Axis& axis, bool on);
  void SetStyleBit(Axis& axis);
  void SetConversion(Axis& axis, Transform& unitTransform, const Transform& conversion);
  void TakeSnapshot(Axis& axis);
  void DrawAxesInside(HDC dc);
  OWL::TPoint ClampToPlot(const OWL::TPoint& point) const;
  void ChooseCursor(int x, int y, const OWL::TRect& plot);

  bool queensOn_ = true;
  int queenLabelFontSize_ = 8;
  std::unique_ptr<GraphGraticule> graticule_;
  std::unique_ptr<Transform> xTransform_, yTransform_, xUnitTransform_, yUnitTransform_;
  GraphDisplayInfo displayInfo_;
  int leftMargin_ = kDefaultMargin;
  int bottomMargin_ = kDefaultMargin;
  int labelRoomX_ = 0;
  int labelRoomY_ = 0;
  std::vector<Entry> layers_;
  std::vector<Entry> overlays_;
  std::unique_ptr<QueenController> controller_;
  Interval domain_{0.0, 1.0};
  Interval rangeY_{0.0, 1.0};
  Axis xAxis_;
  Axis yAxis_;
  MessSys::MessageSender redrawSender_;
  MessSys::MessageSender mouseSender_;
  MessSys::MessageSender scaleSender_;
  OWL::TPoint downPoint_;
  bool buttonDown_ = false;
  OWL::TPoint lastTrackPoint_;
  std::string typedKeys_;
  HBITMAP cache_ = nullptr;
  bool cacheDirty_ = true;
};

}  // namespace MGraph1
