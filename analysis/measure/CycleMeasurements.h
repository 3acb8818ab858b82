#pragma once
// Measuring averaged pressure cycles: MeasureCycle fills a CycleRecord; the output functions
// prepare a stored record for hand-out to the host.
#include <cstdint>
#include <vector>

#include "analysis/measure/AnalysisParams.h"
#include "analysis/measure/AveragedCycle.h"
#include "analysis/measure/CycleRecord.h"

namespace Vasora {

// Consecutive samples of a channel: samples[i] is absolute sample first + i.
struct SampleRun {
  std::int32_t first = 0;
  std::vector<float> samples;
};

// Samples of a channel by absolute sample index (the ECG channel of the analysis).
class SampleSource {
 public:
  // Samples of first ... end - 1 of the record: fewer, or none, where the channel has no data,
  // as a record that starts after first. The run says where its samples lie.
  virtual SampleRun Read(std::int32_t first, std::int32_t end) = 0;

 protected:
  ~SampleSource() = default;
};

// Measures one averaged cycle sampled at interval dt (seconds). ecg is read only when
// params.ecgMode asks for it; without ECG samples the end of diastole comes from the pressure.
CycleRecord MeasureCycle(const AnalysisParams& params, double dt, const AveragedCycle& cycle,
                         SampleSource* ecg);

// Output selectors of ventricular records.
enum VentricularOutput : std::int32_t {
  kMaxPressure, kMinPressure, kVentricularMeanPressure, kMaxMinPressure, kVentricularHeartRate,
  kMaxDpdt, kMinDpdt, kEdp, kSystolicDuration, kDiastolicDuration, kVentricularCycleDuration,
  kTau, kPressureTimeIndex, kContractilityIndex, kIrpAverageDpdt, kVentricularAverageWaveforms,
  kVentricularCycleCount,
};
// Output selectors of arterial records.
enum ArterialOutput : std::int32_t {
  kSystolicPressure, kDiastolicPressure, kArterialMeanPressure, kPulsePressure, kArterialHeartRate,
  kEjectionDuration, kNonEjectionDuration, kTimeToPeak, kArterialCycleDuration,
  kDicroticNotchPressure, kMeanDiastolicPressure, kArterialCycleCount,
  // Not a per-cycle value: the number under which formula texts show the averaged waveforms.
  kArterialAverageWaveforms,
};

// Copies the measurement chosen by params.outParamNum into outputValue (point measurements
// also place the event there); NaN when no cycle of the group was used, except for the count.
void SelectOutput(const AnalysisParams& params, double dt, CycleRecord& record);

// The event at a measured point: the point's value becomes outputValue.
void PlaceEvent(CycleRecord& record, const CyclePoint& point);
void PlaceEvent(CycleRecord& record, const SlopePoint& point);

// Moves the event to the start of the cycle: the diastolic point (arterial) or the EDP.
void MoveEventToCycleStart(CycleRecord& record);

// The record appended after the last cycle of a record of the recording: no measurements,
// outputValue NaN, the event at the end of the last group.
CycleRecord MakeEndMarker(const CycleRecord& last);

// Systolic and diastolic durations of a ventricular record, seconds (NaN when unknown).
struct SystoleDiastole {
  double systolic;
  double diastolic;
};
SystoleDiastole SystolicDiastolic(const CycleRecord& record, double dt);

}  // namespace Vasora
