/*
 * Fixed tables map each output number of the module's analysis function to its name string, its
 * unit and whether it is a pressure, one table per pressure type. The small selectors below pick a
 * table or a single output number by type, and the two text functions turn a row into a heading's
 * unit and name.
 */
#include "platform/kymora/Measurements.h"

namespace Kymora {
namespace {

using Unit = Measurement::Unit;

// Rows stand in column order, so a row's index is not its output number: the third row is output
// 9. String numbers are listed because 3000 plus the output fails for output 10, which has 3011.
const std::vector<Measurement> kArterial = {
    {0, 3000, Unit::kChannel, true},   {1, 3001, Unit::kChannel, true},   {9, 3009, Unit::kChannel, true},
    {2, 3002, Unit::kChannel, true},   {3, 3003, Unit::kChannel, true},   {5, 3005, Unit::kSeconds, false},
    {6, 3006, Unit::kSeconds, false},  {8, 3008, Unit::kSeconds, false},  {4, 3004, Unit::kBeatsPerMinute, false},
    {7, 3007, Unit::kSeconds, false},  {10, 3011, Unit::kChannel, true},
};

const std::vector<Measurement> kVentricular = {
    {0, 3050, Unit::kChannel, true},
    {1, 3051, Unit::kChannel, true},
    {7, 3057, Unit::kChannel, true},
    {2, 3052, Unit::kChannel, true},
    {3, 3053, Unit::kChannel, true},
    {8, 3058, Unit::kSeconds, false},
    {9, 3059, Unit::kSeconds, false},
    {10, 3060, Unit::kSeconds, false},
    {4, 3054, Unit::kBeatsPerMinute, false},
    {5, 3055, Unit::kChannelPerSecond, false},
    {13, 3063, Unit::kPerSecond, false},
    {6, 3056, Unit::kChannelPerSecond, false},
    {14, 3064, Unit::kChannelPerSecond, false},
    {11, 3061, Unit::kSeconds, false},
    {12, 3062, Unit::kChannelTimesSecond, false},
};

// The cycle counts are outputs of their own, outside the tables above.
constexpr int kArterialCount = 11;
constexpr int kVentricularCount = 16;

}  // namespace

const std::vector<Measurement>& MeasurementsOf(PressureKind type) {
  return type == PressureKind::kArterial ? kArterial : kVentricular;
}

int CycleCountOutput(PressureKind type) { return type == PressureKind::kArterial ? kArterialCount : kVentricularCount; }

int PulseOutput(PressureKind) { return 3; }
// Both numbers must stay those of a row in seconds: 8 in the arterial table, 10 in the ventricular
// one.
int CycleDurationOutput(PressureKind type) { return type == PressureKind::kArterial ? 8 : 10; }
int HeartRateOutput(PressureKind) { return 4; }

std::string UnitText(const Measurement& measurement, const std::string& channelUnit) {
  switch (measurement.unit) {
    case Unit::kChannel: return channelUnit;
    case Unit::kChannelPerSecond: return channelUnit + "/s";
    case Unit::kChannelTimesSecond: return channelUnit + ".s";
    case Unit::kBeatsPerMinute: return "BPM";
    case Unit::kSeconds: return "s";
    case Unit::kPerSecond: return "1/s";
  }
  return "?";
}

std::string MeasurementName(HMODULE module, const Measurement& measurement) {
  const wchar_t* text = nullptr;
  // A buffer size of 0 makes LoadStringW store a pointer to the resource text itself. That text
  // need not end in a null, so only the returned length bounds it.
  int length = LoadStringW(module, measurement.nameString, reinterpret_cast<wchar_t*>(&text), 0);
  if (length <= 0 || !text) return "Output " + std::to_string(measurement.output);
  return Utf8(std::wstring(text, static_cast<size_t>(length)));
}

}  // namespace Kymora
