/*
 * Turns a measured CycleRecord into what the host reads: one chosen value in outputValue and an
 * event position in eventSample and eventFraction. SelectOutput branches on the record's own type
 * and copies a stored field, or for point measurements goes through PlaceEvent, which also moves
 * the event. Points are stored relative to the cycle, so referenceSample is added to make their
 * positions absolute. The measurements themselves are only read here, so another output can be
 * selected from the same record later.
 */
#include <cmath>

#include "analysis/measure/CycleMeasurements.h"
#include "analysis/measure/SampleRounding.h"
#include "foundation/MissingValue.h"

namespace Vasora {
namespace {

bool IsFinite(float x) { return std::isfinite(x); }

// Only the cases that go through PlaceEvent move the event; the others leave it where it was. A
// NaN operand carries through the subtraction into outputValue.
void SelectVentricular(std::int32_t output, double dt, CycleRecord& r) {
  switch (output) {
    case kMaxPressure: return PlaceEvent(r, r.peak);
    case kMinPressure: return PlaceEvent(r, r.minAfterRef);
    case kVentricularMeanPressure: r.outputValue = r.meanPressure; return;
    case kMaxMinPressure: r.outputValue = r.peak.value - r.minAfterRef.value; return;
    case kVentricularHeartRate: r.outputValue = r.heartRate; return;
    case kMaxDpdt: return PlaceEvent(r, r.maxDpdt);
    case kMinDpdt: return PlaceEvent(r, r.minDpdt);
    case kEdp: return PlaceEvent(r, r.edp);
    case kSystolicDuration: r.outputValue = SystolicDiastolic(r, dt).systolic; return;
    case kDiastolicDuration: r.outputValue = SystolicDiastolic(r, dt).diastolic; return;
    case kVentricularCycleDuration: r.outputValue = r.cycleDuration; return;
    case kTau: r.outputValue = r.tau; return;
    case kPressureTimeIndex: r.outputValue = r.pressureTimeIndex; return;
    case kContractilityIndex: r.outputValue = r.contractilityIndex; return;
    case kIrpAverageDpdt: r.outputValue = r.irpAverageDpdt; return;
    case kVentricularAverageWaveforms: r.outputValue = 0.0; return;
    case kVentricularCycleCount: r.outputValue = r.usedCycleCount; return;
    default: r.outputValue = 0.0; return;
  }
}

void SelectArterial(std::int32_t output, CycleRecord& r) {
  switch (output) {
    case kSystolicPressure: return PlaceEvent(r, r.peak);
    case kDiastolicPressure: return PlaceEvent(r, r.diastolic);
    case kArterialMeanPressure: r.outputValue = r.meanPressure; return;
    case kPulsePressure: r.outputValue = r.peak.value - r.diastolic.value; return;
    case kArterialHeartRate: r.outputValue = r.heartRate; return;
    case kEjectionDuration: r.outputValue = r.ejectionDuration; return;
    case kNonEjectionDuration: r.outputValue = r.nonEjectionDuration; return;
    case kTimeToPeak: r.outputValue = r.timeToPeak; return;
    case kArterialCycleDuration: r.outputValue = r.cycleDuration; return;
    case kDicroticNotchPressure: return PlaceEvent(r, r.notch);
    case kMeanDiastolicPressure: r.outputValue = r.meanDiastolic; return;
    case kArterialCycleCount: r.outputValue = r.usedCycleCount; return;
    default: r.outputValue = 0.0; return;
  }
}

// The event at cycle-relative position exact (samples), to the nearest sample with the rest.
void PlaceEventAt(CycleRecord& r, double exact) {
  r.eventSample = RoundUp(exact);
  r.eventFraction = static_cast<float>(exact - r.eventSample);
}

}  // namespace

void PlaceEvent(CycleRecord& record, const CyclePoint& point) {
  record.outputValue = point.value;
  // The cast makes the whole sum double: index plus a float fraction would otherwise be a float,
  // which drops the fraction at large sample numbers. With reference 1000, index 25 and fraction
  // 0.25 the position is 1025.25.
  PlaceEventAt(record, static_cast<double>(record.referenceSample) + point.index + point.fraction);
}

void PlaceEvent(CycleRecord& record, const SlopePoint& point) {
  record.outputValue = point.value;
  record.eventSample = AddIndex(record.referenceSample, point.index);
  record.eventFraction = 0.0f;
}

SystoleDiastole SystolicDiastolic(const CycleRecord& r, double dt) {
  const double missing = MVN::MissingDouble();
  // The value decides, not the index: a missing slope still carries an index.
  if (!IsFinite(r.minDpdt.value)) return {missing, missing};
  // With dt 0.001, EDP at -50 + 0.25 and minimum dP/dt at 300, systole lasts 349.75 samples,
  // 0.34975 s; a cycle of 0.8 s leaves 0.45025 s of diastole.
  double systolic = (r.minDpdt.index - (r.edp.index + double{r.edp.fraction})) * dt;
  // Written as a negation so that a NaN duration is rejected too.
  if (!(r.cycleDuration > systolic)) return {missing, missing};
  return {systolic, r.cycleDuration - systolic};
}

void SelectOutput(const AnalysisParams& params, double dt, CycleRecord& record) {
  const std::int32_t output = params.outParamNum;
  // The two selector enums overlap: 11 is the arterial cycle count but the ventricular Tau.
  const std::int32_t countOutput = record.isArterial ? std::int32_t{kArterialCycleCount} : std::int32_t{kVentricularCycleCount};
  if (record.isArterial)
    SelectArterial(output, record);
  else
    SelectVentricular(output, dt, record);
  // Must follow the selection, which would overwrite the NaN. A count of 0 is itself a valid
  // answer.
  if (record.usedCycleCount == 0 && output != countOutput) record.outputValue = MVN::MissingDouble();
}

void MoveEventToCycleStart(CycleRecord& record) {
  const CyclePoint& start = record.isArterial ? record.diastolic : record.edp;
  PlaceEventAt(record, static_cast<double>(record.referenceSample) + start.index + start.fraction);
}

CycleRecord MakeEndMarker(const CycleRecord& last) {
  CycleRecord marker;
  InitRecord(marker);
  marker.isEndMarker = 1;
  marker.outputValue = MVN::MissingDouble();
  // groupEnd is already absolute, so no reference is added.
  PlaceEventAt(marker, last.groupEnd);
  return marker;
}

}  // namespace Vasora
