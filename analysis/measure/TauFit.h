#pragma once
// The relaxation time constant Tau: a Levenberg-Marquardt least-squares fit of
// P(t) = A exp(-t / tau) + B to a run of equally spaced samples, t in seconds from the run's
// first sample. The asymptote B is fitted or held at a given value.
#include <exception>

namespace ExtLib {

// Raised by the solver when no usable pivot exists (every candidate is NaN); the fit catches it.
struct TauMuntedException : std::exception {
  const char* what() const noexcept override { return "Tau fit: no usable pivot"; }
};

// Fits samples[start] ... samples[end] (both included). rate is the sample rate in Hz; fixedB is
// the asymptote used when noAsymptote is set. On return A, tau (seconds) and B hold the fitted
// values, or the start values when the fit stopped early; true only for a converged fit of a
// run longer than the number of fitted parameters, with a positive tau, a regular final
// covariance, and A and tau larger than their standard errors. A run too short for that, a
// tau that is not positive and a singular covariance leave tau NaN.
bool TauFit(const double* samples, int start, int end, bool noAsymptote, double rate, double fixedB,
            double& A, double& tau, double& B);

// Solves matrix * x = rhs in place by Gauss-Jordan elimination with full pivoting over the
// first n rows and columns: matrix becomes its inverse and rhs the solution. Returns true when
// the system is singular (a zero pivot, or a column chosen twice); throws TauMuntedException
// when no pivot can be chosen at all.
bool GaussJordanSolve(double matrix[3][3], int n, double rhs[3]);

}  // namespace ExtLib
