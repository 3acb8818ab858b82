#pragma once
// Record-range helpers of the analysis run, over the host's channel-data interface.
#include "platform/zef/include/Zef.h"

// True when 0 <= record < the record count and 0 <= sample < that record's length.
bool IsValidBlockPosition(ZEF::IHostChannelData* data, LONG record, LONG sample);

// The samples of a channel from {startSample, startRecord} to {endSample, endRecord}: per
// record, the end sample (in the end record) or the record's length, minus the start sample
// (in the start record); 0 when the start record is after the end record.
LONGLONG CountSamplesInRange(ZEF::IHostChannelData* data, LONG channel, LONG startSample, LONG startRecord,
                             LONG endSample, LONG endRecord);
