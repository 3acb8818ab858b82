#pragma once
// The analysis function's measurements of one host record, kept in the document's result
// cache with the parameters they were measured with.
#include <cstdint>
#include <deque>

#include "analysis/measure/AnalysisParams.h"
#include "analysis/measure/CycleRecord.h"

namespace Vasora {

struct AnalysisSlot {
  std::deque<CycleRecord> records;  // in cycle order
  // Up to where the records are complete: the range end of the last group's last alignment
  // event, or 0x7FFFFFFF once the source reported its end.
  std::int32_t limit = 0;
  std::int32_t sourceCount = 0;  // averaged cycles taken from the source so far
  AnalysisParams params;

  // Forgets the records; the parameters stay.
  void Clear() {
    records.clear();
    limit = 0;
    sourceCount = 0;
  }
};

}  // namespace Vasora
