// Measurement rules on small hand-made cycles: degenerate input, the edge cases of the point
// refinement, the output selection and the event placement.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"
#include "tests/analysis/measure/SyntheticCycles.h"

namespace {

using Vasora::AnalysisParams;
using Vasora::AveragedCycle;
using Vasora::CycleRecord;

constexpr double kDt = 0.001;
constexpr std::int32_t kReference = 1000;  // absolute sample of the alignment point

AveragedCycle Group(std::vector<float> samples, std::int32_t P, float period = 0.5f) {
  AveragedCycle group;
  group.samples = std::move(samples);
  group.referenceIndex = P;
  group.meanPeriod = period;
  Vasora::AlignmentEvent before{}, cycle{};
  before.sample = kReference - 500;
  before.rangeStart = kReference - 520;
  cycle.sample = kReference;
  cycle.rangeStart = kReference - 20;
  cycle.rangeEnd = kReference + 480;
  group.events = {before, cycle};
  group.used = {false, true};
  group.firstCycle = 7;
  return group;
}

AnalysisParams Ventricular() { return AnalysisParams{}; }
AnalysisParams Arterial() {
  AnalysisParams params;
  params.isArterial = 1;
  return params;
}

// A ventricular-like cycle: baseline 10, a rise over 10 samples to 100 at index 20, a fall to
// 5 at index 40, baseline 5 after it; P = 25.
std::vector<float> Triangle() {
  std::vector<float> v(60, 10.0f);
  for (int i = 10; i <= 20; ++i) v[i] = 10.0f + 9.0f * (i - 10);
  for (int i = 21; i <= 40; ++i) v[i] = 100.0f - 4.75f * (i - 20);
  for (int i = 41; i < 60; ++i) v[i] = 5.0f;
  return v;
}

bool AllMeasurementsZero(const CycleRecord& r) {
  CycleRecord zero;
  Vasora::InitRecord(zero);
  // The points and measurements, that is everything but the group's bookkeeping.
  return std::memcmp(&r.peak, &zero.peak, offsetof(CycleRecord, cycleDuration) - offsetof(CycleRecord, peak)) == 0 &&
         std::memcmp(&r.edp, &zero.edp, sizeof(CycleRecord) - offsetof(CycleRecord, edp)) == 0;
}

struct TinyCycle {
  const char* name;
  std::vector<float> samples;
};

class TinyCycles : public ::testing::TestWithParam<TinyCycle> {};

TEST_P(TinyCycles, KeepEveryMeasurementAtZero) {
  for (const AnalysisParams& params : {Ventricular(), Arterial()}) {
    const CycleRecord r = Vasora::MeasureCycle(params, kDt, Group(GetParam().samples, 0), nullptr);
    EXPECT_TRUE(AllMeasurementsZero(r));
    EXPECT_EQ(r.heartRate, 0.0f);
    EXPECT_EQ(r.cycleDuration, 0.5f);
    EXPECT_EQ(r.usedCycleCount, 1);
    EXPECT_EQ(r.referenceSample, kReference);
    EXPECT_EQ(r.groupStart, kReference - 520);
    EXPECT_EQ(r.groupEnd, kReference + 480);
    EXPECT_EQ(r.firstCycle, 7);
  }
}

INSTANTIATE_TEST_SUITE_P(Degenerate, TinyCycles,
                         ::testing::Values(TinyCycle{"Empty", {}}, TinyCycle{"OneSample", {42.0f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CycleMeasurements, AFlatCycleGivesMissingSlopesAndNoTau) {
  for (const AnalysisParams& params : {Ventricular(), Arterial()}) {
    const CycleRecord r = Vasora::MeasureCycle(params, kDt, Group(std::vector<float>(50, 30.0f), 20), nullptr);
    EXPECT_EQ(r.peak.value, 30.0f);
    EXPECT_EQ(r.peak.fraction, 0.0f);
    EXPECT_TRUE(std::isnan(r.maxDpdt.value));
    EXPECT_TRUE(std::isnan(r.minDpdt.value));
    EXPECT_TRUE(std::isnan(r.contractilityIndex));
    EXPECT_TRUE(std::isnan(r.pressureTimeIndex));
    EXPECT_FLOAT_EQ(r.heartRate, 120.0f);
    if (params.isArterial) {
      EXPECT_EQ(r.notchFound, 0);
      EXPECT_TRUE(std::isnan(r.notch.value));
    } else {
      EXPECT_EQ(r.fitOk, 0);
      EXPECT_TRUE(std::isnan(r.tau));
      // Peak and foot of equal height: EDP on the foot's sample, fraction 0.
      EXPECT_EQ(r.edp.index, r.foot.index);
      EXPECT_EQ(r.edp.value, 30.0f);
      EXPECT_EQ(r.edp.fraction, 0.0f);
      EXPECT_FLOAT_EQ(r.meanPressure, 30.0f);
    }
  }
}

TEST(CycleMeasurements, ANaNSampleSpoilsOnlyTheSumsThatIncludeIt) {
  const CycleRecord clean = Vasora::MeasureCycle(Ventricular(), kDt, Group(Triangle(), 25), nullptr);
  std::vector<float> spoiled = Triangle();
  spoiled[50] = std::numeric_limits<float>::quiet_NaN();  // in the diastole after the cycle
  const CycleRecord r = Vasora::MeasureCycle(Ventricular(), kDt, Group(spoiled, 25), nullptr);
  EXPECT_EQ(r.peak.index, clean.peak.index);
  EXPECT_EQ(r.foot.index, clean.foot.index);
  EXPECT_EQ(r.maxDpdt.value, clean.maxDpdt.value);
  EXPECT_EQ(r.minDpdt.value, clean.minDpdt.value);
  EXPECT_EQ(r.edp.index, clean.edp.index);
  EXPECT_EQ(r.pressureTimeIndex, clean.pressureTimeIndex);
  EXPECT_TRUE(std::isnan(r.meanPressure));
}

TEST(CycleMeasurements, FootAndPeakTooCloseForASlope) {
  std::vector<float> v(30, 50.0f);
  v[10] = 10.0f;  // foot
  v[11] = 60.0f;
  v[12] = 100.0f;  // peak, two samples after the foot
  for (int i = 13; i < 30; ++i) v[i] = 100.0f - 5.0f * (i - 12);
  const CycleRecord r = Vasora::MeasureCycle(Ventricular(), kDt, Group(v, 14), nullptr);
  EXPECT_EQ(r.maxDpdt.index, r.foot.index);
  EXPECT_TRUE(std::isnan(r.maxDpdt.value));
  EXPECT_TRUE(std::isnan(r.contractilityIndex));
}

TEST(CycleMeasurements, HeartRateNeedsACycleLongerThanATenthOfANanosecond) {
  std::vector<float> v = Triangle();
  EXPECT_TRUE(std::isnan(Vasora::MeasureCycle(Ventricular(), kDt, Group(v, 25, 1e-10f), nullptr).heartRate));
  EXPECT_TRUE(std::isnan(Vasora::MeasureCycle(Ventricular(), kDt, Group(v, 25, 0.0f), nullptr).heartRate));
  EXPECT_FLOAT_EQ(Vasora::MeasureCycle(Ventricular(), kDt, Group(v, 25, 0.75f), nullptr).heartRate, 80.0f);
}

TEST(CycleMeasurements, ACycleDurationThatIsNoDurationLeavesMeansAndDurationsMissing) {
  // The mean runs from EDP to the projected next EDP: a NaN or non-positive duration puts that
  // at or before EDP, so the range holds no sample. NaN, not the -0 of an empty sum.
  for (float duration : {std::numeric_limits<float>::quiet_NaN(), -0.5f, 0.0f}) {
    const CycleRecord r = Vasora::MeasureCycle(Ventricular(), kDt, Group(Triangle(), 25, duration), nullptr);
    EXPECT_TRUE(std::isnan(r.meanPressure)) << duration << ": " << r.meanPressure;
    EXPECT_TRUE(std::isnan(r.pressureTimeIndex)) << duration;
    EXPECT_TRUE(std::isnan(r.heartRate)) << duration;
    const Vasora::SystoleDiastole durations = Vasora::SystolicDiastolic(r, kDt);
    EXPECT_TRUE(std::isnan(durations.systolic)) << duration;
    EXPECT_TRUE(std::isnan(durations.diastolic)) << duration;
    EXPECT_TRUE(std::isfinite(r.peak.value)) << duration;  // the points do not depend on it
  }
}

TEST(CycleMeasurements, AHugeCycleDurationSaturatesTheNextEdpAndTheMeanRunsToTheLastSample) {
  const std::vector<float> v = Triangle();
  const CycleRecord r = Vasora::MeasureCycle(Ventricular(), kDt, Group(v, 25, 1e30f), nullptr);
  // EDP (before the reference sample) plus the saturated number of samples of the cycle.
  ASSERT_LT(r.edp.index, 0);
  EXPECT_EQ(r.nextEdp.index, std::numeric_limits<std::int32_t>::max() + r.edp.index);
  const std::size_t edp = static_cast<std::size_t>(r.edp.index + 25);
  double sum = 0.0;
  for (std::size_t b = edp; b + 1 < v.size(); ++b) sum += v[b];
  EXPECT_FLOAT_EQ(r.meanPressure, static_cast<float>(sum / (v.size() - 1 - edp)));
}

// An arterial cycle: peak 100 at index 10, a fall to 50 at index 20, a rebound to 50 + rise at
// 22 and a fall to 0 at index 40.
std::vector<float> ArterialCycle(float rise) {
  std::vector<float> v(50, 0.0f);
  for (int i = 0; i <= 10; ++i) v[i] = 10.0f * i;
  for (int i = 11; i <= 20; ++i) v[i] = 100.0f - 5.0f * (i - 10);
  v[21] = 50.0f + rise / 2.0f;
  v[22] = 50.0f + rise;
  for (int i = 23; i <= 40; ++i) v[i] = (50.0f + rise) * (40 - i) / 18.0f;
  for (int i = 41; i < 50; ++i) v[i] = 10.0f * (i - 40);
  return v;
}

TEST(CycleMeasurements, AFlatTopKeepsTheMiddleSampleAsThePeak) {
  // Arterial cycles are aligned on their peak sample.
  std::vector<float> v = ArterialCycle(8.0f);
  v[9] = v[11] = v[10];
  const CycleRecord r = Vasora::MeasureCycle(Arterial(), kDt, Group(v, 10), nullptr);
  EXPECT_EQ(r.peak.index, 0);
  EXPECT_EQ(r.peak.fraction, 0.0f);
  EXPECT_EQ(r.peak.value, 100.0f);
}

TEST(CycleMeasurements, ADicroticRiseEqualToTheThresholdIsNoNotch) {
  AnalysisParams params = Arterial();
  params.dicroticNotch = 0.05;  // of the pulse of 100: 5
  CycleRecord r = Vasora::MeasureCycle(params, kDt, Group(ArterialCycle(5.0f), 10), nullptr);
  EXPECT_EQ(r.notchFound, 0);
  EXPECT_TRUE(std::isnan(r.notch.value));
  EXPECT_EQ(r.notch.index, 20 - 10);
  EXPECT_TRUE(std::isnan(r.ejectionDuration));
  EXPECT_TRUE(std::isnan(r.meanDiastolic));

  r = Vasora::MeasureCycle(params, kDt, Group(ArterialCycle(6.0f), 10), nullptr);
  EXPECT_EQ(r.notchFound, 1);
  EXPECT_EQ(r.notch.index, 20 - 10);
  EXPECT_FLOAT_EQ(r.ejectionDuration, (r.notch.index + r.notch.fraction - r.diastolic.index - r.diastolic.fraction) * kDt);
}

TEST(CycleMeasurements, TheNotchPressureIsThatOfTheNotchSample) {
  // The rebound is steeper than the fall, so the parabola puts the notch before its sample.
  std::vector<float> v = ArterialCycle(20.0f);
  AnalysisParams params = Arterial();
  const CycleRecord r = Vasora::MeasureCycle(params, kDt, Group(v, 10), nullptr);
  ASSERT_EQ(r.notchFound, 1);
  EXPECT_LT(r.notch.fraction, 0.0f);
  EXPECT_EQ(r.notch.index, 20 - 10);
  EXPECT_EQ(r.notch.value, 50.0f);
}

TEST(CycleMeasurements, TheNotchSearchStartsOnceThePressureHasFallenAFifthOfThePulse) {
  // A dip and rise high on the fall (above 100 - 0.2 x 100 = 80) would pass the height test,
  // but lies before the search starts: the notch is the one at index 20.
  std::vector<float> v = ArterialCycle(8.0f);
  v[11] = 90.0f;
  v[12] = 84.0f;
  v[13] = 91.0f;  // a rise of 7 over the threshold of 5
  v[14] = 80.0f;  // the first sample at the search level
  const CycleRecord r = Vasora::MeasureCycle(Arterial(), kDt, Group(v, 10), nullptr);
  ASSERT_EQ(r.notchFound, 1);
  EXPECT_EQ(r.notch.index, 20 - 10);
  EXPECT_EQ(r.notch.value, 50.0f);
}

// A ventricular cycle for the tangents: 11 before the foot (10 at index 5), a baseline rising
// by baselineSlope per sample up to index 14, then the given upstroke samples from index 15 on,
// a straight rise to the peak of 100 at index 25 and a fall to 5 at index 45. P = 30.
std::vector<float> TangentCycle(float baselineSlope, const std::vector<float>& upstroke) {
  std::vector<float> v(60, 5.0f);
  for (int i = 0; i < 5; ++i) v[i] = 11.0f;
  for (int i = 5; i <= 14; ++i) v[i] = 10.0f + baselineSlope * (i - 5);
  int last = 14;
  for (float x : upstroke) v[++last] = x;
  for (int i = last + 1; i <= 25; ++i) v[i] = v[last] + (100.0f - v[last]) * (i - last) / float(25 - last);
  for (int i = 26; i <= 45; ++i) v[i] = 100.0f - 4.75f * (i - 25);
  return v;
}

constexpr std::int32_t kTangentReference = 30;

struct CornerCase {
  const char* name;
  float baselineSlope;  // the upstroke runs straight from index 15 to the peak
  bool corner;          // the tangents meet at more than 30 degrees
  std::int32_t edpBuffer;
};

class TangentCorner : public ::testing::TestWithParam<CornerCase> {};

// In the plane scaled so that the rise from foot to peak has slope 1, the baseline and the
// upstroke must meet at more than 30 degrees for their corner to be the EDP; else the EDP is
// the foot itself.
TEST_P(TangentCorner, CountsOnlyAboveThirtyDegrees) {
  const CornerCase& c = GetParam();
  // Baseline up to index 15, a straight upstroke from there on.
  const std::vector<float> v = TangentCycle(c.baselineSlope, {10.0f + 10.0f * c.baselineSlope});
  const CycleRecord r = Vasora::MeasureCycle(Ventricular(), kDt, Group(v, kTangentReference), nullptr);
  const double scale = (r.peak.index + double{r.peak.fraction} - r.foot.index - double{r.foot.fraction}) /
                       (double{r.peak.value} - r.foot.value);
  const double upstroke = (100.0 - v[15]) / 10.0, corner = std::atan(scale * upstroke) - std::atan(scale * c.baselineSlope);
  ASSERT_EQ(corner > 0.5235983333333333, c.corner) << corner;
  if (!c.corner) {
    // No corner: the EDP is the foot, and as the refined foot lies before its sample, the EDP
    // is that sample (an EDP never lies before the foot).
    ASSERT_LT(r.foot.fraction, 0.0f);
    EXPECT_EQ(r.edp.index, r.foot.index);
    EXPECT_EQ(r.edp.value, v[r.foot.index + kTangentReference]);
    EXPECT_EQ(r.edp.fraction, 0.0f);
    return;
  }
  EXPECT_EQ(r.edp.index, c.edpBuffer - kTangentReference);
  EXPECT_EQ(r.edp.value, v[c.edpBuffer]);
  EXPECT_EQ(r.edp.fraction, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Baselines, TangentCorner,
                         ::testing::Values(CornerCase{"Flat", 0.0f, true, 14}, CornerCase{"Rising", 2.0f, true, 14},
                                           CornerCase{"Steep", 2.5f, false, 0}, CornerCase{"Steeper", 3.0f, false, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct SlopeRefinement {
  const char* name;
  std::vector<float> upstroke;  // from index 15, after a flat baseline of 10
  std::int32_t edpBuffer;
};

class EdpSlopeRefinement : public ::testing::TestWithParam<SlopeRefinement> {};

// From the crossing of the dividing line the EDP walks back while the centred slope stays
// above a tenth of the way from the baseline slope to the upstroke slope and keeps falling.
TEST_P(EdpSlopeRefinement, WalksBackToWhereTheSlopeFallsOrRises) {
  const SlopeRefinement& c = GetParam();
  const std::vector<float> v = TangentCycle(0.0f, c.upstroke);
  const CycleRecord r = Vasora::MeasureCycle(Ventricular(), kDt, Group(v, kTangentReference), nullptr);
  EXPECT_EQ(r.edp.index, c.edpBuffer - kTangentReference);
  EXPECT_EQ(r.edp.value, v[c.edpBuffer]);
  EXPECT_EQ(r.edp.fraction, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Onsets, EdpSlopeRefinement,
    ::testing::Values(
        // The line crosses at 17; the slope at 16, (13.5 - 10.5) / 2, is below the threshold.
        SlopeRefinement{"SmoothOnset", {10.5f, 11.5f, 13.5f, 17.5f, 25.5f}, 16},
        // The line crosses at 18 (slope 3); at 17 the slope is 3.5, higher again: the walk
        // stops there, before the threshold would stop it at 16.
        SlopeRefinement{"ShoulderedOnset", {10.5f, 11.0f, 13.0f, 18.0f, 19.0f, 28.0f}, 17}),
    [](const auto& info) { return std::string(info.param.name); });

// An ECG whose trigger (its maximum, or minimum) lies at one absolute sample, in a record
// that starts at recordStart.
class ScriptedEcg : public Vasora::SampleSource {
 public:
  ScriptedEcg(std::int32_t trigger, std::int32_t recordStart = 0) : trigger_(trigger), recordStart_(recordStart) {}
  Vasora::SampleRun Read(std::int32_t first, std::int32_t end) override {
    Vasora::SampleRun run;
    run.first = std::max(first, recordStart_);
    for (std::int32_t i = run.first; i < end; ++i) run.samples.push_back(i == trigger_ ? 1.0f : 0.0f);
    return run;
  }

 private:
  std::int32_t trigger_, recordStart_;
};

// The triangle cycle of one used cycle whose alignment point lies at kReference + fraction,
// with its ECG read from the previous cycle's minimum to this cycle's peak.
AveragedCycle TriangleWithEcgWindow(float fraction) {
  AveragedCycle group = Group(Triangle(), 25);
  group.events[0].minimumSample = kReference - 100;
  group.events[0].rangeEnd = kReference - 5;
  group.events[1].fraction = fraction;
  return group;
}

struct EcgTime {
  std::int32_t trigger;  // relative to kReference
  float fraction;        // of the alignment point
  std::int32_t edpIndex;
};

class EcgEdpIndex : public ::testing::TestWithParam<EcgTime> {};

// The mean trigger time t (cycle-relative samples) gives the EDP at trunc(t - 0.5).
TEST_P(EcgEdpIndex, IsTheTriggerTimeLessAHalfTruncated) {
  const EcgTime& c = GetParam();
  AnalysisParams params = Ventricular();
  params.ecgMode = Vasora::kEcgMaximum;
  ScriptedEcg ecg(kReference + c.trigger);
  const AveragedCycle group = TriangleWithEcgWindow(c.fraction);
  const CycleRecord r = Vasora::MeasureCycle(params, kDt, group, &ecg);
  EXPECT_EQ(r.edp.index, c.edpIndex);
  EXPECT_EQ(r.edp.value, group.samples[c.edpIndex + 25]);
  EXPECT_EQ(r.edp.fraction, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Times, EcgEdpIndex,
                         ::testing::Values(EcgTime{-8, 0.4f, -8},    // t = -8.4: trunc(-8.9)
                                           EcgTime{-8, -0.4f, -8},   // t = -7.6: trunc(-8.1)
                                           EcgTime{-9, -0.6f, -8},   // t = -8.4
                                           EcgTime{-9, 0.1f, -9},    // t = -9.1: trunc(-9.6)
                                           EcgTime{-9, -0.5f, -9}),  // t = -8.5: trunc(-9.0)
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(EcgEndDiastoleFallback, ATriggerAfterThePeakPutsTheEdpAtTheFoot) {
  AnalysisParams params = Ventricular();
  params.ecgMode = Vasora::kEcgMaximum;
  AveragedCycle group = TriangleWithEcgWindow(0.0f);
  group.events[0].rangeEnd = kReference;  // a window reaching past the peak
  const CycleRecord byPressure = Vasora::MeasureCycle(Ventricular(), kDt, group, nullptr);
  // The peak lies at cycle-relative -5; a trigger at -2 comes after it.
  ScriptedEcg late(kReference - 2);
  const CycleRecord r = Vasora::MeasureCycle(params, kDt, group, &late);
  const double footTime = r.foot.index + double{r.foot.fraction};
  EXPECT_EQ(r.foot.index, byPressure.foot.index);
  EXPECT_EQ(r.edp.index, static_cast<std::int32_t>(std::trunc(footTime - 0.5)));
  EXPECT_EQ(r.edp.value, group.samples[r.edp.index + 25]);
  EXPECT_EQ(r.edp.fraction, 0.0f);
}

// A record with a distinct value in every measurement, as MeasureCycle leaves it.
CycleRecord Measured(bool arterial, std::int32_t usedCycles) {
  CycleRecord r;
  Vasora::InitRecord(r);
  r.isArterial = arterial;
  r.referenceSample = kReference;
  r.usedCycleCount = usedCycles;
  r.groupEnd = kReference + 480;
  r.peak = {-5, 120.0f, 0.25f};
  r.minAfterRef = {30, 4.0f, -0.5f};
  r.foot = {-40, 3.0f, 0.1f};
  r.maxDpdt = {-20, 1500.0f};
  r.minDpdt = {10, -1800.0f};
  r.meanPressure = 40.0f;
  r.heartRate = 70.0f;
  r.cycleDuration = 0.875f;
  r.edp = {-30, 10.0f, 0.0f};
  r.tau = 0.04f;           // arterial: time to peak
  r.tauA = 0.3f;           // arterial: ejection duration
  r.tauB = 0.5f;           // arterial: non-ejection duration
  r.pressureTimeIndex = 12.0f;
  r.contractilityIndex = 30.0f;
  r.irpAverageDpdt = -900.0f;
  r.meanDiastolic = 90.0f;
  return r;
}

struct OutputCase {
  bool arterial;
  std::int32_t output;
  double value;
  std::int32_t eventSample;  // 0: a scalar output leaves the event where it was
  float eventFraction;
};

class OutputSelection : public ::testing::TestWithParam<OutputCase> {};

TEST_P(OutputSelection, CopiesTheChosenMeasurementAndPlacesItsEvent) {
  const OutputCase& c = GetParam();
  AnalysisParams params = c.arterial ? Arterial() : Ventricular();
  params.outParamNum = c.output;
  CycleRecord r = Measured(c.arterial, 3);
  Vasora::SelectOutput(params, kDt, r);
  EXPECT_DOUBLE_EQ(r.outputValue, c.value);
  EXPECT_EQ(r.eventSample, c.eventSample);
  EXPECT_EQ(r.eventFraction, c.eventFraction);

  // No cycle used: every output but the count is missing.
  r = Measured(c.arterial, 0);
  Vasora::SelectOutput(params, kDt, r);
  const bool count = c.output == (c.arterial ? 11 : 16);
  EXPECT_EQ(std::isnan(r.outputValue), !count);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, OutputSelection,
    ::testing::Values(
        OutputCase{false, 0, 120.0, 995, 0.25f}, OutputCase{false, 1, 4.0, 1030, -0.5f},
        OutputCase{false, 2, 40.0, 0, 0.0f}, OutputCase{false, 3, 116.0, 0, 0.0f},
        OutputCase{false, 4, 70.0, 0, 0.0f}, OutputCase{false, 5, 1500.0, 980, 0.0f},
        OutputCase{false, 6, -1800.0, 1010, 0.0f}, OutputCase{false, 7, 10.0, 970, 0.0f},
        OutputCase{false, 8, 0.040, 0, 0.0f}, OutputCase{false, 9, 0.875 - 0.040, 0, 0.0f},
        OutputCase{false, 10, 0.875, 0, 0.0f}, OutputCase{false, 11, double{0.04f}, 0, 0.0f},
        OutputCase{false, 12, 12.0, 0, 0.0f}, OutputCase{false, 13, 30.0, 0, 0.0f},
        OutputCase{false, 14, -900.0, 0, 0.0f}, OutputCase{false, 15, 0.0, 0, 0.0f},
        OutputCase{false, 16, 3.0, 0, 0.0f}, OutputCase{false, 17, 0.0, 0, 0.0f},
        OutputCase{false, -1, 0.0, 0, 0.0f},
        OutputCase{true, 0, 120.0, 995, 0.25f}, OutputCase{true, 1, 3.0, 960, 0.1f},
        OutputCase{true, 2, 40.0, 0, 0.0f}, OutputCase{true, 3, 117.0, 0, 0.0f},
        OutputCase{true, 4, 70.0, 0, 0.0f}, OutputCase{true, 5, double{0.3f}, 0, 0.0f},
        OutputCase{true, 6, 0.5, 0, 0.0f}, OutputCase{true, 7, double{0.04f}, 0, 0.0f},
        OutputCase{true, 8, 0.875, 0, 0.0f}, OutputCase{true, 9, 10.0, 970, 0.0f},
        OutputCase{true, 10, 90.0, 0, 0.0f}, OutputCase{true, 11, 3.0, 0, 0.0f},
        OutputCase{true, 12, 0.0, 0, 0.0f}),
    [](const auto& info) {
      return std::string(info.param.arterial ? "Arterial" : "Ventricular") +
             (info.param.output < 0 ? "Minus1" : std::to_string(info.param.output));
    });

TEST(OutputSelection, SystolicAndDiastolicDurationsNeedAFiniteSlopeAndALongerCycle) {
  CycleRecord r = Measured(false, 3);
  r.cycleDuration = 0.040f;  // not longer than the systole
  EXPECT_TRUE(std::isnan(Vasora::SystolicDiastolic(r, kDt).systolic));
  EXPECT_TRUE(std::isnan(Vasora::SystolicDiastolic(r, kDt).diastolic));
  r = Measured(false, 3);
  r.minDpdt.value = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(Vasora::SystolicDiastolic(r, kDt).systolic));
}

TEST(EventPlacement, ForcedEventsStandAtTheCycleStart) {
  CycleRecord r = Measured(false, 3);
  r.edp = {-30, 10.0f, 0.5f};  // 970.5 rounds up
  Vasora::MoveEventToCycleStart(r);
  EXPECT_EQ(r.eventSample, 971);
  EXPECT_EQ(r.eventFraction, -0.5f);
  r = Measured(true, 3);
  Vasora::MoveEventToCycleStart(r);
  EXPECT_EQ(r.eventSample, 960);
  EXPECT_FLOAT_EQ(r.eventFraction, 0.1f);
}

TEST(EventPlacement, TheEndMarkerStandsAtTheEndOfTheLastGroup) {
  const CycleRecord marker = Vasora::MakeEndMarker(Measured(false, 3));
  EXPECT_EQ(marker.isEndMarker, 1);
  EXPECT_EQ(marker.eventSample, kReference + 480);
  EXPECT_EQ(marker.eventFraction, 0.0f);
  std::uint64_t bits;
  std::memcpy(&bits, &marker.outputValue, sizeof bits);
  EXPECT_EQ(bits, 0x7FF8600000000000ull);
  EXPECT_EQ(marker.usedCycleCount, 0);
  EXPECT_EQ(marker.peak.value, 0.0f);
}

TEST(CycleRecord, NearlyEqualComparesRelativelyAndTreatsTinyValuesAsEqual) {
  struct Case {
    float a, b;
    bool equal;
  };
  for (const Case& c : {Case{0.0f, 1e-11f, true}, Case{5.0f, 5.00004f, true}, Case{5.0f, 5.0001f, false},
                        Case{1e-11f, 1e-9f, false}, Case{-5.0f, 5.0f, false}, Case{7.5f, 7.5f, true}})
    EXPECT_EQ(Vasora::NearlyEqual(c.a, c.b), c.equal) << c.a << " " << c.b;
}

// End of diastole from the ECG of a synthetic heart.
class EcgEndDiastole : public ::testing::Test {
 protected:
  const Synthetic::VentricularWaveform heart{Synthetic::HumanVentricle()};
  const TestSupport::SyntheticCycle cycle{heart, TestSupport::LandmarksOf(heart), 1000.0, 0.3};
  TestSupport::SyntheticEcg ecg{heart, cycle};

  CycleRecord Measure(std::int32_t mode, Vasora::SampleSource* source) {
    AnalysisParams params = Ventricular();
    params.ecgMode = mode;
    return Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), source);
  }
};

TEST_F(EcgEndDiastole, IsTakenAtTheTriggerOfTheChosenPolarity) {
  const double dt = cycle.Dt();
  for (std::int32_t mode : {Vasora::kEcgMaximum, Vasora::kEcgMinimum}) {
    const CycleRecord r = Measure(mode, &ecg);
    const double trigger = mode == Vasora::kEcgMaximum ? heart.Truth().ecgMaximum.time : heart.Truth().ecgMinimum.time;
    EXPECT_NEAR(cycle.TimeOf(r.edp), trigger, 1.5 * dt) << mode;
    EXPECT_EQ(r.edp.fraction, 0.0f);
    EXPECT_FLOAT_EQ(r.edp.value, cycle.Group().samples[r.edp.index + cycle.Group().referenceIndex]);
  }
}

TEST_F(EcgEndDiastole, AReadCutByTheStartOfTheRecordFindsTheSameTrigger) {
  // The record starts between the previous cycle's minimum, where the read begins, and the R
  // wave: the reader hands out fewer samples, from the record's first one on.
  const Vasora::AlignmentEvent& before = cycle.Group().events[0];
  const std::int32_t recordStart = cycle.SampleAt(heart.Truth().ecgMaximum.time - 0.1);
  ASSERT_GT(recordStart, before.minimumSample + 100);
  TestSupport::SyntheticEcg cut{heart, cycle, recordStart};
  ASSERT_EQ(cut.Read(before.minimumSample, before.rangeEnd).first, recordStart);
  const CycleRecord whole = Measure(Vasora::kEcgMaximum, &ecg);
  const CycleRecord r = Measure(Vasora::kEcgMaximum, &cut);
  EXPECT_EQ(r.edp.index, whole.edp.index);
  EXPECT_EQ(r.edp.value, whole.edp.value);
  EXPECT_NEAR(cycle.TimeOf(r.edp), heart.Truth().ecgMaximum.time, 1.5 * cycle.Dt());
}

class NoEcgData : public Vasora::SampleSource {
 public:
  Vasora::SampleRun Read(std::int32_t first, std::int32_t) override { return {first, {}}; }
};

TEST_F(EcgEndDiastole, WithoutEcgSamplesComesFromThePressure) {
  const CycleRecord fromPressure = Measure(Vasora::kEcgNone, nullptr);
  NoEcgData empty;
  for (Vasora::SampleSource* source : {static_cast<Vasora::SampleSource*>(&empty), static_cast<Vasora::SampleSource*>(nullptr)}) {
    const CycleRecord r = Measure(Vasora::kEcgMaximum, source);
    EXPECT_EQ(r.edp.index, fromPressure.edp.index);
    EXPECT_EQ(r.edp.value, fromPressure.edp.value);
    EXPECT_EQ(r.tau, fromPressure.tau);
  }
}

}  // namespace
