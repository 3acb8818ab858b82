/*
 * Looks up the host's unit object for a unit text and SI prefix index, through a units service
 * held in a static slot.
 */
#include "hostbinding/framework/HostUnits.h"

#include "foundation/String.h"
#include "hostbinding/framework/FrameworkIds.h"

ZEF::IUnitsService* GetHostUnitsService() {
  static ZEF::IUnitsService* service = nullptr;
  return GetCachedFrameworkService(service, MsgIdClass<&ZEF::GUID_HostUnitsClass, ZEF::kHostUnitsService>::Id());
}

void LookupUnitName(const MVN::UnitDescription& unit, ZEF::IUnitName** out) {
  *out = nullptr;
  ZEF::IUnitsService* service = GetHostUnitsService();
  if (!service) return;
  MVN::String text(unit.unit.c_str());
  service->LookupUnit(text.Interface(), MVN::SIPrefixIndex(unit), out);
}
