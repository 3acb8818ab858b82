#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/measure/TauFit.h"
#include "tests/analysis/measure/ExponentialLeastSquares.h"

namespace {

constexpr double kRate = 1000.0;  // Hz

std::vector<double> Exponential(int count, double A, double tau, double B) {
  std::vector<double> samples(count);
  for (int k = 0; k < count; ++k) samples[k] = A * std::exp(-k / kRate / tau) + B;
  return samples;
}

struct FitResult {
  bool ok;
  double A, tau, B;
};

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
  EXPECT_NEAR(r.A, 80.0 * std::exp(-10 / kRate / 0.020), 1e-4);
  EXPECT_EQ(r.B, 3.0);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// What a failed fit leaves: tau, and A and B, each a number or NaN.
struct Failure {
  double tau, A, B;
};

struct FailingRun {
  const char* name;
  std::vector<double> samples;
  bool noAsymptote;
  Failure left;
};

void ExpectSame(double value, double expected, const char* what) {
  if (std::isnan(expected))
    EXPECT_TRUE(std::isnan(value)) << what << " " << value;
  else
    EXPECT_DOUBLE_EQ(value, expected) << what;
}

class TauFitFailure : public ::testing::TestWithParam<FailingRun> {};

TEST_P(TauFitFailure, IsNoFitAndLeavesWhatTheRunGives) {
  const FailingRun& c = GetParam();
  FitResult r = Fit(c.samples, 0, static_cast<int>(c.samples.size()) - 1, c.noAsymptote);
  EXPECT_FALSE(r.ok);
  ExpectSame(r.tau, c.left.tau, "tau");
  ExpectSame(r.A, c.left.A, "A");
  ExpectSame(r.B, c.left.B, "B");
}

// A run no longer than the number of fitted parameters has no degree of freedom left for the
// errors: it is no fit, however exactly the exponential passes through it.
const Failure kTooShort{kNaN, 0.0, 0.0};

INSTANTIATE_TEST_SUITE_P(
    Runs, TauFitFailure,
    ::testing::Values(
        FailingRun{"OneSample", {50.0}, false, kTooShort},
        FailingRun{"OneSampleFixedB", {50.0}, true, kTooShort},
        FailingRun{"TwoSamplesWithAsymptote", {50.0, 30.0}, false, kTooShort},
        FailingRun{"TwoSamplesFixedB", {50.0, 30.0}, true, kTooShort},
        FailingRun{"ThreeSamplesWithAsymptote", Exponential(3, 80.0, 0.002, 5.0), false, kTooShort},
        // A flat run fits exactly with A = 0: no exponential in it, so tau is no result.
        FailingRun{"Flat", std::vector<double>(20, 40.0), false, {kNaN, 0.0, 40.0}},
        // Held at 0, the asymptote leaves a flat run nothing to fit: the solver finds no pivot
        // and the start values stay (the first sample already lies above the 1/e level).
        FailingRun{"FlatFixedB", std::vector<double>(20, 40.0), true, {0.0, 40.0, 0.0}},
        // NaN samples end in the solver's exception; tau keeps its start value (N - 2) / 10 samples.
        FailingRun{"AllNaN", std::vector<double>(12, kNaN), false, {0.001, kNaN, kNaN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TauFit, ThreeSamplesWithTheAsymptoteHeldLeaveOneDegreeOfFreedom) {
  FitResult r = Fit(Exponential(3, 80.0, 0.002, 0.0), 0, 2, true);
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(r.tau, 0.002, 1e-9);
  EXPECT_NEAR(r.A, 80.0, 1e-6);
  EXPECT_EQ(r.B, 0.0);
}

TEST(TauFit, AGrowingRunIsNoRelaxation) {
  // A exp(-t / tau) + B with a negative tau: the pressure rises away from its asymptote. The
  // fit runs off to a huge A and B with errors larger than themselves; no tau comes out.
  FitResult r = Fit(Exponential(40, -20.0, -0.02, 50.0), 0, 39, false);
  EXPECT_FALSE(r.ok);
  EXPECT_TRUE(std::isnan(r.tau));
}

// An exponential run with white noise of standard deviation sd, seeded.
std::vector<double> NoisyExponential(int count, double A, double tau, double B, double sd, std::uint64_t seed) {
  std::vector<double> samples = Exponential(count, A, tau, B);
  std::mt19937_64 random(seed);
  auto uniform = [&random] { return (static_cast<double>(random() >> 11) + 0.5) / 9007199254740992.0; };
  for (double& y : samples) {
    const double radius = std::sqrt(-2.0 * std::log(uniform()));
    y += sd * radius * std::cos(2.0 * 3.14159265358979323846 * uniform());
  }
  return samples;
}

struct NoisyRun {
  const char* name;
  int count;
  double A, tau, B, sd;
  bool fitB;
};

class TauFitOptimum : public ::testing::TestWithParam<NoisyRun> {};

// On noisy and short runs the fit reaches the least-squares optimum of the very samples it was
// given, as an independent minimisation finds it.
TEST_P(TauFitOptimum, MatchesAnIndependentLeastSquaresMinimisation) {
  const NoisyRun& c = GetParam();
  for (std::uint64_t seed = 1; seed <= 5; ++seed) {
    const std::vector<double> y = NoisyExponential(c.count, c.A, c.tau, c.B, c.sd, seed);
    const FitResult r = Fit(y, 0, c.count - 1, !c.fitB);
    const TestSupport::ExponentialFit best = TestSupport::LeastSquaresExponential(y.data(), y.size(), kRate, c.fitB);
    const std::string what = std::string(c.name) + " seed " + std::to_string(seed);
    ASSERT_TRUE(r.ok) << what;
    // The fit stops once chi-square falls by less than 0.1 % a step: close to the optimum, and
    // far closer than a fit of other samples (one short, or from another start) comes.
    EXPECT_NEAR(r.tau, best.tau, 0.005 * best.tau) << what;
    EXPECT_NEAR(r.A, best.A, 0.005 * std::fabs(best.A)) << what;
    EXPECT_NEAR(r.B, best.B, 0.005 * std::fabs(best.A)) << what;
    double chisq = 0.0;
    for (int k = 0; k < c.count; ++k) {
      const double residual = y[k] - (r.A * std::exp(-k / kRate / r.tau) + r.B);
      chisq += residual * residual;
    }
    EXPECT_LE(chisq, best.chisq * (1.0 + 1e-4)) << what;
    EXPECT_GE(chisq, best.chisq * (1.0 - 1e-9)) << what;  // nothing beats the optimum
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, TauFitOptimum,
    ::testing::Values(NoisyRun{"Long", 80, 60.0, 0.030, 5.0, 0.5, true},
                      NoisyRun{"LongFixedB", 80, 60.0, 0.030, 0.0, 0.5, false},
                      NoisyRun{"Short", 6, 60.0, 0.004, 5.0, 0.5, true},
                      NoisyRun{"ShortFixedB", 5, 60.0, 0.004, 0.0, 0.5, false},
                      NoisyRun{"VeryNoisy", 30, 40.0, 0.015, 2.0, 3.0, true},
                      NoisyRun{"FourSamples", 4, 50.0, 0.003, 4.0, 0.3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TauFit, ConcurrentFitsDoNotDisturbEachOther) {
  const std::vector<double> fast = Exponential(40, 90.0, 0.008, 0.0), slow = Exponential(200, 60.0, 0.050, 5.0);
  const FitResult fastAlone = Fit(fast, 0, 39, false), slowAlone = Fit(slow, 0, 199, false);
  bool same[2] = {true, true};
  auto repeat = [](const std::vector<double>& samples, const FitResult& alone, bool& same) {
    for (int i = 0; i < 300; ++i) {
      FitResult r = Fit(samples, 0, static_cast<int>(samples.size()) - 1, false);
      same = same && r.ok == alone.ok && r.tau == alone.tau && r.A == alone.A && r.B == alone.B;
    }
  };
  std::thread first(repeat, std::cref(fast), std::cref(fastAlone), std::ref(same[0]));
  std::thread second(repeat, std::cref(slow), std::cref(slowAlone), std::ref(same[1]));
  first.join();
  second.join();
  EXPECT_TRUE(same[0]);
  EXPECT_TRUE(same[1]);
}

TEST(GaussJordanSolve, InvertsTheMatrixAndSolvesInPlace) {
  double m[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
  const double original[3][3] = {{4, 1, 2}, {1, 5, 3}, {2, 3, 6}};
  double rhs[3] = {1, 2, 3};
  ASSERT_FALSE(ExtLib::GaussJordanSolve(m, 3, rhs));
  for (int i = 0; i < 3; ++i) {
    double back = 0.0;
    for (int j = 0; j < 3; ++j) {
      back += original[i][j] * rhs[j];
      double identity = 0.0;
      for (int k = 0; k < 3; ++k) identity += original[i][k] * m[k][j];
      EXPECT_NEAR(identity, i == j ? 1.0 : 0.0, 1e-12);
    }
    EXPECT_NEAR(back, i + 1.0, 1e-12);
  }
}

TEST(GaussJordanSolve, ReportsSingularSystemsAndThrowsWithoutAnyPivot) {
  double singular[3][3] = {{1, 2, 0}, {2, 4, 0}, {0, 0, 1}};
  double rhs[3] = {1, 1, 1};
  EXPECT_TRUE(ExtLib::GaussJordanSolve(singular, 3, rhs));

  double zeros[3][3] = {};
  EXPECT_TRUE(ExtLib::GaussJordanSolve(zeros, 2, rhs));

  double nans[3][3] = {{kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}, {kNaN, kNaN, kNaN}};
  EXPECT_THROW(ExtLib::GaussJordanSolve(nans, 3, rhs), ExtLib::TauMuntedException);
}

}  // namespace
