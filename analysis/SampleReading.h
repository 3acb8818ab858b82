#pragma once
// Reading a channel through a sample cursor by absolute sample index.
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

}  // namespace Vasora
