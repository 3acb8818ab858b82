#pragma once
// The host's drag-scale (axis) control: its factory, the control's main, axis and drawing
// interfaces, and the observer a module registers with a control.
//
// The contract that every control (the host's, and the test fakes) keeps:
// - An interval crosses these interfaces only as a DragScaleInterval, maximum first.
// - Transform rule: pixel = (v + offset) x scale, measured from the strip's left edge (a
//   horizontal control) or top edge (a vertical one). A horizontal control maps min to 0 and
//   max to the strip's width; a vertical one maps max to 0 and min to its height (its scale is
//   negative, larger values sit higher).
// - Transforms are finite and non-zero, also for an empty rectangle and for a zero or inverted
//   span; limits of +-DBL_MAX never overflow the control's arithmetic.
// - SetVisibleInterval stores the interval and then calls ScalingChanged of every registered
//   observer before it returns, also when the interval did not change; GetVisibleInterval
//   inside that call already answers the new interval. A call with non-finite ends may be
//   ignored altogether.
// - Draw accepts a null attribute DC.
// - The drag snapshot (IDragScaleAxis::GetDragSnapshot) answers IDragScaleDrawing and main op 12.
// - Observers are held without a reference; they unregister before they go, and no observer
//   call arrives after RemoveObserver returns.
// - The factory lives for the whole process: the module keeps it without a reference.
// - A control's window may be destroyed before the control's last release; the control then
//   keeps working without a window.
// - Texts coming back (GetUnits) are IMVNString with one reference, unlike the BSTR rule of
//   ZefSlots.h: the drawer keeps them as MVN::String.
#include <cstddef>

#include "platform/zef/include/ZefSlots.h"

namespace ZEF {

struct DragScaleInterval {
  double max;
  double min;
};
// A transform or a unit conversion: {scale, offset}.
struct DragScaleTransform {
  double scale;
  double offset;
};
// One tick: its position in pixels from the strip's start.
struct DragScaleTick {
  LONG position;
  LONG reserved;
};

static_assert(sizeof(DragScaleInterval) == 16 && offsetof(DragScaleInterval, min) == 8, "interval layout");
static_assert(sizeof(DragScaleTransform) == 16 && offsetof(DragScaleTransform, offset) == 8, "transform layout");
static_assert(sizeof(DragScaleTick) == 8 && offsetof(DragScaleTick, reserved) == 4, "tick layout");

struct IDragScaleObserver;

// The control's main interface. Child ids name a windowed control in its observer calls.
struct IDragScale : IUnknown {
  // 3: null arguments keep what the control has.
  virtual HRESULT STDMETHODCALLTYPE SetUnits(const DragScaleTransform* conversionOrNull, IMVNString* textOrNull) = 0;
  // 4: the text comes with one reference (null textOrNull: not asked).
  virtual HRESULT STDMETHODCALLTYPE GetUnits(DragScaleTransform* conversion, IMVNString** textOrNull) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetVisibleInterval(const DragScaleInterval* interval) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE GetVisibleInterval(DragScaleInterval* interval) = 0;        // 6
  ZEF_RESERVED_SLOT(7)
  // 8: the strip, in the client coordinates of the control's parent (a windowed control
  // moves its window there).
  virtual HRESULT STDMETHODCALLTYPE SetRect(const RECT* strip) = 0;
  // 9: the transform of the contract above; word receives a value the module does not use.
  virtual HRESULT STDMETHODCALLTYPE GetTransform(ULONG* word, DragScaleTransform* transform) = 0;
  ZEF_RESERVED_SLOT(10)
  // 11: the strip's thickness (height of a horizontal control, width of a vertical one).
  virtual HRESULT STDMETHODCALLTYPE Measure(LONG spacing, HDC dc, ULONG reserved, LONG* thickness) = 0;
  // 12: distance of the farthest grid line from the strip's start, in pixels, and the step
  // between lines (negative).
  virtual HRESULT STDMETHODCALLTYPE GetGrid(ULONG* word, double* distance, double* step) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetTitle(ULONG reserved, IMVNString* title) = 0;  // 13
  virtual HRESULT STDMETHODCALLTYPE SetOption(VARIANT_BOOL on) = 0;                    // 14
  ZEF_RESERVED_SLOTS(15, 19)
  // 19: draws the scale at its rectangle.
  virtual HRESULT STDMETHODCALLTYPE Draw(HDC dc, HDC attributeOrNull, VARIANT_BOOL screen) = 0;
  ZEF_RESERVED_SLOTS(20, 25)
  virtual HRESULT STDMETHODCALLTYPE AddObserver(IDragScaleObserver* observer) = 0;     // 25
  virtual HRESULT STDMETHODCALLTYPE RemoveObserver(IDragScaleObserver* observer) = 0;  // 26
};

// The axis interface (QueryInterface of the main one).
struct IDragScaleAxis : IUnknown {
  ZEF_RESERVED_SLOTS(3, 23)
  // 23: the auto-scale interval.
  virtual HRESULT STDMETHODCALLTYPE SetRange(const DragScaleInterval* range) = 0;
  ZEF_RESERVED_SLOTS(24, 27)
  virtual HRESULT STDMETHODCALLTYPE SetLimits(double max, double min) = 0;      // 27
  virtual HRESULT STDMETHODCALLTYPE SetMinSpan(double span, double second) = 0;  // 28
  // 29: the limits of op 27 for the trace panes; the flag is kept and has no effect.
  virtual HRESULT STDMETHODCALLTYPE SetLimitsWithFlag(ULONG flag, double max, double min) = 0;
  ZEF_RESERVED_SLOTS(30, 32)
  // 32: style bits; 0x8000 means the axis is drawn inside the module's drawer.
  virtual HRESULT STDMETHODCALLTYPE GetStyle(ULONG* style) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetStyle(ULONG style) = 0;  // 33
  // 34: an object to use in place of the control while it is dragged, with one reference.
  virtual HRESULT STDMETHODCALLTYPE GetDragSnapshot(ULONG reserved, IDragScale** out) = 0;
};

// The drawing interface (QueryInterface of the main one).
struct IDragScaleDrawing : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetTickCount(LONG* count) = 0;                                // 3
  virtual HRESULT STDMETHODCALLTYPE GetTicks(LONG count, DragScaleTick* ticks, LONG* filled) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetRect(RECT* strip) = 0;                                     // 5
  // 6: the limits of axis op 27; +-DBL_MAX when none are set.
  virtual HRESULT STDMETHODCALLTYPE GetLimits(double* max, double* min) = 0;
  ZEF_RESERVED_SLOTS(7, 19)
  virtual HRESULT STDMETHODCALLTYPE Draw(HDC dc, HDC attributeOrNull, VARIANT_BOOL screen) = 0;  // 19
};

// A windowed control's own operations (QueryInterface of a control made by factory op 7).
struct IDragScaleWindow : IUnknown {
  // 3: op 5, answering whether the interval changed.
  virtual HRESULT STDMETHODCALLTYPE SetVisibleIntervalChecked(const DragScaleInterval* interval,
                                                              VARIANT_BOOL* changed) = 0;
  // 4: a disabled scale shows no labels and takes no drags (enabled at creation).
  virtual HRESULT STDMETHODCALLTYPE Enable(VARIANT_BOOL on) = 0;
  // 5: a small button at the strip's lower (vertical) or right (horizontal) end whose click
  // sends AutoScale as a double click does; hidden at creation.
  virtual HRESULT STDMETHODCALLTYPE ShowSecondButton(ULONG reserved, VARIANT_BOOL shown) = 0;
  // 6: called after an observer handled an AutoScale notification: fits as op 7 does when no
  // fit was done since that notification.
  virtual HRESULT STDMETHODCALLTYPE CompleteAutoScale() = 0;
  // 7: fits the interval to the first usable observer data range (GetDataRange), clamped into
  // the limits, and notifies ScalingChanged; sends no AutoScale notification.
  virtual HRESULT STDMETHODCALLTYPE AutoScale() = 0;
  // 8: the limits within which drags and fits keep the interval.
  virtual HRESULT STDMETHODCALLTYPE SetFullRange(const DragScaleInterval* range) = 0;
};

// Implemented by the module, called by a control on its own thread (the user-interface
// thread). Every answer is S_OK unless a slot says otherwise.
struct IDragScaleObserver : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE BeginDrag(ULONG id, ULONG value) = 0;                                        // 3
  virtual HRESULT STDMETHODCALLTYPE EndDrag(ULONG id, ULONG value) = 0;                                          // 4
  virtual HRESULT STDMETHODCALLTYPE ScalingChanged(ULONG id, ULONG value, const DragScaleTransform* transform) = 0;  // 5
  virtual HRESULT STDMETHODCALLTYPE AutoScale(ULONG id) = 0;                                                     // 6
  // 7: the observer's data range for an axis; the control fills the outputs (NaN, 0) first
  // and treats a failure or a non-finite answer as "no data range". Only the trace panes
  // answer it; the graphs leave the outputs as they are.
  virtual HRESULT STDMETHODCALLTYPE GetDataRange(ULONG axis, DragScaleInterval* range, VARIANT_BOOL* sameScaling) = 0;
};

// The factory (GUID_HostObjectClass, kHostObjectDragScaleFactory).
struct IDragScaleFactory : IUnknown {
  ZEF_RESERVED_SLOTS(3, 7)
  // 7: a windowed control, a child window of parent (its IOleWindow gives the handle).
  virtual HRESULT STDMETHODCALLTYPE CreateScaleWindow(HWND parent, LONG a, LONG b, ULONG creationWord, ULONG childId,
                                                      IDragScale** out) = 0;
  // 8: a control without a window, which draws into a given DC at its rectangle.
  virtual HRESULT STDMETHODCALLTYPE CreateScale(IDragScale** out, LONG a, LONG b, ULONG style) = 0;
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::IDragScale, IID_IDragScale, 0x699e39df, 0xb370, 0x4320, 0x96, 0x20, 0x7b, 0xd6, 0xb0, 0x06, 0xde, 0x04)
MVN_DECLARE_IID(ZEF::IDragScaleAxis, IID_IDragScaleAxis, 0x22de8c34, 0xf817, 0x4a5a, 0x8a, 0x64, 0x1c, 0xed, 0xbe, 0x86, 0xcc, 0x49)
MVN_DECLARE_IID(ZEF::IDragScaleDrawing, IID_IDragScaleDrawing, 0xb23e52ae, 0x4599, 0x40e6, 0x84, 0xc5, 0xa9, 0x8a, 0x8d, 0xa3, 0x7a, 0xa1)
MVN_DECLARE_IID(ZEF::IDragScaleWindow, IID_IDragScaleWindow, 0x5c0e7a41, 0x3b8d, 0x4f62, 0x9e, 0x15, 0x2a, 0x7c, 0xd0, 0x93, 0x4b, 0x6e)
MVN_DECLARE_IID(ZEF::IDragScaleObserver, IID_IDragScaleObserver, 0x1f7db81f, 0x4b30, 0x4e36, 0xa7, 0x76, 0x3f, 0xd4, 0x41, 0xca, 0x57, 0x3d)
MVN_DECLARE_IID(ZEF::IDragScaleFactory, IID_IDragScaleFactory, 0x9d50e1d2, 0xd9bb, 0x4336, 0xb7, 0xa6, 0xd6, 0x59, 0xce, 0xa8, 0x0a, 0x95)
