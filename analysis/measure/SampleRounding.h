#pragma once
// Rounding of sample positions. Conversions saturate instead of overflowing, so a
// degenerate cycle (a NaN or huge position) gives a defined index, never undefined behaviour.
#include <cmath>
#include <cstdint>
#include <limits>

namespace Vasora {

// trunc(x) as a 32-bit index: values beyond the range saturate; NaN gives the lowest value,
// as the processor's own conversion does.
inline std::int32_t TruncToIndex(double x) {
  if (std::isnan(x)) return std::numeric_limits<std::int32_t>::min();
  if (x >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (x <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(x);
}

// Halves away from zero: measured points.
inline std::int32_t RoundAway(double x) { return TruncToIndex(x >= 0 ? x + 0.5 : x - 0.5); }

// trunc(x + 0.5): event positions.
inline std::int32_t RoundUp(double x) { return TruncToIndex(x + 0.5); }

// a + b for indices, saturating.
inline std::int32_t AddIndex(std::int32_t a, std::int32_t b) {
  std::int64_t sum = std::int64_t{a} + b;
  if (sum > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (sum < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(sum);
}

}  // namespace Vasora
