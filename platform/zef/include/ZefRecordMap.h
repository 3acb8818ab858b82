#pragma once
// The record map: positions in a sequence of records laid one after the other, each with a
// gap in front of it, related to records and offsets within them. Modules implement it for
// their own row maps; the slots a module's map does not serve answer E_NOTIMPL or S_OK and
// are typed plainly (32-bit words as ULONG).
#include "platform/zef/include/ZefSlots.h"

namespace ZEF {

struct PixMapRatio {
  LONGLONG numerator;
  LONGLONG denominator;
};

struct RecordOffset {
  LONGLONG offset;  // from the first row of the record (negative inside its gap)
  LONG record;
};

struct RecordRow {
  LONG row;
  LONG record;
};

struct IRecordDataPixMap : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetParameter(LONG value) = 0;                      // 3
  virtual HRESULT STDMETHODCALLTYPE Slot4(ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot5(ULONG, ULONG) = 0;
  // 6: kind 0 the gap before the first record, 1 before every later one, 2 after the last.
  virtual HRESULT STDMETHODCALLTYPE SetGap(LONG kind, LONG value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot7(ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetRatio(LONGLONG numerator, LONGLONG denominator) = 0;  // 8
  virtual HRESULT STDMETHODCALLTYPE GetRatio(PixMapRatio* ratio) = 0;                 // 9
  virtual HRESULT STDMETHODCALLTYPE Slot10(ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot11(ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Recompute(ULONG reserved) = 0;                    // 12
  virtual HRESULT STDMETHODCALLTYPE BeginScan(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                              ULONG) = 0;                             // 13
  virtual HRESULT STDMETHODCALLTYPE Slot14(ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE EndScan(ULONG reserved) = 0;                      // 15
  virtual HRESULT STDMETHODCALLTYPE GetScanPosition(ULONG reserved, LONGLONG* position) = 0;  // 16
  virtual HRESULT STDMETHODCALLTYPE Slot17(ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTotalLength(LONGLONG* length) = 0;              // 18
  virtual HRESULT STDMETHODCALLTYPE GetRecordCount(LONG* count) = 0;                   // 19
  virtual HRESULT STDMETHODCALLTYPE Slot20(ULONG, ULONG, ULONG) = 0;
  // 21: S_FALSE for a position outside the data, the outputs written all the same.
  virtual HRESULT STDMETHODCALLTYPE PositionToRecord(LONGLONG position, RecordOffset* at, LONGLONG* recordEnd) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot22(ULONG, ULONG) = 0;
  // 23: from the start of the record's gap (as a negative offset) to its end.
  virtual HRESULT STDMETHODCALLTYPE GetRecordRange(LONG record, LONGLONG* first, LONGLONG* end) = 0;
  virtual HRESULT STDMETHODCALLTYPE SnapPosition(LONG mode, LONGLONG position, LONGLONG* offset, RecordRow* at) = 0;  // 24
  virtual HRESULT STDMETHODCALLTYPE Slot25(ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot26(ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot27(ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot28(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot29(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot30(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot31(ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot32(ULONG, ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot33(ULONG) = 0;
  virtual HRESULT STDMETHODCALLTYPE Slot34(ULONG) = 0;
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
