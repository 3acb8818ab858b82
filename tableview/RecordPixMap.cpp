/*
 * Maps row positions to records for a grid whose data rows count as one record. Setters store a
 * value and set dirty_; the total, count, position, range and snap queries first call
 * RecomputeIfDirty, which rebuilds starts_ through Recompute. The row count is not cached:
 * RecordLength asks the row source each time, and EndOf builds on it. GetScanPosition does not
 * recompute, so it has to cope with an empty starts_.
 */
#include "tableview/RecordPixMap.h"

#include <algorithm>
#include <limits>

namespace TVF {

TVF_PixMap::TVF_PixMap(IUnknown* rowSource, int32_t rowOrigin, int32_t columnOrigin, ULONG gridFlag)
    : rowOrigin_(rowOrigin), columnOrigin_(columnOrigin), gridFlag_(gridFlag) {
  // A successful QueryInterface adds the reference that the destructor releases; without the
  // interface rowSource_ is null and the length is zero.
  if (rowSource) rowSource->QueryInterface(__uuidof(ITableStoredRowInfo), reinterpret_cast<void**>(&rowSource_));
}

TVF_PixMap::~TVF_PixMap() {
  if (rowSource_) rowSource_->Release();
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::SetParameter(LONG value) {
  parameter_ = value;
  dirty_ = true;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::RecordToPosition(LONG, LONGLONG, LONGLONG*) {
  dirty_ = true;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::SetGap(LONG kind, LONG value) {
  dirty_ = true;
  switch (kind) {
    case 0: firstGap_ = value; return S_OK;
    case 1: recordGap_ = value; return S_OK;
    case 2: endGap_ = value; return S_OK;
    default: return E_INVALIDARG;
  }
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::SetRatio(LONGLONG numerator, LONGLONG denominator) {
  ratioNumerator_ = numerator;
  ratioDenominator_ = denominator;
  ratio_ = static_cast<double>(numerator) / static_cast<double>(denominator);
  dirty_ = true;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::GetRatio(ZEF::PixMapRatio* ratio) {
  *ratio = {ratioNumerator_, ratioDenominator_};
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::SampleToPosition(LONG, double, double*) {
  dirty_ = true;
  return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::AttachSource(ULONG, IUnknown*) {
  dirty_ = true;
  return E_NOTIMPL;
}

// Leaves starts_ with one entry, so the queries can take starts_.size() - 1 without underflow.
HRESULT STDMETHODCALLTYPE TVF_PixMap::Recompute(ULONG) {
  // The grid's rows are always one record, starting at position 0.
  starts_.assign(1, 0);
  dirty_ = false;
  return S_OK;
}

void TVF_PixMap::RecomputeIfDirty() {
  if (dirty_) Recompute(0);
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::BeginScan(LONG, double, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                               VARIANT_BOOL) {
  scanning_ = true;
  scanIndex_ = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::EndScan(ULONG) {
  scanning_ = false;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::GetScanPosition(ULONG, LONGLONG* position) {
  // Before the first recomputation there is no record to refer to.
  if (starts_.empty()) {
    *position = 0;
    return S_FALSE;
  }
  if (scanning_ && static_cast<size_t>(scanIndex_) < starts_.size()) {
    *position = starts_[static_cast<size_t>(scanIndex_)] + Gap(static_cast<size_t>(scanIndex_));
    return S_OK;
  }
  *position = EndOf(starts_.size() - 1) + recordGap_;
  return S_FALSE;
}

// Stored rows less the origin rows, never below zero: 12 stored rows with origin 2 give 10, and 1
// stored row gives 0.
LONGLONG TVF_PixMap::RecordLength() const {
  ULONG rows = 0;
  if (rowSource_) rowSource_->GetRowCount(gridFlag_, &rows);
  return std::max<LONGLONG>(static_cast<LONGLONG>(rows) - rowOrigin_, 0);
}

// A record ends where the next one starts. The last has no successor, so start, gap and length are
// added: 0 + 3 + 10 = 13 for a first gap of 3 and 10 rows.
LONGLONG TVF_PixMap::EndOf(size_t record) const {
  if (record + 1 < starts_.size()) return starts_[record + 1];
  return starts_[record] + Gap(record) + RecordLength();
}

// The record before the first start beyond the position holds it: with the single start 0,
// position 5 yields record 0. A position past the end also gives the last record.
size_t TVF_PixMap::RecordAt(LONGLONG position) const {
  if (position < 0) return 0;
  auto after = std::upper_bound(starts_.begin(), starts_.end(), position);
  return after == starts_.begin() ? 0 : static_cast<size_t>(after - starts_.begin()) - 1;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::GetTotalLength(LONGLONG* length) {
  RecomputeIfDirty();
  *length = EndOf(starts_.size() - 1);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::GetRecordCount(LONG* count) {
  RecomputeIfDirty();
  *count = static_cast<LONG>(starts_.size());
  return S_OK;
}

// The outputs are filled even for a position outside the data, and only the result tells: with no
// gap and 10 rows, 9 gives S_OK, while 10 gives offset 10 and S_FALSE.
HRESULT STDMETHODCALLTYPE TVF_PixMap::PositionToRecord(LONGLONG position, ZEF::RecordOffset* at, LONGLONG* recordEnd) {
  RecomputeIfDirty();
  const size_t record = RecordAt(position);
  at->record = static_cast<LONG>(record);
  at->offset = position - starts_[record] - Gap(record);
  *recordEnd = EndOf(record);
  return position >= 0 && position < *recordEnd ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::GetRecordRange(LONG record, LONGLONG* first, LONGLONG* end) {
  RecomputeIfDirty();
  if (record < 0 || static_cast<size_t>(record) >= starts_.size()) {
    *first = *end = std::numeric_limits<LONGLONG>::min();
    return S_FALSE;
  }
  *first = -Gap(static_cast<size_t>(record));
  *end = EndOf(static_cast<size_t>(record));
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TVF_PixMap::SnapPosition(LONG, LONGLONG position, LONGLONG* offset, ZEF::RecordRow* at) {
  RecomputeIfDirty();
  const size_t record = RecordAt(position);
  *offset = position - starts_[record] - Gap(record);
  at->record = static_cast<LONG>(record);
  // An offset inside the gap is negative and maps to row 0.
  at->row = *offset >= 0 ? static_cast<LONG>(*offset & 0xFFFFFFFF) : 0;
  return S_OK;
}

}  // namespace TVF
