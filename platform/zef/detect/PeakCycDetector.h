#pragma once
// The cycle detector behind the host function PeakCyc: one event per pressure cycle, at
// the cycle's maximum. Plain C++, fed in batches; its state carries from batch to batch.
#include <cstdint>
#include <vector>

namespace ZefStandIn::Detect {

struct PeakCycParams {
  double minHeight = 0;       // hysteresis, in the samples' units: a peak must stand this far above the troughs around it
  double minPeriod = 0;       // seconds: two peaks closer than this are one cycle
  double sampleInterval = 0;  // seconds per sample, > 0
};

struct PeakEvent {
  int64_t index = 0;    // sample index of the maximum, from the start of the record
  double fraction = 0;  // sub-sample offset of the true maximum from index, in [-0.5, 0.5] (parabola)
  float value = 0;      // the peak pressure (the sample at index)
};

class PeakCycDetector {
 public:
  explicit PeakCycDetector(const PeakCycParams& params);

  // Back to the state at the start of a record.
  void Reset();
  // The next count samples of the record (contiguous with what was fed before; NaN is a
  // gap). Appends every event that can no longer change.
  void Feed(const float* samples, int64_t count, std::vector<PeakEvent>& events);
  // The record ends after what was fed: appends a pending peak if it is a cycle.
  void Finish(std::vector<PeakEvent>& events);
  // The first index at which a future event can still lie: no reported event is beyond it.
  int64_t SettledBefore() const;
  // Samples fed since the last Reset.
  int64_t Consumed() const;
};

}  // namespace ZefStandIn::Detect
