/*
 * Picks at most one status note per record, testing the cycle count first, then the record's kind.
 */
#include "analysis/measure/CycleStatus.h"

#include "resources/StringIds.h"

namespace Vasora {

unsigned CycleStatusTextId(const CycleRecord& record) {
  if (record.usedCycleCount <= 0) return 0;
  if (record.isArterial) return record.notchFound ? 0 : IDS_NOTCH_NOT_FOUND;
  return record.fitOk ? 0 : IDS_TAU_FIT_FAILED;
}

}  // namespace Vasora
