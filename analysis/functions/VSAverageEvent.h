#pragma once
// VSEnums::VSAverageEvent: one group of cycles averaged into one waveform, the event object
// the average function hands out. The module's own consumers read its fields directly: it is
// the averaged cycle that the measurements take.
#include <cstdint>
#include <vector>

#include "analysis/measure/AveragedCycle.h"
#include "foundation/ComObject.h"
#include "platform/zef/include/Zef.h"

namespace VSEnums {

class VSAverageEvent : public MVN::SimpleUnknownImp1<ZEF::IEventObject>, public Vasora::AveragedCycle {
 public:
  VSAverageEvent() = default;

  // The framework id of the average function: the event objects' type.
  static ULONG TypeId();

  HRESULT STDMETHODCALLTYPE GetTypeId(ULONG* id) override;
  // The first cycle index, or 0 for an event with no samples or fewer than two records.
  HRESULT STDMETHODCALLTYPE GetValue(ULONG, ULONG, double* value) override;
  HRESULT STDMETHODCALLTYPE Clone(ZEF::IEventObject** out) override;

  // Empty again, as a new event: the vectors keep their memory for the next group.
  void Clear();
  // One reference holds it: no one but its holder can see a change.
  bool HeldOnce() const { return RefCount() == 1; }

  // The averaged cycle (samples, reference index, mean period, the group's N + 1 alignment
  // events and their used flags, the first cycle) is the base; and the group's index.
  std::int32_t groupIndex = -1;
};

}  // namespace VSEnums
