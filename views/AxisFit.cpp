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

AxisFit FitAxis(Interval range, Interval visible, Interval extent, bool force) {
  AxisFit fit{range, visible};
  // Gaps in the data (NaN), an endless value, or no data at all (an empty, inverted extent).
  if (!std::isfinite(extent.low) || !std::isfinite(extent.high) || extent.low > extent.high) return fit;
  const bool follows = NearlyEqual(visible.low, range.low) && NearlyEqual(visible.high, range.high);
  if (extent == range && !force) return fit;
  fit.range = extent;
  fit.rangeChanged = true;
  if (follows || force) {
    fit.visible = extent;
    fit.visibleChanged = true;
  }
  return fit;
}

namespace {

Interval TwiceTheSpan(Interval bounds) {
  double span = bounds.high - bounds.low;
  if (span <= 0) span = 0.1 * bounds.high;
  // All at or below zero: a tenth of the upper bound would give an empty or inverted axis.
  if (!(span > 0)) span = 1.0;
  const double centre = (bounds.low + bounds.high) / 2;
  return {centre - span, centre + span};
}

}  // namespace

PlotExtent ClassifierExtent(const ClassifierPointDescriptor& points, Interval boxDurations, Interval boxHeights) {
  Interval x = boxDurations, y = boxHeights;
  for (std::int32_t i = 0; i < points.count; ++i) {
    const double duration = points.durations[i], height = points.heights[i];
    if (!std::isfinite(duration) || !std::isfinite(height)) continue;
    x = {std::min(x.low, duration), std::max(x.high, duration)};
    y = {std::min(y.low, height), std::max(y.high, height)};
  }
  return {TwiceTheSpan(x), TwiceTheSpan(y)};
}

}  // namespace Vasora::Views
