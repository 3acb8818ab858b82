#pragma once
// CalcEnums::EventCursor: the buffered reader of an event source (IEnumEventEx). Records
// have the size the source reports; the source is asked for 8 at a time. Readers step
// with Step(), which refills when the buffer is used up.
#include <memory>

#include "hostbinding/calc/BufferWindow.h"
#include "hostbinding/framework/ComPtr.h"
#include "platform/zef/include/Zef.h"

namespace CalcEnums {

class EventCursor {
 public:
  static constexpr ULONG kBufferRecords = 8;
  static constexpr LONG kNoLimit = 0x7FFFFFFF;

  EventCursor() = default;
  // A copy reads from a clone of the source (source op 7) with a buffer of its own holding
  // the same records at the same read position; a cursor without source copies as empty.
  EventCursor(const EventCursor& other);
  EventCursor& operator=(const EventCursor&) = delete;
  ~EventCursor() = default;

  // Takes the IEnumEventEx of source (releasing the one before) and, with a source, resets.
  void Attach(IUnknown* source);
  // Empties the buffer and the limit, and sizes the buffer for 8 of the source's records
  // (no buffer for a record size of 0).
  void Reset();
  // The next batch of records before the range limit; false when none came.
  bool Fill();
  // The source positioned on the first event of [rangeStart, rangeEnd) from position, and
  // a first batch; S_FALSE when no record came, else the result of the source's Seek.
  HRESULT SetRange(LONG rangeEnd, LONG backward, LONG position, LONG rangeStart);
  // Empties the buffer with the source at position: a calculation source is restarted
  // there, another is moved forward onto [position, position + 1) when it stands elsewhere.
  // E_FAIL without a source.
  HRESULT Seek(LONG position);
  // Moves past the current record, refilling when that uses up the buffer (an empty buffer
  // is only refilled); false when no record follows.
  bool Step();

  bool HasRecord() const { return window_.current != window_.end; }
  // The current record (RecordSize() bytes); valid while HasRecord().
  const void* Current() const { return window_.current; }
  ULONG RecordSize() const { return recordSize_; }
  ULONG BufferBytes() const { return bufferBytes_; }
  ULONG Fetched() const { return fetched_; }
  LONG SourcePosition() const { return sourcePosition_; }
  LONG RangeLimit() const { return rangeLimit_; }
  void SetRangeLimit(LONG limit) { rangeLimit_ = limit; }
  HRESULT Result() const { return result_; }
  ZEF::IEnumEventEx* Source() const { return source_.get(); }

 private:
  void Empty();

  std::unique_ptr<BYTE[]> buffer_;
  ULONG bufferBytes_ = 0;
  ULONG recordSize_ = 0;
  BufferWindow<BYTE> window_;  // in bytes
  MVN::COMPtr<ZEF::IEnumEventEx> source_;
  ULONG fetched_ = 0;
  HRESULT result_ = S_OK;  // of the last source call
  LONG sourcePosition_ = 0;
  LONG rangeLimit_ = kNoLimit;
};

}  // namespace CalcEnums
