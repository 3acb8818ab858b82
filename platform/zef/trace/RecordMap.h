#pragma once
// The host's record map over a recording (IRecordDataPixMap, in the slots ZefRecordMap.h
// fixes for the trace panes), which is also the drawers' host record (IHostTraceRecord) and
// the recording's record data for them (IHostTraceData, its own data object). The records are
// laid end to end without gaps; at n/d samples per column the sample q counted from the
// recording's start lies in column floor(q d / n) (ColumnScale.h). A record source hands out
// a new map each time it is asked: every pane keeps its own scale in its map.
//
// Decisions:
// - A record position (op 21, the drawers' block locator) is the block and the columns from
//   the block's first column; op 4 takes the block and a sample offset.
// - The host record's length is the first column of the last block shown (the block being
//   recorded while the host samples), so that length + an enumerator's position is its column.
// - Channels the record data accepts: the recording's channel indexes (its calculated channels
//   too) with a selector of bit 30 set (0x40000000 recording channels, 0xC0000000 a simple
//   pane's); every other id answers S_FALSE. Samples are read on each call through the
//   recording, so a channel that is computed as it is read answers alike.
// - The per-channel object converts with {1, 0}: the recording holds values in their units.
// - A channel's full range is that of the converter its data states
//   (HostRecording::SetChannelScaling), else the host's display range, else the extent of its
//   finite values in what is shown. The converter the host gives an added channel, which
//   covers all its values with room to spare, is no range to show it over.
// - Pending work: kRedrawAllLayers once the recording's data changed (an edit), until the
//   pane acknowledges it.
// - The host offers no point source (QueryInterface answers E_NOINTERFACE).
// - The comment service is the record data's (IHostCommentService): the comments the
//   recording shows on the channel (HostRecording::CommentsShownOn) whose samples lie in the
//   range asked of the block that the block timing selected, within what is shown of it.
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/HostPtr.h"
#include "platform/zef/include/Zef.h"
#include "platform/zef/trace/BlockLayout.h"

namespace ZefStandIn {

class HostRecordMap
    : public HostObject<ZEF::IRecordDataPixMap, ZEF::IHostTraceRecord, ZEF::IHostTraceData, ZEF::IHostCommentService> {
 public:
  static constexpr ULONG kDataChanged = 0xFF000000;
  static constexpr ULONG kBlockTimingOfSamples = 2;
  static constexpr ULONG kCommentPosition = 0xC0000000;

  // owner: the host object of the view (kept while the map lives).
  HostRecordMap(IUnknown* owner, const TraceView& view);

  // IRecordDataPixMap.
  HRESULT STDMETHODCALLTYPE SetParameter(LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RecordToPosition(LONG record, LONGLONG offset, LONGLONG* position) override;
  HRESULT STDMETHODCALLTYPE GetSampleInterval(LONG record, double* seconds) override;
  HRESULT STDMETHODCALLTYPE SetGap(LONG, LONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetPendingWork(ULONG reserved, ULONG* flags) override;
  // E_INVALIDARG (the scale kept) unless both are positive and their product below 2^62.
  HRESULT STDMETHODCALLTYPE SetRatio(LONGLONG numerator, LONGLONG denominator) override;
  HRESULT STDMETHODCALLTYPE GetRatio(ZEF::PixMapRatio* ratio) override;
  HRESULT STDMETHODCALLTYPE SampleToPosition(LONG record, double sampleOffset, double* position) override;
  // Another host record source of a recording: the map shows its view from now on.
  HRESULT STDMETHODCALLTYPE AttachSource(ULONG flags, IUnknown* source) override;
  HRESULT STDMETHODCALLTYPE Recompute(ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BeginScan(LONG record, double time, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                      VARIANT_BOOL) override;
  HRESULT STDMETHODCALLTYPE TakeNewData(ULONG reserved, ULONG x, LONGLONG* newEnd) override;
  HRESULT STDMETHODCALLTYPE EndScan(ULONG record) override;
  HRESULT STDMETHODCALLTYPE GetScanPosition(ULONG, LONGLONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetChannelSettings(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetTotalLength(LONGLONG* length) override;
  HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) override;
  HRESULT STDMETHODCALLTYPE PositionToDataPosition(LONGLONG position, LONGLONG* q) override;
  HRESULT STDMETHODCALLTYPE PositionToRecord(LONGLONG position, ZEF::RecordOffset* at, LONGLONG* recordEnd) override;
  HRESULT STDMETHODCALLTYPE Slot22(ULONG, ULONG) override { return E_NOTIMPL; }
  // The block's columns: its first and its end (absolute).
  HRESULT STDMETHODCALLTYPE GetRecordRange(LONG record, LONGLONG* first, LONGLONG* end) override;
  HRESULT STDMETHODCALLTYPE SnapPosition(LONG, LONGLONG, LONGLONG*, ZEF::RecordRow*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE AcknowledgePending(ULONG, ULONG, ULONG pending) override;
  HRESULT STDMETHODCALLTYPE TimeToPosition(LONG record, double seconds, double* position) override;
  HRESULT STDMETHODCALLTYPE Slot27(ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot28(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot29(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot30(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Slot31(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE RelaySinkEvent(ULONG, ULONG) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG x) override;
  HRESULT STDMETHODCALLTYPE SamplingStopped(VARIANT_BOOL flag) override;
  HRESULT STDMETHODCALLTYPE Slot35() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot36(ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot37(ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot38(ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot39(ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot40(ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Slot41(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) override { return E_NOTIMPL; }

  // IHostTraceRecord.
  HRESULT STDMETHODCALLTYPE GetDataObject(IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE Register(LONG kind, LONG value) override;
  HRESULT STDMETHODCALLTYPE GetLength(LONGLONG* length) override;
  HRESULT STDMETHODCALLTYPE GetBlockDescription(LONG block, ZEF::BlockDescription* description) override;
  HRESULT STDMETHODCALLTYPE SelectBlockTiming(ULONG kind, LONG block) override;
  // The columns [first, end) as sample positions of the selected block.
  HRESULT STDMETHODCALLTYPE GetTimingRange(LONGLONG first, LONGLONG end, double* rangeFirst,
                                           double* rangeEnd) override;
  // The column of a comment's sample; -1 (S_FALSE) for one outside the recording.
  HRESULT STDMETHODCALLTYPE CommentToPosition(ULONG code, LONG block, double samplePosition,
                                              double* position) override;
  // Block start {start time, 0}, reference {0, 0}, origin 0: elapsed time from the block's
  // start (mode 2); t0 = the locator's columns x the seconds per column.
  HRESULT STDMETHODCALLTYPE GetTimeDescription(ULONG flags, LONGLONG position, const ZEF::RecordOffset* locator,
                                               ZEF::BlockTimeDescription* time, double* t0,
                                               double* secondsPerPosition) override;
  HRESULT STDMETHODCALLTYPE GetBlockExtent(LONG block, LONGLONG* extent) override;

  // IHostTraceData.
  HRESULT STDMETHODCALLTYPE GetCurrentBlock(LONG* block) override;
  HRESULT STDMETHODCALLTYPE GetChannelObject(ULONG selector, LONG block, LONG channel, IUnknown** out) override;
  HRESULT STDMETHODCALLTYPE GetText(ULONG selector, LONG block, LONG channel, BSTR* text, SHORT* status) override;
  HRESULT STDMETHODCALLTYPE GetExtent(ULONG selector, LONG channel, ULONG code, ULONG flags, LONGLONG first,
                                      LONGLONG last, ZEF::DragScaleInterval* extent) override;
  HRESULT STDMETHODCALLTYPE CreatePointEnumerator(ULONG selector, LONG channel, const ZEF::BlockDescription* description,
                                                  const ZEF::RecordOffset* locator, LONG first, LONG last,
                                                  const ZEF::DragScaleTransform* transform, ULONG style,
                                                  ZEF::ITracePointEnumerator** out) override;
  HRESULT STDMETHODCALLTYPE GetChannelTitle(LONG channel, ULONG selector, ULONG reserved, BSTR* text) override;

  // IHostCommentService: rangeStart and rangeEnd are sample positions of the selected block.
  HRESULT STDMETHODCALLTYPE CreateEnumerator(ULONG kinds, double rangeStart, LONG channel, double rangeEnd,
                                             double endPosition, ULONG filter,
                                             ZEF::IHostCommentEnumerator** out) override;

  // A channel's converter {scale, offset} that takes -32000 to +32000 steps over its full
  // range; scale 0 when the range is empty. False for a channel the recording lacks.
  bool FullRangeConverter(LONG channel, double* scale, double* offset);
  // The host's side, for the tests.
  LONGLONG LiveEnd() const { return liveEnd_; }
  bool Sampling() const { return sampling_; }
  LONG ScanBlock() const { return scanBlock_; }
  double ScanTime() const { return scanTime_; }
  const std::vector<std::pair<LONG, LONG>>& Registrations() const { return registrations_; }

 private:
  BlockLayout Layout() const { return BlockLayout(*view_, scale_); }
  // The recording's channel index of an id; -1 when the recording has none such.
  LONG ChannelIndex(ULONG selector, LONG channel) const;
  ULONG DataVersion() const;

  // The extent of a channel's finite values, extended as the shown data grow.
  struct Extent {
    LONG channel = -1;
    ULONG version = 0;
    LONG record = 0;       // where the scan goes on
    int64_t sample = 0;
    double min = 0, max = 0;
    bool any = false;
  };
  Extent& ExtentOf(LONG channel);

  HostPtr<IUnknown> owner_;
  const TraceView* view_;
  ColumnScale scale_;
  ULONG acknowledged_;
  bool sampling_ = false;
  LONG scanBlock_ = -1;
  double scanTime_ = 0;
  LONGLONG liveEnd_ = 0;
  LONG timingBlock_ = -1;
  std::vector<std::pair<LONG, LONG>> registrations_;
  std::vector<Extent> extents_;
};

// A new map of a view, one reference for the caller.
HRESULT CreateRecordMap(IUnknown* owner, const TraceView& view, ZEF::IRecordDataPixMap** out);

}  // namespace ZefStandIn
