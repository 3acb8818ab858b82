#pragma once
// The cycle detector behind the host function PeakCyc: one event per pressure cycle, at
// the cycle's maximum. Plain C++, fed in batches; its state carries from batch to batch.
//
// A maximum becomes a candidate once the signal has risen minHeight above the lowest point
// since the last peak, and a peak once the signal has fallen minHeight below it again. A
// flat top (a clipped or saturated plateau of equal samples) gives one peak at the centre of
// the longest run of samples at the top value (the first of equally long runs). Two peaks
// closer than minPeriod are one cycle: the higher one stays (the earlier one on a tie). NaN
// samples are gaps: they are skipped and the detection bridges them. A top that touches a gap
// longer than kShortGap is no peak, since the true maximum may lie anywhere in the gap; beside
// a shorter gap it is the peak, whose place is then known within the gap, and dropping it
// would make its two cycles one. The events depend only on the samples, not on how they were
// split into batches.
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
  // The longest gap, in seconds, that may touch a top without taking its peak away.
  static constexpr double kShortGap = 0.01;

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

 private:
  // A run of equal samples at the top being followed, with its neighbours.
  struct Run {
    int64_t start = 0, end = 0;  // first and last sample
    float before = 0, after = 0; // the samples just before start and just after end
    bool hasAfter = false;
    bool atGap = false;          // a gap touches it: the true maximum may lie in the gap
    int64_t gapBefore = 0;       // samples of the gap just before start (0: none)
    int64_t gapAfter = 0;        // samples of the gap just after end, once it has ended
    bool gapAfterOpen = false;   // a gap follows end and has not ended yet
  };
  // A maximum being followed: its value, the run at it now and the longest run at it so far.
  struct Candidate {
    float value = 0;
    int64_t topStart = 0;   // the first sample at the value
    Run current, longest;
    bool haveLongest = false;
    float lowestAfter = 0;  // the lowest sample since the value was last reached
  };

  // From samples[from] on, the samples that change nothing but the trough or the lowest point
  // after the top (no gap, no new top, no fall or rise past the height): followed in a loop
  // of their own. Returns the index of the first sample that needs the whole step.
  int64_t SkipSteady(const float* samples, int64_t from, int64_t count);
  // A new highest sample of the top being followed.
  void StartTop(int64_t index, float x);
  // The sample after the current run (x, or NaN for a gap) ends it.
  void EndRun(float x);
  PeakEvent EventOf(const Run& run) const;
  // The run's top may be a peak: no gap beside it, or only short ones.
  bool MayBePeak(const Run& run) const;
  // A gap that followed the current run has ended after `length` samples.
  void CloseGapAfterRun(int64_t length);
  // A confirmed peak against the one held for the minimum period: keeps the higher.
  void Offer(const PeakEvent& peak, std::vector<PeakEvent>& events);
  // Reports the held peak when nothing from sample `next` on can replace it.
  void ReleaseHeld(int64_t next, std::vector<PeakEvent>& events);

  float minHeight_;
  int64_t minPeriodSamples_;  // the minimum period in samples, rounded up; 0: none
  int64_t shortGapSamples_;  // kShortGap, in samples

  // Between peaks the detector follows the trough; past minHeight above it, a candidate.
  bool rising_ = false;
  float trough_ = 0;
  bool haveTrough_ = false;
  Candidate candidate_;
  float last_ = 0;           // the previous sample (NaN included)
  bool haveLast_ = false;
  int64_t gapLength_ = 0;    // samples of the gap that the last samples fed belong to
  // A confirmed peak held until no later peak within the minimum period can replace it.
  PeakEvent held_;
  bool haveHeld_ = false;
  int64_t releaseAt_ = 0;    // the first index a peak may have to be a cycle of its own
  int64_t consumed_ = 0;
  bool finished_ = false;
};

}  // namespace ZefStandIn::Detect
