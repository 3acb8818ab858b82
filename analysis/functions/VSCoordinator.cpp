/*
 * Finds or makes the result cache attached to a document's data object, and clears stretches of it
 * when the host reports changes. The notifications go through ClearFromTo, which turns the host's
 * exclusive end into the inclusive last record Invalidate takes; Invalidate then runs ClearRange
 * on each list its mask selects.
 */
#include "analysis/functions/VSCoordinator.h"

#include <algorithm>

#include "analysis/functions/HostContext.h"
#include "foundation/ComEntry.h"
#include "hostbinding/framework/FrameworkIds.h"
#include "hostbinding/framework/ModuleGuids.h"

namespace VSEnums {

ULONG VSCoordinator::TypeId() { return MsgIdClass<&Vasora::GUID_VSResultCacheType, 0>::Id(); }

MVN::COMPtr<VSCoordinator> VSCoordinator::GetOrCreate(IUnknown* context) {
  auto container = Vasora::FromHostContext<ZEF::IChildDataContainer>(context);
  if (!container) return {};
  ULONG type = TypeId();
  MVN::COMPtr<ZEF::IKymoDataChildData> found;
  if (SUCCEEDED(container->Find(type, found.Out())) && found) {
    // Only this class attaches children of this type.
    ULONG foundType = 0;
    // The static_cast below checks nothing, so the object must first report this type id itself.
    if (SUCCEEDED(found->GetTypeId(&foundType)) && foundType == type)
      return MVN::COMPtr<VSCoordinator>(static_cast<VSCoordinator*>(found.get()));
  }
  MVN::COMPtr<VSCoordinator> made(new VSCoordinator);
  container->Attach(made.get());  // refused: the results are not shared, nothing else changes
  return made;
}

template <class Slot>
void VSCoordinator::ClearRange(std::deque<Slot>& list, long first, long last) {
  first = std::max(first, 0L);
  long size = static_cast<long>(list.size());
  // Also catches an empty list, so size - 1 below is at least 0. With 20 slots, first 5 and last
  // -1 clear 5 to 19.
  if (first >= size) return;
  if (last < 0 || last >= size) last = size - 1;
  // Slots are cleared in place and the list keeps its length, so slot pointers handed out earlier
  // still point at existing slots, now emptied.
  for (long record = first; record <= last; ++record) list[static_cast<size_t>(record)].Clear();
}

bool VSCoordinator::Invalidate(unsigned mask, long first, long last) {
  if (mask & kAlignments) ClearRange(alignments_, first, last);
  if (mask & kAverages) ClearRange(averages_, first, last);
  if (mask & kAnalyses) ClearRange(analyses_, first, last);
  return true;
}

// An end of 8 becomes last 7. An end of 0 stays 0, because -1 would mean "to the end"; a negative
// end passes through with that meaning.
void VSCoordinator::ClearFromTo(long first, long end) { Invalidate(kAllLists, first, end > 0 ? end - 1 : end); }

HRESULT STDMETHODCALLTYPE VSCoordinator::GetTypeId(ULONG* id) {
  if (!id) return E_POINTER;
  return MVN::GuardedCall([&] { *id = TypeId(); });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::CreateNew(ULONG, ULONG, ULONG, ULONG, ULONG, IUnknown*,
                                                   ZEF::IKymoDataChildData** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  return MVN::GuardedCall([&] {
    // The new object starts with empty lists and takes nothing over from this one; Detach leaves
    // its reference to the caller.
    MVN::COMPtr<VSCoordinator> made(new VSCoordinator);
    *out = made.Detach();
  });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::InvalidateFrom(ULONG, ULONG, ULONG, ULONG, ULONG, LONG first, LONG end) {
  return MVN::GuardedCall([&] { ClearFromTo(first, end); });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::RecordsChanged(ULONG, LONG x, LONG y) {
  // The host may give the two records in either order: 7 and 4 clear from 4 on, and -1 leaves the
  // end open.
  return MVN::GuardedCall([&] { ClearFromTo(std::min(x, y), -1); });
}

HRESULT STDMETHODCALLTYPE VSCoordinator::ChannelRecordsChanged(ULONG, ULONG, LONG, ULONG, ULONG, ULONG, ULONG, ULONG,
                                                               ULONG, LONG first, LONG end) {
  return MVN::GuardedCall([&] { ClearFromTo(first, end); });
}

}  // namespace VSEnums
