/*
 * Copies the finite points of a descriptor into four parallel vectors and lends them out as raw
 * pointers. One index means the same point in all four, so Take skips or appends a point as a
 * whole. The pointers from AsSeries hold only until the next Take.
 */
#include "views/ClassifierPoints.h"

#include <cmath>

namespace Vasora::Views {

void FinitePoints::Take(const ClassifierPointDescriptor& points) {
  durations.clear();
  heights.clear();
  colours.clear();
  cycles.clear();
  for (std::int32_t i = 0; i < points.count; ++i) {
    if (!std::isfinite(points.durations[i]) || !std::isfinite(points.heights[i])) continue;
    durations.push_back(points.durations[i]);
    heights.push_back(points.heights[i]);
    colours.push_back(points.colours ? points.colours[i] : 0);
    // With cycles 0, 1 and 2 and a NaN height at 1, this holds {0, 2}: index 1 of the copy names
    // cycle 2.
    cycles.push_back(static_cast<std::uint32_t>(i));
  }
}

void FinitePoints::AsSeries(int* count, std::uint32_t* firstIndex, const float** x, const float** y,
                           const COLORREF** pointColours) const {
  *count = Count();
  *firstIndex = 0;
  *x = durations.empty() ? nullptr : durations.data();
  *y = heights.empty() ? nullptr : heights.data();
  *pointColours = colours.empty() ? nullptr : reinterpret_cast<const COLORREF*>(colours.data());
}

}  // namespace Vasora::Views
