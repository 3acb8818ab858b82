#pragma once
// The 16-byte event of the host's peak detector, which the region and comment functions pass
// through and the alignment function reads: its first 16 bytes are every event's header.
#include <cstddef>
#include <cstdint>

namespace Vasora {

struct PeakEvent {
  std::int32_t sample;  // within the host record
  float fraction;
  double value;         // the peak's pressure
};

static_assert(sizeof(PeakEvent) == 16, "peak events cross to the host as 16 bytes");
static_assert(offsetof(PeakEvent, fraction) == 4 && offsetof(PeakEvent, value) == 8, "PeakEvent layout");

}  // namespace Vasora
