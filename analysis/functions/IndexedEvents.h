#pragma once
// Positioning in an output whose events are made on demand and kept by index (the alignment,
// average and analysis functions): the first event at or after a sample position.
#include <cstdint>
#include <optional>

namespace Vasora {

// sampleAt(i): the sample of event i, making it when needed, or nothing when there is none.
// known: the events made so far (a halving search runs over them; later ones are made one by
// one only when the position lies beyond the last known one).
template <class SampleAt>
std::int32_t FindFirstAtOrAfter(std::int32_t p, std::int32_t known, SampleAt sampleAt) {
  std::optional<std::int32_t> first = sampleAt(0);
  if (!first || *first >= p) return 0;
  known = known > 1 ? known : 1;
  std::optional<std::int32_t> last = sampleAt(known - 1);
  if (!last || *last < p) {
    std::int32_t i = known;
    for (std::optional<std::int32_t> at = sampleAt(i); at && *at < p; at = sampleAt(++i)) {
    }
    return i;
  }
  std::int32_t lo = 0, hi = known - 1;
  while (hi - lo > 1) {
    std::int32_t mid = lo + (hi - lo) / 2;
    std::optional<std::int32_t> at = sampleAt(mid);
    if (at && *at < p)
      lo = mid;
    else
      hi = mid;
  }
  return hi;
}

}  // namespace Vasora
