/*
 * Keeps the record drawers of one channel strip in step with up to two drag-scale controls of the
 * host. A range goes from SetRange to a control, whose notification comes back through
 * ScalingChanged and is passed on to the drawers. Units go the other way: UpdateScales collects
 * them from the drawers, gives them to the controls and then notifies the owner's subject. Side 1
 * is left and side 2 is right throughout. The pane owns a reference to each control interface it
 * stores, and has to leave the controls' observer lists before it releases them.
 */
#include "tracepane/ChannelPane.h"

#include <algorithm>
#include <cmath>

#include "foundation/ComEntry.h"
#include "foundation/XMVN.h"
#include "hostbinding/framework/ComPtr.h"
#include "tracepane/DragScaleFactory.h"
#include "tracepane/MessageCodes.h"

namespace KymoDraw {

namespace {
// As the first block this keeps the search in SetScaleUnits from asking a drawer, so the text
// stays empty and a scale window ends up disabled.
constexpr LONG kNoRecordBlock = 0x7FFFFFFE;
constexpr ULONG kExtentQuery = 0x10000;

// SetScaleUnits lets a single space count as blank for the left scale only, so there it gets no
// prefix, while on the right it does.
bool IsBlank(const MVN::String& text, bool spaceIsBlank) {
  return text.IsEmpty() || (spaceIsBlank && text == L" ");
}
}  // namespace

UnitPrefix UnitPrefixOf(int index) {
  struct Entry {
    wchar_t symbol;
    double factor;
  };
  // A factor turns a value in the plain unit into the prefixed one: index 7 makes 0.002 into 2
  // (m), index 9 makes 5000 into 5 (k).
  static const Entry table[15] = {{L'?', 1},     {0, 1},         {L'a', 1e18},  {L'f', 1e15},  {L'p', 1e12},
                                  {L'n', 1e9},   {L'\xB5', 1e6}, {L'm', 1e3},   {0, 1},        {L'k', 1e-3},
                                  {L'M', 1e-6},  {L'G', 1e-9},   {L'T', 1e-12}, {L'P', 1e-15}, {L'E', 1e-18}};
  // The index is kept even when out of range. AppliesPrefix then accepts 20, say, but factor 1
  // changes no value and symbol 0 adds no text.
  if (index < 0 || index > 14) return UnitPrefix{0, 1.0, index};
  return UnitPrefix{table[index].symbol, table[index].factor, index};
}

ChannelPane::ChannelPane(ChildPaneOwner* owner, LONG id, ULONG scaleOptions, ULONG scaleStyle)
    : ChildPaneBase(owner, id), scaleOptions_(scaleOptions), scaleStyle_(scaleStyle) {}

ChannelPane::~ChannelPane() { ReleaseAll(); }

void ChannelPane::ReleaseAll() {
  // The observers go first, while the control pointers are still held; after the loop there would
  // be nothing to call RemoveObserver on.
  ReleaseScaleControls();
  for (IUnknown** held : {reinterpret_cast<IUnknown**>(&leftAxis_), reinterpret_cast<IUnknown**>(&leftWindow_),
                          reinterpret_cast<IUnknown**>(&rightWindow_), reinterpret_cast<IUnknown**>(&leftControl_),
                          reinterpret_cast<IUnknown**>(&rightControl_)}) {
    if (*held) (*held)->Release();
    *held = nullptr;
  }
}

// Success comes with a null pointer, so a caller must test the pointer and not the result.
HRESULT ChannelPane::GetExtension(void** out) {
  if (out) *out = nullptr;
  return S_OK;
}

HRESULT ChannelPane::CreateScaleControls(HWND parent, LONG second) {
  parent_ = parent;
  second_ = second;
  const LONG value = (scaleStyle_ & kTallScaleStyle) ? -2 : 0;
  MVN::COMPtr<ZEF::IDragScaleFactory> factory(GetDragScaleFactory());
  if (!factory) return E_FAIL;
  const bool plain = owner_->NoLayersOption();
  auto make = [&](ULONG side, ULONG style, ZEF::IDragScale*& control, ZEF::IDragScaleWindow*& window) {
    if (control) return;
    if (plain) {
      factory->CreateScale(&control, value, second, style);
    } else {
      factory->CreateScaleWindow(parent, value, second, style, side, &control);
      // Only a scale window fills this pointer. A plain control leaves it null, and the other
      // methods take that as the sign that there is no observer, no enabling and no checked
      // set-range.
      if (control) control->QueryInterface(__uuidof(ZEF::IDragScaleWindow), reinterpret_cast<void**>(&window));
    }
  };
  if (scaleOptions_ & kLeftScale) {
    // Style bit 2 is forced off for the left and on for the right, whatever the pane was given:
    // style 6 becomes 4 on the left and stays 6 on the right.
    make(1, scaleStyle_ & ~2u, leftControl_, leftWindow_);
    if (leftControl_ && !leftAxis_)
      leftControl_->QueryInterface(__uuidof(ZEF::IDragScaleAxis), reinterpret_cast<void**>(&leftAxis_));
  }
  if (scaleOptions_ & kRightScale) make(2, scaleStyle_ | 2u, rightControl_, rightWindow_);
  // A window pointer is obtained from its control, so a window that is set implies a control that
  // is set.
  if (leftWindow_) leftControl_->AddObserver(this);
  if (rightWindow_) rightControl_->AddObserver(this);
  return S_OK;
}

// Ends the observation only; the interface pointers stay held until ReleaseAll.
HRESULT ChannelPane::ReleaseScaleControls() {
  if (leftWindow_ && leftControl_) leftControl_->RemoveObserver(this);
  if (rightWindow_ && rightControl_) rightControl_->RemoveObserver(this);
  return S_OK;
}

// Goes from the owner's record to its data object and asks that for the title of the channel the
// owner assigns to this pane. With no record or no suitable data object the text is empty and the
// result E_FAIL.
HRESULT ChannelPane::GetChannelTitle(ULONG, MVN::String* text) {
  if (!text) return E_POINTER;
  auto record = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(owner_->HostRecord());
  MVN::COMPtr<IUnknown> dataObject;
  if (record) record->GetDataObject(dataObject.Out());
  auto data = MVN::COMPtr<ZEF::IHostTraceData>::Query(dataObject.get());
  if (!data) {
    *text = MVN::String(L"");
    return E_FAIL;
  }
  const ZEF::TraceChannel channel = owner_->ChannelOfPane(paneId);
  // Starts null because the call may leave it unset; SysFreeString accepts null, so a failure
  // needs no branch of its own.
  BSTR title = nullptr;
  const HRESULT result = data->GetChannelTitle(static_cast<LONG>(channel.index), channel.selector, 0, &title);
  *text = MVN::String(title ? title : L"");
  ::SysFreeString(title);
  return result;
}

HRESULT ChannelPane::SetUnitPrefix(int index) {
  leftPrefix_ = UnitPrefixOf(index);
  HRESULT result = S_FALSE;
  if (leftControl_) {
    // The control's present text is read back so that SetUnits replaces the conversion and keeps
    // the text; index 7 sends {1000, 0}.
    MVN::String text(L"wib");
    ZEF::DragScaleTransform current = {1, 0};
    {
      // The inner block ends the wrapper's life before the text is used again below.
      MVN::StringInterfaceOut out(text);
      leftControl_->GetUnits(&current, out);
    }
    const ZEF::DragScaleTransform conversion = {leftPrefix_.factor, 0};
    result = leftControl_->SetUnits(&conversion, text.Interface());
  }
  owner_->InvalidateRect(rect);
  return result;
}

bool ChannelPane::SetRange(double bottom, double top, ULONG side, bool useWindow, bool force) {
  if (bottom == top) return false;
  const UnitPrefix& prefix = side == 1 ? leftPrefix_ : rightPrefix_;
  // The caller gives plain units and the control works in prefixed ones: with index 9, 2000 to
  // 5000 becomes 2 to 5.
  if (AppliesPrefix(prefix.index)) {
    bottom *= prefix.factor;
    top *= prefix.factor;
  }
  ZEF::IDragScale* control = Control(side);
  if (!control) return false;
  // {bottom, top} to the SDK's {max, min}.
  const ZEF::DragScaleInterval interval = {std::max(bottom, top), std::min(bottom, top)};
  // The side's state is set before the control notifies ScalingChanged inside the call.
  (side == 1 ? leftRangePending : rightRangePending) = false;
  bool result = false;
  if (useWindow && Window(side)) {
    VARIANT_BOOL changed = VARIANT_FALSE;
    Window(side)->SetVisibleIntervalChecked(&interval, &changed);
    result = changed != VARIANT_FALSE;
  }
  // With both flags this call comes second and its answer replaces the checked one; with neither
  // flag the answer is false.
  if (force) result = control->SetVisibleInterval(&interval) == S_OK;
  return result;
}

void ChannelPane::SetScaleUnits(ULONG side, LONG firstBlock, LONG lastBlock, BYTE& found, LONG& foundBlock,
                                MVN::String& text) {
  const bool ignoreUnits = (owner_->OptionFlags() & kOptionIgnoreUnits) != 0;
  const bool left = side == 1;
  // The right scale asks for units only when there is no left control. Otherwise drawers give just
  // text and status, and the conversion stays {1, 0}.
  const bool askUnits = !ignoreUnits && (left || !leftControl_);
  text = MVN::String(L"");
  ZEF::DragScaleTransform conversion = {1, 0};
  ZEF::DragScaleInterval range = {0, 0};
  bool retained = false;
  // Expects found to be zero on entry. The search ends after the first block with a nonzero
  // status, though the remaining drawers of that block are still asked. The text is the first
  // non-empty one and may come from an earlier block: if block 4 gives "V" without status and
  // block 5 has status, the result is "V" with block 5, and block 6 is not asked.
  for (LONG b = firstBlock; b <= lastBlock && b < kNoRecordBlock && !found; ++b) {
    for (ULONG i = 0; i < drawers_.Count(); ++i) {
      IKymoRecordDrawer* drawer = drawers_.At(i);
      MVN::String drawerText;
      SHORT status = 0;
      ZEF::DragScaleTransform c = {1, 0};
      ZEF::DragScaleInterval r = {0, 0};
      const HRESULT answer = askUnits ? drawer->GetUnits(side, b, &drawerText, &status, &c, &r)
                                      : drawer->GetText(side, b, &drawerText, &status);
      if (answer != S_OK) continue;
      if (status) {
        found = 1;
        foundBlock = b;
      }
      if (!retained && !drawerText.IsEmpty()) {
        text = drawerText;
        conversion = c;
        range = r;
        retained = true;
      }
    }
  }
  const UnitPrefix& prefix = left ? leftPrefix_ : rightPrefix_;
  // Needs a found block as well as a text: index 7 then turns "V" into "mV".
  if (found && AppliesPrefix(prefix.index) && prefix.symbol && !IsBlank(text, left)) {
    MVN::String prefixed;
    prefixed.AppendChar(prefix.symbol);
    prefixed.Append(text);
    text = prefixed;
  }
  ZEF::IDragScale* control = Control(side);
  // The control must exist here; UpdateScales calls for a side only after checking that.
  control->SetUnits(left && !ignoreUnits ? &conversion : nullptr, text.Interface());
  // A text that came without a range leaves {0, 0}, whose equal ends fail the test below, so the
  // limits stay as they were. Reversed ends are sorted.
  auto axis = left ? MVN::COMPtr<ZEF::IDragScaleAxis>(leftAxis_) : MVN::COMPtr<ZEF::IDragScaleAxis>::Query(control);
  // The kept range as the limits, when a drawer gave one.
  if (axis && retained && std::isfinite(range.max) && std::isfinite(range.min) && range.max != range.min)
    axis->SetLimitsWithFlag(0, std::max(range.max, range.min), std::min(range.max, range.min));
  if (ZEF::IDragScaleWindow* window = Window(side)) {
    window->Enable(found ? VARIANT_TRUE : VARIANT_FALSE);
    const bool hide = (owner_->OptionFlags() & kOptionHideSecondButtonWithoutRecord) && !owner_->HostRecord();
    window->ShowSecondButton(0, found && !hide ? VARIANT_TRUE : VARIANT_FALSE);
  }
}

void ChannelPane::UpdateScales(LONG firstBlock, LONG lastBlock) {
  // Cleared first because SetScaleUnits stops searching as soon as its flag is nonzero, so an old
  // flag would suppress the whole search.
  leftUnitsFound = rightUnitsFound = 0;
  MVN::String leftText, rightText;
  // -1 goes out in the second notice when no block was found for that side.
  LONG leftBlock = -1, rightBlock = -1;
  if (leftControl_) SetScaleUnits(1, firstBlock, lastBlock, leftUnitsFound, leftBlock, leftText);
  if (rightControl_) SetScaleUnits(2, firstBlock, lastBlock, rightUnitsFound, rightBlock, rightText);
  if (!leftControl_ && !rightControl_) return;
  ZEF::ISubject* subject = owner_->Subject();
  if (!subject) return;
  // The notices point at the local strings, so a receiver that needs the text after Notify returns
  // must copy it.
  const UnitsNoticeFirst first = {leftUnitsFound, rightUnitsFound, &leftText, &rightText};
  subject->Notify(UnitsNoticeFirstId::Id(), &first);
  const UnitsNoticeSecond second = {first, leftBlock, rightBlock};
  subject->Notify(UnitsNoticeSecondId::Id(), &second);
}

HRESULT ChannelPane::SetRecordOfDrawers(LONG index, IUnknown* record) {
  if (index >= 0) return RemoveDrawers(0, kIdentityOfChannel1, kIdentityOfChannel2);
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->SetRecord(index, record);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE ChannelPane::BeginDrag(ULONG, ULONG) { return S_OK; }

HRESULT STDMETHODCALLTYPE ChannelPane::EndDrag(ULONG side, ULONG word) {
  return MVN::GuardedCall([&] { owner_->ScaleDragFinished(paneId, side, word, Window(side)); });
}

HRESULT STDMETHODCALLTYPE ChannelPane::ScalingChanged(ULONG side, ULONG, const ZEF::DragScaleTransform* transform) {
  return MVN::GuardedCall([&] {
    bool any = false;
    // The call stands before "|| any" so that every drawer hears of the change; the other way
    // round, the first S_OK would short-circuit the rest.
    for (ULONG i = 0; i < drawers_.Count(); ++i)
      any = drawers_.At(i)->OnScaleChanged(side, transform, Control(side)) == S_OK || any;
    if (any) InvalidatePane();
  });
}

HRESULT STDMETHODCALLTYPE ChannelPane::AutoScale(ULONG side) {
  return MVN::GuardedCall([&]() -> HRESULT {
    const ZEF::TraceChannel channel = owner_->ChannelOfPane(paneId);
    // The subject is notified only when the owner's callback did not take the request.
    if (!owner_->AutoScaleCallback(side, channel)) {
      const AutoScaleNotice notice = {channel, side};
      if (ZEF::ISubject* subject = owner_->Subject()) subject->Notify(AutoScaleEventId::Id(), &notice);
    }
    ZEF::IDragScaleWindow* window = Window(side);
    if (side != 1 && side != 2) return E_FAIL;
    // Reached whichever way the request was passed on. A side without a scale window answers
    // E_FAIL even though the owner has already been told.
    return window ? window->CompleteAutoScale() : E_FAIL;
  });
}

HRESULT STDMETHODCALLTYPE ChannelPane::GetDataRange(ULONG axis, ZEF::DragScaleInterval* range,
                                                    VARIANT_BOOL* sameScaling) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (sameScaling) *sameScaling = VARIANT_TRUE;
    LONGLONG first = 0, last = 0;
    const HRESULT visible = owner_->GetVisibleInterval(&first, &last);
    if (FAILED(visible)) return visible;
    bool answered = false;
    ZEF::DragScaleInterval widest = {0, 0};
    for (ULONG i = 0; i < drawers_.Count(); ++i) {
      IKymoRecordDrawer* drawer = drawers_.At(i);
      if (sameScaling) {
        MVN::String text;
        SHORT status = 0;
        ZEF::DragScaleTransform conversion = {1, 0};
        // Asks for the units of side 1 at the last visible block, whatever the axis. The
        // conversion starts as {1, 0}, so a drawer that writes none does not turn the answer to
        // false.
        drawer->GetUnits(1, owner_->BlockAt(last), &text, &status, &conversion, nullptr);
        if (conversion.scale != 1 || conversion.offset != 0) *sameScaling = VARIANT_FALSE;
      }
      ZEF::DragScaleInterval extent = {0, 0};
      if (drawer->GetExtent(kExtentQuery, axis, first, last, &extent) != S_OK) continue;
      const double top = std::max(extent.max, extent.min), bottom = std::min(extent.max, extent.min);
      // The first extent replaces the initial zeros instead of being merged with them: 3 to 5 and
      // 4 to 9 give 3 to 9, not 0 to 9.
      if (!answered) {
        widest = {top, bottom};
        answered = true;
      } else {
        widest.max = std::max(widest.max, top);
        widest.min = std::min(widest.min, bottom);
      }
    }
    if (!answered) return S_FALSE;
    if (range) *range = widest;
    return S_OK;
  });
}

HRESULT ChannelPane::SetRect(LONG tag, POINT newAnchor, const RECT& r, int leftWidth, int rightWidth, int gap) {
  // The base runs first, since the code below reads the members rect and anchor and not the
  // arguments.
  ChildPaneBase::SetRect(tag, newAnchor, r, leftWidth, rightWidth, gap);
  for (ULONG i = 0; i < drawers_.Count(); ++i) drawers_.At(i)->SetPaneRect(tag, &rect);
  const int extra = (scaleStyle_ & kTallScaleStyle) ? 2 : 0;
  const LONG top = rect.top + anchor.y - extra;
  // With rect from 10 to 110, anchor.y 5 and extra 2, the strips run from 13 to 117.
  const LONG bottom = rect.top + anchor.y + (rect.bottom - rect.top) + extra;
  if (leftControl_) {
    const RECT strip = {anchor.x - leftWidth, top, anchor.x, bottom};
    leftControl_->SetRect(&strip);
  }
  if (rightControl_) {
    // The gap counts on both sides of the pane: anchor.x 40, width 200 and gap 3 put the right
    // strip's left edge at 246.
    const LONG left = anchor.x + (rect.right - rect.left) + 2 * gap;
    const RECT strip = {left, top, left + rightWidth, bottom};
    rightControl_->SetRect(&strip);
  }
  return S_OK;
}

HRESULT ChannelPane::Refresh(ULONG word) {
  for (ULONG side : {1u, 2u}) {
    ZEF::IDragScale* control = Control(side);
    if (!control) continue;
    ULONG unused = 0;
    ZEF::DragScaleTransform transform = {1, 0};
    // The identity is set again on failure, in case the call had written part of the transform.
    if (FAILED(control->GetTransform(&unused, &transform))) transform = {1, 0};
    // Replays the control's present transform as if it had just changed, which brings the drawers
    // up to date without moving the scale.
    ScalingChanged(side, 0, &transform);
  }
  return ChildPaneBase::Refresh(word);
}

void ChannelPane::Load(MVN::IBinInStream& in) {
  std::int32_t version = 0;
  in.ReadLong(&version);
  if (version > kChannelPaneVersion) throw XMVN(MVN::kVersionTooNew);
  // Other accepted versions, including the one Save writes, have nothing after the version number.
  if (version != 2) return;
  // The values are dropped, but they must be read so that the stream stands at the next item for
  // whoever reads on.
  for (int pair = 0; pair < 2; ++pair) {
    char present = 0;
    in.ReadChar(&present);
    if (!present) continue;
    double a = 0, b = 0;
    in.ReadDouble(&a);
    in.ReadDouble(&b);
  }
}

void ChannelPane::Save(MVN::IBinOutStream& out) { out.WriteLong(kChannelPaneVersion); }

// The caller gets a reference of its own to release. A missing control is no error: S_OK with a
// null pointer.
HRESULT ChannelPane::GetLeftScale(ULONG, ZEF::IDragScale** out) {
  if (!out) return E_POINTER;
  *out = leftControl_;
  if (leftControl_) leftControl_->AddRef();
  return S_OK;
}

HRESULT ChannelPane::GetRightScale(ULONG, ZEF::IDragScale** out) {
  if (!out) return E_POINTER;
  *out = rightControl_;
  if (rightControl_) rightControl_->AddRef();
  return S_OK;
}

}  // namespace KymoDraw
