/*
 * Combines a registered class id and a local number into one cached framework id.
 */
#include "hostbinding/calc/CalcDescriptors.h"

#include "hostbinding/framework/FrameworkAccess.h"

ULONG CachedFrameworkId(const GUID* group, USHORT number, ULONG& cache) {
  if (cache) return cache;
  ZEF::IGuidIdMap* registry = GetGuidIdMap();
  // Left uncached, so a later call can still obtain the full id.
  if (!registry) return number;
  USHORT classId = 0;
  registry->GetClassId(group, &classId);  // the result code is not looked at
  // Class id 0x12 with number 3 gives 0x00120003.
  cache = (static_cast<ULONG>(classId) << 16) | number;
  return cache;
}
