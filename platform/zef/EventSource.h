#pragma once
// Scripted events behind IEnumEventEx: fixed-size records in order of their positions (the
// LONG at the start of each record is its sample position), read from the current one.
// Every call is recorded, so tests see how a reader used its source.
#include <string>
#include <vector>

#include "platform/zef/HostObject.h"
#include "platform/zef/include/Zef.h"

namespace ZefStandIn {

class EventSource : public HostObject<ZEF::IEnumEventEx> {
 public:
  // The position reported past the last event.
  static constexpr LONG kEnd = 0x7FFFFFFF;

  // records: recordSize bytes each, their positions ascending.
  EventSource(ULONG recordSize, std::vector<BYTE> records);

  // At most bufferBytes / record size records before limit; position: of the next record;
  // S_FALSE once the last record has been handed out.
  HRESULT STDMETHODCALLTYPE Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count, LONG* position) override;
  // The first event of [rangeStart, rangeEnd) at or after position (backward: at or before).
  HRESULT STDMETHODCALLTYPE Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) override;
  HRESULT STDMETHODCALLTYPE GetPosition(LONG* position) override;
  HRESULT STDMETHODCALLTYPE Skip(LONG count, LONG* skipped) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEnumEventEx** out) override;
  HRESULT STDMETHODCALLTYPE GetRecordSize(ULONG* bytes) override;
  HRESULT STDMETHODCALLTYPE GetEventTypeId(ULONG* id) override;
  HRESULT STDMETHODCALLTYPE GetIndex(ULONG* index) override;
  HRESULT STDMETHODCALLTYPE GetTimebase(ZEF::Timebase* timebase) override;

  const std::vector<std::wstring>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }

 private:
  size_t Count() const { return recordSize_ ? records_.size() / recordSize_ : 0; }
  LONG PositionOf(size_t index) const;
  LONG CurrentPosition() const { return index_ < Count() ? PositionOf(index_) : kEnd; }

  ULONG recordSize_;
  std::vector<BYTE> records_;
  size_t index_ = 0;  // of the next record
  std::vector<std::wstring> calls_;
};

// Scripted objects behind IEnumUnknowns (a host enumeration of comments, documents, ...).
class UnknownsSource : public HostObject<ZEF::IEnumUnknowns> {
 public:
  // Each object is held (counted) until the source goes.
  explicit UnknownsSource(std::vector<IUnknown*> objects);
  ~UnknownsSource() override;
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IUnknown** items, ULONG* fetched) override;

 private:
  std::vector<IUnknown*> objects_;
  size_t next_ = 0;
};

}  // namespace ZefStandIn
