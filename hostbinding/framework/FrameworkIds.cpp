/*
 * Gives plain function names to two GUID class ids, using GuidClassId's cache for each GUID.
 */
#include "hostbinding/framework/FrameworkIds.h"

#include "hostbinding/framework/ModuleGuids.h"

USHORT* GetHostEventClassId(USHORT* out) { return GuidClassId<&ZEF::GUID_HostEventClass>::Get(out); }

USHORT* GetEventTypeGuidId(USHORT* out) { return GuidClassId<&Vasora::GUID_VSEventType>::Get(out); }
