#pragma once
// Cycles of synthetic signals, cut out and described as the average function hands a group
// of one cycle to the measurements, so that measured points can be set against the truth.
#include <cstdint>
#include <vector>

#include "analysis/measure/AveragedCycle.h"
#include "analysis/measure/CycleMeasurements.h"
#include "tests/support/SyntheticPressure.h"

namespace TestSupport {

// Where the generator's cycles have their points, relative to each cycle's onset.
struct CycleLandmarks {
  double peak;       // range boundary of the alignment events
  double alignment;  // the common alignment point of the average
  double minimum;    // the lowest pressure between this peak and the next
};

CycleLandmarks LandmarksOf(const Synthetic::VentricularWaveform& waveform);
CycleLandmarks LandmarksOf(const Synthetic::ArterialWaveform& waveform);

// Cycle 0 (onset at time 0) of the waveform sampled at rate, the sample grid shifted by phase
// (a fraction of a sample interval), as the group of one cycle that the average function makes.
// The signal may carry noise and beat-to-beat variation (the cycle's events stay those of the
// waveform's own cycle), and may be smoothed by a centred moving average of smoothingWidth
// seconds, as the smoothing setting has the host smooth the source.
class SyntheticCycle {
 public:
  SyntheticCycle(const Synthetic::Waveform& waveform, const CycleLandmarks& landmarks, double rate,
                 double phase, Synthetic::Noise noise = {}, Synthetic::Variation variation = {},
                 double smoothingWidth = 0.0);

  const Vasora::AveragedCycle& Group() const { return group_; }
  double Dt() const { return dt_; }
  // Seconds from the onset of cycle 0 of a cycle-relative position in samples.
  double TimeOf(double cycleRelative) const;
  double TimeOf(const Vasora::CyclePoint& point) const { return TimeOf(point.index + double{point.fraction}); }
  double TimeOf(const Vasora::SlopePoint& point) const { return TimeOf(point.index); }
  double TimeOfSample(std::int32_t absolute) const { return start_ + absolute * dt_; }
  // The absolute sample index nearest to a time.
  std::int32_t SampleAt(double time) const;

 private:
  Vasora::AlignmentEvent EventOf(const Synthetic::Waveform& waveform, const CycleLandmarks& landmarks,
                                 int cycle) const;
  double dt_;
  double start_;  // time of sample 0
  Vasora::AveragedCycle group_;
};

// An ECG sampled on the same grid as a SyntheticCycle, in a record that starts at absolute
// sample recordStart: a read from before it gets the samples from the record's start on.
class SyntheticEcg : public Vasora::SampleSource {
 public:
  SyntheticEcg(const Synthetic::VentricularWaveform& waveform, const SyntheticCycle& cycle,
               std::int32_t recordStart = 0)
      : waveform_(waveform), cycle_(cycle), recordStart_(recordStart) {}
  Vasora::SampleRun Read(std::int32_t first, std::int32_t end) override;

 private:
  const Synthetic::VentricularWaveform& waveform_;
  const SyntheticCycle& cycle_;
  std::int32_t recordStart_;
};

}  // namespace TestSupport
