/*
 * Tests the exponential fit and the Gauss-Jordan solver directly on small arrays with known
 * answers. Fit gathers the output arguments of TauFit in one struct, so that exact, degenerate and
 * parallel runs can be compared alike. The solver is checked by multiplying its results back with
 * the untouched matrix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "analysis/TauFit.h"

namespace {

constexpr double kRate = 1000.0;  // Hz

// Time is the sample index over the rate, so sample 0 is A + B. For 80, 20 ms and -10 the series
// starts at 70 and is down to about 19.4 at sample 20.
std::vector<double> Exponential(int count, double A, double tau, double B) {
  std::vector<double> samples(count);
  for (int k = 0; k < count; ++k) samples[k] = A * std::exp(-k / kRate / tau) + B;
  return samples;
}

struct FitResult {
  bool ok;
  double A, tau, B;
};

// Both start and end are sample indices inside the run, so 60 samples are fitted as 0 to 59. The
// value fixedB matters for runs with noAsymptote set.
FitResult Fit(const std::vector<double>& samples, int start, int end, bool noAsymptote, double fixedB = 0.0) {
  FitResult r{};
  r.ok = ExtLib::TauFit(samples.data(), start, end, noAsymptote, kRate, fixedB, r.A, r.tau, r.B);
  return r;
}

TEST(TauFit, RecoversAnExactExponential) {
  const std::vector<double> withB = Exponential(60, 80.0, 0.020, -10.0);
  FitResult r = Fit(withB, 0, 59, false);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.tau, 0.020, 1e-6);
  EXPECT_NEAR(r.A, 80.0, 1e-4);
  EXPECT_NEAR(r.B, -10.0, 1e-4);

  // Held asymptote: B stays at the given value; a run inside the samples starts at its own t = 0.
  const std::vector<double> withoutB = Exponential(60, 80.0, 0.020, 3.0);
  r = Fit(withoutB, 10, 50, true, 3.0);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.tau, 0.020, 1e-6);
  // Time zero moves to sample 10, half a tau into the decay, so the amplitude found there is 80 *
  // exp(-0.5), about 48.5.
  EXPECT_NEAR(r.A, 80.0 * std::exp(-10 / kRate / 0.020), 1e-4);
  // An exact comparison, because a held B is handed back and not computed.
  EXPECT_EQ(r.B, 3.0);
}

// A run that cannot give a usable tau, with the state that the outputs must be left in.
struct DegenerateRun {
  const char* name;
  std::vector<double> samples;
  bool noAsymptote;
  bool tauSet;  // tau holds a number afterwards (the fit ran), else NaN with A = B = 0
};

class TauFitDegenerate : public ::testing::TestWithParam<DegenerateRun> {};

TEST_P(TauFitDegenerate, FailsCleanly) {
  const DegenerateRun& c = GetParam();
  FitResult r = Fit(c.samples, 0, static_cast<int>(c.samples.size()) - 1, c.noAsymptote);
  EXPECT_FALSE(r.ok);
  if (c.tauSet) {
    EXPECT_FALSE(std::isnan(r.tau));
  } else {
    EXPECT_TRUE(std::isnan(r.tau));
    EXPECT_EQ(r.A, 0.0);
    EXPECT_EQ(r.B, 0.0);
  }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// One sample is too few in either mode, and two are too few for three unknowns, so these leave tau
// as NaN. The flat and the all-NaN runs have enough samples: the fit runs, reports failure and
// still leaves a number in tau.
INSTANTIATE_TEST_SUITE_P(
    Runs, TauFitDegenerate,
    ::testing::Values(DegenerateRun{"OneSample", {50.0}, false, false},
                      DegenerateRun{"OneSampleFixedB", {50.0}, true, false},
                      DegenerateRun{"TwoSamplesWithAsymptote", {50.0, 30.0}, false, false},
                      DegenerateRun{"Flat", std::vector<double>(20, 40.0), false, true},
                      DegenerateRun{"FlatFixedB", std::vector<double>(20, 40.0), true, true},
                      DegenerateRun{"AllNaN", std::vector<double>(12, kNaN), false, true}),
    [](const auto& info) { return std::string(info.param.name); });

// With B held only two unknowns remain, so two samples are enough to start the fit. Whether it
// succeeds is left open.
TEST(TauFit, TwoSamplesWithTheAsymptoteHeldStillRun) {
  FitResult r = Fit({50.0, 30.0}, 0, 1, true);
  EXPECT_FALSE(std::isnan(r.tau));
}

// Two runs of different length and tau are fitted over and over in parallel and compared bit for
// bit with results obtained alone, so working storage shared between calls would show up as a
// difference.
TEST(TauFit, ConcurrentFitsDoNotDisturbEachOther) {
  const std::vector<double> fast = Exponential(40, 90.0, 0.008, 0.0), slow = Exponential(200, 60.0, 0.050, 5.0);
  const FitResult fastAlone = Fit(fast, 0, 39, false), slowAlone = Fit(slow, 0, 199, false);
  // Each thread writes only its own flag, and the flags are read after both joins, so no lock is
  // needed.
  bool same[2] = {true, true};
  auto repeat = [](const std::vector<double>& samples, const FitResult& alone, bool& same) {
    for (int i = 0; i < 300; ++i) {
      FitResult r = Fit(samples, 0, static_cast<int>(samples.size()) - 1, false);
      same = same && r.ok == alone.ok && r.tau == alone.tau && r.A == alone.A && r.B == alone.B;
    }
  };
  // std::thread copies its arguments; the reference wrappers let the lambda write to the caller's
  // flag and avoid copying the samples.
  std::thread first(repeat, std::cref(fast), std::cref(fastAlone), std::ref(same[0]));
  std::thread second(repeat, std::cref(slow), std::cref(slowAlone), std::ref(same[1]));
  first.join();
  second.join();
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
}

TEST(GaussJordanSolve, InvertsTheMatrixAndSolvesInPlace) {
  double m[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
  // The solver overwrites its input, leaving the inverse in m and the solution in rhs, so the
  // check needs a second copy of the matrix.
  const double original[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
  double rhs[3] = {1, 2, 3};
  // The return value reports a singular system, so false means success.
  ASSERT_FALSE(ExtLib::GaussJordanSolve(m, 3, rhs));
  for (int i = 0; i < 3; ++i) {
    double back = 0.0;
    for (int j = 0; j < 3; ++j) {
      back += original[i][j] * rhs[j];
      double identity = 0.0;
      for (int k = 0; k < 3; ++k) identity += original[i][k] * m[k][j];
      EXPECT_NEAR(identity, i == j ? 1.0 : 0.0, 1e-12);
    }
    // Matrix times solution must give back the old right-hand side, which was 1, 2, 3.
    EXPECT_NEAR(back, i + 1.0, 1e-12);
  }
}

TEST(GaussJordanSolve, ReportsSingularSystemsAndThrowsWithoutAnyPivot) {
  // The second row is twice the first, so elimination leaves a row without a usable pivot.
  double singular[3][3] = {{1, 2, 0}, {2, 4, 0}, {0, 0, 1}};
  double rhs[3] = {1, 1, 1};
  EXPECT_TRUE(ExtLib::GaussJordanSolve(singular, 3, rhs));

  double zeros[3][3] = {};
  // The size of 2 covers only part of the three-column array, so the order of the system and the
  // row width are separate things.
  EXPECT_TRUE(ExtLib::GaussJordanSolve(zeros, 2, rhs));

  double nans[3][3] = {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}};
  // NaN fails every ordering comparison, so no element can be chosen as pivot. That case is
  // thrown, whereas a matrix of zeros is reported through the return value.
  EXPECT_THROW(ExtLib::GaussJordanSolve(nans, 3, rhs), ExtLib::TauMuntedException);
}

}  // namespace
