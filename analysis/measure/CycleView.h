#pragma once
// The averaged cycle as the measurement steps see it: its samples, their interval and the
// offset between buffer indices and cycle-relative indices.
#include <cstdint>

#include "analysis/measure/CycleRecord.h"
#include "analysis/measure/SampleRounding.h"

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
  static double Time(const CyclePoint& point) { return point.index + double{point.fraction}; }

  // The point at buffer index b, refined by the parabola through b and its neighbours when b
  // is a local extremum or plateau.
  CyclePoint Refine(BufferIndex b) const {
    double x = static_cast<double>(b);
    double value = v[b];
    if (b >= 1 && b + 1 < n) {
      double y0 = v[b - 1], y1 = v[b], y2 = v[b + 1];
      double d = 0.0;
      double curvature = y0 - 2.0 * y1 + y2;
      if ((y1 - y0) * (y1 - y2) >= 0.0 && curvature != 0.0) d = (y0 - y2) / (2.0 * curvature);
      x = static_cast<double>(b) + d;
      value = y0 * d * (d - 1.0) / 2.0 + y1 * (1.0 - d * d) + y2 * d * (d + 1.0) / 2.0;
    }
    return PointAt(off + x, static_cast<float>(value));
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
