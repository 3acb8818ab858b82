/*
 * Checks positions and counts samples in data divided into records, asking the host for each
 * record's length as needed.
 */
#include "hostbinding/util/RecordRange.h"

namespace {
LONG RecordLength(ZEF::IHostChannelData* data, LONG channel, LONG record) {
  LONG length = 0;
  // An unreadable length counts as 0, so no sample in that record is valid.
  if (FAILED(data->GetRecordLength(channel, record, &length))) return 0;
  return length;
}
}  // namespace

bool IsValidBlockPosition(ZEF::IHostChannelData* data, LONG record, LONG sample) {
  if (!data || record < 0 || sample < 0) return false;
  LONG records = 0;
  if (FAILED(data->GetRecordCount(&records)) || record >= records) return false;
  // Channel 0 supplies the length for this check.
  return sample < RecordLength(data, 0, record);
}

LONGLONG CountSamplesInRange(ZEF::IHostChannelData* data, LONG channel, LONG startSample, LONG startRecord,
                             LONG endSample, LONG endRecord) {
  if (!data || startRecord > endRecord) return 0;
  LONGLONG total = 0;
  for (LONG record = startRecord; record <= endRecord; ++record) {
    // The end sample is not counted: from sample 10 of a 100-sample record to sample 5 of the next
    // gives 90 + 5 = 95.
    LONGLONG last = record == endRecord ? endSample : RecordLength(data, channel, record);
    LONGLONG first = record == startRecord ? startSample : 0;
    total += last - first;
  }
  return total;
}
