/*
 * Gives an averaged group's event object its type id, its value as a number and an independent
 * copy.
 */
#include "analysis/functions/VSAverageEvent.h"

#include "foundation/ComEntry.h"
#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace VSEnums {

ULONG VSAverageEvent::TypeId() { return MsgIdClass<&Vasora::GUID_VSAnalysisFunctions, 8>::Id(); }

HRESULT STDMETHODCALLTYPE VSAverageEvent::GetTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  return MVN::GuardedCall([&] { *id = TypeId(); });
}

// VSAverage sets firstCycle to the group's first event index plus 1, so with N = 3 the groups give
// 1, 4, 7, and 0 is left to mean no average.
HRESULT STDMETHODCALLTYPE VSAverageEvent::GetValue(ULONG, ULONG, double* value) {
  if (!value) return E_POINTER;
  *value = !samples.empty() && events.size() >= 2 ? double(firstCycle) : 0.0;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE VSAverageEvent::Clone(ZEF::IEventObject** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    // Holds the copy until Detach, so if copying a vector throws, the copy is released and out
    // stays null.
    MVN::COMPtr<VSAverageEvent> copy(new VSAverageEvent);
    copy->samples = samples;
    copy->events = events;
    copy->used = used;
    copy->firstCycle = firstCycle;
    copy->referenceIndex = referenceIndex;
    copy->meanPeriod = meanPeriod;
    copy->groupIndex = groupIndex;
    *out = copy.Detach();
  });
}

}  // namespace VSEnums
