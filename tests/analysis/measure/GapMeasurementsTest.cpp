// Measurements of averaged cycles with gaps (samples that are NaN: no cycle of the group had a
// sample there). A gap is never a pressure: the means and fits pass over it, and a point that
// a gap touches is absent, since the true point may lie in the gap.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"
#include "tests/analysis/measure/SyntheticCycles.h"

namespace {

using Vasora::AnalysisParams;
using Vasora::AveragedCycle;
using Vasora::CyclePoint;
using Vasora::CycleRecord;
using Vasora::SlopePoint;
using TestSupport::SyntheticCycle;

// NaN compares unequal even to itself, so an absent value is checked with std::isnan, and an
// EXPECT_EQ against a clean value also fails if the measured value has become NaN.
constexpr float kGap = std::numeric_limits<float>::quiet_NaN();

// With useB set, the fit of Tau has the asymptote B as a third free parameter; with it cleared, B
// is held at zero and Tau changes with it.
AnalysisParams Params(bool arterial) {
  AnalysisParams params;
  params.isArterial = arterial ? 1 : 0;
  params.useB = 1;
  return params;
}

// One cycle of the human artery or ventricle at 1 kHz, with a clear notch and Tau.
class GapMeasurements : public ::testing::Test {
 protected:
  // The waveforms must stay declared before the cycles: members are initialised in order of
  // declaration, and each cycle is built from its waveform.
  const Synthetic::ArterialWaveform artery{Synthetic::HumanArtery()};
  const Synthetic::VentricularWaveform ventricle{Synthetic::HumanVentricle()};
  // Sampled at 1000 Hz, with the sample grid shifted by 0.3 of a sample interval.
  const SyntheticCycle arterial{artery, TestSupport::LandmarksOf(artery), 1000.0, 0.3};
  const SyntheticCycle ventricular{ventricle, TestSupport::LandmarksOf(ventricle), 1000.0, 0.3};

  // Returns a reference into the fixture. Tests take a copy of its Group() before they write gaps,
  // so the cycle itself stays without gaps for Clean().
  const SyntheticCycle& Cycle(bool isArterial) const { return isArterial ? arterial : ventricular; }
  CycleRecord Measure(bool isArterial, const AveragedCycle& group) const {
    return Vasora::MeasureCycle(Params(isArterial), Cycle(isArterial).Dt(), group, nullptr);
  }
  // The reference for comparison: the same cycle and parameters with no sample removed, measured
  // afresh on each call.
  CycleRecord Clean(bool isArterial) const { return Measure(isArterial, Cycle(isArterial).Group()); }
};

// The buffer index of a cycle-relative index.
std::int32_t Buffer(const AveragedCycle& group, std::int32_t index) { return index + group.referenceIndex; }

// The points a measurement takes, by name, with the buffer index of their sample.
struct NamedPoint {
  // Also labels the failure messages, so a failure inside a loop over the points tells which one
  // moved.
  const char* name;
  std::function<std::int32_t(const CycleRecord&)> index;
  std::function<float(const CycleRecord&)> value;
};

std::vector<NamedPoint> PointsOf(bool arterial) {
  // The order is fixed: 0 peak, 1 foot, 2 minimum, 3 max dP/dt, 4 min dP/dt, 5 notch or EDP.
  // TouchedPoint::point and the literal positions in PointBesideAGap count on it, so a new point
  // belongs at the end.
  std::vector<NamedPoint> points = {
      {"peak", [](const CycleRecord& r) { return r.peak.index; }, [](const CycleRecord& r) { return r.peak.value; }},
      {"foot", [](const CycleRecord& r) { return r.foot.index; }, [](const CycleRecord& r) { return r.foot.value; }},
      {"minimum after the reference", [](const CycleRecord& r) { return r.minAfterRef.index; },
       [](const CycleRecord& r) { return r.minAfterRef.value; }},
      {"max dP/dt", [](const CycleRecord& r) { return r.maxDpdt.index; },
       [](const CycleRecord& r) { return r.maxDpdt.value; }},
      {"min dP/dt", [](const CycleRecord& r) { return r.minDpdt.index; },
       [](const CycleRecord& r) { return r.minDpdt.value; }},
  };
  // Both pressure types read the sixth point through r.edp: it holds the notch of an artery and
  // the EDP of a ventricle.
  points.push_back({arterial ? "notch" : "EDP", [](const CycleRecord& r) { return r.edp.index; },
                    [](const CycleRecord& r) { return r.edp.value; }});
  return points;
}

// Gaps that touch no point: each point's sample and its two neighbours on either side are kept.
std::vector<std::int32_t> GapsAwayFromThePoints(const AveragedCycle& group, const CycleRecord& clean, bool arterial,
                                                std::int32_t every) {
  std::vector<bool> kept(group.samples.size(), false);
  for (const NamedPoint& point : PointsOf(arterial)) {
    // Record indices count from the reference sample and may be negative: index -40 with the
    // reference at buffer index 100 is buffer index 60.
    const std::int32_t b = Buffer(group, point.index(clean));
    // Two samples on either side are needed for the slope points: the centred differences next to
    // sample b reach out to b - 2 and b + 2. The bounds check covers a point near either end of
    // the buffer.
    for (std::int32_t k = b - 2; k <= b + 2; ++k)
      if (k >= 0 && k < static_cast<std::int32_t>(kept.size())) kept[k] = true;
  }
  std::vector<std::int32_t> gaps;
  // Starts half a step in: every 7 gives 3, 10, 17 and so on, every 100 gives 50, 150, 250. A
  // candidate on a kept sample is dropped, not moved.
  for (std::int32_t b = every / 2; b < static_cast<std::int32_t>(group.samples.size()); b += every)
    if (!kept[b]) gaps.push_back(b);
  return gaps;
}

TEST_F(GapMeasurements, GapsAwayFromThePointsLeaveThemAndThePassedOverMeansClose) {
  for (bool isArterial : {true, false}) {
    for (std::int32_t every : {7, 100}) {
      SCOPED_TRACE(std::string(isArterial ? "arterial" : "ventricular") + ", every " + std::to_string(every) +
                   "th sample a gap");
      const CycleRecord clean = Clean(isArterial);
      AveragedCycle group = Cycle(isArterial).Group();
      const std::vector<std::int32_t> gaps = GapsAwayFromThePoints(group, clean, isArterial, every);
      // Keeps the test from passing with hardly any gaps. At every 100 the sixth candidate is
      // sample 550, so the cycle must be longer than that.
      ASSERT_GT(gaps.size(), 5u);
      for (std::int32_t b : gaps) group.samples[b] = kGap;
      const CycleRecord r = Measure(isArterial, group);
      for (const NamedPoint& point : PointsOf(isArterial)) {
        // Exact equality is right here, since the point's own sample and its neighbours are
        // untouched. The means and fits below lose samples, so they get a tolerance.
        EXPECT_EQ(point.index(r), point.index(clean)) << point.name;
        EXPECT_EQ(point.value(r), point.value(clean)) << point.name;
      }
      EXPECT_NEAR(r.meanPressure, clean.meanPressure, 0.01 * clean.meanPressure);
      EXPECT_NEAR(r.pressureTimeIndex, clean.pressureTimeIndex, 0.005 * clean.pressureTimeIndex);
      if (isArterial) {
        ASSERT_EQ(r.notchFound, 1);
        // Exact, because a duration depends only on its two end points, and those have not moved.
        EXPECT_EQ(r.ejectionDuration, clean.ejectionDuration);
        EXPECT_EQ(r.timeToPeak, clean.timeToPeak);
        EXPECT_NEAR(r.meanDiastolic, clean.meanDiastolic, 0.002 * clean.meanDiastolic);
      } else {
        ASSERT_EQ(r.fitOk, 1);
        EXPECT_NEAR(r.tau, clean.tau, 0.01 * clean.tau);
        // The average slope of the relaxation is negative; without fabs the tolerance would be
        // negative and the check could never pass.
        EXPECT_NEAR(r.irpAverageDpdt, clean.irpAverageDpdt, 0.01 * std::fabs(clean.irpAverageDpdt));
        const Vasora::SystoleDiastole durations = Vasora::SystolicDiastolic(r, Cycle(false).Dt());
        EXPECT_EQ(durations.systolic, Vasora::SystolicDiastolic(clean, Cycle(false).Dt()).systolic);
      }
    }
  }
}

// One case: which point is touched, from which side, and what must vanish with it.
struct TouchedPoint {
  const char* name;
  bool arterial;
  std::size_t point;  // in PointsOf
  int side;           // the gap just before (-1) or just after (+1) the point's sample
  // Measurements that depend on the point and go with it.
  std::function<std::vector<float>(const CycleRecord&, double dt)> dependents;
};

// GapMeasurements already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PointBesideAGap : public GapMeasurements, public ::testing::WithParamInterface<TouchedPoint> {};

TEST_P(PointBesideAGap, IsAbsentWithWhatDependsOnItAndTheOthersStay) {
  const TouchedPoint& c = GetParam();
  const std::vector<NamedPoint> points = PointsOf(c.arterial);
  const CycleRecord clean = Clean(c.arterial);
  AveragedCycle group = Cycle(c.arterial).Group();
  // The gap is placed by where the clean cycle has the point, so this must be found before the
  // sample is overwritten.
  std::int32_t b = Buffer(group, points[c.point].index(clean));
  // A slope point's sample is the centre of its difference: the gap must make the neighbouring
  // differences unknown, so it lies two samples off.
  const bool slope = c.point == 3 || c.point == 4;
  // With the point at buffer index 400 and side -1, a peak gets its gap at 399. A slope point gets
  // it at 398, which makes the difference at 399 (sample 400 less sample 398) unknown and leaves
  // the one at 400 known.
  group.samples[b + c.side * (slope ? 2 : 1)] = kGap;
  const CycleRecord r = Measure(c.arterial, group);
  EXPECT_TRUE(std::isnan(points[c.point].value(r))) << points[c.point].value(r);
  // The dependents are computed from the record with the gap, so a difference such as peak less
  // diastolic is NaN as soon as one of its terms is.
  for (float dependent : c.dependents(r, Cycle(c.arterial).Dt())) EXPECT_TRUE(std::isnan(dependent)) << dependent;
  for (std::size_t other = 0; other < points.size(); ++other) {
    if (other == c.point || (c.point == 1 && other == 5 && !c.arterial)) continue;  // the EDP comes from the foot
    EXPECT_EQ(points[other].index(r), points[other].index(clean)) << points[other].name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, PointBesideAGap,
    ::testing::Values(
        TouchedPoint{"ArterialPeak", true, 0, -1,
                     [](const CycleRecord& r, double) {
                       // The pulse pressure needs the peak as well as the diastolic value.
                       return std::vector<float>{r.timeToPeak, r.peak.value - r.diastolic.value};
                     }},
        TouchedPoint{"ArterialFoot", true, 1, +1,
                     [](const CycleRecord& r, double) {
                       // The foot starts both the time to peak and the ejection, and the diastolic
                       // pressure goes with it.
                       return std::vector<float>{r.timeToPeak, r.ejectionDuration, r.peak.value - r.diastolic.value};
                     }},
        TouchedPoint{"ArterialCycleEnd", true, 2, -1,
                     [](const CycleRecord& r, double) { return std::vector<float>{r.nonEjectionDuration}; }},
        TouchedPoint{"ArterialNotch", true, 5, +1,
                     [](const CycleRecord& r, double) {
                       // The notch ends the ejection and starts the rest of the cycle, over which
                       // the mean diastolic pressure is taken.
                       return std::vector<float>{r.ejectionDuration, r.nonEjectionDuration, r.meanDiastolic};
                     }},
        TouchedPoint{"ArterialMaxDpdt", true, 3, -1,
                     [](const CycleRecord& r, double) { return std::vector<float>{r.contractilityIndex}; }},
        TouchedPoint{"VentricularPeak", false, 0, +1,
                     [](const CycleRecord& r, double) { return std::vector<float>{r.peak.value - r.minAfterRef.value}; }},
        TouchedPoint{"VentricularMinimum", false, 2, -1,
                     [](const CycleRecord& r, double) { return std::vector<float>{r.peak.value - r.minAfterRef.value}; }},
        TouchedPoint{"VentricularMinDpdt", false, 4, +1,
                     [](const CycleRecord& r, double dt) {
                       // The minimum dP/dt point starts the Tau fit and ends both the
                       // pressure-time index and systole.
                       return std::vector<float>{r.tau, r.pressureTimeIndex,
                                                 static_cast<float>(Vasora::SystolicDiastolic(r, dt).systolic)};
                     }},
        TouchedPoint{"VentricularEdp", false, 5, -1,
                     [](const CycleRecord& r, double dt) {
                       // Systole starts at the EDP, and diastole is the rest of the cycle, so
                       // losing the EDP loses both.
                       return std::vector<float>{static_cast<float>(Vasora::SystolicDiastolic(r, dt).systolic),
                                                 static_cast<float>(Vasora::SystolicDiastolic(r, dt).diastolic)};
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GapMeasurements, AReferenceSampleInAGapStillFindsTheVentricularPoints) {
  // The ventricular alignment point lies on the fall, between the peak and the minimum.
  const CycleRecord clean = Clean(false);
  AveragedCycle group = Cycle(false).Group();
  // Only the sample at relative index 0 is lost. The record's indices still count from it, so all
  // six points must keep both index and value.
  group.samples[group.referenceIndex] = kGap;
  const CycleRecord r = Measure(false, group);
  for (const NamedPoint& point : PointsOf(false)) {
    EXPECT_EQ(point.index(r), point.index(clean)) << point.name;
    EXPECT_EQ(point.value(r), point.value(clean)) << point.name;
  }
}

TEST_F(GapMeasurements, ACycleOfGapsMeasuresNothing) {
  for (bool isArterial : {true, false}) {
    SCOPED_TRACE(isArterial ? "arterial" : "ventricular");
    AveragedCycle group = Cycle(isArterial).Group();
    // Keeps the length and the reference index, so only the pressures are gone.
    group.samples.assign(group.samples.size(), kGap);
    const CycleRecord r = Measure(isArterial, group);
    // Only the values are checked: NaN marks a point as absent, whatever its index holds.
    for (const NamedPoint& point : PointsOf(isArterial)) EXPECT_TRUE(std::isnan(point.value(r))) << point.name;
    // Includes values of the other pressure type, such as Tau for an artery, which must be NaN
    // here too.
    for (float value : {r.meanPressure, r.pressureTimeIndex, r.contractilityIndex, r.tau, r.timeToPeak})
      EXPECT_TRUE(std::isnan(value)) << value;
    EXPECT_EQ(r.heartRate, Clean(isArterial).heartRate);  // from the cycle's duration, not its samples
  }
}

}  // namespace
