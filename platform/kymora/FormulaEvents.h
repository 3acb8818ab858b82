#pragma once
// The events a formula gives when the host's engine runs it over one record of a recording,
// as a user's formula reads the module's functions: one calculation, a reader of each channel
// the formula takes, every event read to the record's end.
#include <windows.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace ZefStandIn {
class Framework;
}

namespace Kymora {

// One event: its place in the record (a sample and the fraction after it) and its value.
struct FormulaEvent {
  LONG sample;
  float fraction;
  double value;
};

// A step of the engine or of the recording's readers that failed, named with its result.
class FormulaEventsError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The events of formula over record of the data object's recording, its sources the channels
// (from 0) in order, sampled every interval seconds.
std::vector<FormulaEvent> FormulaEvents(ZefStandIn::Framework& framework, IUnknown* dataObject,
                                        const std::wstring& formula, LONG record, const std::vector<LONG>& channels,
                                        double interval);
// The same into events, emptied first: a caller reading many formulas of about as many events
// each gives one vector to all of them, which then grows only for the first.
void FormulaEvents(ZefStandIn::Framework& framework, IUnknown* dataObject, const std::wstring& formula, LONG record,
                   const std::vector<LONG>& channels, double interval, std::vector<FormulaEvent>& events);

}  // namespace Kymora
