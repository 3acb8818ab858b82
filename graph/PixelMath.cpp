/*
 * Rounds first and clamps before the cast, because casting NaN or an out-of-range double to int is
 * undefined.
 */
#include "graph/PixelMath.h"

#include <climits>
#include <cmath>

namespace MGraph1 {

namespace {

int Saturate(double whole) {
  // NaN fails every ordered comparison, so it needs its own test.
  if (std::isnan(whole) || whole <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(whole);
}

}  // namespace

int TruncToInt(double value) { return Saturate(std::trunc(value)); }

int FloorToInt(double value) { return Saturate(std::floor(value)); }

}  // namespace MGraph1
