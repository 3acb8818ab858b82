#pragma once
// The arithmetic of the horizontal zoom: the ratio texts the zoom control shows ("2k:1",
// "x10"), the continued-fraction approximation that turns a ratio into a fraction, the steps
// up and down the 1-2-5 sequence, and the seventeen ratios of the ratio menu (command ids
// 1130 to 1146). A ratio is data points per pixel column.
#include <string>

#include "tracepane/PaneControls.h"

namespace KymoDraw {

constexpr int kFirstRatioCommand = 1130;
constexpr int kEndRatioCommand = 1147;  // one past the last
constexpr double kSmallestRatio = 0.1;
constexpr double kLargestRatio = 20000;

inline bool IsRatioCommand(int id) { return id >= kFirstRatioCommand && id < kEndRatioCommand; }

// Above 999.999 in thousands ("1k:1"), from 1 on as "500:1", 0 as "x?", anything else
// (below 1, negative, not a number) as "x" and the inverse; three significant digits.
std::wstring RatioText(LONGLONG numerator, LONGLONG denominator);

// The continued-fraction approximation of |x| with both terms below 2^31, negated for x not
// above 0. At most twenty terms; stops when the remainder falls below 2^-31.
struct Fraction {
  LONG numerator;
  LONG denominator;
};
Fraction ApproximateFraction(double x);

// One step along 1, 2, 5, 10, ... for a positive value: up (0.7 gives 1, 9.6 gives 20) or
// down (1 gives 0.5).
double StepUp(double value);
double StepDown(double value);

// The ratio of a menu command, normalised; only for ids with IsRatioCommand.
Rational MenuRatio(int id);

}  // namespace KymoDraw
