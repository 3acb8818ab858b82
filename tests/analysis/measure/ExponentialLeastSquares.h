#pragma once
// The least-squares optimum of A exp(-t / tau) + B over a run of samples, found the plain way,
// independently of the Levenberg-Marquardt fit: for each tau of a fine scan, A and B follow
// linearly; the best tau of the scan is then narrowed by golden-section search.
#include <cmath>
#include <cstddef>

namespace TestSupport {

struct ExponentialFit {
  double A, tau, B;
  double chisq;  // sum of squared residuals
};

// A and B solved linearly for a given tau (B held at fixedB unless fitB), t = k / rate.
inline ExponentialFit LinearFitAtTau(const double* y, std::size_t n, double rate, double tau, bool fitB,
                                     double fixedB) {
  double see = 0.0, se = 0.0, sey = 0.0, sy = 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    const double e = std::exp(-(k / rate) / tau);
    see += e * e;
    se += e;
    sey += e * y[k];
    sy += y[k];
  }
  ExponentialFit fit{0.0, tau, fixedB, 0.0};
  if (fitB) {
    const double det = see * n - se * se;
    fit.A = (sey * n - se * sy) / det;
    fit.B = (see * sy - se * sey) / det;
  } else {
    fit.A = (sey - fixedB * se) / see;
  }
  for (std::size_t k = 0; k < n; ++k) {
    const double r = y[k] - (fit.A * std::exp(-(k / rate) / tau) + fit.B);
    fit.chisq += r * r;
  }
  return fit;
}

// The optimum over tau from 0.1 to 10000 sample intervals.
inline ExponentialFit LeastSquaresExponential(const double* y, std::size_t n, double rate, bool fitB,
                                              double fixedB = 0.0) {
  constexpr int kScanSteps = 6000;
  const double lowest = 0.1 / rate, highest = 10000.0 / rate;
  const double ratio = std::pow(highest / lowest, 1.0 / kScanSteps);
  auto at = [&](double tau) { return LinearFitAtTau(y, n, rate, tau, fitB, fixedB); };
  ExponentialFit best = at(lowest);
  int bestStep = 0;
  for (int i = 1; i <= kScanSteps; ++i) {
    const ExponentialFit fit = at(lowest * std::pow(ratio, i));
    if (fit.chisq < best.chisq) {
      best = fit;
      bestStep = i;
    }
  }
  // Golden-section search between the neighbours of the best scanned tau.
  double a = lowest * std::pow(ratio, bestStep - 1), b = lowest * std::pow(ratio, bestStep + 1);
  const double golden = (std::sqrt(5.0) - 1.0) / 2.0;
  for (int i = 0; i < 200 && b - a > 1e-15 * b; ++i) {
    const double c = b - golden * (b - a), d = a + golden * (b - a);
    if (at(c).chisq < at(d).chisq)
      b = d;
    else
      a = c;
  }
  const ExponentialFit refined = at((a + b) / 2.0);
  return refined.chisq < best.chisq ? refined : best;
}

}  // namespace TestSupport
