#include "analysis/measure/TauFit.h"

#include <cmath>
#include <cstdint>
#include <utility>

#include "foundation/MissingValue.h"

namespace ExtLib {
namespace {

constexpr int kParameters = 3;  // A, tau, B in this order
constexpr int kMaxIterations = 100;
constexpr double kMaxLambda = 1e10;
constexpr double kStartLambda = 0.1;
constexpr double kAcceptedStepFactor = 0.25;  // lambda after a step that did not raise chi-square
constexpr double kRejectedStepFactor = 10.0;  // lambda after a worse or singular step
constexpr double kConvergedDecrease = 0.001;  // relative chi-square decrease that counts as done
constexpr double kOneOverE = 0.36788;          // level that sets the start value of tau
// Samples of a run between two exact evaluations of the model's exponential; the samples
// between them step by multiplication, within a few units in the last place of the exact value.
constexpr int kExactExpInterval = 8;

using Matrix = double[kParameters][kParameters];

struct FitRun {
  const double* samples;
  int start;
  int end;
  double rate;
  int Count() const { return end - start + 1; }
};

// The model, its derivatives, chi-square, the curvature alpha and the gradient beta over the
// fitted parameters (alpha and beta indexed by fitted parameter).
void ComputeCurvature(const FitRun& run, const double a[kParameters], const int mask[kParameters],
                      Matrix alpha, double beta[kParameters], double& chisq) {
  int mfit = 0;
  for (int j = 0; j < kParameters; ++j) mfit += mask[j] ? 1 : 0;
  for (int j = 0; j < mfit; ++j) {
    beta[j] = 0.0;
    for (int k = 0; k <= j; ++k) alpha[j][k] = 0.0;
  }
  chisq = 0.0;
  const double A = a[0], tau = a[1], B = a[2];
  // exp(-t / tau) at equal steps: each sample's is the one before times one step's factor,
  // computed exactly again every kExactExpInterval samples so the rounding cannot build up.
  const double stepFactor = std::exp(-1.0 / (run.rate * tau));
  double e = 1.0;
  for (int k = 0; k < run.Count(); ++k) {
    double t = k / run.rate;
    e = k % kExactExpInterval == 0 ? std::exp(-t / tau) : e * stepFactor;
    double y = A * e + B;
    double dyda[kParameters] = {e, A * t * e / (tau * tau), 1.0};
    double dy = run.samples[run.start + k] - y;
    for (int l = 0, j = 0; l < kParameters; ++l) {
      if (!mask[l]) continue;
      double weighted = dyda[l];
      for (int m = 0, col = 0; m <= l; ++m) {
        if (mask[m]) alpha[j][col++] += weighted * dyda[m];
      }
      beta[j++] += dy * weighted;
    }
    chisq += dy * dy;
  }
  for (int j = 1; j < mfit; ++j)
    for (int k = 0; k < j; ++k) alpha[k][j] = alpha[j][k];
}

// Spreads the mfit x mfit result into the full matrix, with zeros in the rows and columns of
// the fixed parameters.
void ExpandCovariance(Matrix matrix, const int mask[kParameters], int mfit) {
  for (int i = mfit; i < kParameters; ++i)
    for (int j = 0; j <= i; ++j) matrix[i][j] = matrix[j][i] = 0.0;
  int k = mfit - 1;
  for (int j = kParameters - 1; j >= 0; --j) {
    if (!mask[j]) continue;
    for (int i = 0; i < kParameters; ++i) std::swap(matrix[i][k], matrix[i][j]);
    for (int i = 0; i < kParameters; ++i) std::swap(matrix[k][i], matrix[j][i]);
    --k;
  }
}

// The work state of one fit's Levenberg-Marquardt steps: what lives between the initialising
// call (negative lambda) and the final one (lambda 0).
class MarquardtSteps {
 public:
  // One step; a negative lambda initialises, lambda 0 finishes with the covariance in covar and
  // the parameters' standard errors in errors.
  void Step(const FitRun& run, double a[kParameters], const int mask[kParameters], Matrix covar,
            Matrix alpha, double& chisq, double& lambda, double errors[kParameters]) {
    if (lambda < 0.0) {
      active_ = true;
      mfit_ = 0;
      for (int j = 0; j < kParameters; ++j) mfit_ += mask[j] ? 1 : 0;
      lambda = kStartLambda;
      ComputeCurvature(run, a, mask, alpha, beta_, chisq);
      bestChisq_ = chisq;
      for (int j = 0; j < kParameters; ++j) trial_[j] = a[j];
    }
    for (int j = 0; j < mfit_; ++j) {
      for (int k = 0; k < mfit_; ++k) covar[j][k] = alpha[j][k];
      covar[j][j] = alpha[j][j] * (1.0 + lambda) + lambda;
      rhs_[j] = beta_[j];
    }
    bool singular = GaussJordanSolve(covar, mfit_, rhs_);
    for (int j = 0; j < mfit_; ++j) step_[j] = rhs_[j];

    if (lambda == 0.0) {
      ExpandCovariance(covar, mask, mfit_);
      ExpandCovariance(alpha, mask, mfit_);
      // Without a covariance there are no errors: NaN, which no parameter passes.
      const int freedom = run.Count() - mfit_;
      for (int i = 0; i < kParameters; ++i)
        errors[i] = singular || freedom <= 0 ? MVN::MissingDouble() : std::sqrt(covar[i][i] * chisq / freedom);
      active_ = false;
      return;
    }
    if (singular) {
      chisq = bestChisq_;
      lambda *= kRejectedStepFactor;
      return;
    }
    for (int l = 0, j = 0; l < kParameters; ++l)
      if (mask[l]) trial_[l] = a[l] + step_[j++];
    Matrix trialAlpha;
    double trialBeta[kParameters];
    ComputeCurvature(run, trial_, mask, trialAlpha, trialBeta, chisq);
    if (bestChisq_ < chisq) {
      lambda *= kRejectedStepFactor;
      chisq = bestChisq_;
      return;
    }
    lambda *= kAcceptedStepFactor;
    bestChisq_ = chisq;
    for (int j = 0; j < mfit_; ++j) {
      for (int k = 0; k < mfit_; ++k) alpha[j][k] = trialAlpha[j][k];
      beta_[j] = trialBeta[j];
    }
    for (int l = 0; l < kParameters; ++l) a[l] = trial_[l];
  }

  bool Active() const { return active_; }

 private:
  double trial_[kParameters] = {};
  double beta_[kParameters] = {};
  double step_[kParameters] = {};
  double rhs_[kParameters] = {};
  int mfit_ = 0;
  double bestChisq_ = 0.0;
  bool active_ = false;
};

// The iteration driver. A, tau and B are changed only when the fit converged.
bool FitExponential(bool noAsymptote, const FitRun& run, double& A, double& tau, double& B) {
  const int mask[kParameters] = {1, 1, noAsymptote ? 0 : 1};
  Matrix alpha = {}, covar = {};
  double a[kParameters] = {A, tau, B};
  double errors[kParameters] = {};
  double chisq = 0.0;
  double lambda = -1.0;
  MarquardtSteps steps;
  try {
    steps.Step(run, a, mask, covar, alpha, chisq, lambda, errors);
    for (int iterations = 1;; ++iterations) {
      double oldChisq = chisq, oldLambda = lambda;
      steps.Step(run, a, mask, covar, alpha, chisq, lambda, errors);
      bool smallDecrease =
          kConvergedDecrease * chisq == 0.0 || oldChisq - chisq < kConvergedDecrease * chisq;
      bool acceptedWithSmallLambda = lambda < oldLambda && lambda < kStartLambda;
      if (iterations > kMaxIterations || lambda > kMaxLambda) return false;
      if (smallDecrease && acceptedWithSmallLambda) break;
    }
    lambda = 0.0;
    steps.Step(run, a, mask, covar, alpha, chisq, lambda, errors);
  } catch (const TauMuntedException&) {
    return false;
  }
  A = a[0];
  tau = a[1];
  B = a[2];
  // A parameter no larger than its standard error is not significant. That includes A = 0 with
  // an error of 0: a flat run fits exactly without any exponential in it. A singular final
  // solve leaves the errors NaN, so it fails here too.
  const bool significant = std::fabs(A) > errors[0] && std::fabs(tau) > errors[1];
  // A time constant that is not positive describes no relaxation.
  const bool relaxes = std::isfinite(tau) && tau > 0.0;
  if (significant && relaxes) return true;
  tau = MVN::MissingDouble();
  return false;
}

}  // namespace

bool GaussJordanSolve(double matrix[3][3], int n, double rhs[3]) {
  int columnOfStep[kParameters] = {}, rowOfStep[kParameters] = {};
  int pivots[kParameters] = {};
  for (int i = 0; i < n; ++i) {
    double largest = 0.0;
    int row = -1, column = -1;
    for (int j = 0; j < n; ++j) {
      if (pivots[j] == 1) continue;
      for (int k = 0; k < n; ++k) {
        if (pivots[k] == 0) {
          // Among equal magnitudes the later element wins; NaN never compares.
          if (std::fabs(matrix[j][k]) >= largest) {
            largest = std::fabs(matrix[j][k]);
            row = j;
            column = k;
          }
        } else if (pivots[k] > 1) {
          return true;
        }
      }
    }
    if (column < 0) throw TauMuntedException();
    ++pivots[column];
    if (row != column) {
      for (int l = 0; l < n; ++l) std::swap(matrix[row][l], matrix[column][l]);
      std::swap(rhs[row], rhs[column]);
    }
    rowOfStep[i] = row;
    columnOfStep[i] = column;
    if (matrix[column][column] == 0.0) return true;
    double inverse = 1.0 / matrix[column][column];
    matrix[column][column] = 1.0;
    for (int l = 0; l < n; ++l) matrix[column][l] *= inverse;
    rhs[column] *= inverse;
    for (int other = 0; other < n; ++other) {
      if (other == column) continue;
      double factor = matrix[other][column];
      matrix[other][column] = 0.0;
      for (int l = 0; l < n; ++l) matrix[other][l] -= matrix[column][l] * factor;
      rhs[other] -= rhs[column] * factor;
    }
  }
  for (int l = n - 1; l >= 0; --l) {
    if (rowOfStep[l] == columnOfStep[l]) continue;
    for (int k = 0; k < n; ++k) std::swap(matrix[k][rowOfStep[l]], matrix[k][columnOfStep[l]]);
  }
  return false;
}

bool TauFit(const double* samples, int start, int end, bool noAsymptote, double rate, double fixedB,
            double& A, double& tau, double& B) {
  B = 0.0;
  A = 0.0;
  tau = MVN::MissingDouble();
  // Only a run longer than the number of fitted parameters leaves a degree of freedom for the
  // errors that decide whether the fit means anything.
  const std::int64_t count = std::int64_t{end} - start + 1;
  const int fitted = noAsymptote ? 2 : 3;
  if (count <= fitted) return false;
  const double first = samples[start];
  const double last = samples[end];

  B = noAsymptote ? fixedB : last;
  A = first - B;
  tau = ((end - start - 1) / 10.0) / rate;
  // The start value of tau: where the run first passes 1/e of the way from its start to B.
  const float level = static_cast<float>((first - B) * kOneOverE + B);
  for (int i = start; i <= end; ++i) {
    bool passed = first > last ? samples[i] < level : samples[i] > level;
    if (passed) {
      tau = (i - start) / rate;
      break;
    }
  }
  return FitExponential(noAsymptote, FitRun{samples, start, end, rate}, A, tau, B);
}

}  // namespace ExtLib
