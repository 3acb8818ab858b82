#pragma once
// Reading a channel through a sample cursor by absolute sample index.
#include <algorithm>
#include <cstdint>

#include "hostbinding/calc/SampleCursor.h"

namespace Vasora {

// Moves the cursor to sample and buffers it; false when the source has no sample there.
inline bool MoveToSample(CalcEnums::SampleCursor& cursor, std::int32_t sample) {
  if (!cursor.Source()) return false;
  if (cursor.Position() != sample) cursor.Advance(sample - cursor.Position());
  if (!cursor.HasSample()) cursor.Refill();
  return cursor.HasSample() && cursor.Position() == sample;
}

// The sample at the cursor, buffering it when needed; false at the end of the data.
inline bool CurrentSample(CalcEnums::SampleCursor& cursor, float& value) {
  if (!cursor.HasSample() && !cursor.Refill()) return false;
  value = cursor.Current();
  return true;
}

// Hands the samples from the cursor's position up to end (exclusive) to
// take(first, values, count), one buffered run at a time, and leaves the cursor at end (or at
// the end of the data): a scan without a check and a call per sample.
template <class Take>
void ScanRuns(CalcEnums::SampleCursor& cursor, std::int32_t end, Take take) {
  while (cursor.Position() < end && (cursor.HasSample() || cursor.Refill())) {
    std::int32_t first = cursor.Position();
    std::int32_t count = std::min<std::int32_t>(cursor.Ahead(), end - first);
    take(first, cursor.CurrentRun(), count);
    cursor.Advance(count);
  }
}

}  // namespace Vasora
