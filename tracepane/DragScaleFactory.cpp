/*
 * Makes the host's scale controls: CreateDragScale gets the factory from GetDragScaleFactory,
 * whose static pointer lets later calls reuse the one already found.
 */
#include "tracepane/DragScaleFactory.h"

#include "hostbinding/framework/ComPtr.h"
#include "hostbinding/framework/FrameworkIds.h"

namespace KymoDraw {

ZEF::IDragScaleFactory* GetDragScaleFactory() {
  static ZEF::IDragScaleFactory* factory = nullptr;
  using FactoryId = MsgIdClass<&ZEF::GUID_HostObjectClass, ZEF::kHostObjectDragScaleFactory>;
  return GetCachedFrameworkService(factory, FactoryId::Id());
}

void CreateDragScale(ZEF::IDragScale** out, LONG a, LONG b, ULONG style) {
  MVN::COMPtr<ZEF::IDragScaleFactory> factory(GetDragScaleFactory());
  if (factory) factory->CreateScale(out, a, b, style);
}

}  // namespace KymoDraw
