#pragma once
// The trace drawers: PolyLineTraceDrawer draws one channel's waveform from what the host
// record's point enumerator hands out (segments already in pixels), in PolyPolyline batches of
// 256 points; IgnoreUnitsPolyLineTraceDrawer is the same drawer with a class of its own;
// NullTraceDrawer walks the enumerator as the trace would and draws nothing. The enumerator is
// kept across draws only of the block being recorded, whose next strip continues it. Without a
// colour a drawer takes its channel's palette colour.
//
// A fill that consumed no column ends the batches, so that a host answering points without
// progress cannot hold a paint; the host's enumerator always consumes. On the continuing path
// a strip that starts one column before the enumerator is drawn from x0 + 1; on the fresh path
// x0 moves by the block locator's negative offset before the offset is set to 0.
#include <optional>

#include "platform/owl/Color.h"
#include "tracepane/ChildPane.h"
#include "tracepane/RecordDrawer.h"

namespace KymoDraw {

constexpr LONG kTraceOrder = 0x201;
constexpr LONG kPointsPerBatch = 256;
constexpr ULONG kTraceSettingsSkipped = 4;  // a selector low byte whose settings are not taken

// A channel's colour in the module's palette.
COLORREF PaletteColour(LONG channel);

class PolyLineTraceDrawer : public DrawerBase {
 public:
  // colour: none takes the palette colour of the channel.
  PolyLineTraceDrawer(std::optional<OWL::TColor> colour, LONG axis, ULONG style, LONG order, LONG channel,
                      ULONG selector, ULONG identity1, ULONG identity2);
  ~PolyLineTraceDrawer() override;

  // The base's binding, then the record's point source (may be none).
  HRESULT STDMETHODCALLTYPE SetRecord(LONG index, IUnknown* record) override;
  HRESULT STDMETHODCALLTYPE GetKind(LONG reserved, ULONG* kind, LONG* leftMargin, LONG* rightMargin) override;
  HRESULT STDMETHODCALLTYPE GetText(ULONG axis, LONG block, MVN::String* text, SHORT* status) override;
  HRESULT STDMETHODCALLTYPE OnScaleChanged(ULONG axis, const ZEF::DragScaleTransform* transform,
                                           IUnknown* scale) override;
  HRESULT STDMETHODCALLTYPE Refresh(ULONG reserved) override;
  HRESULT Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x, const RECT& clip,
               ULONG flags, TimeTickRecord* ticks, const ZEF::BlockTimeDescription* context) override;
  // The first position to redraw: the record length + the enumerator's position.
  HRESULT STDMETHODCALLTYPE OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG* first) override;
  HRESULT STDMETHODCALLTYPE OnBlockEnded(LONG block, LONG reserved) override;
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG flags, ULONG axis, LONGLONG first, LONGLONG last,
                                      ZEF::DragScaleInterval* extent) override;
  HRESULT STDMETHODCALLTYPE GetAxis(LONG* axis) override;
  HRESULT STDMETHODCALLTYPE DiscardCache(LONG reserved) override;
  HRESULT STDMETHODCALLTYPE ApplySettings(IUnknown* settings, LONG reserved, LONG channel) override;
  HRESULT STDMETHODCALLTYPE GetUnits(ULONG axis, LONG block, MVN::String* text, SHORT* status,
                                     ZEF::DragScaleTransform* conversion, ZEF::DragScaleInterval* range) override;

  // Own operations, in slot order.
  virtual void BeforeTrace(OWL::TDC& dc, const ZEF::RecordOffset& locator);
  virtual void AfterTrace(OWL::TDC& dc);
  // The point-source path's move of the locator (delta preset to 0).
  virtual void AdjustStart(const ZEF::RecordOffset& locator, LONGLONG* delta);
  virtual void DrawTrace(OWL::TDC& dc, LONGLONG columns, int x, LONGLONG pointCount, LONG blockFlag);
  virtual COLORREF TraceColour(COLORREF* out, ULONG word, COLORREF colour);

  COLORREF Colour() const { return colour_; }
  bool HoldsEnumerator() const { return enumerator_ != nullptr; }

 protected:
  // The text of an axis of this drawer through the data interface, with a selector.
  HRESULT ReadText(ULONG selector, ULONG axis, LONG block, MVN::String* text, SHORT* status);

  LONGLONG recordLength_ = 0;
  ZEF::DragScaleTransform transform_ = {1, 0};
  ZEF::ITracePointEnumerator* enumerator_ = nullptr;  // counted
  ZEF::ITracePointSource* pointSource_ = nullptr;     // counted
  ULONG style_;
  COLORREF colour_;
  LONG axis_;
  LONG wrapWidth_ = 0x7FFFFFFF;
  LONG lineWidth_ = 1;
};

class IgnoreUnitsPolyLineTraceDrawer : public PolyLineTraceDrawer {
 public:
  IgnoreUnitsPolyLineTraceDrawer(LONG axis, OWL::TColor colour, LONG channel, ULONG selector, ULONG identity1,
                                 ULONG identity2)
      : PolyLineTraceDrawer(colour, axis, 0, kTraceOrder, channel, selector, identity1, identity2) {}
};

class NullTraceDrawer : public PolyLineTraceDrawer {
 public:
  static constexpr LONG kLag = 3;  // the last columns always drawn again
  NullTraceDrawer(LONG channel, ULONG selector)
      : PolyLineTraceDrawer(std::nullopt, 0, 0, kTraceOrder, channel, selector, kIdentityOfChannel1,
                            kIdentityOfChannel2) {}
  HRESULT STDMETHODCALLTYPE GetKind(LONG reserved, ULONG* kind, LONG* leftMargin, LONG* rightMargin) override;
  HRESULT STDMETHODCALLTYPE OnDataAppended(LONGLONG newEnd, LONGLONG change, LONGLONG* first) override;
  void DrawTrace(OWL::TDC& dc, LONGLONG columns, int x, LONGLONG pointCount, LONG blockFlag) override;
};

}  // namespace KymoDraw
