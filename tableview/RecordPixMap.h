/*
 * Answers the host's record map interface for a table, with working code only for the slots that
 * deal with gaps, ratio, scanning and row positions. The other data slots return E_NOTIMPL and
 * leave their outputs untouched. The state falls into three parts: settings from the constructor
 * and the setters, the start positions derived by Recompute, and the scan flag and index that
 * BeginScan resets.
 */
#pragma once
// The row map of a table renderer: the grid's data rows as one record of the host's record
// map, a row's position being its data index. Only the renderer holds one.
#include <cstdint>
#include <vector>

#include "foundation/ComObject.h"
#include "hostbinding/docview/ITableViewManager.h"
#include "platform/zef/include/Zef.h"

namespace TVF {

// TVF_Renderer::Bind creates it with plain new, so each pure virtual slot of the interface needs
// an override here; the slot order comes from the interface, not from this list.
class TVF_PixMap final : public MVN::SimpleUnknownImp1<ZEF::IRecordDataPixMap> {
 public:
  // rowSource answers ITableStoredRowInfo (or the map counts no rows).
  TVF_PixMap(IUnknown* rowSource, int32_t rowOrigin, int32_t columnOrigin, ULONG gridFlag);
  ~TVF_PixMap() override;

  HRESULT STDMETHODCALLTYPE SetParameter(LONG value) override;
  // The trace panes' slots (ZefRecordMap.h): the table serves none of them.
  HRESULT STDMETHODCALLTYPE RecordToPosition(LONG, LONGLONG, LONGLONG*) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(LONG, double*) override { return E_NOTIMPL; }
  // Kind 0 is the gap before the first record, 1 the gap before later ones, 2 the end gap; another
  // kind gives E_INVALIDARG.
  HRESULT STDMETHODCALLTYPE SetGap(LONG kind, LONG value) override;
  HRESULT STDMETHODCALLTYPE GetPendingWork(ULONG, ULONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetRatio(LONGLONG numerator, LONGLONG denominator) override;
  HRESULT STDMETHODCALLTYPE GetRatio(ZEF::PixMapRatio* ratio) override;
  HRESULT STDMETHODCALLTYPE SampleToPosition(LONG, double, double*) override;
  HRESULT STDMETHODCALLTYPE AttachSource(ULONG, IUnknown*) override;
  HRESULT STDMETHODCALLTYPE Recompute(ULONG) override;
  HRESULT STDMETHODCALLTYPE BeginScan(LONG, double, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                      VARIANT_BOOL) override;
  HRESULT STDMETHODCALLTYPE TakeNewData(ULONG, ULONG, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndScan(ULONG) override;
  HRESULT STDMETHODCALLTYPE GetScanPosition(ULONG, LONGLONG* position) override;
  HRESULT STDMETHODCALLTYPE GetChannelSettings(IUnknown**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTotalLength(LONGLONG* length) override;
  HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE PositionToDataPosition(LONGLONG, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PositionToRecord(LONGLONG position, ZEF::RecordOffset* at, LONGLONG* recordEnd) override;
  HRESULT STDMETHODCALLTYPE Slot22(ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetRecordRange(LONG record, LONGLONG* first, LONGLONG* end) override;
  HRESULT STDMETHODCALLTYPE SnapPosition(LONG mode, LONGLONG position, LONGLONG* offset, ZEF::RecordRow* at) override;
  HRESULT STDMETHODCALLTYPE AcknowledgePending(ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TimeToPosition(LONG, double, double*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot27(ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot28(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot29(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot30(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot31(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  // Notifications: S_OK tells the caller they were taken, though no state changes.
  HRESULT STDMETHODCALLTYPE RelaySinkEvent(ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SamplingStopped(VARIANT_BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Slot35() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot36(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot37(ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot38(ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot39(ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot40(ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot41(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }

 private:
  // Must run before starts_ is indexed, since that list is empty until the first Recompute.
  void RecomputeIfDirty();
  // With a single record only firstGap_ shifts the rows; recordGap_ counts just in the position
  // that GetScanPosition gives outside a scan.
  LONGLONG Gap(size_t record) const { return record == 0 ? firstGap_ : recordGap_; }
  LONGLONG RecordLength() const;  // the grid's data rows
  LONGLONG EndOf(size_t record) const;
  // Needs starts_ in ascending order for its binary search; a negative position gives record 0.
  size_t RecordAt(LONGLONG position) const;

  // An own reference, released in the destructor; null when the source does not offer the
  // interface.
  ITableStoredRowInfo* rowSource_ = nullptr;
  double ratio_ = 1.0;
  // Starts at 1/1, so GetRatio has a defined answer before the first SetRatio.
  LONGLONG ratioNumerator_ = 1;
  LONGLONG ratioDenominator_ = 1;
  // Ascending first positions, one per record; Recompute makes it {0}.
  std::vector<LONGLONG> starts_;
  int32_t firstGap_ = 0;
  int32_t recordGap_ = 0;
  int32_t endGap_ = 0;
  int32_t scanIndex_ = 0;
  int32_t parameter_ = 0;
  // GetScanPosition answers S_OK only while this is set and scanIndex_ lies within starts_.
  bool scanning_ = false;
  // True from the start, so the first query builds starts_.
  bool dirty_ = true;
  // The rows ahead of the data rows, taken off the source's count in RecordLength.
  int32_t rowOrigin_;
  int32_t columnOrigin_;
  // Goes with each GetRowCount call to tell the source which grid's rows to count.
  ULONG gridFlag_;
};

}  // namespace TVF
