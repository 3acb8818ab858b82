#pragma once
// The average function's work for one host record, kept in the document's result cache: the
// groups formed, the group averaged last and the samples of the boundary range between two
// groups, with the limits they were made for.
#include <cstdint>
#include <deque>
#include <vector>

#include "analysis/functions/VSAverageEvent.h"
#include "hostbinding/framework/ComPtr.h"

namespace Vasora {

// The cycles a group averages and the limits a cycle must lie within.
struct AverageLimits {
  double minPeriod = 0.0;   // seconds
  double maxPeriod = -1.0;  // seconds; negative: no upper limit
  double minHeight = 0.0;
  double maxHeight = -1.0;  // negative: no upper limit
  std::int32_t cyclesPerGroup = 1;
};

// Group k uses the alignment events first ... end; events first + 1 ... end are its cycles.
struct AverageGroup {
  std::int32_t first;
  std::int32_t end;       // first + cycles per group
  std::int32_t position;  // range start of the first event
};

struct AverageRecordState {
  static constexpr std::int32_t kExhausted = 0x7FFFFFFF;

  AverageRecordState() { Reset(); }

  std::deque<AverageGroup> groups;
  double minPeriodSamples = -1.0;
  double maxPeriodSamples = -1.0;
  // The group averaged last, at its position.
  std::int32_t currentPosition = 0;
  MVN::COMPtr<VSEnums::VSAverageEvent> current;
  std::int32_t knownUpTo = 0;  // groups are complete up to here; kExhausted at the end
  // The samples of the last range of the group averaged last, [cacheStart, cacheEnd).
  bool cacheValid = false;
  std::vector<float> cache;
  std::int32_t cacheStart = 0;
  std::int32_t cacheEnd = 0;
  AverageLimits limits;

  // Forgets the groups, the average and the sample cache; the limits stay.
  void Reset() {
    groups.clear();
    minPeriodSamples = maxPeriodSamples = -1.0;
    knownUpTo = 0;
    cacheValid = false;
    cache.clear();
    cacheStart = cacheEnd = 0;
    NewAverage(0);
  }
  void Clear() { Reset(); }
  // A fresh empty average at position.
  void NewAverage(std::int32_t position) {
    current = MVN::COMPtr<VSEnums::VSAverageEvent>(new VSEnums::VSAverageEvent);
    currentPosition = position;
  }
};

}  // namespace Vasora
