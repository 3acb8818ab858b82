/*
 * Gives record drawers their shared state and default answers, along with helpers for colour,
 * print scale and clipping. SetRecord turns a host record into the data interface that the later
 * calls read, and the block notices keep the current block and the change flags up to date before
 * they call the derived drawer's Refresh. Calls that a drawer may leave out answer S_OK, S_FALSE
 * or E_NOTIMPL here. Printing state is one device context, held between BeginPrint and EndPrint.
 */
#include "tracepane/RecordDrawer.h"

#include <algorithm>
#include <cmath>

#include "hostbinding/framework/ComPtr.h"

namespace KymoDraw {

COLORREF ContrastColour(COLORREF colour, COLORREF background) {
  if (background != RGB(0, 0, 0)) return colour;
  const int r = GetRValue(colour), g = GetGValue(colour), b = GetBValue(colour);
  const int s = r + g + b;
  // Adding k to each component mirrors the mean brightness, from s / 3 to about 255 - s / 3, and
  // keeps the differences between components until clamping. For (0, 0, 128) s is 128, k is
  // trunc(509 / 3) = 169, and the result is (169, 169, 255).
  const float f = static_cast<float>(765 - 2 * s) / 255.0f / 3.0f;
  const int k = static_cast<int>(std::trunc(255.0f * f));
  auto move = [k](int component) { return static_cast<BYTE>(std::min(255, std::max(0, component + k))); };
  return RGB(move(r), move(g), move(b));
}

HRESULT AnswerKind(ULONG* kind, LONG* leftMargin, LONG* rightMargin, ULONG kindWord, LONG left, LONG right) {
  if (kind) *kind = kindWord;
  if (leftMargin) *leftMargin = left;
  if (rightMargin) *rightMargin = right;
  return S_OK;
}

double VerticalPrintScale(IDrawerDataPane* pane) {
  double x = 1.0, y = 1.0;
  // An answer of S_FALSE, a NaN, an infinity, zero or a negative scale also gives 1.0, so callers
  // can divide by the result.
  if (!pane || pane->GetPrintScale(&x, &y) != S_OK || !std::isfinite(y) || y <= 0) return 1.0;
  return y;
}

DrawerBase::DrawerBase(LONG order_, ULONG selectorBase_, LONG channelIndex_, ULONG channelSelector_, ULONG identity1_,
                       ULONG identity2_) {
  order = order_;
  selectorBase = selectorBase_;
  channelIndex = channelIndex_;
  channelSelector = channelSelector_;
  identity1 = identity1_;
  identity2 = identity2_;
}

// Only the init part is copied. The interface pointers start null, since copying them without
// AddRef would make both destructors release the same reference.
DrawerBase::DrawerBase(const DrawerBase& other) : MVN::SimpleUnknownImp1<IKymoRecordDrawer>(), DrawerBaseInit(other) {}

DrawerBase::~DrawerBase() {
  if (data_) data_->Release();
  if (record_) record_->Release();
}

HRESULT STDMETHODCALLTYPE DrawerBase::SetRecord(LONG, IUnknown* record) {
  // The new reference is taken before the old one is released, so setting the same record again
  // cannot destroy it in between.
  if (record) record->AddRef();
  if (record_) record_->Release();
  record_ = record;
  newBlock = 0;
  dataChanged = 0;
  if (!record) return S_OK;
  auto hostRecord = MVN::COMPtr<ZEF::IHostTraceRecord>::Query(record);
  MVN::COMPtr<IUnknown> dataObject;
  if (hostRecord) hostRecord->GetDataObject(dataObject.Out());
  auto data = MVN::COMPtr<ZEF::IHostTraceData>::Query(dataObject.get());
  if (data_) data_->Release();
  // Detach hands the reference to data_, which the destructor or the next record releases; a
  // record that yields no data interface leaves data_ null.
  data_ = data.Detach();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::SetPaneRect(LONG tag, const RECT* rect) {
  paneTag = tag;
  if (rect) paneRect = *rect;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::GetOrder(LONG* out) {
  if (!out) return E_POINTER;
  *out = order;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::GetKind(LONG, ULONG* kind, LONG* leftMargin, LONG* rightMargin) {
  return AnswerKind(kind, leftMargin, rightMargin, 0, 0, 0);
}

HRESULT STDMETHODCALLTYPE DrawerBase::GetChannel(ZEF::TraceChannel* channel) {
  if (!channel) return E_POINTER;
  *channel = {static_cast<ULONG>(channelIndex), channelSelector};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::GetChannelObject(LONG index, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (channelIndex < 0 || !data_) return S_FALSE;
  return data_->GetChannelObject(Selector(), index, channelIndex, out);
}

HRESULT STDMETHODCALLTYPE DrawerBase::OnSamplingStarted(LONG) { return S_OK; }

HRESULT STDMETHODCALLTYPE DrawerBase::OnBlockStarted(LONG, SHORT flag) {
  // The flags and the block are set before Refresh, so a derived drawer sees the new block's
  // values there. Without data_ the block number stays as it was.
  newBlock = flag != 0;
  dataChanged = 1;
  if (data_) data_->GetCurrentBlock(&block);
  Refresh(0xFF000000);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::OnDataAppended(LONGLONG, LONGLONG, LONGLONG*) { return S_FALSE; }

HRESULT STDMETHODCALLTYPE DrawerBase::OnBlockEnded(LONG, LONG) {
  dataChanged = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::OnSamplingStopped(SHORT) { return S_OK; }
HRESULT STDMETHODCALLTYPE DrawerBase::OnOnlineNotice(LONG, LONG) { return S_OK; }
HRESULT STDMETHODCALLTYPE DrawerBase::GetAxis(LONG*) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE DrawerBase::DiscardCache(LONG) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE DrawerBase::GetIdentity(ZEF::TraceChannel* identity) {
  if (!identity) return E_POINTER;
  // Only identity1 is tested; when it matches, identity2 is ignored and the channel pair is the
  // answer.
  if (identity1 == kIdentityOfChannel1)
    *identity = {static_cast<ULONG>(channelIndex), channelSelector};
  else
    *identity = {identity1, identity2};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::SetPaneId(LONG, LONG id) {
  paneId = id;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::ApplySettings(IUnknown*, LONG, LONG) { return S_OK; }

HRESULT STDMETHODCALLTYPE DrawerBase::GetUnits(ULONG axis, LONG block_, MVN::String* text, SHORT* status,
                                               ZEF::DragScaleTransform*, ZEF::DragScaleInterval*) {
  return GetText(axis, block_, text, status);
}

HRESULT STDMETHODCALLTYPE DrawerBase::SetDataPane(IDrawerDataPane* pane) {
  dataPane_ = pane;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DrawerBase::ReservedA(ULONG, ULONG, ULONG, ULONG, ULONG) { return E_NOTIMPL; }
HRESULT STDMETHODCALLTYPE DrawerBase::ReservedB(LONG) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE DrawerBase::Clone(ULONG, IKymoRecordDrawer** out) {
  if (out) *out = nullptr;
  return E_NOTIMPL;
}

HRESULT DrawPrintableBase::BeginPrint(HDC context) {
  context_ = context;
  return S_OK;
}

HRESULT DrawPrintableBase::EndPrint() {
  context_ = nullptr;
  return S_OK;
}

HRESULT DrawPrintableBase::IsPrinting(SHORT* printing) {
  if (printing) *printing = context_ ? -1 : 0;
  return context_ ? S_OK : S_FALSE;
}

void ClipScope::Intersect(const RECT& rect) {
  // Saved only on the first call, so further calls narrow the clip while End still returns to the
  // state before the scope.
  if (saveFirst_ && !active_) saved_ = ::SaveDC(dc_);
  active_ = true;
  ::IntersectClipRect(dc_, rect.left, rect.top, rect.right, rect.bottom);
}

void ClipScope::End() {
  if (!active_) return;
  // RestoreDC also undoes other changes made to the context since the save. Without a saved state
  // the whole clip region is removed, including one set before the scope.
  if (saved_)
    ::RestoreDC(dc_, saved_);
  else
    ::SelectClipRgn(dc_, nullptr);
  active_ = false;
  saved_ = 0;
}

}  // namespace KymoDraw
