/*
 * Reads event records, whose size is known only at run time, from a source into a byte buffer.
 * Attach and Reset size the buffer, Fill loads a batch, and Step walks it and calls Fill at its
 * end. SetRange and Seek reposition the source; the first also loads a batch, the second leaves
 * the buffer empty for the next Step.
 */
#include "hostbinding/calc/EventCursor.h"

#include <algorithm>
#include <cstring>

namespace CalcEnums {

EventCursor::EventCursor(const EventCursor& other) : recordSize_(other.recordSize_) {
  if (!other.source_) return;
  other.source_->Clone(source_.Out());
  if (!source_) return;
  bufferBytes_ = kBufferRecords * recordSize_;
  if (bufferBytes_) buffer_.reset(new BYTE[bufferBytes_]);
  if (other.window_.current && buffer_) {
    // The window points into the other cursor's buffer, so it is carried over to this buffer
    // instead of being copied as it is.
    window_ = other.window_.Over(other.buffer_.get(), buffer_.get());
    std::memcpy(buffer_.get(), other.buffer_.get(), other.fetched_ * recordSize_);
  }
  fetched_ = other.fetched_;
  result_ = other.result_;
  sourcePosition_ = other.sourcePosition_;
  rangeLimit_ = other.rangeLimit_;
}

void EventCursor::Empty() {
  window_.Clear();
  fetched_ = 0;
}

void EventCursor::Attach(IUnknown* source) {
  source_ = MVN::COMPtr<ZEF::IEnumEventEx>::Query(source);
  if (source_) Reset();
}

void EventCursor::Reset() {
  Empty();
  sourcePosition_ = 0;
  rangeLimit_ = kNoLimit;
  result_ = S_OK;
  ULONG size = 0;
  if (source_) source_->GetRecordSize(&size);
  recordSize_ = size;
  // The buffer is kept when its size still fits: records of 24 bytes need 192 bytes each time.
  if (kBufferRecords * recordSize_ == bufferBytes_) return;
  bufferBytes_ = kBufferRecords * recordSize_;
  buffer_.reset(bufferBytes_ ? new BYTE[bufferBytes_] : nullptr);
}

bool EventCursor::Fill() {
  Empty();
  if (!source_ || !buffer_) return false;
  ULONG count = 0;
  // The capacity goes in as bytes, but the count comes back in records.
  result_ = source_->Next(bufferBytes_, rangeLimit_, buffer_.get(), &count, &sourcePosition_);
  // Never more than the buffer holds, whatever the source says.
  fetched_ = std::min(count, kBufferRecords);
  window_.Fill(buffer_.get(), fetched_ * recordSize_);
  return fetched_ > 0;
}

HRESULT EventCursor::SetRange(LONG rangeEnd, LONG backward, LONG position, LONG rangeStart) {
  // Set before Fill, which passes the limit on to the source.
  rangeLimit_ = rangeEnd;
  if (!source_) return E_FAIL;
  HRESULT sought = source_->Seek(backward, position, rangeStart, rangeEnd);
  source_->GetPosition(&sourcePosition_);
  return Fill() ? sought : S_FALSE;
}

HRESULT EventCursor::Seek(LONG position) {
  Empty();
  if (auto calculation = MVN::COMPtr<ZEF::ICalcEnum>::Query(source_.get())) {
    sourcePosition_ = position;
    return result_ = calculation->Start(position);
  }
  if (!source_) return E_FAIL;
  source_->GetPosition(&sourcePosition_);
  if (sourcePosition_ != position) {
    // Adding 1 to kNoLimit, the largest LONG, would overflow; position 100 gives the range [100,
    // 101).
    LONG rangeEnd = position == kNoLimit ? position : position + 1;
    result_ = source_->Seek(0, position, position, rangeEnd);
    source_->GetPosition(&sourcePosition_);
  }
  return S_OK;
}

bool EventCursor::Step() {
  // fetched_ whole records fill the window, so steps of recordSize_ land exactly on its end.
  if (window_.current != window_.end) window_.current += recordSize_;
  return window_.current != window_.end || Fill();
}

}  // namespace CalcEnums
