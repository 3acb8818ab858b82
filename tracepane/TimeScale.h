#pragma once
// The time scale and its label drawer: KymoDraw::TimeScale, the time-axis
// strip of a data pane (a child pane with pane id -1 that holds the label font and size and
// always keeps exactly one drawer), and KymoDraw::TimeLabelDrawer, which paints the tick marks
// and the time labels from the data pane's time-tick record, refined with the real text widths
// (TimeLabels.h has the arithmetic).
#include <memory>

#include "platform/owl/Gdi.h"
#include "tracepane/ChildPane.h"
#include "tracepane/TimeLabels.h"

namespace KymoDraw {

// The user's regional settings as the label text takes them (MVN::LocaleInfo::Instance()).
TimeLocale UserTimeLocale();
// The flag word of the host record's time description (IHostTraceRecord op 10).
constexpr ULONG kTimeDescriptionFlags = 40;
// The host's time description of a block as the label arithmetic takes it.
TimeDescription PlainTimeDescription(const ZEF::BlockTimeDescription& description);

class TimeScale;

class TimeLabelDrawer : public DrawerBase {
 public:
  explicit TimeLabelDrawer(TimeScale* scale);
  TimeLabelDrawer(const TimeLabelDrawer& other);

  HRESULT STDMETHODCALLTYPE GetKind(LONG reserved, ULONG* kind, LONG* leftMargin, LONG* rightMargin) override;
  HRESULT STDMETHODCALLTYPE GetText(ULONG axis, LONG block, MVN::String* text, SHORT* status) override;
  HRESULT STDMETHODCALLTYPE OnScaleChanged(ULONG axis, const ZEF::DragScaleTransform* transform,
                                           IUnknown* scale) override;
  HRESULT STDMETHODCALLTYPE Refresh(ULONG reserved) override;
  HRESULT Draw(OWL::TDC& dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x, const RECT& clip,
               ULONG flags, TimeTickRecord* ticks, const ZEF::BlockTimeDescription* context) override;
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG flags, ULONG axis, LONGLONG first, LONGLONG last,
                                      ZEF::DragScaleInterval* extent) override;
  HRESULT STDMETHODCALLTYPE Clone(ULONG flags, IKymoRecordDrawer** out) override;

  const TimeTickRecord& OwnRecord() const { return record_; }
  // The snapshot the labels are written with (the user's; tests set their own).
  TimeLocale locale;

 private:
  TimeTickRecord record_;
  TimeScale* scale_;  // not owned; null in a clone
};

constexpr LONG kTimeScaleVersion = 2;

class TimeScale : public ChildPaneBase {
 public:
  explicit TimeScale(ChildPaneOwner* owner);
  ~TimeScale() override;

  HRESULT SetRect(LONG tag, POINT anchor, const RECT& rect, int leftWidth, int rightWidth, int gap) override;
  HRESULT RemoveDrawers(ULONG kindMask, ULONG id1, ULONG id2) override;
  HRESULT OnBlockStarted(LONG block, SHORT flag) override;
  HRESULT Paint(OWL::TDC* dc, LONGLONG first, LONGLONG end, const ZEF::RecordOffset& locator, int x0,
                const RECT& update, ULONG flags, TimeTickRecord* ticks, const ZEF::BlockTimeDescription* context,
                const MVN::Bitset& layers) override;
  // A version above 2 throws XMVN kVersionTooNew; nothing else is read.
  void Load(MVN::IBinInStream& in) override;
  void Save(MVN::IBinOutStream& out) override;
  // The base, then the "(ms)" caption when the last paint's labels were milliseconds.
  void Composite(const OWL::TDC& dc, int x, bool drawLine) override;

  // Own operations: recompute the font and the label size.
  virtual HRESULT BeginPrint(HDC dc);
  virtual HRESULT EndPrint();

  // Creates, adds and binds the label drawer when the scale has none.
  void EnsureLabelDrawer();
  // A tag of 0 or more drops every drawer and makes a new label drawer; a negative tag
  // rebinds every drawer to the record.
  HRESULT SetRecordOfDrawers(LONG tag, IUnknown* record);

  int LabelHeight() const { return labelHeight_; }
  int LabelWidth() const { return labelWidth_; }
  const OWL::TFont* LabelFont() const { return font_.get(); }
  ULONG LastFormatFlags() const { return lastFormatFlags_; }

 private:
  void ComputeFontAndSize();

  int labelHeight_ = 0;
  int labelWidth_ = 0;
  std::unique_ptr<OWL::TFont> font_;
  ULONG lastFormatFlags_ = kModeElapsed;
};

}  // namespace KymoDraw
