/*
 * Reads float samples in batches while tracking the absolute position. sourcePosition_ belongs to
 * the end of the window, so the cursor's own position is that minus the samples still ahead.
 * Refill and skips therefore adjust it by what the source really delivered or skipped, not by what
 * was asked.
 */
#include "hostbinding/calc/SampleCursor.h"

#include <algorithm>
#include <iterator>

namespace CalcEnums {

SampleCursor::SampleCursor(const SampleCursor& other) { CopyFrom(other); }

SampleCursor& SampleCursor::operator=(const SampleCursor& other) {
  if (this == &other) return *this;
  // Everything is reset first because CopyFrom returns early when other has no source.
  source_.Release();
  Empty();
  sourcePosition_ = 0;
  result_ = S_OK;
  CopyFrom(other);
  return *this;
}

void SampleCursor::CopyFrom(const SampleCursor& other) {
  if (!other.source_) return;
  // This result lasts only if cloning gives no source; otherwise the other cursor's result
  // replaces it below.
  result_ = other.source_->Clone(source_.Out());
  if (!source_) return;
  std::copy(std::begin(other.buffer_), std::end(other.buffer_), buffer_);
  window_ = other.window_.Over(other.buffer_, buffer_);
  buffered_ = other.buffered_;
  sourcePosition_ = other.sourcePosition_;
  result_ = other.result_;
}

void SampleCursor::Empty() {
  window_.Clear();
  buffered_ = 0;
}

void SampleCursor::Attach(IUnknown* source) {
  source_ = MVN::COMPtr<ZEF::IEnumFloatEx>::Query(source);
  if (!source_) return;
  Empty();
  result_ = S_OK;
  sourcePosition_ = 0;
  source_->GetPosition(&sourcePosition_);
}

bool SampleCursor::Refill() {
  Empty();
  if (!source_) return false;
  ULONG count = 0;
  result_ = source_->Next(kBufferSamples, buffer_, &count);
  count = std::min(count, kBufferSamples);
  sourcePosition_ += static_cast<LONG>(count);
  buffered_ = count;
  window_.Fill(buffer_, count);
  return count > 0;
}

LONG SampleCursor::AdvanceOutsideBuffer(LONG n) {
  LONG ahead = Ahead();
  if (!source_) return 0;
  // The source stands Ahead() samples past the cursor, so the skip is measured from there. With 5
  // ahead, a move of 40 skips 35 and a move of -20 skips -25; adding the 5 back gives the distance
  // moved.
  LONG wanted = n - ahead;
  LONG skipped = 0;
  result_ = source_->Skip(wanted, &skipped);
  sourcePosition_ += skipped;
  LONG moved = ahead + skipped;
  if (skipped == wanted) {
    // The cursor stands at the end of the buffer, at the source's new position.
    Refill();
    return moved;
  }
  // Fewer than asked: nothing buffered, the cursor where the source stands.
  Empty();
  return moved;
}

HRESULT SampleCursor::Seek(LONG position) {
  Empty();
  // Final for a calculation source, which is started there; for another source GetPosition reads
  // the real position next.
  sourcePosition_ = position;
  if (auto calculation = MVN::COMPtr<ZEF::ICalcEnum>::Query(source_.get())) return result_ = calculation->Start(position);
  if (!source_) return E_FAIL;
  result_ = source_->GetPosition(&sourcePosition_);
  if (sourcePosition_ == position) return S_OK;
  LONG skipped = 0;
  result_ = source_->Skip(position - sourcePosition_, &skipped);
  sourcePosition_ += skipped;
  return result_;
}

}  // namespace CalcEnums
