/*
 * Turns a waveform of known truth into the samples and alignment events that the measurements
 * take, and converts measured positions back to seconds. LandmarksOf places a cycle's points
 * relative to its onset; the SyntheticCycle constructor samples the signal, has EventOf put those
 * points on the sample grid and cuts the group out between two peaks. Pressure and ECG share one
 * grid, start_ plus index times dt_, so a SyntheticEcg must not outlive the cycle it refers to.
 */
#include "tests/analysis/measure/SyntheticCycles.h"

#include <algorithm>
#include <cmath>

#include "analysis/measure/SampleRounding.h"

namespace TestSupport {

CycleLandmarks LandmarksOf(const Synthetic::VentricularWaveform& w) {
  const Synthetic::VentricularTruth& truth = w.Truth();
  // The alignment point of ventricular cycles: the mean time at which the fall after the peak
  // crosses 50, 40, 25 and 15 % of the cycle height above the following minimum.
  double sum = 0.0;
  for (double share : {0.5, 0.4, 0.25, 0.15})
    sum += w.Crossing(truth.peak.time, truth.foot.value + share * (truth.peak.value - truth.foot.value));
  return CycleLandmarks{truth.peak.time, sum / 4.0, truth.foot.time};
}

CycleLandmarks LandmarksOf(const Synthetic::ArterialWaveform& w) {
  const Synthetic::ArterialTruth& truth = w.Truth();
  return CycleLandmarks{truth.systolic.time, truth.systolic.time, w.Period()};
}

namespace {

// The centred moving average over width samples (odd), over the samples there are at the ends.
std::vector<float> MovingAverage(const std::vector<float>& v, std::size_t width) {
  // With a width of 5, half is 2: v[0] averages three samples and v[2] five, if there are that
  // many.
  const std::size_t half = width / 2;
  std::vector<float> smoothed(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    const std::size_t first = i >= half ? i - half : 0, last = std::min(v.size() - 1, i + half);
    double sum = 0.0;
    for (std::size_t j = first; j <= last; ++j) sum += v[j];
    smoothed[i] = static_cast<float>(sum / static_cast<double>(last - first + 1));
  }
  return smoothed;
}

}  // namespace

SyntheticCycle::SyntheticCycle(const Synthetic::Waveform& waveform, const CycleLandmarks& landmarks,
                               double rate, double phase, Synthetic::Noise noise, Synthetic::Variation variation,
                               double smoothingWidth)
    : dt_(1.0 / rate), start_(-2.0 * waveform.Period() + phase / rate) {
  std::vector<float> signal = Synthetic::Sample(waveform, rate, start_, 5.0 * waveform.Period(), noise, variation);
  // The window comes out odd for any width: 0.01 s at 1000 Hz gives 2 * 5 + 1 = 11 samples.
  if (smoothingWidth > 0.0)
    signal = MovingAverage(signal, 2 * static_cast<std::size_t>(std::lround(smoothingWidth * rate / 2.0)) + 1);
  const Vasora::AlignmentEvent before = EventOf(waveform, landmarks, -1);
  const Vasora::AlignmentEvent cycle = EventOf(waveform, landmarks, 0);
  const Vasora::AlignmentEvent after = EventOf(waveform, landmarks, 1);
  group_.events = {before, cycle};
  group_.used = {false, true};
  group_.firstCycle = 1;
  // Counted from the group's first sample, the previous peak. At 1000 Hz, with a period of 0.8 s
  // and an arterial peak at 0.1 s, the peaks lie at 900, 1700 and 2500: the index is 800 in 1600
  // samples.
  group_.referenceIndex = cycle.sample - before.rangeStart;
  group_.samples.assign(signal.begin() + before.rangeStart, signal.begin() + cycle.rangeEnd);
  // The fractions keep the period free of grid rounding: 208.33 samples would otherwise become 208
  // or 209.
  group_.meanPeriod = static_cast<float>(((after.sample + double{after.fraction}) -
                                          (cycle.sample + double{cycle.fraction})) * dt_);
}

Vasora::AlignmentEvent SyntheticCycle::EventOf(const Synthetic::Waveform& w, const CycleLandmarks& landmarks,
                                               int cycle) const {
  const double onset = cycle * w.Period();
  Vasora::AlignmentEvent event;
  double alignment = (onset + landmarks.alignment - start_) / dt_;
  event.sample = Vasora::RoundUp(alignment);
  event.fraction = static_cast<float>(alignment - event.sample);
  event.rangeStart = SampleAt(onset + landmarks.peak);
  event.rangeEnd = SampleAt(onset + w.Period() + landmarks.peak);
  event.minimumSample = SampleAt(onset + landmarks.minimum);
  // Peak and height come from the waveform itself, so noise and smoothing leave them unchanged.
  event.peakValue = static_cast<float>(w.Pressure(onset + landmarks.peak));
  event.height = event.peakValue - w.Pressure(onset + landmarks.minimum);
  return event;
}

// Position 0 is the alignment sample of cycle 0, not the group's start; earlier points are
// negative.
double SyntheticCycle::TimeOf(double cycleRelative) const {
  return start_ + (group_.events[1].sample + cycleRelative) * dt_;
}

std::int32_t SyntheticCycle::SampleAt(double time) const { return Vasora::RoundUp((time - start_) / dt_); }

Vasora::SampleRun SyntheticEcg::Read(std::int32_t first, std::int32_t end) {
  Vasora::SampleRun run;
  // With recordStart_ at 100, reading 80 to 103 returns first = 100 and three samples; an end at
  // or before 100 returns none.
  run.first = std::max(first, recordStart_);
  for (std::int32_t i = run.first; i < end; ++i)
    run.samples.push_back(static_cast<float>(waveform_.Ecg(cycle_.TimeOfSample(i))));
  return run;
}

}  // namespace TestSupport
