#include "views/AxisFit.h"

#include <algorithm>
#include <cmath>

namespace Vasora::Views {

bool NearlyEqual(double a, double b) {
  const double larger = std::max(std::fabs(a), std::fabs(b));
  if (larger < 1e-30) return true;
  return std::fabs(a - b) <= 1e-8 * larger;
}

Interval RoundedOutwards(Interval interval) { return {std::floor(interval.low), std::ceil(interval.high)}; }

AxisFit FitAxis(Interval range, Interval visible, Interval extent) {
  AxisFit fit{range, visible};
  // Gaps in the data (NaN), an endless value, or no data at all (an empty, inverted extent).
  if (!std::isfinite(extent.low) || !std::isfinite(extent.high) || extent.low > extent.high) return fit;
  const bool follows = NearlyEqual(visible.low, range.low) && NearlyEqual(visible.high, range.high);
  if (extent == range) return fit;
  fit.range = extent;
  fit.rangeChanged = true;
  if (follows) {
    fit.visible = extent;
    fit.visibleChanged = true;
  }
  return fit;
}

}  // namespace Vasora::Views
