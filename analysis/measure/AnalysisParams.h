#pragma once
// The parameters of the analysis function that shape the measurements; one block is kept
// with each record's cached measurements.
#include <cstdint>

namespace Vasora {

enum EcgMode : std::int32_t {
  kEcgNone = 0,     // end of diastole from the pressure shape
  kEcgMaximum = 1,  // from the ECG maximum (R wave)
  kEcgMinimum = 2,  // from the ECG minimum
};

struct AnalysisParams {
  std::uint8_t isArterial = 0;  // arterial or ventricular measurement set
  std::uint8_t useB = 0;        // fit the asymptote B of the Tau exponential (else B is 0)
  float tauFitEnd = 5.0f;       // the Tau fit ends at the first sample below EDP + this
  std::int32_t outParamNum = 4;  // which measurement becomes the event value
  std::uint8_t forceEventsAtAvgStart = 1;  // place every event at the start of its cycle
  std::int32_t ecgMode = kEcgNone;
  std::uint8_t useEorNan = 0;    // hand out the end-of-data record after the last cycle
  double dicroticNotch = 0.05;   // smallest dicrotic rebound, as a fraction of the pulse
};

static_assert(sizeof(AnalysisParams) == 32, "parameter block of the cached measurements");

}  // namespace Vasora
