#pragma once
// The per-cycle measurements of the module's analysis function as the batch mode tabulates
// them: the function's output number, the module's string of the name, the unit, in the
// order of the module's Table View columns.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/kymora/BatchOptions.h"

namespace Kymora {

struct Measurement {
  int output;       // the analysis function's output selector
  UINT nameString;  // in the module's string table
  enum class Unit { kChannel, kChannelPerSecond, kChannelTimesSecond, kBeatsPerMinute, kSeconds, kPerSecond } unit;
  bool pressure;    // a pressure, averaged in the summary
};

const std::vector<Measurement>& MeasurementsOf(PressureKind type);
// The output that counts the cycles used in each group.
int CycleCountOutput(PressureKind type);
// The outputs the batch judges its result by: the pulse pressure (the ventricular Max-Min
// Pressure), the cycle duration and the heart rate.
int PulseOutput(PressureKind type);
int CycleDurationOutput(PressureKind type);
int HeartRateOutput(PressureKind type);

// The unit text of a measurement over a channel of unit channelUnit.
std::string UnitText(const Measurement& measurement, const std::string& channelUnit);
// The measurement's name from the module's string table (UTF-8).
std::string MeasurementName(HMODULE module, const Measurement& measurement);

}  // namespace Kymora
