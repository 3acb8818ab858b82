#include "platform/zef/HostRecording.h"

#include <string>

#include "foundation/ComEntry.h"
#include "platform/zef/CallLog.h"
#include "platform/zef/ChannelCalculation.h"

namespace ZefStandIn {

namespace {
ULONGLONG TimeValue(const ZEF::HostTime& time) { return (ULONGLONG(time.high) << 32) | time.low; }
ZEF::HostTime HostTimeOf(ULONGLONG value) {
  return {static_cast<ULONG>(value & 0xFFFFFFFF), static_cast<ULONG>(value >> 32)};
}
}  // namespace

HRESULT STDMETHODCALLTYPE HostRecording::GetBlockStart(ULONG* sample) {
  if (!sample) return E_POINTER;
  *sample = lengths_.empty() ? 0 : static_cast<ULONG>(lengths_.back());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetBlockRecord(LONG* record) {
  if (!record) return E_POINTER;
  *record = static_cast<LONG>(lengths_.size()) - 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetRecordStartTime(LONG record, ZEF::HostTime* time) {
  ZEF::SamplePosition position = {0, record};
  return PositionToTime(&position, time);
}

HRESULT STDMETHODCALLTYPE HostRecording::TimeToSample(ULONG code, const ZEF::HostTime* time, LONG* sample) {
  if (!time || !sample) return E_POINTER;
  if (code != ZEF::kRecordRelative) return E_INVALIDARG;
  ZEF::SamplePosition position = {};
  HRESULT result = TimeToPosition(time, &position);
  *sample = position.sample;
  return result;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetCalculationContext(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    auto* context = new CalculationContext;
    context->AddRef();
    *out = static_cast<ZEF::ICalculationContext*>(context);
  });
}

HRESULT STDMETHODCALLTYPE HostRecording::GetSampleInterval(LONG record, double* seconds) {
  if (!seconds) return E_POINTER;
  if (!IsRecord(record) && record != -2) return E_INVALIDARG;
  *seconds = interval_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetUnitObject(ULONG, LONG, LONG, ZEF::IUnitName** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE HostRecording::FormatTime(ULONG, ULONG, const ZEF::HostTime* time, BSTR* text) {
  if (!time || !text) return E_POINTER;
  ReplaceBstr(text, std::to_wstring(TimeValue(*time) * interval_) + L" s");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetDataInterface(ULONG, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = static_cast<ZEF::IHostDataObject*>(this);
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::PositionToTime(const ZEF::SamplePosition* position, ZEF::HostTime* time) {
  if (!position || !time) return E_POINTER;
  if (!IsRecord(position->record)) return E_INVALIDARG;
  ULONGLONG samples = 0;
  for (LONG r = 0; r < position->record; ++r) samples += lengths_[r];
  *time = HostTimeOf(samples + static_cast<ULONGLONG>(position->sample < 0 ? 0 : position->sample));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::TimeToPosition(const ZEF::HostTime* time, ZEF::SamplePosition* position) {
  if (!time || !position) return E_POINTER;
  ULONGLONG left = TimeValue(*time);
  for (LONG r = 0; r < static_cast<LONG>(lengths_.size()); ++r) {
    if (left < static_cast<ULONGLONG>(lengths_[r])) {
      *position = {static_cast<LONG>(left), r};
      return S_OK;
    }
    left -= lengths_[r];
  }
  *position = {ZEF::kNoPosition, ZEF::kNoPosition};
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetRecordCount(LONG* count) {
  if (!count) return E_POINTER;
  *count = static_cast<LONG>(lengths_.size());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetRecordLength(LONG, LONG record, LONG* length) {
  if (!length) return E_POINTER;
  if (!IsRecord(record)) return E_INVALIDARG;
  *length = lengths_[record];
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetChannelEnd(ULONG, ZEF::SamplePosition* end) {
  if (!end) return E_POINTER;
  if (lengths_.empty()) return S_FALSE;
  *end = {lengths_.back(), static_cast<LONG>(lengths_.size()) - 1};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetUnitText(ULONG, LONG, LONG, BSTR* text) {
  if (!text) return E_POINTER;
  ReplaceBstr(text, L"mmHg");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetBlockObject(ULONG, LONG record, LONG, IUnknown** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsRecord(record)) return S_FALSE;
  return GetDataInterface(0, out);
}

HRESULT STDMETHODCALLTYPE HostRecording::GetSampleInterval(ULONG, LONG record, double* seconds) {
  return GetSampleInterval(record, seconds);
}

HRESULT STDMETHODCALLTYPE HostRecording::GetDisplayRange(LONG channel, LONG, double* top, double* bottom) {
  if (!top || !bottom) return E_POINTER;
  for (const DisplayRange& range : displayRanges_) {
    if (range.channel != channel) continue;
    *top = range.top;
    *bottom = range.bottom;
    return S_OK;
  }
  return S_FALSE;
}

HRESULT STDMETHODCALLTYPE HostRecording::GetStartTime(LONG sample, LONG record, ZEF::HostTime* time) {
  ZEF::SamplePosition position = {sample, record};
  return PositionToTime(&position, time);
}

void HostRecording::SetDisplayRange(LONG channel, double top, double bottom) {
  displayRanges_.push_back({channel, top, bottom});
}

HRESULT STDMETHODCALLTYPE HostView::GetSelection(ULONG, ZEF::SamplePosition* start, ZEF::SamplePosition* end) {
  if (!start || !end) return E_POINTER;
  *start = start_;
  *end = end_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostView::GetCompression(double* samplesPerPixel) {
  if (!samplesPerPixel) return E_POINTER;
  *samplesPerPixel = compression_;
  return compression_ > 0 ? S_OK : S_FALSE;
}

HostDocument::HostDocument(HostRecording* recording, HostView* view)
    : recording_(recording), view_(view), printDocument_(new HostPrintDocument) {
  if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->AddRef();
  if (view_) view_->AddRef();
  printDocument_->AddRef();
}

HostDocument::~HostDocument() {
  printDocument_->Release();
  if (view_) view_->Release();
  if (recording_) static_cast<ZEF::IHostDataObject*>(recording_)->Release();
}

HRESULT STDMETHODCALLTYPE HostDocument::GetSubInterface(ZEF::IHostPrintDocument** out) {
  if (!out) return E_POINTER;
  *out = printDocument_;
  printDocument_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetHostView(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = view_;
  if (!view_) return E_NOINTERFACE;
  view_->AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetTimeFormat(ULONG* format) {
  if (!format) return E_POINTER;
  *format = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE HostDocument::GetDataObject(IUnknown** out) {
  if (!out) return E_POINTER;
  *out = recording_ ? static_cast<ZEF::IHostDataObject*>(recording_) : nullptr;
  if (!*out) return E_NOINTERFACE;
  (*out)->AddRef();
  return S_OK;
}

}  // namespace ZefStandIn
