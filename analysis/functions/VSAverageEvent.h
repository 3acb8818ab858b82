#pragma once
// VSEnums::VSAverageEvent: one group of cycles averaged into one waveform, the event object
// the average function hands out. The module's own consumers read its fields directly.
#include <cstdint>
#include <vector>

#include "analysis/measure/AlignmentEvent.h"
#include "foundation/ComObject.h"
#include "platform/zef/include/Zef.h"

namespace VSEnums {

class VSAverageEvent : public MVN::SimpleUnknownImp1<ZEF::IEventObject> {
 public:
  VSAverageEvent() = default;
  // The framework id of the average function: the event objects' type.
  static ULONG TypeId();

  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override;
  // The first cycle index, or 0 for an event with no samples or fewer than two records.
  HRESULT STDMETHODCALLTYPE GetValue(ULONG, ULONG, double* value) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEventObject** out) override;

  std::vector<float> samples;                 // the averaged waveform; empty when no cycle counts
  std::vector<Vasora::AlignmentEvent> events;  // the group's N + 1 alignment events
  std::vector<bool> used;                     // per event: its cycle went into the average
  std::int32_t firstCycle = -1;               // index of the group's first cycle
  std::int32_t referenceIndex = -1;           // index in samples of the common alignment point
  float meanPeriod = -1.0f;                   // seconds
  std::int32_t groupIndex = -1;
};

}  // namespace VSEnums
