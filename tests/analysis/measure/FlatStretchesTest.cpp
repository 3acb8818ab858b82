// Cycles with flat stretches and steps, built sample by sample: a flat minimum of no sample
// up to hundreds, a clipped top, a beat stored in steps of 0.01 to 1 mmHg, a square wave.
// Each must give the mean of its samples over the cycle it measures (foot to next foot, as
// long as the cycle's duration), and extremes at the signal's own minimum and maximum: at a
// flat stretch never beyond its samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"

namespace {

using Vasora::AnalysisParams;
using Vasora::AveragedCycle;
using Vasora::CycleRecord;

constexpr double kDt = 0.001;
constexpr double kPi = 3.14159265358979323846;
// The beat below reaches the diastolic 80 mmHg again at this time, in samples.
constexpr double kBeatEnd = 600.0;

double Ease(double x) { return std::sin(kPi / 2 * x) * std::sin(kPi / 2 * x); }

// A beat with smooth turns, time t in samples from its foot: up from 80 to the systolic 120 at
// 100, down to the notch of 96 at 300, up by the dicrotic 4 to 100 at 340, down to 80 at 600;
// 80 after that.
double Beat(double t) {
  if (t < 0 || t >= kBeatEnd) return 80.0;
  if (t < 100) return 80.0 + 40.0 * Ease(t / 100);
  if (t < 300) return 120.0 - 24.0 * Ease((t - 100) / 200);
  if (t < 340) return 96.0 + 4.0 * Ease((t - 300) / 40);
  return 100.0 - 20.0 * Ease((t - 340) / 260);
}

// One period of samples of a signal: sample k at time k + shift.
std::vector<float> Period(int samples, const std::function<double(double)>& signal, double shift = 0.0) {
  std::vector<float> v(static_cast<size_t>(samples));
  for (int k = 0; k < samples; ++k) v[static_cast<size_t>(k)] = static_cast<float>(signal(k + shift));
  return v;
}

// The beat whose flat minimum holds `flat` samples at exactly 80 (the foot at sample 0 among
// them); with none, the beat sampled between its samples, so that its minimum lies between two.
std::vector<float> FlatMinimum(int flat) {
  if (flat == 0) return Period(static_cast<int>(kBeatEnd), Beat, 0.3);
  return Period(static_cast<int>(kBeatEnd) + flat - 1, Beat);
}

// The beat with one sample at its minimum, stored in steps of `step` mmHg.
std::vector<float> Stepped(double step) {
  return Period(static_cast<int>(kBeatEnd), [step](double t) { return std::round(Beat(t) / step) * step; });
}

// The sample at which the host's detector places the peak of the periodic signal: the middle
// of the longest run at the highest value (the first of equally long runs).
int DetectedPeak(const std::vector<float>& period) {
  const float top = *std::max_element(period.begin(), period.end());
  int best = 0, bestLength = 0;
  for (int k = 0; k < static_cast<int>(period.size());) {
    if (period[static_cast<size_t>(k)] != top) {
      ++k;
      continue;
    }
    int end = k;
    while (end + 1 < static_cast<int>(period.size()) && period[static_cast<size_t>(end) + 1] == top) ++end;
    if (end - k + 1 > bestLength) {
      bestLength = end - k + 1;
      best = k + (end - k) / 2;
    }
    k = end + 1;
  }
  return best;
}

// The group of one cycle that the average function makes of the periodic signal: the samples
// from one detected peak up to, not including, the next but one, aligned on the middle one.
AveragedCycle GroupOf(const std::vector<float>& period) {
  const int n = static_cast<int>(period.size()), peak = DetectedPeak(period);
  AveragedCycle group;
  for (int k = 0; k < 2 * n; ++k) group.samples.push_back(period[static_cast<size_t>((peak + k) % n)]);
  group.referenceIndex = n;
  group.meanPeriod = static_cast<float>(n * kDt);
  Vasora::AlignmentEvent before{}, cycle{};
  before.sample = 1000 - n;
  before.rangeStart = before.sample;
  cycle.sample = 1000;
  cycle.rangeStart = cycle.sample;
  cycle.rangeEnd = cycle.sample + n;
  group.events = {before, cycle};
  group.used = {false, true};
  return group;
}

CycleRecord Measure(const AveragedCycle& group, bool arterial) {
  AnalysisParams params;
  params.isArterial = arterial ? 1 : 0;
  return Vasora::MeasureCycle(params, kDt, group, nullptr);
}

double Time(const Vasora::CyclePoint& p) { return p.index + double{p.fraction}; }

// The buffer index of the group's sample at a point: the nearest, the later one of two.
size_t SampleOf(const AveragedCycle& group, const Vasora::CyclePoint& p) {
  return static_cast<size_t>(std::floor(Time(p) + 0.5) + group.referenceIndex);
}

double MeanOf(const std::vector<float>& v, size_t first, size_t end) {
  return std::accumulate(v.begin() + static_cast<std::ptrdiff_t>(first), v.begin() + static_cast<std::ptrdiff_t>(end),
                         0.0) /
         static_cast<double>(end - first);
}

// Two neighbouring samples hold the value: the signal is flat there.
bool FlatAt(const std::vector<float>& v, float value) {
  for (size_t k = 0; k < v.size(); ++k)
    if (v[k] == value && v[(k + 1) % v.size()] == value) return true;
  return false;
}

struct FlatCase {
  const char* name;
  std::vector<float> period;
  double low, high;  // the signal's minimum and maximum
  double tolerance;  // mmHg: 0.01, or a tenth of the step the samples are stored in
  bool notch;
};

const FlatCase kCases[] = {
    {"no sample at the minimum", FlatMinimum(0), 80, 120, 0.01, true},
    {"one sample at the minimum", FlatMinimum(1), 80, 120, 0.01, true},
    {"a flat minimum of five samples", FlatMinimum(5), 80, 120, 0.01, true},
    {"a flat minimum of 300 samples", FlatMinimum(300), 80, 120, 0.01, true},
    {"a top clipped at 115", Period(700, [](double t) { return std::min(Beat(t), 115.0); }), 80, 115, 0.01, true},
    {"steps of 0.01 mmHg", Stepped(0.01), 80, 120, 0.01, true},
    {"steps of 0.5 mmHg", Stepped(0.5), 80, 120, 0.05, true},
    {"steps of 1 mmHg", Stepped(1.0), 80, 120, 0.1, true},
    {"a square wave of 120 over 80", Period(800, [](double t) { return t < 400 ? 80.0 : 120.0; }), 80, 120, 0.01, false},
};

// A measured minimum and maximum at the signal's, and at a flat stretch not beyond its samples.
void ExpectTheSignalsExtremes(const FlatCase& c, float minimum, float maximum) {
  const std::vector<float>& v = c.period;
  const float lowest = *std::min_element(v.begin(), v.end()), highest = *std::max_element(v.begin(), v.end());
  EXPECT_NEAR(minimum, c.low, c.tolerance);
  EXPECT_NEAR(maximum, c.high, c.tolerance);
  if (FlatAt(v, lowest)) {
    EXPECT_GE(minimum, lowest);
  }
  if (FlatAt(v, highest)) {
    EXPECT_LE(maximum, highest);
  }
}

TEST(FlatStretches, TheArterialMeanCoversTheCycleAndTheExtremesStayAtTheSignals) {
  for (const FlatCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<float>& v = c.period;
    const AveragedCycle group = GroupOf(v);
    const CycleRecord r = Measure(group, true);
    ExpectTheSignalsExtremes(c, r.diastolic.value, r.peak.value);
    EXPECT_NEAR(r.peak.value - r.diastolic.value, c.high - c.low, 2 * c.tolerance);
    // The cycle runs from its foot to the next one, as long as its duration; every period of
    // the signal holds the same samples.
    EXPECT_NEAR(Time(r.nextFoot) - Time(r.diastolic), static_cast<double>(v.size()), 1e-3);
    EXPECT_NEAR(r.meanPressure, MeanOf(v, 0, v.size()), c.tolerance);
    ASSERT_EQ(r.notchFound, c.notch ? 1 : 0);
    if (!c.notch) continue;
    // Ejection and the rest of the cycle make up its duration; the mean diastolic pressure
    // runs from the notch to the cycle's end, a period after its foot.
    EXPECT_NEAR(r.ejectionDuration + r.nonEjectionDuration, v.size() * kDt, 1e-6);
    EXPECT_NEAR(r.notch.value, 96.0, c.tolerance);
    EXPECT_NEAR(Time(r.notch) - Time(r.diastolic), 300, 30);
    EXPECT_NEAR(r.meanDiastolic, MeanOf(group.samples, SampleOf(group, r.notch), SampleOf(group, r.diastolic) + v.size()),
                c.tolerance);
  }
}

TEST(FlatStretches, TheVentricularExtremesStayAtTheSignals) {
  for (const FlatCase& c : kCases) {
    SCOPED_TRACE(c.name);
    const CycleRecord r = Measure(GroupOf(c.period), false);
    ExpectTheSignalsExtremes(c, r.minAfterRef.value, r.peak.value);
  }
}

}  // namespace
