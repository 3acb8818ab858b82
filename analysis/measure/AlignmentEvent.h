#pragma once
// The event of the alignment function: one per pressure cycle, 32 bytes as the host's
// calculation engine carries it.
#include <cstddef>
#include <cstdint>

namespace Vasora {

struct AlignmentEvent {
  std::int32_t sample;  // alignment point, absolute within the host record
  float fraction;       // added to sample
  double height;        // peak value - minimum value
  std::int32_t rangeStart;     // sample of this cycle's peak
  std::int32_t rangeEnd;       // sample of the next peak
  std::int32_t minimumSample;  // sample of the minimum between the two peaks
  float peakValue;
};

static_assert(sizeof(AlignmentEvent) == 32, "alignment events cross to the host as 32 bytes");
static_assert(offsetof(AlignmentEvent, height) == 0x08, "AlignmentEvent layout");
static_assert(offsetof(AlignmentEvent, rangeStart) == 0x10, "AlignmentEvent layout");
static_assert(offsetof(AlignmentEvent, rangeEnd) == 0x14, "AlignmentEvent layout");
static_assert(offsetof(AlignmentEvent, minimumSample) == 0x18, "AlignmentEvent layout");
static_assert(offsetof(AlignmentEvent, peakValue) == 0x1C, "AlignmentEvent layout");

}  // namespace Vasora
