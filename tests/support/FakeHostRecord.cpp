/*
 * Answers a trace's questions about a recording from values held in the object. The record is
 * blockCount blocks of blockLength positions laid end to end, and times count from the start of a
 * block. The same object is handed out as data object and as channel object, with a reference
 * added for the caller. Some calls are also logged with their arguments, so a test can check what
 * was asked.
 */
#include "tests/support/FakeHostRecord.h"

#include <string>

namespace TraceTest {

HRESULT STDMETHODCALLTYPE FakeHostRecord::GetDataObject(IUnknown** out) {
  *out = static_cast<ZEF::IHostTraceData*>(this);
  AddRef();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::Register(LONG kind, LONG value) {
  calls.push_back("Register(" + std::to_string(kind) + "," + std::to_string(value) + ")");
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::GetLength(LONGLONG* length) {
  *length = blockCount * blockLength;
  return S_OK;
}

// The description is filled even for a block out of range. S_FALSE passes SUCCEEDED, so a caller
// has to compare with S_OK to notice.
HRESULT STDMETHODCALLTYPE FakeHostRecord::GetBlockDescription(LONG block, ZEF::BlockDescription* description) {
  *description = {0, 0, 1, block};
  return block >= 0 && block < blockCount ? S_OK : S_FALSE;
}

// Comments are not supported; the position is still set to -1.
HRESULT STDMETHODCALLTYPE FakeHostRecord::CommentToPosition(ULONG, LONG, double, double* position) {
  *position = -1;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::GetTimeDescription(ULONG flags, LONGLONG position,
                                                             const ZEF::RecordOffset* locator,
                                                             ZEF::BlockTimeDescription* out, double* t0,
                                                             double* secondsPerPosition) {
  // Logs the position but not the locator, although a locator decides the time below. Without one
  // the position is reduced to its block: with blocks of 1000, position 2500 has offset 500, which
  // at 0.001 seconds per column gives 0.5.
  calls.push_back("GetTimeDescription(" + std::to_string(flags) + "," + std::to_string(position) + ")");
  *out = time;
  // The time of the position from its block's start: its offset within the block.
  const LONGLONG offset = locator ? locator->offset : position % blockLength;
  *t0 = static_cast<double>(offset) * secondsPerColumn;
  *secondsPerPosition = secondsPerColumn;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::GetBlockExtent(LONG block, LONGLONG* extent) {
  // Out of range, the output keeps the caller's value. Otherwise it is the block's first position:
  // block 2 of length 1000 gives 2000.
  if (block < 0 || block >= blockCount) return S_FALSE;
  *extent = block * blockLength;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::GetCurrentBlock(LONG* block) {
  *block = currentBlock;
  return S_OK;
}

// Selector, block and channel affect the log alone; even a block out of range gets this object.
HRESULT STDMETHODCALLTYPE FakeHostRecord::GetChannelObject(ULONG selector, LONG block, LONG channel, IUnknown** out) {
  calls.push_back("GetChannelObject(" + std::to_string(selector) + "," + std::to_string(block) + "," +
                  std::to_string(channel) + ")");
  *out = static_cast<ZEF::ITraceChannelObject*>(this);
  AddRef();
  return S_OK;
}

// The string passed in is freed before it is replaced, so it must be null or a valid BSTR. A block
// out of range leaves text and status as they were.
HRESULT STDMETHODCALLTYPE FakeHostRecord::GetText(ULONG, LONG block, LONG, BSTR* text, SHORT* statusOut) {
  if (block < 0 || block >= blockCount) return S_FALSE;
  ::SysFreeString(*text);
  *text = ::SysAllocString(units.c_str());
  *statusOut = status;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::CreatePointEnumerator(ULONG, LONG, const ZEF::BlockDescription*,
                                                                const ZEF::RecordOffset* locator, LONG, LONG,
                                                                const ZEF::DragScaleTransform*, ULONG,
                                                                ZEF::ITracePointEnumerator** out) {
  *out = enumerator;
  // With no enumerator set, the caller gets null and the locator is not read.
  if (!enumerator) return E_NOTIMPL;
  // The locator is copied, so it must not be null here.
  enumeratorsMade.push_back(*locator);
  // The same enumerator goes out on each call, so any state it holds carries over from one caller
  // to the next.
  enumerator->AddRef();
  return S_OK;
}

// One title serves any channel and selector. As in GetText, the incoming string is freed and must
// be null or a valid BSTR.
HRESULT STDMETHODCALLTYPE FakeHostRecord::GetChannelTitle(LONG channel, ULONG selector, ULONG, BSTR* text) {
  calls.push_back("GetChannelTitle(" + std::to_string(channel) + "," + std::to_string(selector) + ")");
  ::SysFreeString(*text);
  *text = ::SysAllocString(title.c_str());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::GetConversion(ZEF::DragScaleTransform* out) {
  *out = conversion;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeHostRecord::GetRange(ZEF::DragScaleInterval* out) {
  *out = range;
  return S_OK;
}

}  // namespace TraceTest
