#pragma once
// The measurements of one averaged pressure cycle. The record is also the 168-byte event
// that the analysis function hands to the host's calculation engine, so its layout is fixed.
#include <cstddef>
#include <cstdint>

namespace Vasora {

// A measured point of the cycle. Its time in samples is index + fraction.
struct CyclePoint {
  std::int32_t index;  // cycle-relative sample
  float value;         // pressure, in the source channel's units
  float fraction;      // sub-sample offset, within +-0.5
};

// A point of the dP/dt curve, at a whole sample.
struct SlopePoint {
  std::int32_t index;  // cycle-relative sample
  float value;         // units per second
};

// Indices are cycle-relative: 0 is the alignment point of the group's first cycle, whose
// absolute sample index is referenceSample. Where the two pressure types mean different
// things by a field, the field has both names.
struct CycleRecord {
  std::int32_t eventSample;  // absolute sample of the event handed to the host
  float eventFraction;
  double outputValue;  // the measurement chosen by the output selector

  CyclePoint peak;  // ventricular: maximum pressure; arterial: systolic pressure
  union {
    CyclePoint minAfterRef;  // ventricular: minimum pressure after the reference sample
    CyclePoint nextFoot;     // arterial: end of the cycle
  };
  union {
    CyclePoint foot;       // ventricular: minimum before the peak
    CyclePoint diastolic;  // arterial: diastolic pressure
  };
  SlopePoint maxDpdt;
  SlopePoint minDpdt;
  float meanPressure;
  float heartRate;      // beats per minute
  float cycleDuration;  // seconds
  std::uint8_t isArterial;
  std::uint8_t isEndMarker;  // 1 only in the end-of-data record
  std::uint8_t padding1[2];

  std::int32_t usedCycleCount;  // cycles of the group that went into the average
  std::int32_t firstCycle;
  std::int32_t lastCycle;
  std::int32_t groupStart;       // range start of the group's first alignment event
  std::int32_t groupEnd;         // range end of its last alignment event; 0 for an empty group
  std::int32_t referenceSample;  // absolute sample of cycle-relative index 0

  union {
    CyclePoint edp;    // ventricular: end-diastolic pressure
    CyclePoint notch;  // arterial: dicrotic notch
  };
  union {
    float tauA;              // ventricular: amplitude A of the Tau fit
    float ejectionDuration;  // arterial, seconds
  };
  union {
    float tauB;                 // ventricular: asymptote B of the Tau fit
    float nonEjectionDuration;  // arterial, seconds
  };
  union {
    float tau;         // ventricular, seconds
    float timeToPeak;  // arterial, seconds
  };
  union {
    std::uint8_t fitOk;       // ventricular: the Tau fit succeeded
    std::uint8_t notchFound;  // arterial
  };
  std::uint8_t padding2[3];

  float irpAverageDpdt;  // ventricular: isovolumic-relaxation average dP/dt; arterial 0
  SlopePoint nextEdp;    // ventricular: projected EDP of the next cycle; arterial 0
  float pressureTimeIndex;   // units x seconds
  float contractilityIndex;  // max dP/dt / pressure at that sample, 1/s
  std::int32_t tauFitEndIndex;  // ventricular: where the Tau fit ends; arterial 0
  float meanDiastolic;          // arterial: mean diastolic pressure; ventricular 0
  std::uint8_t padding3[4];
};

static_assert(sizeof(CyclePoint) == 12 && sizeof(SlopePoint) == 8, "cycle point layout");
static_assert(sizeof(CycleRecord) == 168, "CycleRecord crosses to the host as 168 bytes");
static_assert(offsetof(CycleRecord, outputValue) == 0x08, "CycleRecord layout");
static_assert(offsetof(CycleRecord, peak) == 0x10, "CycleRecord layout");
static_assert(offsetof(CycleRecord, minAfterRef) == 0x1C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, foot) == 0x28, "CycleRecord layout");
static_assert(offsetof(CycleRecord, maxDpdt) == 0x34, "CycleRecord layout");
static_assert(offsetof(CycleRecord, minDpdt) == 0x3C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, meanPressure) == 0x44, "CycleRecord layout");
static_assert(offsetof(CycleRecord, heartRate) == 0x48, "CycleRecord layout");
static_assert(offsetof(CycleRecord, cycleDuration) == 0x4C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, isArterial) == 0x50, "CycleRecord layout");
static_assert(offsetof(CycleRecord, isEndMarker) == 0x51, "CycleRecord layout");
static_assert(offsetof(CycleRecord, usedCycleCount) == 0x54, "CycleRecord layout");
static_assert(offsetof(CycleRecord, firstCycle) == 0x58, "CycleRecord layout");
static_assert(offsetof(CycleRecord, lastCycle) == 0x5C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, groupStart) == 0x60, "CycleRecord layout");
static_assert(offsetof(CycleRecord, groupEnd) == 0x64, "CycleRecord layout");
static_assert(offsetof(CycleRecord, referenceSample) == 0x68, "CycleRecord layout");
static_assert(offsetof(CycleRecord, edp) == 0x6C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, tauA) == 0x78, "CycleRecord layout");
static_assert(offsetof(CycleRecord, tauB) == 0x7C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, tau) == 0x80, "CycleRecord layout");
static_assert(offsetof(CycleRecord, fitOk) == 0x84, "CycleRecord layout");
static_assert(offsetof(CycleRecord, irpAverageDpdt) == 0x88, "CycleRecord layout");
static_assert(offsetof(CycleRecord, nextEdp) == 0x8C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, pressureTimeIndex) == 0x94, "CycleRecord layout");
static_assert(offsetof(CycleRecord, contractilityIndex) == 0x98, "CycleRecord layout");
static_assert(offsetof(CycleRecord, tauFitEndIndex) == 0x9C, "CycleRecord layout");
static_assert(offsetof(CycleRecord, meanDiastolic) == 0xA0, "CycleRecord layout");

// A new record: every point at index 0 with value and fraction 0, every measurement, flag and
// count 0, padding included (the record is copied to the host byte for byte).
void InitRecord(CycleRecord& record);

// True when a and b are both below 1e-10 in magnitude or differ by less than 1e-5 relative to
// the larger one. Compares Tau fit ends of cached measurements.
bool NearlyEqual(float a, float b);

}  // namespace Vasora
