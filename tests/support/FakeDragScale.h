#pragma once
// A recording fake of the host's drag-scale control: main, axis and drawing interfaces and
// IOleWindow on one object. It logs every call with its arguments, computes its transform by
// the SDK's rule unless a test scripts one, answers scripted ticks, grid, style, rectangle
// and snapshot, and calls its observers as the contract says. The fake factory makes such
// controls and counts its calls.
#include <oleidl.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/zef/include/ZefDragScale.h"

namespace DragScaleTest {

class FakeDragScale : public ZEF::IDragScale,
                      public ZEF::IDragScaleAxis,
                      public ZEF::IDragScaleDrawing,
                      public IOleWindow {
 public:
  // horizontal: min maps to the strip's left; vertical: max to its top.
  explicit FakeDragScale(bool horizontal, ULONG childId = 0);
  virtual ~FakeDragScale();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override;

  // Main interface.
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
  HRESULT STDMETHODCALLTYPE Draw(HDC dc, HDC attribute, VARIANT_BOOL screen) override;
  HRESULT STDMETHODCALLTYPE AddObserver(ZEF::IDragScaleObserver* observer) override;
  HRESULT STDMETHODCALLTYPE RemoveObserver(ZEF::IDragScaleObserver* observer) override;
  // Axis interface.
  HRESULT STDMETHODCALLTYPE SetRange(const ZEF::DragScaleInterval* range) override;
  HRESULT STDMETHODCALLTYPE SetLimits(double max, double min) override;
  HRESULT STDMETHODCALLTYPE SetMinSpan(double span, double second) override;
  HRESULT STDMETHODCALLTYPE SetLimitsWithFlag(ULONG flag, double max, double min) override;
  HRESULT STDMETHODCALLTYPE GetStyle(ULONG* style) override;
  HRESULT STDMETHODCALLTYPE SetStyle(ULONG style) override;
  HRESULT STDMETHODCALLTYPE GetDragSnapshot(ULONG reserved, ZEF::IDragScale** out) override;
  // Drawing interface.
  HRESULT STDMETHODCALLTYPE GetTickCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE GetTicks(LONG count, ZEF::DragScaleTick* ticks, LONG* filled) override;
  HRESULT STDMETHODCALLTYPE GetRect(RECT* strip) override;
  HRESULT STDMETHODCALLTYPE GetLimits(double* max, double* min) override;
  // IOleWindow.
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  ZEF::IDragScale* Main() { return static_cast<ZEF::IDragScale*>(this); }
  // The calls so far, as "Name(arguments)"; TakeLog clears them.
  std::vector<std::string> TakeLog();
  const std::vector<std::string>& Log() const { return log_; }
  ULONG References() const { return references_; }
  size_t ObserverCount() const { return observers_.size(); }
  // The transform by the SDK's rule for the current rectangle and interval.
  ZEF::DragScaleTransform RuleTransform() const;

  // Scripted answers (the defaults follow the rule and the strip).
  std::optional<ZEF::DragScaleTransform> transform;
  std::optional<std::vector<LONG>> ticks;  // positions; default every kTickSpacing pixels
  std::optional<std::pair<double, double>> grid;  // distance, step
  bool gridAnswers = true;
  ULONG style = 0;
  bool drawing = true;          // answers IDragScaleDrawing
  bool rectAnswers = true;      // GetRect succeeds once a rectangle was set
  std::optional<RECT> rectAnswer;
  ZEF::IDragScale* snapshot = nullptr;  // null: the control itself
  HWND window = nullptr;
  ZEF::DragScaleTransform units{1.0, 0.0};
  ZEF::DragScaleInterval interval{1.0, 0.0};
  std::optional<RECT> rect;
  LONG thickness = 20;
  bool horizontal;
  ULONG childId;

  static constexpr LONG kTickSpacing = 25;  // pixels

 private:
  LONG StripLength() const;
  void Record(const std::string& call);

  ULONG references_ = 1;
  std::vector<std::string> log_;
  std::vector<ZEF::IDragScaleObserver*> observers_;
};

class FakeDragScaleFactory : public ZEF::IDragScaleFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override { return --references_; }  // lives for the program
  // A control with a plain child window of parent as its window (the caller destroys it).
  HRESULT STDMETHODCALLTYPE CreateScaleWindow(HWND parent, LONG a, LONG b, ULONG creationWord, ULONG childId,
                                              ZEF::IDragScale** out) override;
  HRESULT STDMETHODCALLTYPE CreateScale(ZEF::IDragScale** out, LONG a, LONG b, ULONG style) override;

  ULONG References() const { return references_; }
  int queries = 0;
  bool refuse = false;  // make nothing (E_FAIL, a null out)
  std::vector<std::string> calls;  // "CreateScale(a,b,style)"
  FakeDragScale* last = nullptr;   // the last control made (the caller holds its reference)

 private:
  ULONG references_ = 1;
};

// A fake factory served by the host fixture's framework at object 9 of the host object class,
// made on the first call. Call it before the module's first factory look-up, which caches the
// factory for the process.
FakeDragScaleFactory& ServedFakeDragScaleFactory();

}  // namespace DragScaleTest
