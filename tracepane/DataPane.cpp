// The data pane: construction, the window services it keeps, its record source and map,
// layout, coordinates, scrolling and the scroll bar, the channel panes' ranges, state, the
// interactive objects and the services its drawers and child panes ask of it.
#include "tracepane/DataPane.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/ComEntry.h"
#include "foundation/XMVN.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/owl/InputState.h"
#include "tracepane/MessageCodes.h"
#include "tracepane/ZoomRatios.h"

namespace KymoDraw {

namespace {

constexpr ULONG kRegister = 0x80000000;
constexpr ULONG kUnregister = 0;
constexpr ULONG kAttachKeepingPosition = 0x8000;
constexpr ULONG kScalingFlags = 0x2000;
constexpr double kStepsEachSide = 32000;
constexpr LONGLONG kScrollPositions = 1LL << 31;  // scroll positions stay below 2^31
// LayOut and SetPaneRects pass this as the tag of pane 0; the other panes and the time scale get
// 0.
constexpr ULONG kFirstPaneTag = 0x80000000;
// ScrollBy's report to the interactive objects.
constexpr ULONG kScrolledEverything = 0x80000000;
constexpr ULONG kScrolledLayersRebuilt = 0x60000000;
constexpr ULONG kScrolledLayers = 0x40000000;
constexpr ULONG kScrolledScreen = 0x20000000;
constexpr int kTallPaneMinimum = 12;  // GetDrawArea's last pane taller than this

// Puts value in the slot and counts it. The new reference is taken before the old one is released,
// so storing the pointer the slot already holds can't drop its last reference on the way. Both may
// be null.
template <class I>
void Hold(I*& slot, I* value) {
  if (value) value->AddRef();
  if (slot) slot->Release();
  slot = value;
}

template <class I>
void Drop(I*& slot) {
  if (slot) slot->Release();
  slot = nullptr;
}

// The larger bound goes into the first member, whichever argument it came in. A negative channel
// factor swaps low and high, so (16000, -16000) and (-16000, 16000) both give {16000, -16000}.
ZEF::DragScaleInterval IntervalOf(double low, double high) { return {std::max(low, high), std::min(low, high)}; }

}  // namespace

// Computes the bar's figures in units of one or more pixels, since a scroll bar takes 32-bit
// positions and a trace may be longer. For total 10000, width 800 and right edge 10000 the unit is
// 1, the page step 5 * 800 / 8 = 500, the line step 31, the maximum 10000 and the position 9200.
ScrollArithmetic ScrollBarArithmetic(LONGLONG total, LONG dataWidth, LONGLONG rightEdge) {
  ScrollArithmetic a = {};
  // Keeps total / unit below 2^31: a total of 2^31 - 1 already gives unit 2, and 2^32 gives 3. For
  // any total from 0 up the unit is at least 1, so the divisions below are defined.
  a.unit = static_cast<LONG>((total + 1) / kScrollPositions + 1);
  a.page = static_cast<LONG>(std::max<LONGLONG>(1, (5LL * dataWidth / a.unit) / 8));
  a.line = std::max<LONG>(1, a.page / 16);
  a.maximum = static_cast<LONG>(total / a.unit);
  a.pagePositions = dataWidth / a.unit;
  // The bar's position stands for the left edge; a trace shorter than the data area gives 0
  // instead of a negative position.
  a.position = static_cast<LONG>(std::max<LONGLONG>(0, rightEdge - dataWidth) / a.unit);
  return a;
}

// Shares the height among count panes, with a gap above and below each and the time scale
// underneath. For height 400, two panes, time scale 20 and gap 2 the share is (400 - 8 - 20) / 2 =
// 186: the panes run from 2 to 188 and from 192 to 378, and the time scale starts at 382. It
// divides by count, so LayOut returns early when there are no panes.
PaneRows PaneLayout(int clientHeight, int count, int timeScaleHeight, int gap) {
  PaneRows rows = {};
  const double share = static_cast<double>(clientHeight - 2 * gap * count - timeScaleHeight) / count;
  double y = gap;
  for (int i = 0; i < count; ++i) {
    const int top = static_cast<int>(y);
    // The last pane's bottom is measured from the client height, so the fractions lost by
    // truncating each share end up in that pane.
    const int bottom =
        i == count - 1 ? clientHeight - timeScaleHeight - gap : static_cast<int>(std::trunc(y + share + 0.5));
    rows.panes.push_back({top, bottom});
    y += std::trunc(share) + 2 * gap;
  }
  rows.timeScaleTop = static_cast<int>(y);
  return rows;
}

DataPane::DataPane(IUnknown* source) : timeLocale(UserTimeLocale()) {
  // The time scale first, so that the document's map reaches its drawer at once.
  timeScale_ = new TimeScale(this);
  timeScale_->AddRef();
  // SetDocument calls timeScale_ without a null check, so the time scale has to exist by now.
  if (source) SetDocument(0, source, nullptr);
}

// Takes things down from the outside in: scale controls, the registration with the source, the
// handlers, panes and objects, and last the map and the source. The handlers are emptied before
// the panes go, so nothing a pane does while it is released can call them.
DataPane::~DataPane() {
  DetachWindow();
  // Unregistering needs source_, so it comes before the Drop at the end.
  if (source_) source_->RegisterObserver(kUnregister, SinkIdentity());
  channelEventHandler = nullptr;
  viewChangedHandler = nullptr;
  channelPaneHook = nullptr;
  scrollWhileSamplingHandler = nullptr;
  spareCallback = nullptr;
  while (panes_.Count()) panes_.RemoveAt(panes_.Count() - 1);
  Drop(timeScale_);
  scrollBar_.reset();
  zoom_.reset();
  for (auto& entry : objects_) entry.second->Release();
  objects_.clear();
  Drop(map_);
  Drop(source_);
}

HRESULT STDMETHODCALLTYPE DataPane::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // IUnknown gets the same pointer as IOnlineDataSink. Several bases bring their own IUnknown, and
  // COM compares object identity by this one address.
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, __uuidof(ZEF::IOnlineDataSink)))
    *out = static_cast<ZEF::IOnlineDataSink*>(this);
  else if (IsEqualIID(iid, __uuidof(ZEF::ICommentsObserver)))
    *out = static_cast<ZEF::ICommentsObserver*>(this);
  else if (IsEqualIID(iid, __uuidof(ZEF::ISubject)))
    *out = static_cast<ZEF::ISubject*>(this);
  else if (IsEqualIID(iid, __uuidof(IDrawerDataPane)))
    *out = static_cast<IDrawerDataPane*>(this);
  return *out ? S_OK : E_NOINTERFACE;
}

// ---- Window services this class answers itself.

UINT_PTR DataPane::SetTimer(UINT_PTR, UINT) { return 0; }
bool DataPane::KillTimer(UINT_PTR) { return false; }
void DataPane::InvalidateRect(const RECT&, bool) {}

// ---- The window.

void DataPane::AttachWindow(HWND parentWindow, HWND ownWindow) {
  // Panes that already exist, as on a second attach, are kept.
  if (!panes_.Count()) {
    MVN::COMPtr<ChannelPane> pane(CreateChannelPane(0));
    panes_.Add(pane.get());
  }
  parent = parentWindow;
  window = ownWindow;
  // With kOptionNoLayers neither control is made here, which is why the rest of the class tests
  // scrollBar_ and zoom_ before use.
  if (!(optionFlags & kOptionNoLayers)) {
    scrollBar_ = CreateScrollBar(*this);
    zoom_ = CreateZoomControl(*this, controlStyle);
  }
  // The value passed is the current one, so the handler isn't called; the only effect is to set
  // the scroll button of the zoom control just made.
  SetScrollWhileSamplingAndControl(scrollWhileSampling != 0, true);
  for (ULONG i = 0; i < panes_.Count(); ++i) {
    // The scale controls are children of the parent; their second argument is a word.
    panes_.At(i)->CreateScaleControls(parent, 0);
    RelayObjectEventA(static_cast<LONG>(i));
  }
  if (zoom_) zoom_->SetRatio(scale.numerator(), scale.denominator());
  ForEachObject([&](IInteractiveObject& object) { object.SetRecordMap(map_); });
  // A second pass, so that all objects have the map before the first of them hears Attached.
  ForEachObject([](IInteractiveObject& object) { object.Attached(); });
}

void DataPane::DetachWindow() {
  for (ULONG i = 0; i < panes_.Count(); ++i) panes_.At(i)->ReleaseScaleControls();
}

ChannelPane* DataPane::CreateChannelPane(int index) {
  return new ChannelPane(this, index, channelScaleOptions, channelScaleStyle);
}

// ---- The record source.

void DataPane::SetDocument(ULONG flags, IUnknown* source, const LONGLONG* newRightEdge) {
  // Without kDocumentRebind a new map is fetched, given the current scale, and the position
  // becomes newRightEdge or 0. With it the existing map is attached to the new source, rightEdge
  // stays, newRightEdge is ignored and InvalidateAll isn't called. A null source, or one without
  // ITraceRecordSource, drops the map and sets the position to 0.
  blockActive = 0;
  scrolling = 0;
  // Comes before Hold, which may release the last reference to the old source.
  if (source_) source_->RegisterObserver(kUnregister, SinkIdentity());
  auto newSource = MVN::COMPtr<ZEF::ITraceRecordSource>::Query(source);
  Hold(source_, newSource.get());
  if (!source_) {
    rightEdge = 0;
    Drop(map_);
  } else {
    if (flags & kDocumentRebind) {
      if (map_) map_->AttachSource(kAttachKeepingPosition, source_);
    } else {
      Drop(map_);
      source_->GetRecordMap(&map_);
      if (map_) map_->SetRatio(scale.numerator(), scale.denominator());
      rightEdge = newRightEdge ? *newRightEdge : 0;
    }
    // Also after a rebind: a pane that left its old source must hear its new one.
    source_->RegisterObserver(kRegister, SinkIdentity());
  }
  // The drawers get the map before InvalidateAll refreshes their panes. Without a source they are
  // handed null.
  timeScale_->SetRecordOfDrawers(-1, map_);
  for (ULONG i = 0; i < panes_.Count(); ++i) panes_.At(i)->SetRecordOfDrawers(-1, map_);
  if (!(flags & kDocumentRebind)) InvalidateAll(kRedrawAllLayers | 3);
}

// ---- Layout.

int DataPane::TimeScaleHeight() {
  return timeScale_ ? timeScale_->LabelHeight() + 2 * GetVerticalGap() : 0;
}

// The axis widths are stored unscaled and multiplied by the print scale here, the same way as in
// SetDisplayRect.
void DataPane::SetChildRect(ChildPaneBase& child, LONG tag, const RECT& rect) {
  child.SetRect(tag, windowPosition, rect, static_cast<int>(leftAxisWidth * PrintScale()),
                static_cast<int>(rightAxisWidth * PrintScale()), GetMargin());
}

void DataPane::LayOut() {
  if (!panes_.Count()) return;
  const PaneRows rows =
      PaneLayout(clientHeight, static_cast<int>(panes_.Count()), TimeScaleHeight(), GetVerticalGap());
  for (ULONG i = 0; i < panes_.Count(); ++i) {
    const RECT rect = {GetMargin(), rows.panes[i].first, clientWidth - GetMargin(), rows.panes[i].second};
    SetChildRect(*panes_.At(i), i == 0 ? kFirstPaneTag : 0, rect);
  }
  SetChildRect(*timeScale_, 0,
               RECT{GetMargin(), rows.timeScaleTop, clientWidth - GetMargin(), clientHeight - GetVerticalGap()});
}

void DataPane::SetPaneRects(const AssignableArray<int, 0>& newTops, const AssignableArray<int, 0>& newHeights) {
  // Takes the panes' places from the given tops and heights instead of equal shares. Only as many
  // panes are moved as both lists cover, and the time scale goes below the last one moved.
  tops = newTops;
  heights = newHeights;
  const ULONG count = std::min({panes_.Count(), tops.Count(), heights.Count()});
  int bottom = 0;
  for (ULONG i = 0; i < count; ++i) {
    const int top = tops[i];
    bottom = static_cast<int>(std::trunc(top + heights[i] + 0.5));
    // The last pane stretches down to the time scale whatever its height says: with client height
    // 400 and time scale height 24 it ends at 374, even for top 200 and height 100. A height of 0
    // is the exception and makes the pane empty.
    if (i == panes_.Count() - 1) bottom = heights[i] == 0 ? top : clientHeight - TimeScaleHeight() - 2;
    const RECT rect = {GetMargin(), top, clientWidth - GetMargin(), bottom};
    SetChildRect(*panes_.At(i), i == 0 ? kFirstPaneTag : 0, rect);
    ForEachObject([&](IInteractiveObject& object) { object.PaneRectangle(static_cast<int>(i), rect); });
  }
  if (count) {
    const int top = bottom + 2 * GetVerticalGap();
    SetChildRect(*timeScale_, 0, RECT{GetMargin(), top, clientWidth - GetMargin(), clientHeight - GetVerticalGap()});
  }
  pendingRedraw |= kRedrawEverything;
  Invalidate(false);
}

void DataPane::SetDisplayRect(const RECT& rect) {
  paneRect = rect;
  SIZE zoomSize = {0, 0};
  if (zoom_) zoom_->GetDesiredSize(zoomSize);
  if (panes_.Count()) {
    // Starting from zero lets the axes become narrower again. Each side ends with the widest
    // control measured in the panes, so that all panes share the same left and right edges.
    // Without panes the earlier widths stay.
    leftAxisWidth = rightAxisWidth = 0;
    for (ULONG i = 0; i < panes_.Count(); ++i) {
      for (ULONG side : {1u, 2u}) {
        ZEF::IDragScale* control = panes_.At(i)->Control(side);
        LONG width = 0;
        if (control && SUCCEEDED(control->Measure(axisQueryValue, nullptr, 0, &width)))
          (side == 1 ? leftAxisWidth : rightAxisWidth) = std::max(side == 1 ? leftAxisWidth : rightAxisWidth, width);
      }
    }
  }
  const LONG left = static_cast<LONG>(leftAxisWidth * PrintScale());
  const LONG scaledLeft = std::max(left, minimumLeftWidth);
  const LONG scaledRight = std::max(static_cast<LONG>(rightAxisWidth * PrintScale()), minimumRightWidth);
  // A rectangle 1000 wide, with a left axis of 40 against a minimum of 60 and a right axis of 30
  // against a minimum of 0, leaves 1000 - 60 - 30 = 910. One too narrow for the axes gives 0, not
  // a negative width.
  const LONG width = std::max<LONG>(0, rect.right - rect.left - scaledLeft - scaledRight);
  // Leaves a strip as high as the zoom control below the window, where SetClientSize puts that
  // control and the scroll bar.
  const LONG height = std::max<LONG>(0, rect.bottom - rect.top - zoomSize.cy);
  MoveWindow(rect.left + left, rect.top, width, height, false);
}

void DataPane::SetClientSize(SIZE size) {
  clientWidth = size.cx;
  clientHeight = size.cy;
  liveX = DataWidth();
  InvalidatePanes();
  // Gives the panes their default places first, so that an object asked by TakeLayout below finds
  // them laid out for the new size.
  LayOut();
  SIZE zoomSize = {0, 0};
  if (zoom_) zoom_->GetDesiredSize(zoomSize);
  const LONG x = windowPosition.x + GetMargin();
  const LONG y = windowPosition.y + clientHeight + 1;
  // The scroll bar and the zoom control share one strip: with a data width of 800 and a zoom
  // control 120 wide, the bar gets 680. Its height is also the zoom control's.
  const LONG barWidth = DataWidth() - zoomSize.cx;
  if (scrollBar_) scrollBar_->MoveWindow(RECT{x, y, x + barWidth, y + zoomSize.cy});
  if (zoom_) zoom_->MoveWindow(RECT{x + barWidth, y, x + barWidth + zoomSize.cx, y + zoomSize.cy});
  const RECT client = {0, 0, clientWidth, clientHeight - TimeScaleHeight()};
  bool taken = false;
  // The call stands to the left of ||, so each object is asked even after one has answered true.
  // One true answer is enough to skip the default layout.
  ForEachObject([&](IInteractiveObject& object) { taken = object.TakeLayout(client) || taken; });
  if (!taken) LayOut();
  pendingRedraw |= kRedrawEverything;
  dataWidthCopy = DataWidth();
}

// ---- The channel panes' ranges.

void DataPane::RefreshChannelPanes() {
  // Reads rightEdge and the map, so both must be settled before the call. If either edge can't be
  // turned into a record, the panes get kNoRecordPair for both ends rather than half a range.
  const LONGLONG left = std::max<LONGLONG>(0, rightEdge - DataWidth());
  ZEF::RecordOffset first = {}, last = {};
  LONGLONG end = 0;
  const bool known = map_ && SUCCEEDED(map_->PositionToRecord(left, &first, &end)) &&
                     SUCCEEDED(map_->PositionToRecord(rightEdge, &last, &end));
  for (ULONG i = 0; i < panes_.Count(); ++i) {
    if (known)
      panes_.At(i)->UpdateScales(first.record, last.record);
    else
      panes_.At(i)->UpdateScales(kNoRecordPair, kNoRecordPair);
  }
  if (!map_) return;
  MVN::COMPtr<IUnknown> settingsObject;
  map_->GetChannelSettings(settingsObject.Out());
  auto settings = MVN::COMPtr<ZEF::ITraceChannelSettings>::Query(settingsObject.get());
  if (!settings) return;
  // The first pane whose scaling can't be applied ends the loop, and the panes after it keep their
  // ranges.
  for (ULONG i = 0; i < panes_.Count(); ++i)
    if (!ApplyChannelScaling(settings.get(), kNoRecordPair, static_cast<int>(i))) break;
}

bool DataPane::ApplyChannelScaling(ZEF::ITraceChannelSettings* settings, LONG record, int index) {
  if (!settings || index < 0 || static_cast<ULONG>(index) >= panes_.Count()) return false;
  const ZEF::TraceChannel channel = HostChannel(index);
  double factor = 1.0, offset = 0.0;
  if (FAILED(settings->GetScaling(channel.selector | kScalingFlags, record, static_cast<LONG>(channel.index), &factor,
                                  &offset)))
    return false;
  // The offset counts in steps, and the factor turns steps into units: with factor 0.5, offset 0
  // gives -16000 to 16000 and offset 1000 gives -15500 to 16500.
  double low = (offset - kStepsEachSide) * factor, high = (offset + kStepsEachSide) * factor;
  // A factor of 0 leaves an empty range. The scale is left as it is, and the result is still true,
  // so that RefreshChannelPanes goes on to the next pane.
  if (low == high) return true;
  ChannelPane* pane = panes_.At(static_cast<ULONG>(index));
  // Both bounds are converted to the prefix of the left axis before the control sees them; with a
  // prefix factor of 1000, 0.5 becomes 500.
  if (AppliesPrefix(pane->LeftPrefix().index)) {
    low *= pane->LeftPrefix().factor;
    high *= pane->LeftPrefix().factor;
  }
  const ZEF::DragScaleInterval interval = IntervalOf(low, high);
  ZEF::IDragScaleWindow* window = pane->Window(1);
  if (window) window->SetFullRange(&interval);
  // The visible range is set only while this mark stands. Later calls renew the full range alone,
  // so a range chosen since then isn't overwritten each time the view scrolls.
  if (pane->leftRangePending) {
    // The side's state first: the control notifies ScalingChanged inside the call.
    pane->leftRangePending = false;
    if (window) {
      VARIANT_BOOL changed = VARIANT_FALSE;
      window->SetVisibleIntervalChecked(&interval, &changed);
    } else if (ZEF::IDragScale* control = pane->Control(1)) {
      control->SetVisibleInterval(&interval);
    }
  }
  return true;
}

HRESULT DataPane::AddChannelDrawer(IKymoRecordDrawer* drawer) {
  if (!drawer) return E_POINTER;
  if (!panes_.Count()) return E_INVALIDARG;
  ChannelPane* pane = panes_.At(0);
  // The map goes in first, so that the drawer has it when the pane starts to use it.
  drawer->SetRecord(0, map_);
  const HRESULT result = pane->AddDrawer(0, drawer, 255);
  pendingRedraw |= kRedrawAllLayers;
  // A drawer added while a block is running missed its start, so it is told now with the stored
  // arguments.
  if (blockActive) drawer->OnBlockStarted(blockArgument, blockFlag);
  pane->DamageAll();
  FlushDirtyState();
  InvalidateRect(pane->Rect(), false);
  return result;
}

HRESULT DataPane::SetChannelRange(double low, double high) {
  if (!panes_.Count()) return E_FAIL;
  ChannelPane* pane = panes_.At(0);
  return pane->SetRange(low, high, 1, true, pane->Window(1) == nullptr) ? S_OK : E_FAIL;
}

void DataPane::InvalidatePanes() {
  FlushDirtyState();
  ForEachChild([](ChildPaneBase& child) { child.InvalidatePane(); });
}

// The order matters: ClampPosition settles rightEdge, UpdateScrollBar and RefreshChannelPanes read
// it, and then the children and objects refresh. SetDocument and SetScale rely on this, since the
// rightEdge they set may lie outside the trace.
void DataPane::InvalidateAll(ULONG flags) {
  ForEachChild([](ChildPaneBase& child) { child.InvalidatePane(); });
  ClampPosition();
  UpdateScrollBar();
  if (flags & kRedrawEverything) RefreshChannelPanes();
  ForEachChild([&](ChildPaneBase& child) { child.Refresh(flags); });
  ForEachObject([&](IInteractiveObject& object) { object.InvalidateAll(flags); });
  if (zoom_) zoom_->Invalidate();
  if (scrollBar_) scrollBar_->Invalidate();
  InvalidatePanes();
}

void DataPane::SetDisplaySettings(IUnknown* settings, LONG a, LONG b) {
  ForEachChild([&](ChildPaneBase& child) { child.ApplySettings(settings, a, b); });
  ForEachObject([&](IInteractiveObject& object) { object.DisplaySettings(settings, a, b); });
  auto display = MVN::COMPtr<ZEF::ITraceDisplaySettings>::Query(settings);
  COLORREF colour = background;
  // Only S_OK counts; another success code such as S_FALSE leaves the present colour.
  if (display && display->GetBackgroundColour(&colour) == S_OK) background = colour;
  InvalidatePanes();
}

void DataPane::SetBackgroundColour(COLORREF colour) { background = colour; }

void DataPane::RaiseChannelEvent(int pane, ULONG a, ULONG b, IUnknown* c) {
  const ZEF::TraceChannel channel = HostChannel(pane);
  // An installed handler replaces the notice. It also receives c, which the notice doesn't carry.
  if (channelEventHandler) {
    channelEventHandler(channel, a, b, c);
    return;
  }
  // The notice lives on the stack, so its address is good only until Notify returns.
  const ChannelEventNotice notice = {channel.index, channel.selector, a, b};
  Notify(ChannelEventId::Id(), &notice);
}

void DataPane::ScaleDragFinished(int paneId, ULONG side, ULONG word, ZEF::IDragScaleWindow* scaleWindow) {
  RaiseChannelEvent(paneId, side, word, scaleWindow);
}

// The result tells whether a hook is installed, not what the hook made of the request.
bool DataPane::AutoScaleCallback(ULONG side, const ZEF::TraceChannel& channel) {
  if (!channelPaneHook) return false;
  channelPaneHook(side, channel);
  return true;
}

// ---- Position and scrolling.

Rational DataPane::GetScale() {
  // Asks the map and not the scale member. No map, a result other than S_OK, or a zero
  // denominator, on which Rational would throw, gives 10 samples per column.
  ZEF::PixMapRatio ratio = {};
  if (!map_ || map_->GetRatio(&ratio) != S_OK || ratio.denominator == 0) return Rational(10, 1);
  return Rational(ratio.numerator, ratio.denominator);
}

// Keeps the member, the map and the zoom control on one ratio. Position and redraw are left to the
// caller, as SetScale shows.
void DataPane::SetScaleValue(const Rational& value) {
  scale = value;
  if (map_) map_->SetRatio(scale.numerator(), scale.denominator());
  if (zoom_) zoom_->SetRatio(scale.numerator(), scale.denominator());
}

void DataPane::ClampPosition() {
  liveX = DataWidth();
  ForEachChild([](ChildPaneBase& child) { child.DamageAll(); });
  // Holds the right edge between one data width and the end of the trace. With a data width of 800
  // and an end of 5000, 300 becomes 800 and 6000 becomes 5000; a trace of 500 gives 500, and no
  // map gives 0.
  LONGLONG end = 0;
  if (map_) map_->GetTotalLength(&end);
  if (rightEdge > end) rightEdge = end;
  if (rightEdge < DataWidth()) rightEdge = std::min<LONGLONG>(DataWidth(), end);
}

void DataPane::UpdateScrollBar() {
  if (scrollBar_) {
    LONGLONG total = 0;
    if (map_) map_->GetTotalLength(&total);
    // The bar is enabled only if the trace is longer than the data area, the view isn't following
    // the sampling and the time scale has a drawer.
    if (total > DataWidth() && !IsLiveScrolling() && timeScale_->DrawerCount()) {
      scrollBar_->EnableWindow(true);
      const ScrollArithmetic a = ScrollBarArithmetic(total, DataWidth(), rightEdge);
      // ScrollRequest multiplies by this unit to get pixels back from bar positions, so it must be
      // the unit the bar was set with.
      scrollUnit = a.unit;
      scrollBar_->SetPageMagnitude(a.page);
      scrollBar_->SetLineMagnitude(a.line);
      SCROLLINFO info = {};
      info.cbSize = sizeof info;
      info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
      info.nMax = a.maximum;
      // nPage is the whole visible width and sizes the thumb. The page step set above is shorter,
      // 500 against 800 in the example, so a page click keeps some of the old view on screen.
      info.nPage = static_cast<UINT>(a.pagePositions);
      info.nPos = a.position;
      scrollBar_->SetScrollInfo(&info, true);
    } else {
      scrollBar_->EnableWindow(false);
    }
  }
  ForEachObject([](IInteractiveObject& object) { object.ScrollBarUpdated(); });
}

// Shifts what is drawn by dx pixels; a positive dx means the view went towards the start. Callers
// change rightEdge first, because RefreshChannelPanes reads it here. The objects hear ScrollBegun
// before the panes move, and afterwards ScrollEnded with dx and the way the move was made.
void DataPane::ScrollBy(LONGLONG dx, bool rebuild) {
  ForEachObject([](IInteractiveObject& object) { object.ScrollBegun(); });
  ULONG flags = kScrolledScreen;
  // After a jump of more than one data width, either way, nothing on screen can be reused, so the
  // panes are invalidated instead of shifted.
  if (dx > DataWidth() || -dx > DataWidth()) {
    InvalidatePanes();
    flags = kScrolledEverything;
  } else {
    const bool layered = IsLayered();
    ForEachChild([&](ChildPaneBase& child) { child.ScrollLayers(dx, layered, true); });
    if (layered) flags = rebuild ? kScrolledLayersRebuilt : kScrolledLayers;
  }
  if (refreshMode != 1) RefreshChannelPanes();
  ForEachObject([&](IInteractiveObject& object) { object.ScrollEnded(dx, flags); });
}

void DataPane::MoveRightEdge(LONGLONG newRightEdge) {
  const LONGLONG old = rightEdge;
  rightEdge = newRightEdge;
  ClampPosition();
  UpdateScrollBar();
  // The shift is taken after clamping: from 5000, a request for 9000 in a trace that ends at 6000
  // moves the edge to 6000 and passes -1000.
  ScrollBy(old - rightEdge, false);
}

// The result is S_OK even when ClampPosition changes the position asked for.
HRESULT DataPane::ScrollToPosition(LONGLONG leftEdge) {
  MoveRightEdge(leftEdge + DataWidth());
  return S_OK;
}

// Brings the sample to the left edge of the data area, as far as clamping allows. A pixel that
// isn't finite is refused, since converting it to an integer is undefined.
HRESULT DataPane::ScrollToSample(LONGLONG offset, LONG record) {
  double pixel = 0;
  if (!map_ || FAILED(map_->SampleToPosition(record, static_cast<double>(offset), &pixel)) || !std::isfinite(pixel))
    return E_FAIL;
  MoveRightEdge(static_cast<LONGLONG>(DataWidth() + pixel));
  return S_OK;
}

// S_FALSE stands for no usable range: no map, an edge the map can't place, or a first place that
// isn't before the last. It passes SUCCEEDED, so callers have to compare with S_OK.
HRESULT DataPane::GetVisibleRange(ZEF::RecordOffset* first, ZEF::RecordOffset* last) {
  if (!first || !last) return E_POINTER;
  LONGLONG end = 0;
  if (!map_ || FAILED(map_->PositionToRecord(std::max<LONGLONG>(0, rightEdge - DataWidth()), first, &end)) ||
      FAILED(map_->PositionToRecord(rightEdge, last, &end)))
    return S_FALSE;
  const bool before = first->record < last->record || (first->record == last->record && first->offset < last->offset);
  return before ? S_OK : S_FALSE;
}

void DataPane::EnsureVisible(LONGLONG offset, LONG record) {
  if (!map_ || !source_) return;
  // Inside the visible range when the sample's pixel lies in the data area.
  double pixel = 0;
  if (FAILED(map_->SampleToPosition(record, static_cast<double>(offset), &pixel))) return;
  const LONGLONG left = std::max<LONGLONG>(0, rightEdge - DataWidth());
  // The right edge itself is outside: in a view from 4200 to 5000, pixel 4999 is visible and 5000
  // isn't.
  if (pixel >= static_cast<double>(left) && pixel < static_cast<double>(rightEdge)) return;
  LONGLONG firstSample = 0, lastSample = 0;
  if (FAILED(source_->PositionsToSamples(map_, left, rightEdge, &firstSample, &lastSample))) return;
  // Half the visible samples go before the target, which puts it in the middle: with samples 4000
  // to 6000 in view, sample 10000 makes 9000 the new left edge.
  ScrollToSample(offset - (lastSample - firstSample) / 2, record);
}

void DataPane::ScrollRequest(UINT code) {
  if (!scrollBar_) return;
  // Stays 1 through a thumb drag until SB_ENDSCROLL; other moves clear it at the end of this call.
  // The view change is reported at SB_ENDSCROLL, not for each step.
  scrolling = 1;
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  // SIF_ALL also brings nTrackPos, the 32-bit thumb position; the scroll message itself carries
  // only 16 bits.
  info.fMask = SIF_ALL;
  scrollBar_->GetScrollInfo(&info);
  const LONG unit = std::max<LONG>(1, scrollUnit);
  // The last position that still fills the data area: nMax 10000, width 800 and unit 1 give 9200.
  const int maximum = info.nMax - DataWidth() / unit;
  int position = info.nPos;
  switch (code) {
    case SB_LINELEFT: position -= scrollBar_->GetLineMagnitude(); break;
    case SB_LINERIGHT: position += scrollBar_->GetLineMagnitude(); break;
    case SB_PAGELEFT: position -= scrollBar_->GetPageMagnitude(); break;
    case SB_PAGERIGHT: position += scrollBar_->GetPageMagnitude(); break;
    case SB_THUMBTRACK: position = info.nTrackPos; break;
    case SB_LEFT: position = info.nMin; break;
    case SB_RIGHT: position = std::max(maximum, info.nMin); break;
    case SB_ENDSCROLL: EndScroll(true); return;
    default: break;
  }
  // nMin wins when the trace is shorter than the data area and maximum falls below it. Otherwise a
  // page step of 500 from 9000 makes 9500 and is cut to 9200.
  position = std::max(info.nMin, std::min(position, maximum));
  const bool tracking = code == SB_THUMBTRACK;
  SCROLLINFO update = {};
  update.cbSize = sizeof update;
  update.fMask = SIF_POS;
  update.nPos = position;
  scrollBar_->SetScrollInfo(&update, !tracking);
  LONGLONG end = 0;
  if (map_) map_->GetTotalLength(&end);
  const LONGLONG old = rightEdge;
  // Dividing by the unit truncates, so with a unit above 1 the last position can land less than
  // one unit past the end; the minimum brings it back. A trace of 500 under a data width of 800
  // gives 500.
  rightEdge = std::min<LONGLONG>(static_cast<LONGLONG>(position) * unit + DataWidth(), std::max(end, 0LL));
  ScrollBy(old - rightEdge, false);
  if (!tracking) scrolling = 0;
}

void DataPane::EndScroll(bool notify) {
  scrolling = 0;
  if (notify) ReportViewChange();
}

void DataPane::ReportViewChange() {
  if (!viewChangedHandler || !map_) return;
  ZEF::RecordOffset at = {};
  LONGLONG end = 0;
  double interval = 0;
  if (FAILED(map_->PositionToRecord(rightEdge, &at, &end)) || FAILED(map_->GetSampleInterval(at.record, &interval)))
    return;
  // The second value reported is the right edge's time within its record: columns times samples
  // per column times sample interval. Offset 300 at scale 10 with an interval of 0.001 gives 3.0.
  const double samplesPerColumn = boost::rational_cast<double>(scale);
  viewChangedHandler(at.record, static_cast<double>(at.offset) * samplesPerColumn * interval, samplesPerColumn);
}

// ---- The zoom (its arithmetic, the ratio menu and the window input come with the zoom
// control; the live-display flags are the pane's).

namespace {

// A scale is samples per column: positive, with a denominator. The extreme negative value
// has no positive counterpart to normalise to.
bool IsValidScale(LONGLONG numerator, LONGLONG denominator) {
  constexpr LONGLONG kLowest = std::numeric_limits<LONGLONG>::min();
  // Equal signs are enough: -3 / -2 passes and Rational turns it into 3 / 2, while 3 / -2 is
  // refused. A zero denominator must not get through, because Rational throws on it.
  return numerator != 0 && denominator != 0 && numerator != kLowest && denominator != kLowest &&
         (numerator > 0) == (denominator > 0);
}

}  // namespace

// For callers that need to know of a bad scale, which SetScale drops silently. A scale that is
// already set also gives S_OK.
HRESULT DataPane::PutScale(LONGLONG numerator, LONGLONG denominator, const int* anchor) {
  if (!IsValidScale(numerator, denominator)) return E_INVALIDARG;
  SetScale(numerator, denominator, anchor);
  return S_OK;
}

void DataPane::SetScale(LONGLONG numerator, LONGLONG denominator, const int* anchor) {
  if (!IsValidScale(numerator, denominator)) return;
  const Rational value(numerator, denominator);
  // Rational compares in lowest terms, so 20 / 2 equals 10 / 1 and causes no redraw.
  if (value == scale) return;
  if (IsLiveScrolling()) {
    // A view that follows the sampling has no anchor; its right edge goes to the end of the trace.
    // The length is in pixels and depends on the ratio, so the map gets the ratio before it is
    // asked.
    SetScaleValue(value);
    LONGLONG end = 0;
    if (map_) map_->GetTotalLength(&end);
    rightEdge = end;
    InvalidateAll(kRedrawAllLayers);
    ReportViewChange();
    return;
  }
  // The anchor's data as a sample offset in its record, found again at the new scale.
  const LONGLONG anchorPixel = PixelOfX(anchor ? *anchor : ZoomAnchor());
  ZEF::RecordOffset at = {0, -1};
  LONGLONG recordEnd = 0;
  const bool anchored = map_ && anchorPixel >= 0 && SUCCEEDED(map_->PositionToRecord(anchorPixel, &at, &recordEnd));
  // Needs the old scale, so it comes before SetScaleValue. Column 3000 of a record at scale 10 is
  // sample 30000, which at scale 20 is column 1500.
  const double sampleOffset = anchored ? static_cast<double>(at.offset) * boost::rational_cast<double>(scale) : 0;
  SetScaleValue(value);
  double pixel = 0;
  if (!anchored || FAILED(map_->SampleToPosition(at.record, std::max(0.0, sampleOffset), &pixel)) ||
      !std::isfinite(pixel))
    pixel = 0;
  // The anchor's data goes to the middle of the data area, not back to the anchor's own x: pixel
  // 1500 with a width of 800 gives a view from 1100 to 1900. An anchor that wasn't found counts as
  // pixel 0, and the clamping in InvalidateAll then shows the start of the trace.
  rightEdge = static_cast<LONGLONG>(pixel) + DataWidth() / 2;
  InvalidateAll(kRedrawAllLayers);
  ReportViewChange();
}

// With Ctrl held the zoom centres on the active object's sample, if there is one and the map can
// place it. Otherwise it takes the middle of the client area.
int DataPane::ZoomAnchor() {
  LONGLONG offset = 0x7FFFFFFF;
  LONG record = 0x7FFFFFFF;
  double pixel = 0;
  if (OWL::Input().IsAsyncKeyDown(VK_CONTROL) && map_ && ActiveObjectPosition(offset, record) &&
      SUCCEEDED(map_->SampleToPosition(record, static_cast<double>(offset), &pixel)) && std::isfinite(pixel))
    return static_cast<int>(XOfPixel(static_cast<LONGLONG>(pixel)));
  return (GetMargin() + clientWidth - GetMargin()) / 2;
}

// Reports no active object and leaves both arguments as they were, which sends ZoomAnchor to the
// middle.
bool DataPane::ActiveObjectPosition(LONGLONG&, LONG&) { return false; }

// The scale is in samples per column, so zooming in steps it down. At the limit for the direction
// nothing happens. The step is worked out as a double, and ApproximateFraction turns it into the
// two integers SetScale takes.
void DataPane::ZoomStep(bool zoomIn) {
  const double value = boost::rational_cast<double>(GetScale());
  if (zoomIn ? !(value > kSmallestRatio) : !(value < kLargestRatio)) return;
  const Fraction f = ApproximateFraction(zoomIn ? StepDown(value) : StepUp(value));
  SetScale(f.numerator, f.denominator, nullptr);
}

void DataPane::BuildZoomMenu(HMENU menu, UINT first, UINT end) {
  // Goes from the last item to the first, because deleting by position renumbers the items after
  // it. A failed count of -1 skips the loop. The menu is emptied even without a zoom control.
  for (int i = ::GetMenuItemCount(menu) - 1; i >= 0; --i) ::DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  if (!zoom_) return;
  // end is exclusive. The id goes to GetMenuRatio unchanged, as in EnableZoomCommand and
  // ExecuteZoomCommand, so an item's text, check mark and effect come from the same ratio.
  for (UINT id = first; id < end; ++id) {
    Rational ratio;
    zoom_->GetMenuRatio(ratio, static_cast<int>(id));
    MVN::String text;
    zoom_->FormatRatio(text, ratio.numerator(), ratio.denominator());
    ::AppendMenuW(menu, MF_STRING | (ratio == scale ? MF_CHECKED : 0), id, text.c_str());
  }
}

void DataPane::EnableZoomCommand(int kind, OWL::TCommandEnabler& enabler) {
  if (kind != 1 || !zoom_) return;
  Rational ratio;
  zoom_->GetMenuRatio(ratio, static_cast<int>(enabler.GetId()));
  enabler.SetCheck(ratio == scale ? 1 : 0);
}

void DataPane::ExecuteZoomCommand(int kind, UINT id) {
  if (kind != 1 || !zoom_) return;
  Rational ratio;
  zoom_->GetMenuRatio(ratio, static_cast<int>(id));
  SetScale(ratio.numerator(), ratio.denominator(), nullptr);
}

bool DataPane::CanZoom(int) { return true; }
HRESULT DataPane::AutoScaleHorizontally(int) { return E_NOTIMPL; }

void DataPane::SetScrollWhileSampling(bool value, bool notify) {
  // The handler runs before the flag is stored, so code it calls still sees the old value. Setting
  // the value already held doesn't call it.
  if (notify && value != (scrollWhileSampling != 0) && scrollWhileSamplingHandler) scrollWhileSamplingHandler(value);
  scrollWhileSampling = value ? 1 : 0;
}

void DataPane::SetScrollWhileSamplingAndControl(bool value, bool notify) {
  if (value != (scrollWhileSampling != 0)) SetScrollWhileSampling(value, notify);
  // Stands outside the test, so the button is set even when the flag doesn't change.
  if (zoom_) zoom_->SetScrollButtonState(value);
}

bool DataPane::IsLiveScrolling() { return sampling && scrollWhileSampling; }
void DataPane::SetLiveMarker(bool value) { liveMarker = value ? 1 : 0; }

// Returns the value just stored, not the one before.
VARIANT_BOOL DataPane::SetSampling(bool value) { return sampling = value ? VARIANT_TRUE : VARIANT_FALSE; }
VARIANT_BOOL DataPane::SetUnusedFlag(bool value) { return unusedFlag = value ? VARIANT_TRUE : VARIANT_FALSE; }

HRESULT DataPane::ReservedNotImplemented() { return E_NOTIMPL; }
void DataPane::ReservedEmpty(LONG, LONG, LONG) {}
double DataPane::ReservedZero() { return 0.0; }
void DataPane::ReservedEmptyA() {}
void DataPane::ReservedEmptyB() {}

// ---- State.

void DataPane::SaveState(MVN::IBinOutStream& out) {
  // LoadState reads in this same order. The numbers of objects and panes aren't written, so
  // loading needs the same objects in the same order and as many panes, or later reads start at
  // the wrong place.
  out.WriteLong(kDataPaneVersion);
  out.WriteLong(kInteractiveObjectsVersion);
  ForEachObject([&](IInteractiveObject& object) { object.SaveState(out); });
  for (ULONG i = 0; i < panes_.Count(); ++i) panes_.At(i)->Save(out);
}

void DataPane::LoadState(MVN::IBinInStream& in) {
  std::int32_t version = 0;
  in.ReadLong(&version);
  if (version > kDataPaneVersion) throw XMVN(MVN::kVersionTooNew);
  // An older state is passed over without an error: the rest stays unread in the stream, and
  // objects and panes keep what they have.
  if (version < kDataPaneVersion) return;
  in.ReadLong(&version);
  if (version > kInteractiveObjectsVersion) throw XMVN(MVN::kVersionTooNew);
  ForEachObject([&](IInteractiveObject& object) { object.LoadState(in); });
  for (ULONG i = 0; i < panes_.Count(); ++i) panes_.At(i)->Load(in);
}

// ---- Interactive objects.

void DataPane::AddObject(IInteractiveObject* object, int order) {
  // A stored object is counted, and the destructor releases that reference.
  if (!object) return;
  objects_.insert({order, object});  // after every object of the same order
  object->AddRef();
}

void DataPane::InsertObject(IInteractiveObject* object, int order) { AddObject(object, order); }

void DataPane::NotifyInteractiveObjects(LONG value) {
  ForEachObject([&](IInteractiveObject& object) { object.DisplayMode(0, value); });
}

void DataPane::DispatchMouse(UINT message, UINT keys, POINT point) {
  ForEachObject([&](IInteractiveObject& object) { object.OnMouse(message, keys, point); });
}

void DataPane::DispatchMouseLeave() {
  ForEachObject([](IInteractiveObject& object) { object.OnMouseLeave(); });
}

void DataPane::DispatchTimer(UINT id) {
  ForEachObject([&](IInteractiveObject& object) { object.OnTimer(id); });
}

bool DataPane::DispatchSetCursor(HWND window, UINT hitCode, UINT message) {
  bool set = false;
  // An object that sets the cursor ends the round unless it also sets goOn; then a later one may
  // replace the cursor. An object that declines is passed over, whatever it put in goOn.
  for (auto& entry : objects_) {
    bool goOn = false;
    if (!entry.second->OnSetCursor(window, hitCode, message, &goOn)) continue;
    set = true;
    if (!goOn) break;
  }
  return set;
}

bool DataPane::DispatchNotify(WPARAM wParam, LPARAM lParam) {
  bool taken = false;
  // Unlike the cursor request, a notification goes on to all objects after one has taken it.
  ForEachObject([&](IInteractiveObject& object) { taken = object.OnNotify(wParam, lParam) || taken; });
  return taken;
}

bool DataPane::CheckInteractiveObjects(LONG argument, IInteractiveObject** failed) {
  if (failed) *failed = nullptr;
  for (auto& entry : objects_) {
    if (entry.second->Check(argument)) continue;
    // The first object that refuses is handed out with a reference of its own, which the caller
    // must release. If all agree, *failed stays null.
    if (failed) {
      *failed = entry.second;
      entry.second->AddRef();
    }
    return false;
  }
  return true;
}

void DataPane::RelayToInteractiveObjects(LONG a, LONG b, LONG c) {
  ForEachObject([&](IInteractiveObject& object) { object.Relay(a, b, c); });
}

void DataPane::RelayObjectEventA(LONG value) {
  ForEachObject([&](IInteractiveObject& object) { object.ObjectEvent(0, value); });
}

void DataPane::RelayObjectEventB(LONG value) {
  ForEachObject([&](IInteractiveObject& object) { object.ObjectEvent(1, value); });
}

// ---- What the child panes and the drawers ask of the pane.

void DataPane::FlushDirtyState() {
  if (!redrawBeforePaint) return;
  // Cleared before UpdateWindow, so that a paint which comes back here doesn't start another.
  redrawBeforePaint = 0;
  UpdateWindow();
}

HRESULT DataPane::GetVisibleInterval(LONGLONG* first, LONGLONG* last) {
  if (!first || !last) return E_POINTER;
  // Both ends are inclusive: right edge 5000 and data width 800 give 4200 to 4999. At right edge 0
  // both are 0.
  if (!map_) return E_FAIL;
  *first = std::max<LONGLONG>(0, rightEdge - DataWidth());
  *last = std::max(*first, rightEdge - 1);
  return S_OK;
}

LONG DataPane::BlockAt(LONGLONG position) {
  ZEF::RecordOffset at = {};
  LONGLONG end = 0;
  if (!map_ || FAILED(map_->PositionToRecord(position, &at, &end))) return -1;
  return at.record;
}

HRESULT STDMETHODCALLTYPE DataPane::GetPrintContext(HDC* dc) {
  if (!dc) return E_POINTER;
  *dc = PrintContext();
  return S_OK;
}

// Gives the fixed screen figure, also while printing; the enlargement for print comes separately
// from GetPrintScale.
HRESULT STDMETHODCALLTYPE DataPane::GetPixelsPerMillimetreX(double* pixels) {
  if (!pixels) return E_POINTER;
  *pixels = kScreenPixelsPerMillimetre;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::GetPixelsPerMillimetreY(double* pixels) { return GetPixelsPerMillimetreX(pixels); }

HRESULT STDMETHODCALLTYPE DataPane::GetPrintScale(double* x, double* y) {
  if (x) *x = PrintScale();
  if (y) *y = PrintScale();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::GetNoLayers(VARIANT_BOOL* noLayers) {
  if (!noLayers) return E_POINTER;
  *noLayers = NoLayersOption() ? VARIANT_TRUE : VARIANT_FALSE;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::SetLayerArea(LONG paneIndex, LONG order, const RECT* area) {
  if (!area) return E_POINTER;
  const int layer = ChildPaneBase::LayerOfOrder(order);
  // A pane or layer out of range is ignored with S_OK, so the result doesn't tell whether the area
  // was stored.
  if (paneIndex < 0 || static_cast<ULONG>(paneIndex) >= panes_.Count() || layer < 0 || layer >= kLayerCount)
    return S_OK;
  // Stores a copy, so the caller's RECT needn't outlive the call.
  panes_.At(static_cast<ULONG>(paneIndex))->Layer(layer).translucentArea = std::make_unique<RECT>(*area);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::SetLayerAlpha(LONG paneIndex, LONG order, LONG alpha) {
  const int layer = ChildPaneBase::LayerOfOrder(order);
  if (paneIndex < 0 || static_cast<ULONG>(paneIndex) >= panes_.Count() || layer < 0 || layer >= kLayerCount)
    return S_OK;
  panes_.At(static_cast<ULONG>(paneIndex))->Layer(layer).alpha = alpha;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::GetDrawArea(LONG index, RECT* area) {
  if (!area) return E_POINTER;
  *area = DataArea();
  // An index from 0 up gets the whole data area, whichever pane it names.
  if (index >= 0) return S_OK;
  // A negative index ends the area at the lowest pane more than 12 pixels high: if the last pane
  // is 10 high and the one above it ends at 188, the bottom is 188. The index is unsigned, so it
  // is tested before it is decremented.
  for (ULONG i = panes_.Count(); i-- > 0;) {
    const RECT& pane = panes_.At(i)->Rect();
    if (pane.bottom - pane.top > kTallPaneMinimum) {
      area->bottom = pane.bottom;
      return S_OK;
    }
  }
  // No pane is tall enough; *area already holds the full data area, so callers have to check the
  // result.
  return E_FAIL;
}

HRESULT STDMETHODCALLTYPE DataPane::InvalidateArea(const RECT* area) {
  if (!area) return E_POINTER;
  InvalidateRect(*area, false);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::IsIdle(VARIANT_BOOL* idle) {
  if (idle) *idle = sampling ? VARIANT_FALSE : VARIANT_TRUE;
  return sampling ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE DataPane::IsIdleForDrawing(VARIANT_BOOL* idle) { return IsIdle(idle); }

HRESULT STDMETHODCALLTYPE DataPane::GetBackgroundColour(COLORREF* colour) {
  if (!colour) return E_POINTER;
  *colour = background;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DataPane::GetContrastColour(COLORREF colour, COLORREF* contrast) {
  if (!contrast) return E_POINTER;
  *contrast = ContrastColour(colour, background);
  return S_OK;
}

HRESULT DataPane::BeginPrint(HDC context) {
  DrawPrintableBase::BeginPrint(context);
  // Back to -1 at the start of each print, so that no marks carry over from the one before.
  printMarks[0] = printMarks[1] = -1;
  timeScale_->BeginPrint(context);
  return S_OK;
}

HRESULT DataPane::EndPrint() {
  DrawPrintableBase::EndPrint();
  timeScale_->EndPrint();
  return S_OK;
}

}  // namespace KymoDraw
