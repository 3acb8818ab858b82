// The measurements against synthetic signals whose answers are known.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/CycleMeasurements.h"
#include "tests/analysis/SyntheticCycles.h"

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

// Least-squares slope of the waveform over [t0, t1], mmHg/s.
double LeastSquaresSlope(const Synthetic::Waveform& w, double t0, double t1) {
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
  return (sumTP - sumT * sumP / n) / (sumTT - sumT * sumT / n);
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
  const double irp = LeastSquaresSlope(w, truth.minDpdt.time, fitEnd);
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
