/*
 * Answers questions about the recording's extent through the interfaces FromHostContext finds,
 * turning a failed query into -1 for unknown.
 */
#include "analysis/functions/HostContext.h"

namespace Vasora {

bool IsRecordOf(IUnknown* context, long record) {
  if (record < 0) return false;
  LONG count = -1;
  if (auto data = FromHostContext<ZEF::IHostDataObject>(context)) {
    if (FAILED(data->GetRecordCount(&count))) count = -1;
  } else if (auto channels = FromHostContext<ZEF::IHostChannelData>(context)) {
    if (FAILED(channels->GetRecordCount(&count))) count = -1;
  }
  // With a count of 3, records 0 to 2 pass and 3 does not; a count of -1 lets them all pass.
  return count < 0 || record < count;
}

long RecordLengthOf(IUnknown* context, long record) {
  auto channels = FromHostContext<ZEF::IHostChannelData>(context);
  LONG length = -1;
  if (!channels || FAILED(channels->GetRecordLength(static_cast<LONG>(ZEF::kWholeRecord), record, &length))) return -1;
  return length;
}

}  // namespace Vasora
