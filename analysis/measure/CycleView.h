#pragma once
// The averaged cycle as the measurement steps see it: its samples, their interval and the
// offset between buffer indices and cycle-relative indices. A sample that is not finite is a
// gap (no cycle of the group had a sample there): the steps pass over gaps, and an extremum
// beside one is absent, since the true extremum may lie in the gap.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "analysis/measure/CycleRecord.h"
#include "analysis/measure/SampleRounding.h"
#include "foundation/MissingValue.h"

namespace Vasora {

// An index into the samples of the averaged cycle. 64 bits wide, so that turning any
// cycle-relative index (a saturated one included) into a buffer index cannot overflow.
using BufferIndex = std::int64_t;

struct CycleView {
  const float* v;
  std::int32_t n;    // number of samples, at least 2
  std::int32_t off;  // cycle-relative index = buffer index + off
  double dt;         // sample interval, seconds

  BufferIndex Buffer(std::int32_t cycleIndex) const { return BufferIndex{cycleIndex} - off; }
  bool Gap(BufferIndex b) const { return !std::isfinite(v[b]); }
  // A neighbour of b is a gap.
  bool BesideGap(BufferIndex b) const { return (b >= 1 && Gap(b - 1)) || (b + 1 < n && Gap(b + 1)); }
  static double Time(const CyclePoint& point) { return point.index + double{point.fraction}; }

  // The point at buffer index b, refined by the parabola through b and its neighbours when b
  // is a local extremum or plateau. Beside a gap the point stays on b and its value is absent.
  CyclePoint Refine(BufferIndex b) const {
    double x = static_cast<double>(b);
    double value = v[b];
    if (Gap(b) || BesideGap(b)) return PointAt(off + x, MVN::MissingFloat());
    if (b >= 1 && b + 1 < n) {
      double y0 = v[b - 1], y1 = v[b], y2 = v[b + 1];
      double d = 0.0;
      double curvature = y0 - 2.0 * y1 + y2;
      if ((y1 - y0) * (y1 - y2) >= 0.0 && curvature != 0.0) d = (y0 - y2) / (2.0 * curvature);
      x = static_cast<double>(b) + d;
      // The vertex's value counts only within the smaller of the steps to the neighbours, as
      // that of a smooth extreme up to sqrt(2) - 1 of a sample from b does. Past that the
      // three samples are no parabola's (a corner, a spike beside b, the edge of a flat
      // stretch, whose step is 0) and the vertex would lie further beyond them than they lie
      // apart: the extreme is the sample's own value.
      const double vertex = y0 * d * (d - 1.0) / 2.0 + y1 * (1.0 - d * d) + y2 * d * (d + 1.0) / 2.0;
      if (std::fabs(vertex - y1) <= std::min(std::fabs(y1 - y0), std::fabs(y1 - y2))) value = vertex;
    }
    return PointAt(off + x, static_cast<float>(value));
  }

  // The buffer index of the sample a point starts at: its own, or the later one of the two it
  // lies midway between (the edge of a flat stretch), whatever the side of the reference.
  BufferIndex SampleFrom(const CyclePoint& point) const {
    return Buffer(point.index) + (point.fraction >= 0.5f ? 1 : 0);
  }

  // The value of a point or, where a gap beside it left the value absent, the value of its
  // sample: the level a search starts from, never a measurement.
  float SearchLevel(const CyclePoint& point) const {
    if (std::isfinite(point.value)) return point.value;
    const BufferIndex b = Buffer(point.index);
    return b >= 0 && b < n ? v[b] : point.value;
  }

  // A point at cycle-relative position x: the nearest index (halves away from zero) and the rest.
  static CyclePoint PointAt(double x, float value) {
    CyclePoint point;
    point.index = RoundAway(x);
    point.value = value;
    point.fraction = static_cast<float>(x - point.index);
    return point;
  }

  // The sample at buffer index b (inside the samples) as a point with fraction 0.
  CyclePoint SamplePoint(BufferIndex b) const { return CyclePoint{static_cast<std::int32_t>(b + off), v[b], 0.0f}; }
};

}  // namespace Vasora
