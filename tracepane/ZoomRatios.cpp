// The zoom's ratio texts, fractions and steps.
#include "tracepane/ZoomRatios.h"

#include <cmath>
#include <sstream>

namespace KymoDraw {

namespace {

// Indexed by command id less 1130, so the order must follow the menu's ids. One value too many
// fails to compile, one too few leaves a 0 at the end.
constexpr double kRatios[kEndRatioCommand - kFirstRatioCommand] = {
    0.1, 0.2, 0.5, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000};

}  // namespace

std::wstring RatioText(LONGLONG numerator, LONGLONG denominator) {
  const double r = static_cast<double>(numerator) / static_cast<double>(denominator);
  std::wostringstream text;
  text.precision(3);
  if (r > 999.999)
    text << r / 1000 << L"k:1";
  else if (r >= 1)
    text << r << L":1";
  else if (r == 0)
    text << L"x?";
  else
    text << L"x" << 1 / r;
  return text.str();
}

Fraction ApproximateFraction(double x) {
  constexpr double kSmallestRemainder = 4.656612877414201e-10;  // 2^-31
  constexpr LONGLONG kLimit = 2147483646;
  double a = std::fabs(x);
  // Beyond 2^31 no term fits; the approximation saturates rather than overflow.
  if (!(a < 2147483647.0)) return {x > 0 ? LONG(kLimit + 1) : -LONG(kLimit + 1), 1};
  LONGLONG p = static_cast<LONGLONG>(a), q = 1, previousP = 1, previousQ = 0;
  for (int i = 0; i < 20; ++i) {
    a -= std::trunc(a);
    // Ends the expansion and also keeps the next line from dividing by zero.
    if (a < kSmallestRemainder) break;
    a = 1 / a;
    const LONGLONG t = static_cast<LONGLONG>(a);
    // Tested before multiplying, so that p and q keep the last pair that fits a LONG. p starts at
    // 0 for |x| below 1, hence p > 0. For 0.1, 0/1 is followed by t = 10, which gives 1/10, and
    // the remainder 0 ends the loop.
    if (p > 0 && t >= (kLimit - previousP) / p) break;
    if (q > 0 && t >= (kLimit - previousQ) / q) break;
    const LONGLONG nextP = t * p + previousP, nextQ = t * q + previousQ;
    previousP = p;
    previousQ = q;
    p = nextP;
    q = nextQ;
  }
  return {static_cast<LONG>(x > 0 ? p : -p), static_cast<LONG>(q)};
}

namespace {

// The decade of v and its leading digit, rounded: v is about m * p.
struct Decade {
  double p;
  LONGLONG m;
};
// m runs from 1 to 10, not 9: 9.6 gives p = 1 and m = 10, which StepUp answers with 20 and
// StepDown with 5.
Decade DecadeOf(double value) {
  const double p = std::pow(10.0, std::floor(std::log10(value)));
  return {p, static_cast<LONGLONG>(value / p + 0.5)};
}

}  // namespace

// Not held to kLargestRatio: 20000 gives 50000, so limits are the caller's business.
double StepUp(double value) {
  const Decade d = DecadeOf(value);
  if (d.m < 2) return 2 * d.p;
  if (d.m < 5) return 5 * d.p;
  if (d.m < 10) return 10 * d.p;
  return 20 * d.p;
}

double StepDown(double value) {
  const Decade d = DecadeOf(value);
  if (d.m > 5) return 5 * d.p;
  if (d.m > 2) return 2 * d.p;
  if (d.m > 1) return d.p;
  if (d.m == 1) return 0.5 * d.p;
  return 0;
}

Rational MenuRatio(int id) {
  // Id 1130 gives 1/10, id 1137 gives 20/1.
  const Fraction f = ApproximateFraction(kRatios[id - kFirstRatioCommand]);
  return Rational(f.numerator, f.denominator);
}

}  // namespace KymoDraw
