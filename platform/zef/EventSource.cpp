/*
 * Plays back a fixed list of event records, and a list of COM objects, through enumerator
 * interfaces. An EventSource keeps one index of the next record: Next, Seek and Skip move it, and
 * the position and index getters report from it. When the index equals Count(), the source is at
 * its end and the reported position is kEnd.
 */
#include "platform/zef/EventSource.h"

#include <algorithm>
#include <cstring>

#include "foundation/ComEntry.h"
#include "platform/zef/ClampedSkip.h"

namespace ZefStandIn {

EventSource::EventSource(ULONG recordSize, std::vector<BYTE> records)
    : recordSize_(recordSize), records_(std::move(records)) {}

// Copies the bytes out because a record need not be aligned for a LONG. index must be below
// Count(); it is not checked here.
LONG EventSource::PositionOf(size_t index) const {
  LONG position = 0;
  std::memcpy(&position, records_.data() + index * recordSize_, sizeof position);
  return position;
}

HRESULT STDMETHODCALLTYPE EventSource::Next(ULONG bufferBytes, LONG limit, void* buffer, ULONG* count,
                                            LONG* position) {
  if (!count) return E_POINTER;
  *count = 0;
  // Whole records only: a 100-byte buffer with 24-byte records has room for 4. A zero record size
  // gives no room instead of a division by zero.
  size_t room = recordSize_ ? bufferBytes / recordSize_ : 0;
  size_t first = index_;
  // limit is exclusive. With records at 10, 20 and 30, limit 30 and enough room, two are returned,
  // position becomes 30 and the result is S_OK, as one record remains.
  while (index_ < Count() && *count < room && PositionOf(index_) < limit) {
    ++index_;
    ++*count;
  }
  if (*count && !buffer) return E_POINTER;
  if (*count) std::memcpy(buffer, records_.data() + first * recordSize_, *count * recordSize_);
  if (position) *position = CurrentPosition();
  calls_.push_back(L"next " + std::to_wstring(room) + L" " + std::to_wstring(*count));
  // S_FALSE: nothing more will ever come.
  return index_ < Count() ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE EventSource::Seek(LONG backward, LONG position, LONG rangeStart, LONG rangeEnd) {
  calls_.push_back(L"seek " + std::to_wstring(backward) + L" " + std::to_wstring(position) + L" " +
                   std::to_wstring(rangeStart) + L" " + std::to_wstring(rangeEnd));
  size_t found = Count();
  for (size_t i = 0; i < Count(); ++i) {
    LONG at = PositionOf(i);
    if (at < rangeStart || at >= rangeEnd) continue;
    // Positions ascend, so a forward seek stops at its first match while a backward one runs on
    // and keeps the last. With events at 10, 20 and 30, position 25 and range 0 to 100, forward
    // finds 30 and backward finds 20. Without a match, found stays Count() and the source moves to
    // its end.
    if (backward ? at <= position : at >= position) {
      found = i;
      if (!backward) break;
    }
  }
  index_ = found;
  return found < Count() ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE EventSource::GetPosition(LONG* position) {
  if (!position) return E_POINTER;
  *position = CurrentPosition();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EventSource::Skip(LONG count, LONG* skipped) {
  LONG moved = ClampedSkip(index_, count, static_cast<LONGLONG>(Count()));
  if (skipped) *skipped = moved;
  calls_.push_back(L"skip " + std::to_wstring(count) + L" " + std::to_wstring(moved));
  return moved == count ? S_OK : S_FALSE;
}

HRESULT STDMETHODCALLTYPE EventSource::Clone(ZEF::IEnumEventEx** out) {
  return MVN::GuardedCall([&]() -> HRESULT {
    if (!out) return E_POINTER;
    auto* copy = new EventSource(recordSize_, records_);
    // The copy continues from the same record but starts with an empty call list.
    copy->index_ = index_;
    copy->AddRef();
    *out = copy;
    calls_.push_back(L"clone");
    return S_OK;
  });
}

HRESULT STDMETHODCALLTYPE EventSource::GetRecordSize(ULONG* bytes) {
  if (!bytes) return E_POINTER;
  *bytes = recordSize_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EventSource::GetEventTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  *id = 0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EventSource::GetIndex(ULONG* index) {
  if (!index) return E_POINTER;
  *index = static_cast<ULONG>(index_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE EventSource::GetTimebase(ZEF::Timebase* timebase) {
  if (!timebase) return E_POINTER;
  *timebase = {1, 1, 0.0};
  return S_OK;
}

UnknownsSource::UnknownsSource(std::vector<IUnknown*> objects) : objects_(std::move(objects)) {
  for (IUnknown* object : objects_) object->AddRef();
}

UnknownsSource::~UnknownsSource() {
  for (IUnknown* object : objects_) object->Release();
}

HRESULT STDMETHODCALLTYPE UnknownsSource::Next(ULONG count, IUnknown** items, ULONG* fetched) {
  if (!items || !fetched) return E_POINTER;
  *fetched = 0;
  while (*fetched < count && next_ < objects_.size()) {
    // Each object handed out carries a reference for the caller, besides the one the source holds.
    // Asking for 3 with 2 left fetches 2 and returns S_FALSE; the third slot is not written.
    items[*fetched] = objects_[next_++];
    items[*fetched]->AddRef();
    ++*fetched;
  }
  return *fetched == count ? S_OK : S_FALSE;
}

}  // namespace ZefStandIn
