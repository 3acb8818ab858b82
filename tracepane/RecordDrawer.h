#pragma once
// The record drawer interface and the drawer base: IKymoRecordDrawer,
// one drawing layer of one pane strip, reached only through this COM-style interface;
// IDrawerDataPane, the data pane's drawer-facing interface; KymoDraw::DrawerBase, the parts
// of the interface that every drawer shares; KymoDraw::DrawPrintableBase; the contrast
// colour, the clip and font scopes and the selector words.
//
// Slot orders, fixed here for the module:
// - IKymoRecordDrawer: 3 SetRecord, 4 SetPaneRect, 5 GetOrder, 6 GetKind, 7 GetChannel,
//   8 GetText, 9 GetChannelObject, 10 OnScaleChanged, 11 Refresh, 12 Draw, 13 OnSamplingStarted,
//   14 OnBlockStarted, 15 OnDataAppended, 16 OnBlockEnded, 17 OnSamplingStopped,
//   18 OnOnlineNotice, 19 GetExtent, 20 GetAxis, 21 DiscardCache, 22 GetIdentity, 23 SetPaneId,
//   24 ApplySettings, 25 GetUnits, 26 SetDataPane, 27 ReservedA, 28 ReservedB, 29 Clone; the
//   deleting destructor that SimpleUnknownImp1 adds comes after them.
// - IDrawerDataPane: 3 GetPrintContext, 4 GetPixelsPerMillimetreX, 5 GetPixelsPerMillimetreY,
//   6 GetPrintScale, 7 GetNoLayers, 8 SetLayerArea, 9 SetLayerAlpha, 10 GetDrawArea,
//   11 InvalidateArea, 12 IsIdle, 13 IsIdleForDrawing, 14 GetBackgroundColour,
//   15 GetContrastColour.
// Both are module-internal (module to module, one compiler): texts cross as MVN::String and
// Draw is a plain member call.
#include <windows.h>

#include "foundation/ComObject.h"
#include "foundation/String.h"
#include "platform/owl/DC.h"
#include "platform/zef/include/Zef.h"

namespace KymoDraw {

struct TimeTickRecord;

// Drawer kind words (GetKind).
constexpr ULONG kKindGrid = 0x80000000;       // removal by kind uses this bit
constexpr ULONG kKindTrace = 0x40000000;      // skipped when the paint flags carry kSkipTraces
constexpr ULONG kKindNeedsDamage = 0x20000000;  // skipped when the damaged rectangle is empty

// The identity words that mean "the identity is the channel pair".
constexpr ULONG kIdentityOfChannel1 = 0x80000000;
constexpr ULONG kIdentityOfChannel2 = 0xC0000000;

struct IDrawerDataPane : IUnknown {
  // 3: the printing device context, null on screen.
  virtual HRESULT STDMETHODCALLTYPE GetPrintContext(HDC* dc) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPixelsPerMillimetreX(double* pixels) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetPixelsPerMillimetreY(double* pixels) = 0;  // 5
  // 6: the print scale (1.0 and 1.0 on screen).
  virtual HRESULT STDMETHODCALLTYPE GetPrintScale(double* x, double* y) = 0;
  // 7: the no-layers option (option bit 23).
  virtual HRESULT STDMETHODCALLTYPE GetNoLayers(VARIANT_BOOL* noLayers) = 0;
  // 8: the translucent area of the layer of a drawer order in a channel pane.
  virtual HRESULT STDMETHODCALLTYPE SetLayerArea(LONG paneIndex, LONG order, const RECT* area) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLayerAlpha(LONG paneIndex, LONG order, LONG alpha) = 0;  // 9
  // 10: index 0 or more: the data area; negative: the data area down to the bottom of the
  // last channel pane more than 12 pixels tall (E_FAIL when none is).
  virtual HRESULT STDMETHODCALLTYPE GetDrawArea(LONG index, RECT* area) = 0;
  virtual HRESULT STDMETHODCALLTYPE InvalidateArea(const RECT* area) = 0;                     // 11
  virtual HRESULT STDMETHODCALLTYPE IsIdle(VARIANT_BOOL* idle) = 0;                           // 12
  virtual HRESULT STDMETHODCALLTYPE IsIdleForDrawing(VARIANT_BOOL* idle) = 0;                 // 13
  virtual HRESULT STDMETHODCALLTYPE GetBackgroundColour(COLORREF* colour) = 0;                // 14
  // 15: ContrastColour(colour, the pane's background).
  virtual HRESULT STDMETHODCALLTYPE GetContrastColour(COLORREF colour, COLORREF* contrast) = 0;
};

struct IKymoRecordDrawer : IUnknown {
  // 3: binds the drawer to a host record (the record map's object, which answers
  // IHostTraceRecord); null keeps the data interface as it was.
  virtual HRESULT STDMETHODCALLTYPE SetRecord(LONG index, IUnknown* record) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetPaneRect(LONG tag, const RECT* rect) = 0;  // 4
  virtual HRESULT STDMETHODCALLTYPE GetOrder(LONG* order) = 0;                     // 5
  virtual HRESULT STDMETHODCALLTYPE GetKind(LONG reserved, ULONG* kind, LONG* leftMargin, LONG* rightMargin) = 0;  // 6
  virtual HRESULT STDMETHODCALLTYPE GetChannel(ZEF::TraceChannel* channel) = 0;   // 7
  virtual HRESULT STDMETHODCALLTYPE GetText(ULONG axis, LONG block, MVN::String* text, SHORT* status) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE GetChannelObject(LONG index, IUnknown** out) = 0;  // 9
  // 10: a scale's transform changed (axis 1 left, 2 right), with that side's control.
  virtual HRESULT STDMETHODCALLTYPE OnScaleChanged(ULONG axis, const ZEF::DragScaleTransform* transform,
                                                   IUnknown* scale) = 0;
  virtual HRESULT STDMETHODCALLTYPE Refresh(ULONG reserved) = 0;  // 11
  // 12: draws [first, end) (pane columns) of the block of the locator at x, clipped to clip
  // (pane-relative y), with the paint flags; ticks and context pass through unchanged.
  virtual HRESULT Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x,
                       const RECT& clip, ULONG flags, TimeTickRecord* ticks,
                       const ZEF::BlockTimeDescription* context) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnSamplingStarted(LONG reserved) = 0;           // 13
  virtual HRESULT STDMETHODCALLTYPE OnBlockStarted(LONG block, SHORT flag) = 0;     // 14
  // 15: first receives the first position to redraw when the answer is S_OK.
  virtual HRESULT STDMETHODCALLTYPE OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG* first) = 0;
  virtual HRESULT STDMETHODCALLTYPE OnBlockEnded(LONG block, LONG reserved) = 0;    // 16
  virtual HRESULT STDMETHODCALLTYPE OnSamplingStopped(SHORT flag) = 0;              // 17
  virtual HRESULT STDMETHODCALLTYPE OnOnlineNotice(LONG a, LONG b) = 0;             // 18
  // 19: the drawer's value extent {max, min} over [first, last] for an axis.
  virtual HRESULT STDMETHODCALLTYPE GetExtent(ULONG flags, ULONG axis, LONGLONG first, LONGLONG last,
                                              ZEF::DragScaleInterval* extent) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAxis(LONG* axis) = 0;                        // 20
  virtual HRESULT STDMETHODCALLTYPE DiscardCache(LONG reserved) = 0;                // 21
  virtual HRESULT STDMETHODCALLTYPE GetIdentity(ZEF::TraceChannel* identity) = 0;   // 22
  virtual HRESULT STDMETHODCALLTYPE SetPaneId(LONG reserved, LONG id) = 0;          // 23
  virtual HRESULT STDMETHODCALLTYPE ApplySettings(IUnknown* settings, LONG reserved, LONG channel) = 0;  // 24
  // 25: GetText, and the conversion pair and range when asked (each may be null).
  virtual HRESULT STDMETHODCALLTYPE GetUnits(ULONG axis, LONG block, MVN::String* text, SHORT* status,
                                             ZEF::DragScaleTransform* conversion, ZEF::DragScaleInterval* range) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetDataPane(IDrawerDataPane* pane) = 0;         // 26
  virtual HRESULT STDMETHODCALLTYPE ReservedA(ULONG, ULONG, ULONG, ULONG, ULONG) = 0;  // 27
  virtual HRESULT STDMETHODCALLTYPE ReservedB(LONG) = 0;                            // 28
  virtual HRESULT STDMETHODCALLTYPE Clone(ULONG flags, IKymoRecordDrawer** out) = 0;  // 29
};

// The selector word a drawer passes to the record's data interface: the base with its low
// byte replaced by the channel selector's.
constexpr ULONG DrawerSelector(ULONG base, ULONG channelSelector) { return (base & ~0xFFu) | channelSelector; }
// The units selector: (base & ~0xFF & ~0x1000) | (selector & ~0x1000) | 0x2000.
constexpr ULONG UnitsSelector(ULONG base, ULONG channelSelector) {
  return (base & ~0xFFu & ~0x1000u) | (channelSelector & ~0x1000u) | 0x2000u;
}

// A drawing colour against a background: unchanged unless the background is black; on black
// each component moves by k = trunc(255 x (765 - 2s) / 255 / 3) (s the sum of the three,
// f held as a float), clamped to 0..255.
COLORREF ContrastColour(COLORREF colour, COLORREF background);

// GetKind's answer: the kind and margins, into the outputs that are given.
HRESULT AnswerKind(ULONG* kind, LONG* leftMargin, LONG* rightMargin, ULONG kindWord, LONG left, LONG right);

// The data pane's vertical print scale (1.0 on screen, and without a pane or a usable answer).
double VerticalPrintScale(IDrawerDataPane* pane);

// The init record of a drawer (the fields a copy keeps), in their stored order.
struct DrawerBaseInit {
  RECT paneRect = {0, 0, 0, 0};
  LONG order = 0;
  ULONG selectorBase = 0x1000;
  LONG paneTag = 0;
  LONG paneId = -2;
  LONG channelIndex = -1;  // below 0: no channel
  ULONG channelSelector = 0;
  ULONG identity1 = kIdentityOfChannel1;
  ULONG identity2 = kIdentityOfChannel2;
  LONG block = -1;
  BYTE newBlock = 0;
  BYTE dataChanged = 0;
};

class DrawerBase : public MVN::SimpleUnknownImp1<IKymoRecordDrawer>, protected DrawerBaseInit {
 public:
  DrawerBase(LONG order, ULONG selectorBase, LONG channelIndex, ULONG channelSelector, ULONG identity1,
             ULONG identity2);
  // A copy of the init part, without interfaces.
  DrawerBase(const DrawerBase& other);
  ~DrawerBase() override;

  HRESULT STDMETHODCALLTYPE SetRecord(LONG index, IUnknown* record) override;
  HRESULT STDMETHODCALLTYPE SetPaneRect(LONG tag, const RECT* rect) override;
  HRESULT STDMETHODCALLTYPE GetOrder(LONG* order) override;
  HRESULT STDMETHODCALLTYPE GetKind(LONG reserved, ULONG* kind, LONG* leftMargin, LONG* rightMargin) override;
  HRESULT STDMETHODCALLTYPE GetChannel(ZEF::TraceChannel* channel) override;
  HRESULT STDMETHODCALLTYPE GetChannelObject(LONG index, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE OnSamplingStarted(LONG reserved) override;
  HRESULT STDMETHODCALLTYPE OnBlockStarted(LONG block, SHORT flag) override;
  HRESULT STDMETHODCALLTYPE OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG* first) override;
  HRESULT STDMETHODCALLTYPE OnBlockEnded(LONG block, LONG reserved) override;
  HRESULT STDMETHODCALLTYPE OnSamplingStopped(SHORT flag) override;
  HRESULT STDMETHODCALLTYPE OnOnlineNotice(LONG a, LONG b) override;
  HRESULT STDMETHODCALLTYPE GetAxis(LONG* axis) override;
  HRESULT STDMETHODCALLTYPE DiscardCache(LONG reserved) override;
  HRESULT STDMETHODCALLTYPE GetIdentity(ZEF::TraceChannel* identity) override;
  HRESULT STDMETHODCALLTYPE SetPaneId(LONG reserved, LONG id) override;
  HRESULT STDMETHODCALLTYPE ApplySettings(IUnknown* settings, LONG reserved, LONG channel) override;
  HRESULT STDMETHODCALLTYPE GetUnits(ULONG axis, LONG block, MVN::String* text, SHORT* status,
                                     ZEF::DragScaleTransform* conversion, ZEF::DragScaleInterval* range) override;
  HRESULT STDMETHODCALLTYPE SetDataPane(IDrawerDataPane* pane) override;
  HRESULT STDMETHODCALLTYPE ReservedA(ULONG, ULONG, ULONG, ULONG, ULONG) override;
  HRESULT STDMETHODCALLTYPE ReservedB(LONG) override;
  HRESULT STDMETHODCALLTYPE Clone(ULONG flags, IKymoRecordDrawer** out) override;

  // The selector word of this drawer.
  ULONG Selector() const { return DrawerSelector(selectorBase, channelSelector); }
  IUnknown* Record() const { return record_; }
  ZEF::IHostTraceData* Data() const { return data_; }
  IDrawerDataPane* DataPane() const { return dataPane_; }
  LONG CurrentBlock() const { return block; }
  bool DataChanged() const { return dataChanged != 0; }
  bool NewBlock() const { return newBlock != 0; }
  LONG PaneId() const { return paneId; }
  const RECT& PaneRect() const { return paneRect; }

 private:
  IUnknown* record_ = nullptr;             // counted
  ZEF::IHostTraceData* data_ = nullptr;    // counted
  IDrawerDataPane* dataPane_ = nullptr;    // not counted
};

// The printing flag of KymoDraw::IDrawPrintable: one printing context, null when not printing.
class IDrawPrintable {
 public:
  virtual HRESULT BeginPrint(HDC context) = 0;
  virtual HRESULT EndPrint() = 0;
  // -1 into *printing (when given) while a context is set, else 0; S_OK while printing,
  // S_FALSE otherwise.
  virtual HRESULT IsPrinting(SHORT* printing) = 0;

 protected:
  ~IDrawPrintable() = default;
};

class DrawPrintableBase : public IDrawPrintable {
 public:
  HRESULT BeginPrint(HDC context) override;
  HRESULT EndPrint() override;
  HRESULT IsPrinting(SHORT* printing) override;
  HDC PrintContext() const { return context_; }

 protected:
  ~DrawPrintableBase() = default;

 private:
  HDC context_ = nullptr;
};

// Intersects a device context's clip; at its end restores the saved context (when it saved
// one) or clears the clip region, only when it became active.
class ClipScope {
 public:
  ClipScope(HDC dc, bool saveFirst) : dc_(dc), saveFirst_(saveFirst) {}
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;
  ~ClipScope() { End(); }
  void Intersect(const RECT& rect);
  void End();

 private:
  HDC dc_;
  bool saveFirst_;
  bool active_ = false;
  int saved_ = 0;
};

// Selects a font into a device context; at its end puts the previous object back.
class FontScope {
 public:
  FontScope(HDC dc, HFONT font) : dc_(dc), previous_(font ? ::SelectObject(dc, font) : nullptr) {}
  FontScope(const FontScope&) = delete;
  FontScope& operator=(const FontScope&) = delete;
  ~FontScope() {
    if (previous_) ::SelectObject(dc_, previous_);
  }

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

}  // namespace KymoDraw

MVN_DECLARE_IID(KymoDraw::IKymoRecordDrawer, IID_IKymoRecordDrawer, 0x2f6a9d31, 0x8c4e, 0x4b57, 0xa1, 0x93, 0x6e, 0x0c, 0x5d, 0x28, 0xb7, 0x14)
MVN_DECLARE_IID(KymoDraw::IDrawerDataPane, IID_IDrawerDataPane, 0x7c1e4b82, 0x39d5, 0x4f0a, 0x8b, 0x26, 0x14, 0xd9, 0x7f, 0x53, 0x0e, 0xa6)
