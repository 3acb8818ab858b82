// The measurements against synthetic signals whose answers are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/CycleMeasurements.h"
#include "tests/analysis/SyntheticCycles.h"

namespace {

using Synthetic::ArterialWaveform;
using Synthetic::VentricularWaveform;
using TestSupport::SyntheticCycle;

// One comparison, with the tolerance as an absolute amount in the unit of the measured value.
struct Check {
  const char* what;
  double measured;
  double truth;
  double tolerance;
};

// EXPECT rather than ASSERT lets one run report each measurement that is off. A NaN measurement
// fails too, since its difference is never within the tolerance.
void ExpectAll(const std::vector<Check>& checks) {
  for (const Check& c : checks)
    EXPECT_NEAR(c.measured, c.truth, c.tolerance) << c.what;
}

// With useB set the fit also determines the asymptote B; with 0 it is held at zero, as the last
// Tau test shows.
Vasora::AnalysisParams Ventricular() {
  Vasora::AnalysisParams params;
  params.useB = 1;
  return params;
}

Vasora::AnalysisParams Arterial() {
  Vasora::AnalysisParams params;
  params.isArterial = 1;
  return params;
}

// Least-squares slope of the waveform over [t0, t1], mmHg/s.
double LeastSquaresSlope(const Synthetic::Waveform& w, double t0, double t1) {
  // The 2001 points include both ends and come from the waveform itself, not from the sampled
  // cycle, so the reference slope does not depend on sample rate or phase.
  const int steps = 2000;
  double sumT = 0, sumP = 0, sumTT = 0, sumTP = 0;
  for (int i = 0; i <= steps; ++i) {
    double t = t0 + (t1 - t0) * i / steps, p = w.Pressure(t);
    sumT += t;
    sumP += p;
    sumTT += t * t;
    sumTP += t * p;
  }
  const double n = steps + 1;
  // Covariance over variance, both without their common divisor. The points (0, 10), (1, 8), (2,
  // 6) give (20 - 3 * 24 / 3) / (5 - 3 * 3 / 3) = -2. The two times must differ, or the divisor is
  // zero.
  return (sumTP - sumT * sumP / n) / (sumTT - sumT * sumT / n);
}

// The measurements both pressure types share: dP/dt, cycle duration, heart rate, mean
// pressure, the pressure-time index from the cycle's start (time 0) to the minimum dP/dt point
// and the contractility index, the last two with the tolerances that follow from their points.
std::vector<Check> SharedChecks(const Synthetic::Waveform& w, const SyntheticCycle& cycle, const Vasora::CycleRecord& r,
                                const Synthetic::TimedValue& maxDpdt, const Synthetic::TimedValue& minDpdt,
                                double pressure, double time) {
  const double T = w.Period();
  // Mean times length is the area under the pressure curve from the cycle's start to the minimum
  // dP/dt point.
  const double pti = w.Mean(0.0, minDpdt.time) * minDpdt.time;
  // Shifting either end of the area by the time tolerance adds or removes about that time
  // multiplied by the pressure there. The last term is a pressure error kept up over the whole
  // length.
  const double ptiTolerance = time * (w.Pressure(0.0) + w.Pressure(minDpdt.time)) + pressure * minDpdt.time;
  const double contractility = maxDpdt.value / w.Pressure(maxDpdt.time);
  // The 2 % covers the slope itself. The rest is the relative change of the pressure it is divided
  // by when the point is misplaced: with 1500 mmHg/s at 50 mmHg and a time tolerance of 1.5 ms
  // that is 0.045, so the index of 30 may differ by 30 * 0.065 = 1.95.
  const double contractilityTolerance = contractility * (0.02 + time * maxDpdt.value / w.Pressure(maxDpdt.time));
  // The minimum dP/dt is negative, so its tolerance carries a minus sign to come out positive. The
  // heart rate tolerance is the effect of a period that is too short by the time tolerance: for T
  // = 1 s and 1.5 ms, 60 / 0.9985 - 60 is about 0.09 beats per minute.
  return {
      {"max dP/dt time", cycle.TimeOf(r.maxDpdt), maxDpdt.time, time},
      {"max dP/dt", r.maxDpdt.value, maxDpdt.value, 0.02 * maxDpdt.value},
      {"min dP/dt time", cycle.TimeOf(r.minDpdt), minDpdt.time, time},
      {"min dP/dt", r.minDpdt.value, minDpdt.value, -0.02 * minDpdt.value},
      {"cycle duration", r.cycleDuration, T, time},
      {"heart rate", r.heartRate, 60.0 / T, 60.0 / (T - time) - 60.0 / T},
      {"mean pressure", r.meanPressure, w.Mean(0.0, T), pressure},
      {"pressure-time index", r.pressureTimeIndex, pti, ptiTolerance},
      {"contractility index", r.contractilityIndex, contractility, contractilityTolerance},
  };
}

// One signal and the grid it is sampled on; the name becomes part of the test's name.
struct VentricularCase {
  const char* name;
  Synthetic::VentricularShape shape;
  double rate;
  double phase;  // of the sample grid, in sample intervals
};

class VentricularAccuracy : public ::testing::TestWithParam<VentricularCase> {};

TEST_P(VentricularAccuracy, MeasurementsMatchTheTrueValues) {
  const VentricularCase& c = GetParam();
  const VentricularWaveform w(c.shape);
  const Synthetic::VentricularTruth& truth = w.Truth();
  // The landmarks come from the waveform's known shape, so this test judges MeasureCycle alone and
  // not the detection of cycles.
  const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, c.phase);
  const double T = w.Period(), dt = cycle.Dt();
  const Vasora::AnalysisParams params = Ventricular();
  const Vasora::CycleRecord r = Vasora::MeasureCycle(params, dt, cycle.Group(), nullptr);

  const double pulse = truth.peak.value - truth.foot.value;
  // Pressures may be off by half a percent of the pulse and times by one and a half sample
  // intervals, which is 1.5 ms at 1 kHz and 0.75 ms at 2 kHz.
  const double pressure = 0.005 * pulse, time = 1.5 * dt;
  // The true end of the fit is the moment after the steepest fall at which the pressure crosses
  // EDP plus the tauFitEnd parameter.
  const double fitEnd = w.Crossing(truth.minDpdt.time, truth.edp.value + params.tauFitEnd);
  // The average dP/dt of this phase is compared with a straight line fitted over the same range as
  // the Tau fit.
  const double irp = LeastSquaresSlope(w, truth.minDpdt.time, fitEnd);
  const Vasora::SystoleDiastole durations = Vasora::SystolicDiastolic(r, dt);
  // Systole runs from the EDP to the minimum dP/dt. Diastole is the rest of the period, so the two
  // expected durations add up to T.
  const double systole = truth.minDpdt.time - truth.edp.time;

  // Times count from the cycle's start. The foot before the peak is therefore the true foot moved
  // back by one period, while the minimum after the peak is the true foot itself. In the tau A
  // row, a first sample 1 ms late with a tau of 40 ms lowers the expected amplitude to
  // exp(-0.025), about 97.5 % of the true one.
  ExpectAll({
      {"peak time", cycle.TimeOf(r.peak), truth.peak.time, time},
      {"peak", r.peak.value, truth.peak.value, pressure},
      {"foot time", cycle.TimeOf(r.foot), truth.foot.time - T, time},
      {"foot", r.foot.value, truth.foot.value, pressure},
      {"minimum time", cycle.TimeOf(r.minAfterRef), truth.foot.time, time},
      {"minimum", r.minAfterRef.value, truth.foot.value, pressure},
      {"EDP time", cycle.TimeOf(r.edp), truth.edp.time, time},
      {"EDP", r.edp.value, truth.edp.value, pressure},
      {"next EDP time", cycle.TimeOf(r.nextEdp), T, time},
      {"next EDP", r.nextEdp.value, truth.edp.value, pressure},
      {"systolic duration", durations.systolic, systole, time},
      {"diastolic duration", durations.diastolic, T - systole, time},
      {"Tau fit end time", cycle.TimeOf(r.tauFitEndIndex), fitEnd, time},
      {"tau", r.tau, truth.tau, 0.01 * truth.tau},
      // The fitted amplitude belongs to the run's first sample, the minimum dP/dt sample.
      {"tau A", r.tauA, truth.tauA * std::exp(-(cycle.TimeOf(r.minDpdt) - truth.minDpdt.time) / truth.tau), pressure},
      {"tau B", r.tauB, truth.tauB, pressure},
      {"IRP average dP/dt", r.irpAverageDpdt, irp, -0.05 * irp},
  });
  ExpectAll(SharedChecks(w, cycle, r, truth.maxDpdt, truth.minDpdt, pressure, time));
  EXPECT_EQ(r.fitOk, 1);
  // The group passed in stands for a single cycle, so exactly one may be counted.
  EXPECT_EQ(r.usedCycleCount, 1);
  EXPECT_EQ(r.isArterial, 0);
}

Synthetic::VentricularShape Human() { return Synthetic::HumanVentricle(); }
Synthetic::VentricularShape Mouse() { return Synthetic::MouseVentricle(); }

// A phase that is not zero moves the grid by part of an interval, 0.37 ms in the shifted 1 kHz
// case, so the true points fall differently between the samples and a result that relies on a
// lucky grid shows up.
INSTANTIATE_TEST_SUITE_P(Signals, VentricularAccuracy,
                         ::testing::Values(VentricularCase{"Human1kHz", Human(), 1000.0, 0.0},
                                           VentricularCase{"Human1kHzShifted", Human(), 1000.0, 0.37},
                                           VentricularCase{"Human2kHz", Human(), 2000.0, 0.81},
                                           VentricularCase{"Mouse2kHz", Mouse(), 2000.0, 0.5}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ArterialCase {
  const char* name;
  Synthetic::ArterialShape shape;
  double rate;
  double phase;
};

class ArterialAccuracy : public ::testing::TestWithParam<ArterialCase> {};

// The same scheme as for the ventricle, but with the dicrotic notch as the point that divides the
// cycle.
TEST_P(ArterialAccuracy, MeasurementsMatchTheTrueValues) {
  const ArterialCase& c = GetParam();
  const ArterialWaveform w(c.shape);
  const Synthetic::ArterialTruth& truth = w.Truth();
  const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, c.phase);
  const double T = w.Period(), dt = cycle.Dt();
  const Vasora::CycleRecord r = Vasora::MeasureCycle(Arterial(), dt, cycle.Group(), nullptr);

  const double pulse = truth.systolic.value - truth.diastolic.value;
  // At 125 Hz an interval is 8 ms, so times may be off by 12 ms there, while the pressure limit
  // stays at half a percent of the pulse. Pressures therefore have to be much better than the
  // coarse grid suggests.
  const double pressure = 0.005 * pulse, time = 1.5 * dt;

  // The arterial cycle starts at its foot, at time 0. Ejection therefore lasts until the notch
  // time and non-ejection takes the remaining T minus that time, and the next foot lies at T with
  // the diastolic pressure again.
  ExpectAll({
      {"systolic time", cycle.TimeOf(r.peak), truth.systolic.time, time},
      {"systolic", r.peak.value, truth.systolic.value, pressure},
      {"diastolic time", cycle.TimeOf(r.diastolic), truth.diastolic.time, time},
      {"diastolic", r.diastolic.value, truth.diastolic.value, pressure},
      {"next foot time", cycle.TimeOf(r.nextFoot), T, time},
      {"next foot", r.nextFoot.value, truth.diastolic.value, pressure},
      {"notch time", cycle.TimeOf(r.notch), truth.notch.time, time},
      {"notch", r.notch.value, truth.notch.value, pressure},
      {"mean diastolic pressure", r.meanDiastolic, w.Mean(truth.notch.time, T), pressure},
      {"ejection duration", r.ejectionDuration, truth.notch.time, time},
      {"non-ejection duration", r.nonEjectionDuration, T - truth.notch.time, time},
      {"time to peak", r.timeToPeak, truth.systolic.time, time},
  });
  ExpectAll(SharedChecks(w, cycle, r, truth.maxDpdt, truth.minDpdt, pressure, time));
  EXPECT_EQ(r.notchFound, 1);
  EXPECT_EQ(r.isArterial, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, ArterialAccuracy,
                         ::testing::Values(ArterialCase{"Human1kHz", Synthetic::HumanArtery(), 1000.0, 0.0},
                                           ArterialCase{"Human1kHzShifted", Synthetic::HumanArtery(), 1000.0, 0.63},
                                           ArterialCase{"Human125Hz", Synthetic::HumanArtery(), 125.0, 0.3},
                                           ArterialCase{"Mouse2kHz", Synthetic::MouseArtery(), 2000.0, 0.2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Tau over the range from mouse to human hearts.
struct TauCase {
  double tau;       // s
  double rate;      // Hz
  double asymptote; // true B, mmHg
};

// GoogleTest accepts only letters, digits and underscores in these names, and they must be unique.
// A minus sign is therefore spelled out and tau is given in whole milliseconds: 0.005 s, 125 Hz
// and -15 mmHg become Tau5ms125HzBMinus15.
std::string NameOf(const TauCase& c) {
  auto text = [](double x) {
    // Rounding to the nearest integer keeps a product such as tau * 1000 from being cut to the
    // number below it.
    std::string s = std::to_string(static_cast<long long>(std::lround(std::fabs(x))));
    return x < 0 ? "Minus" + s : s;
  };
  return "Tau" + text(c.tau * 1000) + "ms" + text(c.rate) + "HzB" + text(c.asymptote);
}

// A heart whose relaxation has the given tau: mouse-like up to 10 ms, human-like above.
Synthetic::VentricularShape ShapeWithTau(double tau, double asymptote) {
  Synthetic::VentricularShape shape = tau <= 0.010 ? Synthetic::MouseVentricle() : Synthetic::HumanVentricle();
  // The rate goes with tau: 500 beats per minute leave a period of 120 ms for the short ones,
  // while the longer ones get a full second to relax in.
  shape.heartRate = tau <= 0.010 ? 500.0 : 60.0;
  shape.tau = tau;
  shape.asymptote = asymptote;
  shape.peakToMinDpdt = 0.5 * tau;  // a sharp minimum of dP/dt, so that the fit starts on the exponential
  shape.edp = 12.0;
  // The minimum has to stay above the asymptote, which the decay approaches but does not reach,
  // and is kept at 3 mmHg or more. Asymptotes of -15, 0 and 4 give 3, 3 and 7, all below the EDP
  // of 12.
  shape.diastolicMin = asymptote + 3.0 > 3.0 ? asymptote + 3.0 : 3.0;
  return shape;
}

// The number of samples of the fit run: from the minimum dP/dt point to EDP + the fit end.
double FitRunSamples(const VentricularWaveform& w, const Vasora::AnalysisParams& params, double rate) {
  const Synthetic::VentricularTruth& truth = w.Truth();
  // The length comes from the true waveform, so whether a case counts as too short does not depend
  // on the measurement under test. A run of 45 ms holds 45 samples at 1 kHz but only 5.6 at 125
  // Hz, under the limit of 8.
  return (w.Crossing(truth.minDpdt.time, truth.edp.value + params.tauFitEnd) - truth.minDpdt.time) * rate;
}

// Runs shorter than this many samples are not expected to give an accurate Tau.
constexpr double kShortestAccurateRun = 8.0;
// Noise realisations per case.
constexpr std::size_t kNoiseSeeds = 9;

// Runs each test below for the 45 combinations of TauCases.
class TauGrid : public ::testing::TestWithParam<TauCase> {};

TEST_P(TauGrid, NoiselessFitWithAsymptoteIsWithinOnePercent) {
  const TauCase& c = GetParam();
  const VentricularWaveform w(ShapeWithTau(c.tau, c.asymptote));
  const Vasora::AnalysisParams params = Ventricular();
  // The phase of 0.29 keeps the grid from starting exactly on the cycle's onset.
  const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, 0.29);
  const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
  // Short runs are judged only on consistency: the success flag and a finite tau must go together,
  // whichever way the fit turns out.
  if (FitRunSamples(w, params, c.rate) < kShortestAccurateRun) {
    // Too short to be accurate: a clean result either way, never garbage.
    EXPECT_EQ(r.fitOk != 0, std::isfinite(r.tau));
    return;
  }
  ASSERT_EQ(r.fitOk, 1);
  EXPECT_NEAR(r.tau, c.tau, 0.01 * c.tau);
  // The limit is a share of the pulse and not of B, because B is zero in a third of the cases and
  // a relative limit would allow no error there.
  EXPECT_NEAR(r.tauB, c.asymptote, 0.005 * (w.Truth().peak.value - w.Truth().foot.value));
}

TEST_P(TauGrid, ATooShortRunFailsCleanly) {
  // The fit ends at once: below EDP + 1000 from its first sample.
  const TauCase& c = GetParam();
  const VentricularWaveform w(ShapeWithTau(c.tau, c.asymptote));
  Vasora::AnalysisParams params = Ventricular();
  params.tauFitEnd = 1000.0f;
  const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, 0.29);
  const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
  // Without a finite minimum dP/dt there is no start sample to compare with. Otherwise the run has
  // to end on the very sample it starts on.
  if (std::isfinite(r.minDpdt.value)) {
    EXPECT_EQ(r.tauFitEndIndex, r.minDpdt.index);
  }
  EXPECT_EQ(r.fitOk, 0);
  // A failed fit must leave NaN in all three results, so that no half-finished number can be taken
  // for a measurement.
  EXPECT_TRUE(std::isnan(r.tau));
  EXPECT_TRUE(std::isnan(r.tauA));
  EXPECT_TRUE(std::isnan(r.tauB));
}

// With white noise of 0.5 mmHg the fit's start, the sample of steepest fall, moves with the
// noise, so single fits scatter; their median is within 5 % and no fit goes astray.
TEST_P(TauGrid, FitsWithNoiseHaveTheirMedianWithinFivePercent) {
  const TauCase& c = GetParam();
  const VentricularWaveform w(ShapeWithTau(c.tau, c.asymptote));
  const Vasora::AnalysisParams params = Ventricular();
  // Noise makes a short run still less certain, so these cases are skipped and show up as skipped,
  // not as passed.
  if (FitRunSamples(w, params, c.rate) < kShortestAccurateRun) GTEST_SKIP() << "fit run too short";
  std::vector<double> fitted;
  // The seeds are fixed at 1 to 9, so a failure can be repeated with the seed named in its
  // message.
  for (std::uint64_t seed = 1; seed <= kNoiseSeeds; ++seed) {
    const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, 0.29, Synthetic::Noise{0.5, seed});
    const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
    EXPECT_EQ(r.fitOk != 0, std::isfinite(r.tau)) << "seed " << seed;
    // A failed fit is left out of the median but not forgotten: the size check after the loop
    // accepts at most two of them.
    if (!r.fitOk) continue;
    EXPECT_NEAR(r.tau, c.tau, 0.25 * c.tau) << "seed " << seed;
    fitted.push_back(r.tau);
  }
  // This has to be an ASSERT, because the median below indexes the vector and must not meet an
  // empty one.
  ASSERT_GE(fitted.size(), kNoiseSeeds - 2);
  std::sort(fitted.begin(), fitted.end());
  // With nine fits, index 4 is the middle one; with eight it is the upper of the two middle ones.
  // For a tau of 20 ms the median must lie within 1 ms, while a single fit may be up to 5 ms away.
  EXPECT_NEAR(fitted[fitted.size() / 2], c.tau, 0.05 * c.tau);
}

std::vector<TauCase> TauCases() {
  std::vector<TauCase> cases;
  // The rates span both sides of the shortest accurate run, so the grid contains fits that are
  // merely consistent as well as fits that must be accurate.
  for (double tau : {0.005, 0.010, 0.020, 0.040, 0.060})
    for (double rate : {125.0, 1000.0, 2000.0})
      for (double asymptote : {-15.0, 0.0, 4.0}) cases.push_back({tau, rate, asymptote});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Relaxation, TauGrid, ::testing::ValuesIn(TauCases()),
                         [](const auto& info) { return NameOf(info.param); });

TEST(TauFit, WithTheAsymptoteHeldAtZeroANegativeTrueAsymptoteShortensTau) {
  for (double tau : {0.010, 0.040}) {
    const VentricularWaveform w(ShapeWithTau(tau, -15.0));
    Vasora::AnalysisParams params = Ventricular();
    params.useB = 0;
    const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), 1000.0, 0.0);
    const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
    ASSERT_EQ(r.fitOk, 1) << tau;
    // The held asymptote is not fitted, so it has to be exactly zero and not just close to it.
    EXPECT_EQ(r.tauB, 0.0f);
    EXPECT_LT(r.tau, 0.95 * tau) << tau;
  }
}

}  // namespace

namespace {

// The change of pressure within delta seconds of t: how much a pressure read one sample
// interval of delta away can differ.
double Spread(const Synthetic::Waveform& w, double t, double delta) {
  double low = w.Pressure(t), high = low;
  // About a hundred steps cover both sides of t. Delta must be greater than zero, or x would not
  // advance.
  for (double x = t - delta; x <= t + delta; x += delta / 50.0) {
    low = std::min(low, w.Pressure(x));
    high = std::max(high, w.Pressure(x));
  }
  return high - low;
}

// A measurement together with the kind that decides how much two sample rates may differ on it.
struct Measured {
  const char* what;
  double value;
  enum Kind { kPressure, kDuration, kHeartRate, kSlope, kTau } kind;
  double time;  // of a pressure, seconds from the cycle's onset
};

// The test pairs the coarse and the fine list by index, so the order and the number of entries
// must not depend on the values. A failed measurement stays in the list as it is.
std::vector<Measured> VentricularMeasurements(const SyntheticCycle& cycle, const Vasora::CycleRecord& r) {
  const Vasora::SystoleDiastole durations = Vasora::SystolicDiastolic(r, cycle.Dt());
  return {
      {"peak", r.peak.value, Measured::kPressure, cycle.TimeOf(r.peak)},
      {"minimum", r.minAfterRef.value, Measured::kPressure, cycle.TimeOf(r.minAfterRef)},
      {"EDP", r.edp.value, Measured::kPressure, cycle.TimeOf(r.edp)},
      {"mean pressure", r.meanPressure, Measured::kPressure, 0.0},
      {"heart rate", r.heartRate, Measured::kHeartRate, 0.0},
      {"cycle duration", r.cycleDuration, Measured::kDuration, 0.0},
      {"systolic duration", durations.systolic, Measured::kDuration, 0.0},
      {"diastolic duration", durations.diastolic, Measured::kDuration, 0.0},
      {"max dP/dt", r.maxDpdt.value, Measured::kSlope, 0.0},
      {"min dP/dt", r.minDpdt.value, Measured::kSlope, 0.0},
      {"tau", r.tau, Measured::kTau, 0.0},
  };
}

// The same pairing by index applies here. The mean pressure has no instant of its own, so its time
// of 0 makes the test use the pressure spread around the cycle's start.
std::vector<Measured> ArterialMeasurements(const SyntheticCycle& cycle, const Vasora::CycleRecord& r) {
  return {
      {"systolic", r.peak.value, Measured::kPressure, cycle.TimeOf(r.peak)},
      {"diastolic", r.diastolic.value, Measured::kPressure, cycle.TimeOf(r.diastolic)},
      {"notch", r.notch.value, Measured::kPressure, cycle.TimeOf(r.notch)},
      {"mean pressure", r.meanPressure, Measured::kPressure, 0.0},
      {"heart rate", r.heartRate, Measured::kHeartRate, 0.0},
      {"cycle duration", r.cycleDuration, Measured::kDuration, 0.0},
      {"ejection duration", r.ejectionDuration, Measured::kDuration, 0.0},
      {"non-ejection duration", r.nonEjectionDuration, Measured::kDuration, 0.0},
      {"time to peak", r.timeToPeak, Measured::kDuration, 0.0},
      {"max dP/dt", r.maxDpdt.value, Measured::kSlope, 0.0},
  };
}

struct RateCase {
  const char* name;
  bool arterial;
  bool mouse;
  // The fine rate serves as the reference; the coarse one is measured against it.
  double coarseRate, fineRate;
  // Allowed differences: durations within one coarse sample interval and pressures within what
  // the waveform changes in it, dP/dt by a share; or every value by one share.
  double slopeShare;
  double everyShare;  // 0: the interval rules above
};

class SampleRateIndependence : public ::testing::TestWithParam<RateCase> {};

TEST_P(SampleRateIndependence, TheSameWaveformGivesTheSameMeasurements) {
  const RateCase& c = GetParam();
  std::unique_ptr<Synthetic::Waveform> w;
  TestSupport::CycleLandmarks landmarks;
  if (c.arterial) {
    auto artery = std::make_unique<ArterialWaveform>(c.mouse ? Synthetic::MouseArtery() : Synthetic::HumanArtery());
    // The landmarks are read while the concrete type is still at hand, before the waveform moves
    // into the pointer to the base class.
    landmarks = TestSupport::LandmarksOf(*artery);
    w = std::move(artery);
  } else {
    auto ventricle = std::make_unique<VentricularWaveform>(c.mouse ? Synthetic::MouseVentricle() : Synthetic::HumanVentricle());
    landmarks = TestSupport::LandmarksOf(*ventricle);
    w = std::move(ventricle);
  }
  const Vasora::AnalysisParams params = c.arterial ? Arterial() : Ventricular();
  // The phase counts in intervals of each grid, so 0.4 is 3.2 ms at 125 Hz but 0.4 ms at 1 kHz,
  // and the two grids start at different instants.
  const SyntheticCycle coarse(*w, landmarks, c.coarseRate, 0.4), fine(*w, landmarks, c.fineRate, 0.4);
  const Vasora::CycleRecord rc = Vasora::MeasureCycle(params, coarse.Dt(), coarse.Group(), nullptr);
  const Vasora::CycleRecord rf = Vasora::MeasureCycle(params, fine.Dt(), fine.Group(), nullptr);
  // Both functions have the same signature, so the choice is a plain function pointer that is then
  // used for both rates.
  const auto measure = c.arterial ? ArterialMeasurements : VentricularMeasurements;
  const std::vector<Measured> a = measure(coarse, rc), b = measure(fine, rf);
  const double interval = coarse.Dt(), T = w->Period();
  // The pulse is taken from the fine record, as are the reference values.
  const double pulse = rf.peak.value - (c.arterial ? rf.diastolic.value : rf.minAfterRef.value);
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The share is the starting point; the lines below may raise it for durations or replace it
    // completely.
    double tolerance = c.everyShare * std::fabs(b[i].value);
    // A short duration between two refined points is known to half a coarse sample at best.
    if (b[i].kind == Measured::kDuration) tolerance = std::max(tolerance, 0.5 * interval);
    // A share of zero selects the rules by interval, which overwrite both limits set above. At 125
    // Hz a duration may differ by 8 ms, and with a period of 1 s the heart rate by 60 / 0.992 -
    // 60, about 0.48.
    if (c.everyShare == 0.0) {
      switch (b[i].kind) {
        // The spread allows for a point picked up to one coarse interval away. It is large on
        // steep parts of the curve and small near a flat peak.
        case Measured::kPressure: tolerance = 0.005 * pulse + Spread(*w, b[i].time, interval); break;
        case Measured::kDuration: tolerance = interval; break;
        case Measured::kHeartRate: tolerance = 60.0 / (T - interval) - 60.0 / T; break;
        case Measured::kSlope: tolerance = c.slopeShare * std::fabs(b[i].value); break;
        case Measured::kTau: tolerance = 0.02 * b[i].value; break;
      }
    }
    EXPECT_NEAR(a[i].value, b[i].value, tolerance) << a[i].what;
  }
}

// The human cases use the interval rules with 10 % for slopes. The mouse cases use 2 % throughout,
// so their slope share of zero is not read.
INSTANTIATE_TEST_SUITE_P(Signals, SampleRateIndependence,
                         ::testing::Values(RateCase{"HumanVentricle", false, false, 125.0, 1000.0, 0.10, 0.0},
                                           RateCase{"HumanArtery", true, false, 125.0, 1000.0, 0.10, 0.0},
                                           RateCase{"MouseVentricle", false, true, 1000.0, 2000.0, 0.0, 0.02},
                                           RateCase{"MouseArtery", true, true, 1000.0, 2000.0, 0.0, 0.02}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
