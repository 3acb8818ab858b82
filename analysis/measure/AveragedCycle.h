#pragma once
// One group of cycles averaged into one waveform: what the measurements work on.
#include <cstdint>
#include <vector>

#include "analysis/measure/AlignmentEvent.h"

namespace Vasora {

struct AveragedCycle {
  std::vector<float> samples;  // the averaged waveform; empty when no cycle of the group counts
  std::int32_t referenceIndex = -1;  // index in samples of the common alignment point
  float meanPeriod = -1.0f;          // mean duration of the counted cycles, seconds
  // The group's alignment events: event 0 precedes the group's first cycle, events 1 ... N
  // are its cycles.
  std::vector<AlignmentEvent> events;
  std::vector<bool> used;  // one per event: that cycle went into the average; used[0] is false
  std::int32_t firstCycle = -1;  // index of the group's first cycle
};

}  // namespace Vasora
