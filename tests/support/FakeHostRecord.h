#pragma once
// A small fake of the host record that the trace panes' drawers are bound to, with
// a linear mapping: blocks of blockLength positions one after the other, one
// position secondsPerColumn seconds. It answers the host-record roles (its data object is
// itself), the record-data roles (current block, per-channel object, text and status,
// channel title) and the time labels' roles (time description, time of a position, seconds
// per column with flag word 40, where the following block starts). The host's block
// description is {0, 0, 1, block}.
#include <string>
#include <vector>

#include "foundation/ComObject.h"
#include "platform/zef/include/Zef.h"

namespace TraceTest {

class FakeHostRecord
    : public MVN::detail::SimpleUnknownImpl<0, ZEF::IHostTraceRecord, ZEF::IHostTraceData, ZEF::ITraceChannelObject> {
 public:
  // IHostTraceRecord.
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE Register(LONG kind, LONG value) override;
  HRESULT STDMETHODCALLTYPE GetLength(LONGLONG* length) override;
  HRESULT STDMETHODCALLTYPE GetBlockDescription(LONG block, ZEF::BlockDescription* description) override;
  HRESULT STDMETHODCALLTYPE SelectBlockTiming(ULONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTimingRange(LONGLONG, LONGLONG, double*, double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CommentToPosition(ULONG, LONG, double, double* position) override;
  HRESULT STDMETHODCALLTYPE GetTimeDescription(ULONG flags, LONGLONG position, const ZEF::RecordOffset* locator,
                                               ZEF::BlockTimeDescription* time, double* t0,
                                               double* secondsPerPosition) override;
  HRESULT STDMETHODCALLTYPE GetBlockExtent(LONG block, LONGLONG* extent) override;
  // IHostTraceData.
  HRESULT STDMETHODCALLTYPE GetCurrentBlock(LONG* block) override;
  HRESULT STDMETHODCALLTYPE GetChannelObject(ULONG selector, LONG block, LONG channel, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetText(ULONG selector, LONG block, LONG channel, BSTR* text, SHORT* status) override;
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG, LONG, ULONG, ULONG, LONGLONG, LONGLONG, ZEF::DragScaleInterval*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE CreatePointEnumerator(ULONG, LONG, const ZEF::BlockDescription*, const ZEF::RecordOffset*,
                                                  LONG, LONG, const ZEF::DragScaleTransform*, ULONG,
                                                  ZEF::ITracePointEnumerator** out) override;
  HRESULT STDMETHODCALLTYPE GetChannelTitle(LONG channel, ULONG selector, ULONG reserved, BSTR* text) override;
  // ITraceChannelObject.
  HRESULT STDMETHODCALLTYPE GetConversion(ZEF::DragScaleTransform* conversion) override;
  HRESULT STDMETHODCALLTYPE GetRange(ZEF::DragScaleInterval* range) override;

  // The script.
  LONG blockCount = 2;
  LONGLONG blockLength = 1000;   // positions per block
  double secondsPerColumn = 0.01;
  ZEF::BlockTimeDescription time = {{0, 0}, {0, 0}, 0};  // of every block
  LONG currentBlock = 0;
  std::wstring units = L"mmHg";
  SHORT status = 1;
  std::wstring title = L"Pressure";
  ZEF::DragScaleTransform conversion = {1, 0};
  ZEF::DragScaleInterval range = {200, 0};
  // What CreatePointEnumerator hands out (a reference each time; none: E_NOTIMPL), and how
  // often it was asked with which locator.
  ZEF::ITracePointEnumerator* enumerator = nullptr;
  std::vector<ZEF::RecordOffset> enumeratorsMade;
  // What was asked, as "Name(arguments)".
  std::vector<std::string> calls;
  IUnknown* Unknown() { return static_cast<ZEF::IHostTraceRecord*>(this); }
  ULONG References() {
    AddRef();
    return Release();
  }
};

}  // namespace TraceTest
