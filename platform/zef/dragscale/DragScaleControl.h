#pragma once
// The host's drag-scale (axis) control and its factory (ZefDragScale.h). One class serves
// both kinds: a plain control draws into a given DC at its rectangle; a windowed one owns a
// child window of its own class that draws itself and turns presses, drags and double clicks
// into observer calls. The window finds its object through its extra bytes, so a procedure
// chained in front of it (a subclasser) changes nothing. User-interface thread only.
#include <oleidl.h>

#include <string>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/dragscale/DragScaleModel.h"
#include "platform/zef/include/ZefDragScale.h"

namespace ZefStandIn {

using DragScaleControlBase =
    HostObject<ZEF::IDragScale, ZEF::IDragScaleAxis, ZEF::IDragScaleDrawing, IOleWindow, ZEF::IDragScaleWindow>;

class DragScaleControl : public DragScaleControlBase {
 public:
  // Style bits (the creation word and axis ops 32/33).
  static constexpr ULONG kHorizontal = 0x1;
  static constexpr ULONG kDataBefore = 0x2;      // data above a horizontal, left of a vertical strip
  static constexpr ULONG kLabelsInside = 0x200;  // end labels moved inside the strip
  static constexpr ULONG kDrawnInside = 0x8000;  // never reported by this host

  // a < 0 insets the scale by -a pixels at both ends; b is kept.
  DragScaleControl(LONG a, LONG b, ULONG style, ULONG childId);
  ~DragScaleControl() override;

  // Makes the control's window as a child of parent (false when it cannot be made).
  bool CreateWindowIn(HWND parent);
  HWND Window() const { return window_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;

  // IDragScale
  HRESULT STDMETHODCALLTYPE SetUnits(const ZEF::DragScaleTransform* conversion, MVN::IMVNString* text) override;
  HRESULT STDMETHODCALLTYPE GetUnits(ZEF::DragScaleTransform* conversion, MVN::IMVNString** text) override;
  HRESULT STDMETHODCALLTYPE SetVisibleInterval(const ZEF::DragScaleInterval* interval) override;
  HRESULT STDMETHODCALLTYPE GetVisibleInterval(ZEF::DragScaleInterval* interval) override;
  HRESULT STDMETHODCALLTYPE SetRect(const RECT* strip) override;
  HRESULT STDMETHODCALLTYPE GetTransform(ULONG* word, ZEF::DragScaleTransform* transform) override;
  HRESULT STDMETHODCALLTYPE Measure(LONG spacing, HDC dc, ULONG reserved, LONG* thickness) override;
  HRESULT STDMETHODCALLTYPE GetGrid(ULONG* word, double* distance, double* step) override;
  HRESULT STDMETHODCALLTYPE SetTitle(ULONG reserved, MVN::IMVNString* title) override;
  HRESULT STDMETHODCALLTYPE SetOption(VARIANT_BOOL on) override;
  HRESULT STDMETHODCALLTYPE Draw(HDC dc, HDC attributeOrNull, VARIANT_BOOL screen) override;
  HRESULT STDMETHODCALLTYPE AddObserver(ZEF::IDragScaleObserver* observer) override;
  HRESULT STDMETHODCALLTYPE RemoveObserver(ZEF::IDragScaleObserver* observer) override;
  // IDragScaleAxis
  HRESULT STDMETHODCALLTYPE SetRange(const ZEF::DragScaleInterval* range) override;
  HRESULT STDMETHODCALLTYPE SetLimits(double max, double min) override;
  HRESULT STDMETHODCALLTYPE SetMinSpan(double span, double second) override;
  HRESULT STDMETHODCALLTYPE SetLimitsWithFlag(ULONG flag, double max, double min) override;
  HRESULT STDMETHODCALLTYPE GetStyle(ULONG* style) override;
  HRESULT STDMETHODCALLTYPE SetStyle(ULONG style) override;
  HRESULT STDMETHODCALLTYPE GetDragSnapshot(ULONG reserved, ZEF::IDragScale** out) override;
  // IDragScaleDrawing
  HRESULT STDMETHODCALLTYPE GetTickCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE GetTicks(LONG count, ZEF::DragScaleTick* ticks, LONG* filled) override;
  HRESULT STDMETHODCALLTYPE GetRect(RECT* strip) override;
  HRESULT STDMETHODCALLTYPE GetLimits(double* max, double* min) override;
  // IOleWindow
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  // IDragScaleWindow
  HRESULT STDMETHODCALLTYPE SetVisibleIntervalChecked(const ZEF::DragScaleInterval* interval,
                                                      VARIANT_BOOL* changed) override;
  HRESULT STDMETHODCALLTYPE Enable(VARIANT_BOOL on) override;
  HRESULT STDMETHODCALLTYPE ShowSecondButton(ULONG reserved, VARIANT_BOOL shown) override;
  HRESULT STDMETHODCALLTYPE CompleteAutoScale() override;
  HRESULT STDMETHODCALLTYPE AutoScale() override;
  HRESULT STDMETHODCALLTYPE SetFullRange(const ZEF::DragScaleInterval* range) override;

  // Lengths at 96 dpi.
  static constexpr int kMajorTickLength = 5;
  static constexpr int kMinorTickLength = 3;
  static constexpr int kLabelGap = 2;             // between ticks, labels and title band
  static constexpr int kHorizontalLabelRoom = 8;  // added to the widest label for the spacing
  static constexpr int kFontPoints = 8;
  static constexpr int kSecondButtonSize = 11;

 private:
  struct Layout;  // measured ticks and texts for one device
  class Font;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static const wchar_t* WindowClass();
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);

  bool Horizontal() const { return (style_ & kHorizontal) != 0; }
  long StripLength() const;
  void UpdateGeometry();
  // Stores an interval (normalised) and tells the observers; false when it was ignored.
  bool StoreInterval(const ZEF::DragScaleInterval* proposed, ULONG kind, bool* changed);
  void NotifyScaling(ULONG kind);
  template <class Call>
  void ForEachObserver(Call call);
  bool Fit();  // AutoScale's fit; false when no observer gave a usable range

  Layout Measured(HDC measuring, int dpi) const;
  Layout MeasuredForReports() const;
  void DrawAt(HDC dc, HDC measuring, const RECT& rect);
  std::wstring Label(double value, const TickStep& step) const;
  std::wstring TitleBand() const;

  // Window behaviour.
  double AlongOf(LPARAM point) const;
  bool InSecondButton(LPARAM point) const;
  RECT SecondButtonRect() const;
  void BeginDragAt(LPARAM point);
  void DragTo(LPARAM point);
  void EndDragNow();
  void Repaint() const;

  LONG a_;
  LONG b_;
  ULONG style_;
  ULONG childId_;
  bool windowed_ = false;
  HWND window_ = nullptr;
  DragScaleModel model_;
  RECT rect_ = {};
  bool rectSet_ = false;
  ZEF::DragScaleInterval range_{1.0, 0.0};  // the auto-scale interval (axis op 23)
  double minSpanSecond_ = 0.0;
  ULONG limitsFlag_ = 0;
  std::wstring units_;
  std::wstring title_;
  bool minorTicks_ = false;
  bool enabled_ = true;
  bool secondButton_ = false;
  bool fitPending_ = false;  // an AutoScale notification went out and no fit followed yet
  int reportDpi_ = 96;       // the measuring device of the last drawing
  std::vector<ZEF::IDragScaleObserver*> observers_;

  DragKind dragKind_ = DragKind::None;
  double dragStartPixel_ = 0.0;
  ScaleInterval dragStart_;
};

// The factory the framework serves as GUID_HostObjectClass number 9.
class DragScaleFactory : public HostObject<ZEF::IDragScaleFactory> {
 public:
  HRESULT STDMETHODCALLTYPE CreateScaleWindow(HWND parent, LONG a, LONG b, ULONG creationWord, ULONG childId,
                                              ZEF::IDragScale** out) override;
  HRESULT STDMETHODCALLTYPE CreateScale(ZEF::IDragScale** out, LONG a, LONG b, ULONG style) override;
};

}  // namespace ZefStandIn
