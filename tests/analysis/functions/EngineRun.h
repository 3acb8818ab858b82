#pragma once
// Formula texts of the module run through the host's engine over a record of a recording, as
// the host evaluates a computed channel: the module's formula functions registered with the
// test host's framework, one calculation per run, its output pulled to the record's end.
#include <string>
#include <vector>

#include "platform/zef/HostRecording.h"

namespace EngineRun {

// Both register the module's formula functions with the test host's framework first.
// The values of a value formula over a record, one per sample of the record. The i-th distinct
// channel of the text reads channels[i]. Empty when the engine refuses the formula or its
// set-up (the test fails then).
std::vector<float> Values(ZefStandIn::HostRecording& recording, const std::wstring& formula, LONG record = 0,
                          const std::vector<LONG>& channels = {0});

// The records of an event formula over a record, in order, each recordBytes long.
std::vector<unsigned char> Events(ZefStandIn::HostRecording& recording, const std::wstring& formula, ULONG recordBytes,
                                  LONG record = 0, const std::vector<LONG>& channels = {0});

// The samples of the peaks an event formula of the module's peak records finds in a record, in
// order.
std::vector<LONG> PeakSamples(ZefStandIn::HostRecording& recording, const std::wstring& formula, LONG record = 0);

// A recording over data, held by the caller until it releases it.
ZefStandIn::HostRecording* NewRecording(ZefStandIn::Rec::RecordingData data);
void Release(ZefStandIn::HostRecording* recording);

}  // namespace EngineRun
