#pragma once
// The record map: positions in a sequence of records laid one after the other, each with a
// gap in front of it, related to records and offsets within them. Modules implement it for
// their own row maps (the table's TVF_PixMap), and the host implements it over a recording
// for the trace panes (its records are the recording's blocks, a position is one pixel
// column at the map's ratio). One interface of 42 slots serves both; the slots a module's
// map does not serve answer E_NOTIMPL or S_OK.
//
// Slots fixed for the trace panes (ZefTraceData.h). The table's names
// serve the trace roles as they are:
// - 8/9 SetRatio/GetRatio: the horizontal scale, samples per column as a 64-bit fraction.
// - 18 GetTotalLength: the end of the data in columns.
// - 21 PositionToRecord: a column to (block, offset) and the block's end; S_FALSE outside
//   the data, the outputs written all the same.
// - 23 GetRecordRange: a block's column range.
// - 13 BeginScan: the online block start (block, its start time in seconds, seven words of
//   the host's block description, the analysed flag): eleven 32-bit words on i686, typed so
//   that the double crosses correctly on x86_64.
// - 15 EndScan: the online block end (the block).
// - 16 GetScanPosition keeps its table behaviour (one word and the out: it cannot carry x).
// The table's scan slots fit the online roles by their word counts on i686; that reading is
// this header's: the table's map gives ops 14 and 32 to 34 no behaviour.
// Slots that the table's map leaves without behaviour, typed here for the trace roles (the word
// counts on i686 kept): 4 RecordToPosition, 5 GetSampleInterval, 7 GetPendingWork,
// 10 SampleToPosition, 11 AttachSource, 14 TakeNewData, 17 GetChannelSettings,
// 20 PositionToDataPosition, 25 AcknowledgePending, 26 TimeToPosition, 32 RelaySinkEvent,
// 33 SamplingStarted, 34 SamplingStopped. Ops 22, 27 to 31 and 35 to 41 stay untyped.
// The host-record roles of the drawers are a second interface of the same host object
// (ZEF::IHostTraceRecord, ZefTraceData.h), reached by QueryInterface from the map.
#include <cstddef>

#include "platform/zef/include/ZefSlots.h"

namespace ZEF {

struct PixMapRatio {
  LONGLONG numerator;
  LONGLONG denominator;
};

// Also the trace panes' block locator: offset of the first position from the start of its
// block (negative before the block's first sample), and the block index in the record word
// ("set" means non-zero, "positive" above 0). 16 bytes on both targets (mingw aligns the
// 64-bit member to 8 on i686 too).
struct RecordOffset {
  LONGLONG offset;  // from the first row of the record (negative inside its gap)
  LONG record;
};
static_assert(sizeof(RecordOffset) == 16 && offsetof(RecordOffset, record) == 8, "record offset layout");
static_assert(sizeof(PixMapRatio) == 16 && offsetof(PixMapRatio, denominator) == 8, "ratio layout");

struct RecordRow {
  LONG row;
  LONG record;
};

struct IRecordDataPixMap : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetParameter(LONG value) = 0;                      // 3
  // 4: a block's offset (in samples at the map's ratio) as a column.
  virtual HRESULT STDMETHODCALLTYPE RecordToPosition(LONG record, LONGLONG offset, LONGLONG* position) = 0;
  // 5: the sample interval of a block in seconds.
  virtual HRESULT STDMETHODCALLTYPE GetSampleInterval(LONG record, double* seconds) = 0;
  // 6: kind 0 the gap before the first record, 1 before every later one, 2 after the last.
  virtual HRESULT STDMETHODCALLTYPE SetGap(LONG kind, LONG value) = 0;
  // 7: the pending-work flags (reserved 0); 0 when nothing waits.
  virtual HRESULT STDMETHODCALLTYPE GetPendingWork(ULONG reserved, ULONG* flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRatio(LONGLONG numerator, LONGLONG denominator) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE GetRatio(PixMapRatio* ratio) = 0;                 // 9
  // 10: a sample offset (fractional) within a block as a fractional column.
  virtual HRESULT STDMETHODCALLTYPE SampleToPosition(LONG record, double sampleOffset, double* position) = 0;
  // 11: binds the map to a record source (flags 0x8000: keep the ratio and position).
  virtual HRESULT STDMETHODCALLTYPE AttachSource(ULONG flags, IUnknown* source) = 0;
  virtual HRESULT STDMETHODCALLTYPE Recompute(ULONG reserved) = 0;                    // 12
  // 13: the table's scan start; online, a block starts (block, start time in seconds, seven
  // words of the host's block description, the analysed flag).
  virtual HRESULT STDMETHODCALLTYPE BeginScan(LONG record, double time, ULONG w1, ULONG w2, ULONG w3, ULONG w4,
                                              ULONG w5, ULONG w6, ULONG w7, VARIANT_BOOL flag) = 0;
  // 14: online, takes the new data (reserved 0, the host's sample count x) and answers the
  // new end of the data in columns.
  virtual HRESULT STDMETHODCALLTYPE TakeNewData(ULONG reserved, ULONG x, LONGLONG* newEnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndScan(ULONG reserved) = 0;                      // 15
  virtual HRESULT STDMETHODCALLTYPE GetScanPosition(ULONG reserved, LONGLONG* position) = 0;  // 16
  // 17: the channel-settings object (ITraceChannelSettings), one reference; null (S_FALSE)
  // when there is none.
  virtual HRESULT STDMETHODCALLTYPE GetChannelSettings(IUnknown** out) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTotalLength(LONGLONG* length) = 0;              // 18
  virtual HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) = 0;                   // 19
  // 20: a column as the data position q (the host's 64-bit sample position).
  virtual HRESULT STDMETHODCALLTYPE PositionToDataPosition(LONGLONG position, LONGLONG* q) = 0;
  // 21: S_FALSE for a position outside the data, the outputs written all the same.
  virtual HRESULT STDMETHODCALLTYPE PositionToRecord(LONGLONG position, RecordOffset* at, LONGLONG* recordEnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot22(ULONG, ULONG) = 0;
  // 23: from the start of the record's gap (as a negative offset) to its end.
  virtual HRESULT STDMETHODCALLTYPE GetRecordRange(LONG record, LONGLONG* first, LONGLONG* end) = 0;
  virtual HRESULT STDMETHODCALLTYPE SnapPosition(LONG mode, LONGLONG position, LONGLONG* offset, RecordRow* at) = 0;  // 24
  // 25: acknowledges the pending work read by op 7 (reserved 0, 0, the flags read).
  virtual HRESULT STDMETHODCALLTYPE AcknowledgePending(ULONG reserved, ULONG reserved2, ULONG pending) = 0;
  // 26: a time in seconds from a block's start as a fractional column.
  virtual HRESULT STDMETHODCALLTYPE TimeToPosition(LONG record, double seconds, double* position) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot27(ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot28(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot29(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot30(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot31(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  // 32: online, relays the sink's event words (IOnlineDataSink op 9).
  virtual HRESULT STDMETHODCALLTYPE RelaySinkEvent(ULONG a, ULONG b) = 0;
  // 33: online, sampling started (x); the end of the data is then read as the live end.
  virtual HRESULT STDMETHODCALLTYPE SamplingStarted(ULONG x) = 0;
  // 34: online, sampling stopped.
  virtual HRESULT STDMETHODCALLTYPE SamplingStopped(VARIANT_BOOL flag) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot35() = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot36(ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot37(ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot38(ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot39(ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot40(ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot41(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
};

}  // namespace ZEF

MVN_DECLARE_IID(ZEF::IRecordDataPixMap, IID_IRecordDataPixMap, 0xd66744e0, 0x87cf, 0x412c, 0x96, 0x5c, 0xb4, 0x69, 0x34, 0x4a, 0x67, 0xd5)
