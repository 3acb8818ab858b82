// The measurements against synthetic signals whose answers are known.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "analysis/measure/CycleMeasurements.h"
#include "tests/analysis/measure/ExponentialLeastSquares.h"
#include "tests/analysis/measure/SyntheticCycles.h"

namespace {

using Synthetic::ArterialWaveform;
using Synthetic::VentricularWaveform;
using TestSupport::SyntheticCycle;

struct Check {
  const char* what;
  double measured;
  double truth;
  double tolerance;
};

void ExpectAll(const std::vector<Check>& checks) {
  for (const Check& c : checks)
    EXPECT_NEAR(c.measured, c.truth, c.tolerance) << c.what;
}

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

// The measurements both pressure types share: dP/dt, cycle duration, heart rate, mean
// pressure, the pressure-time index from the cycle's start (time 0) to the minimum dP/dt point
// and the contractility index, the last two with the tolerances that follow from their points.
std::vector<Check> SharedChecks(const Synthetic::Waveform& w, const SyntheticCycle& cycle, const Vasora::CycleRecord& r,
                                const Synthetic::TimedValue& maxDpdt, const Synthetic::TimedValue& minDpdt,
                                double pressure, double time) {
  const double T = w.Period();
  const double pti = w.Mean(0.0, minDpdt.time) * minDpdt.time;
  const double ptiTolerance = time * (w.Pressure(0.0) + w.Pressure(minDpdt.time)) + pressure * minDpdt.time;
  const double contractility = maxDpdt.value / w.Pressure(maxDpdt.time);
  const double contractilityTolerance = contractility * (0.02 + time * maxDpdt.value / w.Pressure(maxDpdt.time));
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
  const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, c.phase);
  const double T = w.Period(), dt = cycle.Dt();
  const Vasora::AnalysisParams params = Ventricular();
  const Vasora::CycleRecord r = Vasora::MeasureCycle(params, dt, cycle.Group(), nullptr);

  const double pulse = truth.peak.value - truth.foot.value;
  const double pressure = 0.005 * pulse, time = 1.5 * dt;
  const double fitEnd = w.Crossing(truth.minDpdt.time, truth.edp.value + params.tauFitEnd);
  const double irp = w.LeastSquaresSlope(truth.minDpdt.time, fitEnd);
  const Vasora::SystoleDiastole durations = Vasora::SystolicDiastolic(r, dt);
  const double systole = truth.minDpdt.time - truth.edp.time;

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
  EXPECT_EQ(r.usedCycleCount, 1);
  EXPECT_EQ(r.isArterial, 0);
}

Synthetic::VentricularShape Human() { return Synthetic::HumanVentricle(); }
Synthetic::VentricularShape Mouse() { return Synthetic::MouseVentricle(); }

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

TEST_P(ArterialAccuracy, MeasurementsMatchTheTrueValues) {
  const ArterialCase& c = GetParam();
  const ArterialWaveform w(c.shape);
  const Synthetic::ArterialTruth& truth = w.Truth();
  const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, c.phase);
  const double T = w.Period(), dt = cycle.Dt();
  const Vasora::CycleRecord r = Vasora::MeasureCycle(Arterial(), dt, cycle.Group(), nullptr);

  const double pulse = truth.systolic.value - truth.diastolic.value;
  const double pressure = 0.005 * pulse, time = 1.5 * dt;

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

std::string NameOf(const TauCase& c) {
  auto text = [](double x) {
    std::string s = std::to_string(static_cast<long long>(std::lround(std::fabs(x))));
    return x < 0 ? "Minus" + s : s;
  };
  return "Tau" + text(c.tau * 1000) + "ms" + text(c.rate) + "HzB" + text(c.asymptote);
}

// A heart whose relaxation has the given tau: mouse-like up to 10 ms, human-like above.
Synthetic::VentricularShape ShapeWithTau(double tau, double asymptote) {
  Synthetic::VentricularShape shape = tau <= 0.010 ? Synthetic::MouseVentricle() : Synthetic::HumanVentricle();
  shape.heartRate = tau <= 0.010 ? 500.0 : 60.0;
  shape.tau = tau;
  shape.asymptote = asymptote;
  shape.peakToMinDpdt = 0.5 * tau;  // a sharp minimum of dP/dt, so that the fit starts on the exponential
  shape.edp = 12.0;
  shape.diastolicMin = asymptote + 3.0 > 3.0 ? asymptote + 3.0 : 3.0;
  return shape;
}

// The number of samples of the fit run: from the minimum dP/dt point to EDP + the fit end.
double FitRunSamples(const VentricularWaveform& w, const Vasora::AnalysisParams& params, double rate) {
  const Synthetic::VentricularTruth& truth = w.Truth();
  return (w.Crossing(truth.minDpdt.time, truth.edp.value + params.tauFitEnd) - truth.minDpdt.time) * rate;
}

// The samples of a record's fit run: from the minimum dP/dt sample to the end of the fit.
std::int32_t FitRunCount(const Vasora::CycleRecord& r) { return r.tauFitEndIndex - r.minDpdt.index + 1; }

// A, tau and B are fitted: a run of no more samples leaves no degree of freedom.
constexpr std::int32_t kFittedParameters = 3;

// Noise realisations per case.
constexpr std::uint64_t kNoiseSeeds = 9;
constexpr double kNoiseSd = 0.5;  // mmHg

void ExpectNoFit(const Vasora::CycleRecord& r, const std::string& what) {
  EXPECT_EQ(r.fitOk, 0) << what;
  EXPECT_TRUE(std::isnan(r.tau)) << what;
  EXPECT_TRUE(std::isnan(r.tauA)) << what;
  EXPECT_TRUE(std::isnan(r.tauB)) << what;
}

class TauGrid : public ::testing::TestWithParam<TauCase> {};

// Without noise the run lies on the exponential (the minimum of dP/dt is where the relaxation
// starts), so the fit is exact whenever the run is longer than the fitted parameters, however
// few samples that is; with fewer it is no fit.
TEST_P(TauGrid, NoiselessFitIsExactWheneverTheRunLeavesADegreeOfFreedom) {
  const TauCase& c = GetParam();
  const VentricularWaveform w(ShapeWithTau(c.tau, c.asymptote));
  const Vasora::AnalysisParams params = Ventricular();
  const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, 0.29);
  const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
  // The run ends at the first sample below EDP + the fit end: at most one sample past the
  // crossing of the waveform itself.
  const double run = FitRunSamples(w, params, c.rate);
  EXPECT_GE(FitRunCount(r), std::floor(run));
  EXPECT_LE(FitRunCount(r), std::ceil(run) + 2);
  if (FitRunCount(r) <= kFittedParameters) return ExpectNoFit(r, "short run");
  ASSERT_EQ(r.fitOk, 1);
  EXPECT_NEAR(r.tau, c.tau, 0.01 * c.tau);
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
  if (std::isfinite(r.minDpdt.value)) {
    EXPECT_EQ(r.tauFitEndIndex, r.minDpdt.index);
  }
  ExpectNoFit(r, "one-sample run");
}

// What the fit can honestly promise with white noise of 0.5 mmHg, per sample rate. The noise
// moves both the fit's samples and its start, the sample of the steepest raw centred
// difference v[c + 1] - v[c - 1]:
// - a run of under 1.5 samples of the waveform holds at most 3 samples: never a fit;
// - a run of 1.5 to 3 samples is a fit or not as the noise has it, within 15 % when it is one;
// - at 125 Hz and 1 kHz every longer run fits, each within 20 % and their median within 5 %;
// - at 2 kHz a centred difference spans 1 ms: on a slow relaxation (tau 60 ms falls by about
//   1.7 mmHg per ms, against 0.7 mmHg of noise on each difference) the start wanders by tens of
//   samples, single fits go astray by over half or fail, and only the median (within 5 %) holds.
//   Up to tau 40 ms single fits stay within 20 %. Smoothing the source is the remedy (below).
struct NoisePromise {
  bool anyFit;        // some fits succeed
  bool everyFit;      // every fit succeeds
  double single;      // share within which each successful fit lies; 0: no promise
  double median;      // share within which the median of the fits lies; 0: no promise
};

NoisePromise PromiseFor(const TauCase& c, double runSamples) {
  if (runSamples < 1.5) return {false, false, 0.0, 0.0};
  if (runSamples < 3.0) return {true, false, 0.15, 0.0};
  if (c.rate <= 1000.0) return {true, true, 0.20, 0.05};
  const bool fastRelaxation = c.tau * c.rate <= 80.0;
  return {true, fastRelaxation, fastRelaxation ? 0.20 : 0.0, 0.05};
}

TEST_P(TauGrid, FitsWithNoiseKeepWhatTheSampleRatePromises) {
  const TauCase& c = GetParam();
  const VentricularWaveform w(ShapeWithTau(c.tau, c.asymptote));
  const Vasora::AnalysisParams params = Ventricular();
  const NoisePromise promise = PromiseFor(c, FitRunSamples(w, params, c.rate));
  std::vector<double> fitted;
  for (std::uint64_t seed = 1; seed <= kNoiseSeeds; ++seed) {
    const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), c.rate, 0.29, Synthetic::Noise{kNoiseSd, seed});
    const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
    const std::string what = "seed " + std::to_string(seed);
    if (!r.fitOk) {
      ExpectNoFit(r, what);
      EXPECT_FALSE(promise.everyFit) << what;
      continue;
    }
    EXPECT_TRUE(promise.anyFit) << what;
    EXPECT_TRUE(std::isfinite(r.tau) && r.tau > 0.0f) << what;
    if (promise.single > 0.0) {
      EXPECT_NEAR(r.tau, c.tau, promise.single * c.tau) << what;
    }
    fitted.push_back(r.tau);
  }
  if (promise.median == 0.0) return;
  ASSERT_GE(fitted.size(), kNoiseSeeds - 1);
  std::sort(fitted.begin(), fitted.end());
  EXPECT_NEAR(fitted[fitted.size() / 2], c.tau, promise.median * c.tau);
}

std::vector<TauCase> TauCases() {
  std::vector<TauCase> cases;
  for (double tau : {0.005, 0.010, 0.020, 0.040, 0.060})
    for (double rate : {125.0, 1000.0, 2000.0})
      for (double asymptote : {-15.0, 0.0, 4.0}) cases.push_back({tau, rate, asymptote});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Relaxation, TauGrid, ::testing::ValuesIn(TauCases()),
                         [](const auto& info) { return NameOf(info.param); });

// Cycles from signals whose beats vary in period and amplitude and carry noise: the record's
// Tau is the least-squares optimum over exactly the samples from the minimum dP/dt sample to
// the first sample below EDP + the fit end, as an independent minimisation finds it.
TEST(TauFit, OnVariedNoisyCyclesReachesTheOptimumOfItsRun) {
  const Synthetic::Variation variation{0.05, 0.05, 7};
  for (const Synthetic::VentricularShape& shape : {Synthetic::HumanVentricle(), Synthetic::MouseVentricle()}) {
    const VentricularWaveform w(shape);
    for (double rate : {1000.0, 2000.0}) {
      for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), rate, 0.29, Synthetic::Noise{kNoiseSd, seed},
                                   Synthetic::Variation{variation.periodSd, variation.amplitudeSd, seed});
        const Vasora::AnalysisParams params = Ventricular();
        const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
        const std::string what = std::to_string(shape.heartRate) + " bpm, " + std::to_string(rate) + " Hz, seed " +
                                 std::to_string(seed);
        ASSERT_EQ(r.fitOk, 1) << what;
        const std::vector<float>& v = cycle.Group().samples;
        const std::size_t first = static_cast<std::size_t>(r.minDpdt.index + cycle.Group().referenceIndex);
        const std::size_t last = static_cast<std::size_t>(r.tauFitEndIndex + cycle.Group().referenceIndex);
        // The run ends at its first sample below the level, not one before or after.
        const float level = r.edp.value + params.tauFitEnd;
        ASSERT_LT(v[last], level) << what;
        for (std::size_t b = first; b < last; ++b) ASSERT_GE(v[b], level) << what << " sample " << b;
        const std::vector<double> run(v.begin() + first, v.begin() + last + 1);
        const TestSupport::ExponentialFit best =
            TestSupport::LeastSquaresExponential(run.data(), run.size(), rate, true);
        EXPECT_NEAR(r.tau, best.tau, 0.005 * best.tau) << what;
        EXPECT_NEAR(r.tauA, best.A, 0.005 * std::fabs(best.A)) << what;
        EXPECT_NEAR(r.tauB, best.B, 0.005 * std::fabs(best.A)) << what;
      }
    }
  }
}

// The smoothing setting is the user's remedy for noise at high sample rates: with the source
// smoothed over the same time, 1 kHz and 2 kHz give the same Tau (the noise of the samples
// themselves still scatters single fits by a few per cent at either rate), where raw centred
// differences leave the 2 kHz fits of a slow relaxation scattered far wider.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TEST(TauFit, WithTheSourceSmoothedOneAndTwoKilohertzAgree) {
  constexpr double kSmoothing = 0.005;  // s, the moving average over the source
  for (double tau : {0.020, 0.060}) {
    const VentricularWaveform w(ShapeWithTau(tau, 0.0));
    const Vasora::AnalysisParams params = Ventricular();
    std::vector<double> smoothed[2];
    double worstSmoothed = 0.0, worstRaw = 0.0;  // at 2 kHz, relative to tau
    for (std::uint64_t seed = 1; seed <= kNoiseSeeds; ++seed) {
      for (int i = 0; i < 2; ++i) {
        const double rate = i == 0 ? 1000.0 : 2000.0;
        const Synthetic::Noise noise{kNoiseSd, seed};
        const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), rate, 0.29, noise, {}, kSmoothing);
        const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
        ASSERT_EQ(r.fitOk, 1) << tau << " seed " << seed << " rate " << rate;
        EXPECT_NEAR(r.tau, tau, 0.04 * tau) << tau << " seed " << seed << " rate " << rate;
        smoothed[i].push_back(r.tau);
        if (i == 0) continue;
        worstSmoothed = std::max(worstSmoothed, std::fabs(r.tau / tau - 1.0));
        const SyntheticCycle raw(w, TestSupport::LandmarksOf(w), rate, 0.29, noise);
        const Vasora::CycleRecord rr = Vasora::MeasureCycle(params, raw.Dt(), raw.Group(), nullptr);
        worstRaw = std::max(worstRaw, rr.fitOk ? std::fabs(rr.tau / tau - 1.0) : 1.0);
      }
      EXPECT_NEAR(smoothed[1].back(), smoothed[0].back(), 0.05 * tau) << tau << " seed " << seed;
    }
    EXPECT_NEAR(Median(smoothed[1]), Median(smoothed[0]), 0.02 * tau) << tau;
    if (tau > 0.040) {
      EXPECT_GT(worstRaw, 2.0 * worstSmoothed) << tau;
    }
  }
}

TEST(TauFit, WithTheAsymptoteHeldAtZeroANegativeTrueAsymptoteShortensTau) {
  for (double tau : {0.010, 0.040}) {
    const VentricularWaveform w(ShapeWithTau(tau, -15.0));
    Vasora::AnalysisParams params = Ventricular();
    params.useB = 0;
    const SyntheticCycle cycle(w, TestSupport::LandmarksOf(w), 1000.0, 0.0);
    const Vasora::CycleRecord r = Vasora::MeasureCycle(params, cycle.Dt(), cycle.Group(), nullptr);
    ASSERT_EQ(r.fitOk, 1) << tau;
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
  for (double x = t - delta; x <= t + delta; x += delta / 50.0) {
    low = std::min(low, w.Pressure(x));
    high = std::max(high, w.Pressure(x));
  }
  return high - low;
}

struct Measured {
  const char* what;
  double value;
  enum Kind { kPressure, kDuration, kHeartRate, kSlope, kTau } kind;
  double time;  // of a pressure, seconds from the cycle's onset
};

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
    landmarks = TestSupport::LandmarksOf(*artery);
    w = std::move(artery);
  } else {
    auto ventricle = std::make_unique<VentricularWaveform>(c.mouse ? Synthetic::MouseVentricle() : Synthetic::HumanVentricle());
    landmarks = TestSupport::LandmarksOf(*ventricle);
    w = std::move(ventricle);
  }
  const Vasora::AnalysisParams params = c.arterial ? Arterial() : Ventricular();
  const SyntheticCycle coarse(*w, landmarks, c.coarseRate, 0.4), fine(*w, landmarks, c.fineRate, 0.4);
  const Vasora::CycleRecord rc = Vasora::MeasureCycle(params, coarse.Dt(), coarse.Group(), nullptr);
  const Vasora::CycleRecord rf = Vasora::MeasureCycle(params, fine.Dt(), fine.Group(), nullptr);
  const auto measure = c.arterial ? ArterialMeasurements : VentricularMeasurements;
  const std::vector<Measured> a = measure(coarse, rc), b = measure(fine, rf);
  const double interval = coarse.Dt(), T = w->Period();
  const double pulse = rf.peak.value - (c.arterial ? rf.diastolic.value : rf.minAfterRef.value);
  for (std::size_t i = 0; i < a.size(); ++i) {
    double tolerance = c.everyShare * std::fabs(b[i].value);
    // A short duration between two refined points is known to half a coarse sample at best.
    if (b[i].kind == Measured::kDuration) tolerance = std::max(tolerance, 0.5 * interval);
    if (c.everyShare == 0.0) {
      switch (b[i].kind) {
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

INSTANTIATE_TEST_SUITE_P(Signals, SampleRateIndependence,
                         ::testing::Values(RateCase{"HumanVentricle", false, false, 125.0, 1000.0, 0.10, 0.0},
                                           RateCase{"HumanArtery", true, false, 125.0, 1000.0, 0.10, 0.0},
                                           RateCase{"MouseVentricle", false, true, 1000.0, 2000.0, 0.0, 0.02},
                                           RateCase{"MouseArtery", true, true, 1000.0, 2000.0, 0.0, 0.02}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
