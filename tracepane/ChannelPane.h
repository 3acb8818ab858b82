#pragma once
// The channel pane: the strip of a data pane that shows one channel,
// with up to two of the host's vertical drag-scale controls (left and right), made through
// the host's drag-scale factory: scale windows by factory op 7 CreateScaleWindow, or plain
// controls by op 8 CreateScale under the owner's no-layers option. It keeps the unit prefix
// of each scale, converts ranges into prefixed units, gathers the channel's units text from
// its drawers for the visible blocks and tells the owner of drags and auto-scale requests
// (the owner's subject, with the ids of MessageCodes.h).
//
// The pane registers as observer of every scale window (AddObserver, main op 25) and removes
// itself (op 26) before it lets them go; plain controls get no observer. A window's
// set-range calls ScalingChanged of every observer before it returns, so the pane's own
// set-range reaches its drawers through ScalingChanged inside that call. Intervals cross as
// DragScaleInterval {max, min}; the pane's {bottom, top} is converted at SetRange.
#include "tracepane/ChildPane.h"

namespace KymoDraw {

struct UnitPrefix {
  wchar_t symbol = L'?';
  double factor = 1.0;
  int index = 0;
};
// The prefix of an index: 1 and 8 none, 2 a (1e18) to 7 m (1e3), 9 k (1e-3) to 14 E
// (1e-18); 0 is "?" with factor 1; any other index has no symbol and factor 1.
UnitPrefix UnitPrefixOf(int index);
// Indices 0, 1 and 8 count as no prefix wherever one would be applied.
inline bool AppliesPrefix(int index) { return index != 0 && index != 1 && index != 8; }

// The notices the pane sends through its owner's subject.
struct UnitsNoticeFirst {  // UnitsNoticeFirstId
  BYTE leftFound;
  BYTE rightFound;
  const MVN::String* leftText;
  const MVN::String* rightText;
};
struct UnitsNoticeSecond {  // UnitsNoticeSecondId
  UnitsNoticeFirst first;
  LONG leftFoundBlock;
  LONG rightFoundBlock;
};
struct AutoScaleNotice {  // AutoScaleEventId, when the owner has no auto-scale callback
  ZEF::TraceChannel channel;
  ULONG side;
};

// Scale options.
constexpr ULONG kLeftScale = 0x80000000;
constexpr ULONG kRightScale = 0x40000000;
// Scale style bits that make the controls with value -2 and 2 pixels taller at each end.
constexpr ULONG kTallScaleStyle = 0x204000;
// Owner option flags.
constexpr ULONG kOptionIgnoreUnits = 0x80000000;
constexpr ULONG kOptionHideSecondButtonWithoutRecord = 0x08000000;
constexpr ULONG kOptionNoLayers = 0x00800000;
// The stream version Save writes.
constexpr LONG kChannelPaneVersion = 3;

class ChannelPane : public ChildPaneBase {
 public:
  ChannelPane(ChildPaneOwner* owner, LONG paneId, ULONG scaleOptions, ULONG scaleStyle);
  ~ChannelPane() override;

  // IDragScaleObserver (each inside MVN::GuardedCall).
  HRESULT STDMETHODCALLTYPE BeginDrag(ULONG id, ULONG value) override;
  HRESULT STDMETHODCALLTYPE EndDrag(ULONG id, ULONG value) override;
  HRESULT STDMETHODCALLTYPE ScalingChanged(ULONG id, ULONG value, const ZEF::DragScaleTransform* transform) override;
  HRESULT STDMETHODCALLTYPE AutoScale(ULONG id) override;
  // S_OK with max >= min when some drawer answered; S_FALSE (the outputs untouched) else.
  HRESULT STDMETHODCALLTYPE GetDataRange(ULONG axis, ZEF::DragScaleInterval* range, VARIANT_BOOL* sameScaling) override;

  HRESULT SetRect(LONG tag, POINT anchor, const RECT& rect, int leftWidth, int rightWidth, int gap) override;
  HRESULT Refresh(ULONG word) override;
  // Reads the version (above 3 throws XMVN kVersionTooNew); version 2 carries two optional
  // pairs of doubles (each after a presence byte), read and dropped.
  void Load(MVN::IBinInStream& in) override;
  void Save(MVN::IBinOutStream& out) override;
  HRESULT GetLeftScale(ULONG word, ZEF::IDragScale** out) override;
  HRESULT GetRightScale(ULONG word, ZEF::IDragScale** out) override;

  // The pane's own operations, after the child pane's.
  virtual HRESULT GetExtension(void** out);
  virtual HRESULT CreateScaleControls(HWND parent, LONG second);
  virtual HRESULT ReleaseScaleControls();
  virtual HRESULT GetChannelTitle(ULONG word, MVN::String* text);

  // The left scale's prefix: stores it, re-applies the control's units with (factor, 0) and
  // invalidates the pane. The set-scaling answer (S_FALSE without a left control).
  HRESULT SetUnitPrefix(int index);
  // Sets a side's range {bottom, top} (side 1 left, 2 right): refused with equal ends;
  // multiplied by the prefix factor; through the window's checked set-range with useWindow,
  // through the control's with force. True when the control took it.
  bool SetRange(double bottom, double top, ULONG side, bool useWindow, bool force);
  // Gathers the units of the blocks first..last from the drawers and sets both scales
  // (first 0x7FFFFFFE: no record), then sends the two units notices.
  void UpdateScales(LONG firstBlock, LONG lastBlock);
  // A record change: a negative index gives every drawer the new record, else every
  // drawer is removed.
  HRESULT SetRecordOfDrawers(LONG index, IUnknown* record);

  const UnitPrefix& LeftPrefix() const { return leftPrefix_; }
  const UnitPrefix& RightPrefix() const { return rightPrefix_; }
  // Set when the pane is made, cleared when a range was given to that side's control (the
  // data pane reads and clears them).
  bool leftRangePending = true;
  bool rightRangePending = true;
  ZEF::IDragScaleWindow* Window(ULONG side) const { return side == 1 ? leftWindow_ : side == 2 ? rightWindow_ : nullptr; }
  ZEF::IDragScale* Control(ULONG side) const { return side == 1 ? leftControl_ : side == 2 ? rightControl_ : nullptr; }

 private:
  void ReleaseAll();
  void SetScaleUnits(ULONG side, LONG firstBlock, LONG lastBlock, BYTE& found, LONG& foundBlock, MVN::String& text);

  HWND parent_ = nullptr;
  LONG second_ = 0;
  ULONG scaleOptions_;
  ULONG scaleStyle_;
  UnitPrefix leftPrefix_;
  UnitPrefix rightPrefix_;
  ZEF::IDragScale* leftControl_ = nullptr;
  ZEF::IDragScale* rightControl_ = nullptr;
  ZEF::IDragScaleWindow* leftWindow_ = nullptr;
  ZEF::IDragScaleWindow* rightWindow_ = nullptr;
  ZEF::IDragScaleAxis* leftAxis_ = nullptr;
};

}  // namespace KymoDraw
